#pragma once
// Draws the particle system on its object as camera-facing quads, all of them in one draw call
// with the renderer's material (its _MainTex, or the texture set here). Sorting layer and order
// come from Renderer, so UI helpers that sort effects over panels treat it like any renderer.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"

namespace bv {

class ParticleSystem;
class Texture2D;

enum class ParticleSystemSortMode { None, Distance, OldestInFront, YoungestInFront };
std::string_view ToString(ParticleSystemSortMode mode);

class ParticleSystemRenderer : public Renderer {
public:
    ParticleSystemRenderer() = default;
    std::string_view typeName() const override { return "ParticleSystemRenderer"; }

    ParticleSystemSortMode sortMode() const { return m_SortMode; }
    void setSortMode(ParticleSystemSortMode mode) { m_SortMode = mode; }
    // Drawn instead of the material's _MainTex when set.
    const std::shared_ptr<Texture2D>& texture() const { return m_Texture; }
    void setTexture(std::shared_ptr<Texture2D> texture) { m_Texture = std::move(texture); }

    void Render(RenderSink& sink, const Camera& camera) override;
    // The quads of the last Render (four vertices a particle, in draw order), for tests and tools.
    const std::vector<DrawVertex>& vertices() const { return m_Vertices; }

    void CopySettingsFrom(const ParticleSystemRenderer& other);

private:
    void sortParticles(const ParticleSystem& system, Vector3 eye);

    ParticleSystemSortMode m_SortMode = ParticleSystemSortMode::None;
    std::shared_ptr<Texture2D> m_Texture;
    // Kept between frames so drawing allocates only when the particle count grows.
    std::vector<DrawVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    std::vector<int> m_Order;
    std::vector<float> m_Keys;
};

}  // namespace bv
