#include "framework/effects/CameraPostEffectController.h"

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "framework/effects/CameraPostEffectRenderer.h"

namespace bv::fw {

void CameraPostEffectController::Awake() {
    if (Screen::width() <= 0 || Screen::height() <= 0) return;
    // Its own texture rather than one of the shared temporary ones: it is held for the
    // controller's whole life and goes with it.
    mRenderTexture = RenderTexture::Create(Screen::width(), Screen::height(), 24, "CameraPostEffect");
    if (!mRenderTexture) return;
    for (Camera* camera : gameObject()->GetComponentsInChildren<Camera>(true)) {
        mCameras.emplace_back(camera);
        if (auto* renderer = camera->GetComponent<CameraPostEffectRenderer>()) renderer->SetRenderTexture(mRenderTexture);
    }
}

void CameraPostEffectController::OnDestroy() {
    for (auto& camera : mCameras)
        if (Camera* c = camera.get())
            if (auto* renderer = c->GetComponent<CameraPostEffectRenderer>()) renderer->SetRenderTexture(nullptr);
    mRenderTexture.reset();
}

}  // namespace bv::fw
