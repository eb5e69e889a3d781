#pragma once
// Scrolls the main texture of a renderer's own material from `from` to `to` (texture
// coordinates); nothing is written while no renderer is set.
#include "engine/render/Renderer.h"
#include "engine/ui/ChildReference.h"
#include "framework/tween/RendererMaterials.h"
#include "framework/tween/ValueTween.h"

namespace bv::fw {

class TweenTextureOffset : public ValueTween<Vector2> {
public:
    std::string_view typeName() const override { return "TweenTextureOffset"; }
    ChildReference<Renderer> renderer;

protected:
    void Apply() override {
        Renderer* r = renderer.get(this);
        if (!r) return;
        if (auto m = OwnMaterial(*r)) m->setMainTextureOffset({curPos.x, curPos.y});
    }
};

}  // namespace bv::fw
