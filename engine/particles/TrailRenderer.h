#pragma once
// Leaves a fading strip behind its moving object: a point is dropped every minVertexDistance
// units and lives `time` seconds (scaled time); the newest end follows the object. Width and
// colour run along the trail's age, from the object (0) to the oldest point (1).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/particles/AnimationCurve.h"
#include "engine/particles/Gradient.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/LineStrip.h"
#include "engine/render/Renderer.h"

namespace bv {

class TrailRenderer : public Renderer {
public:
    TrailRenderer();
    std::string_view typeName() const override { return "TrailRenderer"; }

    float time = 5.0f;
    float minVertexDistance = 0.1f;
    // Off: no new points; the trail shrinks away.
    bool emitting = true;

    const AnimationCurve& widthCurve() const { return m_WidthCurve; }
    void setWidthCurve(AnimationCurve curve) { m_WidthCurve = std::move(curve); }
    float widthMultiplier() const { return m_WidthMultiplier; }
    void setWidthMultiplier(float v) { m_WidthMultiplier = v; }
    float startWidth() const { return m_WidthCurve.Evaluate(0) * m_WidthMultiplier; }
    float endWidth() const { return m_WidthCurve.Evaluate(1) * m_WidthMultiplier; }
    void setStartWidth(float w);
    void setEndWidth(float w);
    const Gradient& colorGradient() const { return m_ColorGradient; }
    void setColorGradient(Gradient g) { m_ColorGradient = std::move(g); }
    Color startColor() const { return m_ColorGradient.Evaluate(0); }
    Color endColor() const { return m_ColorGradient.Evaluate(1); }
    void setStartColor(Color c) { m_ColorGradient = Gradient::TwoColors(c, endColor()); }
    void setEndColor(Color c) { m_ColorGradient = Gradient::TwoColors(startColor(), c); }
    LineTextureMode textureMode() const { return m_TextureMode; }
    void setTextureMode(LineTextureMode mode) { m_TextureMode = mode; }
    const std::shared_ptr<Texture2D>& texture() const { return m_Texture; }
    void setTexture(std::shared_ptr<Texture2D> texture) { m_Texture = std::move(texture); }

    // Dropped points, oldest first (the object's own position is not among them).
    int positionCount() const { return int(m_Points.size()); }
    Vector3 GetPosition(int index) const;
    void Clear() { m_Points.clear(); }

    void LateUpdate() override;
    void OnEnable() override;
    void Render(RenderSink& sink, const Camera& camera) override;
    const std::vector<DrawVertex>& vertices() const { return m_Vertices; }

    void CopySettingsFrom(const TrailRenderer& other);

private:
    struct Point {
        Vector3 position;
        double birth;
    };
    AnimationCurve m_WidthCurve;
    float m_WidthMultiplier = 1.0f;
    Gradient m_ColorGradient;
    LineTextureMode m_TextureMode = LineTextureMode::Stretch;
    std::shared_ptr<Texture2D> m_Texture;
    std::vector<Point> m_Points;
    std::vector<StripPoint> m_Strip;
    std::vector<DrawVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

}  // namespace bv
