#pragma once
// Enumerations of UI elements across the loaded scenes (every scene of the scene manager and the
// scene of objects kept across loads), active or not. They read the live-image list and keep the
// images whose object belongs to one of those scenes, so the cost follows the number of images,
// not the size of the scene trees.
#include <cstddef>
#include <vector>

namespace bv {

class Image;
class Scene;

struct UiElements {
    static std::vector<Image*> AllImages();
    // Marks every such image's geometry for rebuilding (a texture they draw from has changed
    // size); returns how many were marked.
    static size_t SetAllImagesVerticesDirty();
    // Whether scene is loaded in the current engine.
    static bool IsLoadedScene(const Scene* scene);
};

}  // namespace bv
