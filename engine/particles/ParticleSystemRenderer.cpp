/*
 * Draws live particles as quads that are built anew in world space on each Render. The particle
 * data is only read: sortParticles fills a list of particle indices in drawing order, and Render
 * walks that list, writes four corners per particle and hands the whole batch to the sink as one
 * request. The order must be settled before the vertices are written, because the index buffer
 * draws quads strictly in vertex order.
 */
#include "engine/particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"

namespace bv {

std::string_view ToString(ParticleSystemSortMode mode) {
    switch (mode) {
        case ParticleSystemSortMode::None: return "None";
        case ParticleSystemSortMode::Distance: return "Distance";
        case ParticleSystemSortMode::OldestInFront: return "OldestInFront";
        case ParticleSystemSortMode::YoungestInFront: return "YoungestInFront";
    }
    return "None";
}

void ParticleSystemRenderer::CopySettingsFrom(const ParticleSystemRenderer& o) {
    setMaterials(o.materials());
    setSortingLayerID(o.sortingLayerID());
    setSortingOrder(o.sortingOrder());
    m_SortMode = o.m_SortMode;
    m_Texture = o.m_Texture;
}

// Leaves the particle buffer untouched and sorts indices into it, back to front. The sort is
// stable, so particles with equal keys keep their buffer order.
void ParticleSystemRenderer::sortParticles(const ParticleSystem& system, Vector3 eye) {
    const ParticleBuffer& p = system.particles();
    m_Order.resize(size_t(p.count));
    std::iota(m_Order.begin(), m_Order.end(), 0);
    if (m_SortMode == ParticleSystemSortMode::None) return;
    m_Keys.resize(size_t(p.count));
    Matrix4x4 toWorld = system.simulationToWorld();
    for (int i = 0; i < p.count; ++i) {
        switch (m_SortMode) {
            case ParticleSystemSortMode::Distance: {
                Vector3 w = toWorld.MultiplyPoint3x4({p.posX[i], p.posY[i], p.posZ[i]});
                // Squared distance gives the same order without a square root. At distances 2 and
                // 5 the keys are -4 and -25, so the farther particle is drawn first.
                m_Keys[i] = -(w - eye).sqrMagnitude();  // far ones first
                break;
            }
            // What is in front is drawn last.
            case ParticleSystemSortMode::OldestInFront: m_Keys[i] = p.age[i]; break;
            default: m_Keys[i] = -p.age[i]; break;
        }
    }
    std::stable_sort(m_Order.begin(), m_Order.end(), [this](int a, int b) { return m_Keys[a] < m_Keys[b]; });
}

void ParticleSystemRenderer::Render(RenderSink& sink, const Camera& camera) {
    auto* system = GetComponent<ParticleSystem>();
    // Cleared before the early return, so vertices() is empty when there is nothing to draw.
    m_Vertices.clear();
    if (!system || system->particleCount() == 0) return;
    const ParticleBuffer& p = system->particles();
    Quaternion view = camera.transform()->rotation();
    const Vector3 right = view * Vector3::right(), up = view * Vector3::up();
    const Vector3 eye = camera.transform()->position();
    sortParticles(*system, eye);

    const Matrix4x4 toWorld = system->simulationToWorld();
    // Particles grow and shrink with their object's scale in either space.
    Vector3 lossy = transform()->lossyScale();
    // Mean of the absolute X and Y scales, so mirroring does not cancel out: (-1, 1) gives 1, not
    // 0.
    const float scale = (std::fabs(lossy.x) + std::fabs(lossy.y)) * 0.5f;
    const bool colorCurve = system->colorOverLifetime.enabled;
    const bool sizeCurve = system->sizeOverLifetime.enabled;

    m_Vertices.resize(size_t(p.count) * 4);
    // Quad q always uses vertices 4q to 4q+3, so existing indices stay valid and only new quads
    // are filled in. The buffer never shrinks; the request takes just the first count * 6.
    if (m_Indices.size() < size_t(p.count) * 6) {
        size_t from = m_Indices.size() / 6;
        m_Indices.resize(size_t(p.count) * 6);
        for (size_t q = from; q < size_t(p.count); ++q) {
            uint32_t b = uint32_t(q * 4);
            uint32_t* ix = &m_Indices[q * 6];
            ix[0] = b, ix[1] = b + 1, ix[2] = b + 2, ix[3] = b + 2, ix[4] = b + 3, ix[5] = b;
        }
    }
    DrawVertex* out = m_Vertices.data();
    for (int k = 0; k < p.count; ++k) {
        int i = m_Order[k];
        // Age 1 of lifetime 4 gives 0.25. A zero lifetime counts as fully aged, which avoids
        // dividing by zero.
        float t = p.lifetime[i] > 0 ? p.age[i] / p.lifetime[i] : 1.0f;
        float size = p.startSize[i] * scale * (sizeCurve ? system->sizeOverLifetime.size.Evaluate(t) : 1.0f);
        Color32 c = p.startColor[i];
        if (colorCurve) c = Color32::From(c.toColor() * system->colorOverLifetime.color.Evaluate(t));
        Vector3 center = toWorld.MultiplyPoint3x4({p.posX[i], p.posY[i], p.posZ[i]});
        float rad = p.rotation[i] * (3.14159265f / 180.0f);
        float cs = std::cos(rad), sn = std::sin(rad);
        float h = size * 0.5f;
        // Turns the camera's axes within the view plane, counter-clockwise on screen for positive
        // angles: at 90 degrees, r points up and u points left.
        Vector3 r = (right * cs + up * sn) * h;
        Vector3 u = (up * cs - right * sn) * h;
        out[0] = {center - r - u, c, {0, 0}, {}};
        out[1] = {center - r + u, c, {0, 1}, {}};
        out[2] = {center + r + u, c, {1, 1}, {}};
        out[3] = {center + r - u, c, {1, 0}, {}};
        out += 4;
    }
    DrawRequest request;
    request.vertices = m_Vertices;
    request.indices = std::span<const uint32_t>(m_Indices.data(), size_t(p.count) * 6);
    // The corners are already in world space, so a model matrix would transform them twice.
    request.model = Matrix4x4::identity();
    request.texture = m_Texture.get();
    request.material = material().get();
    request.shader = DefaultShader::Sprite;
    sink.Draw(request);
}

}  // namespace bv
