#pragma once
// A component that rewrites the mesh of the graphic on its object each time that graphic
// rebuilds. Switching it on or off (or destroying it) makes the graphic rebuild.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/VertexHelper.h"

namespace bv {

class Graphic;

class BaseMeshEffect : public Behaviour {
public:
    std::string_view typeName() const override { return "BaseMeshEffect"; }
    // Called only while active and enabled.
    virtual void ModifyMesh(VertexHelper& vh) = 0;

    Graphic* graphic() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    BaseMeshEffect() = default;
};

}  // namespace bv
