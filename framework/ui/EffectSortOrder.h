#pragma once
// Keeps the renderers of an effect under a panel sorted just above the panel (or the nested canvas
// it follows), on the effect layer.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace bv {
class Renderer;
}

namespace bv::fw {

class EffectSortOrder : public Behaviour {
public:
    std::string_view typeName() const override { return "EffectSortOrder"; }
    void Awake() override;
    void OnEnable() override;

    void SetOrder(int order);
    void SetOrderDefault();
    int currentOrder() const { return m_Order; }

    int relativeOrder = 1;
    int layer = 5;
    bool autoSet = false;
    bool followUILayer = false;
    Vector3 scale{1, 1, 1};
    int m_Order = 0;
    std::vector<Handle<Renderer>> renders;
};

}  // namespace bv::fw
