#pragma once
// Lets scripts swap the texture of a particle object's shared material for a sprite of an atlas
// folder; every object sharing the material changes with it.
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

namespace bv {
class Material;
}

namespace bv::fw {

class Particle : public Behaviour {
public:
    static constexpr const char* kAtlasRoot = "ResourcesDynamic/ArtRes/Atlas/";

    std::string_view typeName() const override { return "Particle"; }

    std::shared_ptr<Material> m_Material;

    // Takes the shared material of the object's renderer.
    void Awake() override;
    // Nothing without a material. A sprite name without extension is taken as a ".png".
    void SetParticleTexture(const std::string& atlasName, const std::string& spriteName);
};

}  // namespace bv::fw
