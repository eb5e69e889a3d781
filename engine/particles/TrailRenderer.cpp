/*
 * Records where the object has been and turns that path into a textured strip. LateUpdate drops
 * expired points and adds new ones, while Render only reads them, adds the object's current
 * position as a temporary head and builds the strip from newest to oldest. Both take the time from
 * the same engine clock, so a point's age sets its expiry as well as its width and colour.
 */
#include "engine/particles/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture2D.h"

namespace bv {

namespace {

double Now() {
    Engine* e = Engine::current();
    return e ? e->time().time : 0.0;
}

}  // namespace

TrailRenderer::TrailRenderer() : Renderer(kLateUpdate) {
    m_WidthCurve = AnimationCurve::Linear(0, 1, 1, 1);
    m_ColorGradient = Gradient::TwoColors(Color::white(), Color::white());
}

// Replaces the whole curve with a straight line. The end width is read first because it includes
// the old multiplier: with a curve end of 1 and a multiplier of 3 it is stored as 3, and the
// multiplier returns to 1.
void TrailRenderer::setStartWidth(float w) {
    float end = endWidth();
    m_WidthMultiplier = 1.0f;
    m_WidthCurve = AnimationCurve::Linear(0, w, 1, end);
}

void TrailRenderer::setEndWidth(float w) {
    float start = startWidth();
    m_WidthMultiplier = 1.0f;
    m_WidthCurve = AnimationCurve::Linear(0, start, 1, w);
}

// An index out of range gives a default vector instead of reading outside the list.
Vector3 TrailRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? m_Points[size_t(index)].position : Vector3{};
}

void TrailRenderer::CopySettingsFrom(const TrailRenderer& o) {
    setMaterials(o.materials());
    setSortingLayerID(o.sortingLayerID());
    setSortingOrder(o.sortingOrder());
    time = o.time;
    minVertexDistance = o.minVertexDistance;
    emitting = o.emitting;
    m_WidthCurve = o.m_WidthCurve;
    m_WidthMultiplier = o.m_WidthMultiplier;
    m_ColorGradient = o.m_ColorGradient;
    m_TextureMode = o.m_TextureMode;
    m_Texture = o.m_Texture;
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail switched back on starts where the object is now, not where it was switched off.
    m_Points.clear();
}

void TrailRenderer::LateUpdate() {
    const double now = Now();
    // Points are stored in order of birth, so the expired ones form a prefix and the search can
    // stop at the first live one. This runs before the emitting check so that a trail switched off
    // still shrinks.
    auto expired = std::find_if(m_Points.begin(), m_Points.end(), [&](const Point& p) { return now - p.birth <= time; });
    m_Points.erase(m_Points.begin(), expired);
    if (!emitting) return;
    Vector3 here = transform()->position();
    if (m_Points.empty() || Vector3::Distance(m_Points.back().position, here) >= std::max(minVertexDistance, 0.0f))
        m_Points.push_back({here, now});
}

void TrailRenderer::Render(RenderSink& sink, const Camera& camera) {
    m_Vertices.clear();
    const double now = Now();
    const float life = time > 0 ? time : 1e-6f;
    // Newest first: the object itself while emitting, then the points back to the oldest.
    m_Strip.clear();
    auto add = [&](Vector3 p, double birth) {
        float f = Clamp01(float((now - birth) / life));
        m_Strip.push_back({p, m_WidthCurve.Evaluate(f) * m_WidthMultiplier * 0.5f, Color32::From(m_ColorGradient.Evaluate(f)), 0});
    };
    if (emitting) {
        Vector3 here = transform()->position();
        // The head is skipped when it coincides with the newest point, which would add a
        // zero-length segment.
        if (m_Points.empty() || !(m_Points.back().position == here)) add(here, now);
    }
    for (auto it = m_Points.rbegin(); it != m_Points.rend(); ++it) add(it->position, it->birth);
    if (m_Strip.size() < 2) return;
    // Stretch needs the full length before any u can be set, hence two passes. Segments of 1 and 3
    // units give u = 0, 0.25, 1 when stretched and 0, 1, 4 when tiled.
    float total = 0;
    for (size_t i = 1; i < m_Strip.size(); ++i) total += Vector3::Distance(m_Strip[i].position, m_Strip[i - 1].position);
    float run = 0;
    for (size_t i = 0; i < m_Strip.size(); ++i) {
        if (i > 0) run += Vector3::Distance(m_Strip[i].position, m_Strip[i - 1].position);
        m_Strip[i].u = m_TextureMode == LineTextureMode::Tile ? run : (total > 0 ? run / total : 0);
    }
    BuildLineStrip(m_Strip, false, camera, m_Vertices, m_Indices);
    DrawLineStrip(sink, m_Vertices, m_Indices, m_Texture.get(), material().get(), m_TextureMode == LineTextureMode::Tile);
}

}  // namespace bv
