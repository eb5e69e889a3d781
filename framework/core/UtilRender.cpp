// Util's operations on renderers and on the drawn screen.
#include "engine/core/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles/RenderPipeline.h"
#include "framework/core/Debugger.h"
#include "framework/core/Util.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace bv::fw {

namespace {

// The shared guard of the material and light map calls: a null or destroyed object, or one without
// a renderer, gives null, and each caller then does nothing.
Renderer* RendererOf(GameObject* obj) { return obj && !obj->isDestroyed() ? obj->GetComponent<Renderer>() : nullptr; }

}  // namespace

std::shared_ptr<Material> Util::GetRendererMaterial(GameObject* obj) {
    Renderer* r = RendererOf(obj);
    // The result is empty also when the renderer's material is not a Material, because the cast
    // then yields null.
    return r ? std::dynamic_pointer_cast<Material>(r->material()) : nullptr;
}

void Util::SetRendererMaterial(GameObject* obj, std::shared_ptr<Material> material) {
    if (Renderer* r = RendererOf(obj)) r->setMaterial(std::move(material));
}

void Util::SetRendererMaterials(GameObject* obj, std::vector<std::shared_ptr<Material>> materials) {
    Renderer* r = RendererOf(obj);
    if (!r) return;
    // A vector of Material pointers does not convert to a vector of Object pointers, so the list
    // is rebuilt element by element; both share ownership of the materials.
    std::vector<std::shared_ptr<Object>> list(materials.begin(), materials.end());
    r->setMaterials(std::move(list));
}

void Util::SetLightMap(GameObject* obj, int index, Vector4 scaleOffset) {
    // Casting null gives null, so this one test covers a missing object, a missing renderer and a
    // renderer of another kind.
    auto* r = dynamic_cast<MeshRenderer*>(RendererOf(obj));
    if (!r) return;
    r->setLightmapIndex(index);
    r->setLightmapScaleOffset(scaleOffset);
}

bool Util::CaptureScreenshot() {
    RenderPipeline* pipeline = RenderPipeline::Active();
    if (!pipeline) {
        Debugger::LogError("CaptureScreenshot: drawing is off, so there is no screen to capture");
        return false;
    }
    // The picture is only queued here, so true means accepted and the file may not exist yet.
    pipeline->QueueScreenshot(ScreenshotPath());
    return true;
}

bool Util::CaptureScreenshot(const std::string& name) {
    // The name becomes a file name: nothing that could leave the folder.
    const bool plain = !name.empty() && name.size() <= 64 &&
                       std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
    // The name is checked before the pipeline, so a bad name is reported as such even while
    // drawing is off.
    if (!plain) {
        Debugger::LogError("CaptureScreenshot: '" + name + "' is not a plain name (letters, digits, '-', '_')");
        return false;
    }
    RenderPipeline* pipeline = RenderPipeline::Active();
    if (!pipeline) {
        Debugger::LogError("CaptureScreenshot: drawing is off, so there is no screen to capture");
        return false;
    }
    const std::string folder = Application::persistentDataPath() + "/Screenshots";
    std::error_code ec;
    // With the error code argument a file system failure does not throw, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, ec);
    // The callback holds its own copy of the name, as it may run after the caller's string is
    // gone. A failed write is reported there, not through the return value.
    pipeline->QueueScreenshot(folder + "/" + name + ".png", [name](bool ok, const std::string& error) {
        if (!ok) Debugger::LogError("CaptureScreenshot " + name + ": " + error);
    });
    return true;
}

}  // namespace bv::fw
