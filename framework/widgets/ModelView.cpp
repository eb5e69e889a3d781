/*
 * Puts a pooled model in front of a camera whose picture is shown by a raw image. Awake links
 * camera, texture and image; SetModelPath asks the pool for an instance and passes it to SetModel
 * when it arrives. ClearModel is the one way out for a shown model, used on replacement, disabling
 * and destruction, so that its layers are restored and it is released.
 */
#include "framework/widgets/ModelView.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "framework/core/App.h"
#include "framework/core/Debugger.h"
#include "framework/resources/ObjectPoolManager.h"

namespace bv::fw {

void ModelView::Awake() {
    // A size below one pixel is raised to 1 in either direction.
    int w = std::max(1, int(_renderTextureSize.x)), h = std::max(1, int(_renderTextureSize.y));
    _modelRenderTexture = RenderTexture::Create(w, h, 24, kTextureName);
    if (Camera* cam = camera()) cam->setTargetTexture(_modelRenderTexture);
    RawImage* image = GetComponent<RawImage>();
    if (!image) image = gameObject()->AddComponent<RawImage>();
    image->setTexture(_modelRenderTexture);
    _image = image;
}

void ModelView::SetModelPath(const std::string& path) {
    ObjectPoolManager* pools = App::objectPoolManager();
    if (!pools) {
        Debugger::LogError("ModelView: no ObjectPoolManager to make " + path);
        return;
    }
    pools->RegisteObject(path, path, 0, 100, 300);
    Handle<ModelView> self(this);
    // Numbers tell late answers apart: if request 2 is served before request 1, m_Shown is 2 and
    // instance 1 is returned. In the usual order, 1 is shown until 2 replaces it.
    uint64_t request = ++m_Requests;
    pools->Instantiate(path, [self, path, request](GameObject* instance) {
        if (!instance) return;
        ModelView* view = self.get();
        // The view went away while the model was on its way, or a later request was served
        // first: the instance goes straight back.
        if (!view || !view->isActiveAndEnabled() || request < view->m_Shown) {
            if (ObjectPoolManager* p = App::objectPoolManager()) p->Release(path, instance);
            return;
        }
        Transform* t = instance->transform();
        t->setLocalPosition(Vector3::zero());
        t->setLocalScale(Vector3::one());
        t->setLocalRotation(Quaternion::identity());
        view->SetModel(path, instance);
        view->m_Shown = request;
    });
}

namespace {

// Moves every object of the tree that the camera cannot see onto layer, noting its own.
void MoveOntoLayer(GameObject* go, const Camera& cam, int layer, std::vector<std::pair<Handle<GameObject>, int>>& moved) {
    if (!cam.IsLayerVisible(go->layer())) {
        moved.emplace_back(go, go->layer());
        go->setLayer(layer);
    }
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) MoveOntoLayer(t->GetChild(i)->gameObject(), cam, layer, moved);
}

}  // namespace

void ModelView::SetModel(const std::string& path, GameObject* model) {
    // The previous model has to go back before its path and layer notes are overwritten.
    ClearModel();
    if (!model) return;
    _modelPath = path;
    _model = model;
    Transform* t = model->transform();
    if (Camera* cam = camera()) t->SetParent(cam->transform(), false);
    t->setLocalPosition(_modelLocalPosition);
    t->setLocalScale(_modelLocalScale);
    t->setLocalRotation(Quaternion::Euler(_modelLocalRotation));
    // An empty culling mask is left out because the search for a visible layer would never end.
    if (Camera* cam = camera(); cam && cam->cullingMask() != 0) {
        int layer = 0;
        while (!cam->IsLayerVisible(layer)) ++layer;
        MoveOntoLayer(model, *cam, layer, m_ModelLayers);
    }
    model->SetActive(true);
}

void ModelView::ClearModel() {
    GameObject* model = _model.get();
    std::string path = std::move(_modelPath);
    _model.reset();
    _modelPath.clear();
    // Layers are restored before the release, so the pool does not hand out an instance still on
    // this camera's layer.
    for (auto& [go, own] : m_ModelLayers)
        if (GameObject* g = go.get()) g->setLayer(own);
    m_ModelLayers.clear();
    if (!model) return;
    model->transform()->SetParent(nullptr, true);
    if (ObjectPoolManager* pools = App::objectPoolManager()) pools->Release(path, model);
}

void ModelView::OnDisable() { ClearModel(); }

void ModelView::OnDestroy() {
    ClearModel();
    // The camera is left alone if it has since been given another target.
    if (Camera* cam = camera(); cam && cam->targetTexture() == _modelRenderTexture) cam->setTargetTexture(nullptr);
}

}  // namespace bv::fw
