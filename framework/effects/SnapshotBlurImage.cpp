/*
 * Enabling clears _copy, the next Update starts one Capture, and Capture reads the screen at the
 * end of that frame into _screenTexture and shows it as the image's sprite. Disabling puts the
 * first material back, so the next enabling draws with it again before a new capture.
 */
#include "framework/effects/SnapshotBlurImage.h"

#include <exception>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles/RenderPipeline.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"

namespace bv::fw {

void SnapshotBlurImage::InitOnce() {
    if (_inited) return;
    _inited = true;
    _image = GetComponent<Image>();
    if (!GetComponent<Mask>()) gameObject()->AddComponent<Mask>();
    // Kept now because Capture clears the image's material and OnDisable needs it back.
    if (Image* image = _image.get()) _material = image->material();
    // The screen size is read once; later captures use the same rectangle and texture.
    _screenRect = Rect{0, 0, float(Screen::width()), float(Screen::height())};
    _screenTexture = Texture2D::Create(Screen::width(), Screen::height(), TextureFormat::RGBA32, false, "SnapshotBlurImage");
}

void SnapshotBlurImage::OnEnable() {
    InitOnce();
    _copy = false;
}

void SnapshotBlurImage::Update() {
    if (_copy) return;
    // Set before the task starts, so later updates do not start a second one.
    _copy = true;
    StartTask(this, Capture());
}

Task SnapshotBlurImage::Capture() {
    co_await EndOfFrame{};
    try {
        RenderPipeline* pipeline = RenderPipeline::Active();
        Image* image = _image.get();
        if (!pipeline) throw std::runtime_error("drawing is off: no screen to capture");
        if (!image) throw std::runtime_error("no image on " + gameObject()->name());
        const RectInt block{0, 0, int(_screenRect.width), int(_screenRect.height)};
        // The image is changed only after the read succeeds. On failure it keeps its material,
        // with no new try until the next enabling.
        if (!pipeline->ReadPixels(*_screenTexture, block, 0, 0)) throw std::runtime_error("the screen could not be read");
        _screenTexture->Apply(false);
        image->setMaterial(nullptr);
        image->setSprite(Sprite::Create(_screenTexture, _screenRect, {0.5f, 0.5f}));
    } catch (const std::exception& e) {
        Log::Error(std::string("SnapshotBlurImage: ") + e.what());
    }
}

void SnapshotBlurImage::OnDisable() {
    _copy = false;
    if (Image* image = _image.get()) image->setMaterial(_material);
}

}  // namespace bv::fw
