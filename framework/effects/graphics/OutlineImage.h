#pragma once
// Fakes an outline glow round an image: the image itself is scaled up by (width + 2 range) /
// width and drawn additively in the outline colour, while a copy of it ("CloneForOutline", its
// first child, scaled back down) shows the picture at its own size on top.
#include <memory>
#include <string_view>

#include "engine/content/Material.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

namespace bv::fw {

class OutlineImage : public Behaviour {
public:
    OutlineImage() = default;
    std::string_view typeName() const override { return "OutlineImage"; }

    bool Active() const { return active; }
    void setActive(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    Color color{0.21875f, 0.9296875f, 0.8828125f, 1};
    float range = 8;
    bool active = false;

    GameObject* clone() const { return _clone.get(); }

private:
    void UpdateView();

    Handle<Image> _image;
    Handle<Image> _cloneImage;
    std::shared_ptr<Material> _material;
    Handle<GameObject> _clone;
    Vector3 _originLocalScale{1, 1, 1};
    Color _originColor = Color::white();
};

}  // namespace bv::fw
