/*
 * Narrows the live-image list to images whose object is undestroyed and in a loaded scene, then
 * marks that set for rebuilding.
 */
#include "engine/ui/UiElements.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"

namespace bv {

bool UiElements::IsLoadedScene(const Scene* scene) {
    Engine* engine = Engine::current();
    if (!engine || !scene) return false;
    SceneManager& scenes = engine->scenes();
    // The kept-across-loads scene is compared separately from the indexed scenes and counts as
    // loaded without an isLoaded check.
    if (scene == &scenes.dontDestroyOnLoadScene()) return true;
    for (size_t i = 0; i < scenes.sceneCount(); ++i)
        if (scenes.GetSceneAt(i) == scene) return scene->isLoaded();
    return false;
}

std::vector<Image*> UiElements::AllImages() {
    std::vector<Image*> out;
    for (Image* image : Image::allLiveImages()) {
        // Destroyed images can still be listed, so this check comes before gameObject() is used.
        if (image->isDestroyed()) continue;
        GameObject* obj = image->gameObject();
        if (obj && !obj->isDestroyed() && IsLoadedScene(obj->scene())) out.push_back(image);
    }
    return out;
}

size_t UiElements::SetAllImagesVerticesDirty() {
    auto images = AllImages();
    for (Image* image : images) image->SetVerticesDirty();
    return images.size();
}

}  // namespace bv
