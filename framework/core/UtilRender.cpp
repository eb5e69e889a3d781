// Util's operations on renderers and on the drawn screen.
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles/RenderPipeline.h"
#include "framework/core/Debugger.h"
#include "framework/core/Util.h"

namespace bv::fw {

namespace {

Renderer* RendererOf(GameObject* obj) { return obj && !obj->isDestroyed() ? obj->GetComponent<Renderer>() : nullptr; }

}  // namespace

std::shared_ptr<Material> Util::GetRendererMaterial(GameObject* obj) {
    Renderer* r = RendererOf(obj);
    return r ? std::dynamic_pointer_cast<Material>(r->material()) : nullptr;
}

void Util::SetRendererMaterial(GameObject* obj, std::shared_ptr<Material> material) {
    if (Renderer* r = RendererOf(obj)) r->setMaterial(std::move(material));
}

void Util::SetRendererMaterials(GameObject* obj, std::vector<std::shared_ptr<Material>> materials) {
    Renderer* r = RendererOf(obj);
    if (!r) return;
    std::vector<std::shared_ptr<Object>> list(materials.begin(), materials.end());
    r->setMaterials(std::move(list));
}

void Util::SetLightMap(GameObject* obj, int index, Vector4 scaleOffset) {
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
    pipeline->QueueScreenshot(ScreenshotPath());
    return true;
}

}  // namespace bv::fw
