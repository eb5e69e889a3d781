#pragma once
// Shows a 3-D model in the UI: a camera of its own renders into a render texture that a raw image
// on this object shows, and the model (one pooled instance at a time) is parented under that
// camera. The model goes back to its pool when replaced, and when this is disabled or destroyed.
// NOTE: the view's camera draws only its own layers, while a template is usually made on the
// default layer; a model the camera cannot see is moved onto the camera's first layer while it is
// shown and gets its own layers back when it goes back to the pool.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/ChildReference.h"
#include "engine/ui/RawImage.h"

namespace bv::fw {

class ModelView : public Behaviour {
public:
    static constexpr const char* kTextureName = "ModelRenderTexture";

    ModelView() = default;
    std::string_view typeName() const override { return "ModelView"; }

    // Asks the object pool for an instance of the template at path (registering the pool first).
    // Of several requests in flight the latest wins: an instance that arrives after a later
    // request's goes straight back to its pool.
    void SetModelPath(const std::string& path);
    void SetModel(const std::string& path, GameObject* model);
    void ClearModel();

    GameObject* model() const { return _model.get(); }
    const std::string& modelPath() const { return _modelPath; }
    const std::shared_ptr<RenderTexture>& renderTexture() const { return _modelRenderTexture; }
    RawImage* image() const { return _image.get(); }
    Camera* camera() const { return _camera.get(this); }

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    ChildReference<Camera> _camera;
    Vector2 _renderTextureSize{512, 512};
    Vector3 _modelLocalPosition;
    Vector3 _modelLocalScale{1, 1, 1};
    Vector3 _modelLocalRotation;

private:
    std::string _modelPath;
    Handle<GameObject> _model;
    std::shared_ptr<RenderTexture> _modelRenderTexture;
    Handle<RawImage> _image;
    std::vector<std::pair<Handle<GameObject>, int>> m_ModelLayers;  // the model's own layers while shown
    uint64_t m_Requests = 0;   // SetModelPath calls so far
    uint64_t m_Shown = 0;      // the request whose instance is shown
};

}  // namespace bv::fw
