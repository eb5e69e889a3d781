/*
 * Switches an image between its plain material and a private copy of a shared effect material.
 * Enabling the component or calling setActive requests an update, which a frame task delays to the
 * end of the frame; UpdateMaterial then reads active and installs, refreshes or removes the copy.
 * The material's name is the only record of whether the image already carries the effect.
 */
#include "framework/effects/graphics/ImageShaderEffect.h"

#include "engine/core/GameObject.h"
#include "engine/task/Task.h"
#include "engine/ui/Image.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ResourceManager.h"

namespace bv::fw {

namespace {

// The end-of-frame wait lets values set after the request in the same frame still count. An image
// that is missing then gets one more frame, after which the request is dropped.
Task MaterialUpdate(std::function<bool()> hasImage, std::function<void()> update) {
    co_await EndOfFrame{};
    if (!hasImage()) co_await NextFrame{};
    if (!hasImage()) co_return;
    update();
}

}  // namespace

void ImageShaderEffect::Awake() { _image = gameObject()->GetComponent<Image>(); }

void ImageShaderEffect::OnEnable() { RequestMaterialUpdate(); }

void ImageShaderEffect::setActive(bool value) {
    active = value;
    RequestMaterialUpdate();
}

void ImageShaderEffect::RequestMaterialUpdate() {
    // Frame tasks only run on active objects; an inactive one updates when it is enabled again.
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    StartTask(this, MaterialUpdate(
                        [this] {
                            if (!_image) _image = gameObject()->GetComponent<Image>();
                            return bool(_image);
                        },
                        [this] { UpdateMaterial(); }));
}

std::shared_ptr<Material> ImageShaderEffect::InstantiateMaterial() {
    // A reference to the class's static, so the load below fills the cache for every instance; a
    // failed load leaves it null and the next update tries again.
    auto& shared = defaultMaterial();
    if (!shared) {
        if (ResourceManager* rm = App::resourceManager()) shared = rm->LoadResourceSync<Material>(materialPath());
        if (!shared) {
            Debugger::LogError(std::string(typeName()) + ": cannot load the material " + materialPath());
            return nullptr;
        }
    }
    // Copying keeps one image's values out of the shared material and so out of other images.
    auto copy = std::make_shared<Material>(shared->name(), shared->shaderName());
    for (const auto& [k, v] : shared->floats()) copy->SetFloat(k, v);
    for (const auto& [k, v] : shared->colors()) copy->SetColor(k, v);
    for (const auto& [k, v] : shared->vectors()) copy->SetVector(k, v);
    for (const auto& [k, v] : shared->textures()) copy->SetTexture(k, v);
    ++m_Instances;
    return copy;
}

void ImageShaderEffect::UpdateMaterial() {
    Image* image = _image.get();
    if (!image) return;
    auto current = std::dynamic_pointer_cast<Material>(image->material());
    bool usesEffect = current && current->name() == materialName();
    if (active) {
        if (!usesEffect) {
            current = InstantiateMaterial();
            if (!current) return;
            image->setMaterial(current);
        }
        WriteProperties(*current, *image);
        image->SetMaterialDirty();
    } else if (usesEffect) {
        image->setMaterial(nullptr);
    }
}

std::array<float, 4> ImageShaderEffect::SpriteRect(const Image& image) {
    const auto& s = image.activeSprite();
    // No sprite or texture means the full range. A sprite covering x 64 to 128 and y 0 to 64 of a
    // 256 by 128 texture gives {0.25, 0, 0.5, 0.5}.
    if (!s || !s->texture()) return {0, 0, 1, 1};
    Rect r = s->textureRect();
    float w = float(s->texture()->width()), h = float(s->texture()->height());
    return {r.xMin() / w, r.yMin() / h, r.xMax() / w, r.yMax() / h};
}

void ImageShaderEffect::OnDestroy() {
    if (Image* image = _image.get()) image->setMaterial(nullptr);
}

}  // namespace bv::fw
