#pragma once
// Draws a strip through a list of points, facing the camera: widths from a curve over the line's
// length (or a start and an end width), colours from a gradient (or a start and an end colour),
// the texture stretched once along the line or tiled every 1 / textureScale.x units. Points are
// world positions, or local to the object when useWorldSpace is off; loop joins the last to the first.
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/particles/AnimationCurve.h"
#include "engine/particles/Gradient.h"
#include "engine/particles/LineStrip.h"
#include "engine/render/Renderer.h"

namespace bv {

class Texture2D;

enum class LineTextureMode { Stretch, Tile };
std::string_view ToString(LineTextureMode mode);

class LineRenderer : public Renderer {
public:
    LineRenderer();
    std::string_view typeName() const override { return "LineRenderer"; }

    int positionCount() const { return int(m_Positions.size()); }
    // New points start at the origin; shrinking drops the last ones.
    void setPositionCount(int count);
    // Out-of-range indices are ignored (and read as the origin).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::span<const Vector3> positions);
    const std::vector<Vector3>& positions() const { return m_Positions; }

    bool useWorldSpace() const { return m_UseWorldSpace; }
    void setUseWorldSpace(bool v) { m_UseWorldSpace = v; }
    bool loop() const { return m_Loop; }
    void setLoop(bool v) { m_Loop = v; }

    // Width at a fraction of the length = widthCurve(fraction) x widthMultiplier.
    const AnimationCurve& widthCurve() const { return m_WidthCurve; }
    void setWidthCurve(AnimationCurve curve) { m_WidthCurve = std::move(curve); }
    float widthMultiplier() const { return m_WidthMultiplier; }
    void setWidthMultiplier(float v) { m_WidthMultiplier = v; }
    // Start and end widths: the two ends of a straight width curve (multiplier included on read).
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
    Vector2 textureScale() const { return m_TextureScale; }
    void setTextureScale(Vector2 s) { m_TextureScale = s; }
    // Drawn instead of the material's _MainTex when set.
    const std::shared_ptr<Texture2D>& texture() const { return m_Texture; }
    void setTexture(std::shared_ptr<Texture2D> texture) { m_Texture = std::move(texture); }

    void Render(RenderSink& sink, const Camera& camera) override;
    // The strip of the last Render (two vertices a point, in world space), for tests and tools.
    const std::vector<DrawVertex>& vertices() const { return m_Vertices; }

    void CopySettingsFrom(const LineRenderer& other);

private:
    std::vector<Vector3> m_Positions;
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
    AnimationCurve m_WidthCurve;
    float m_WidthMultiplier = 1.0f;
    Gradient m_ColorGradient;
    LineTextureMode m_TextureMode = LineTextureMode::Stretch;
    Vector2 m_TextureScale{1, 1};
    std::shared_ptr<Texture2D> m_Texture;
    std::vector<Vector3> m_World;
    std::vector<float> m_Distance;
    std::vector<StripPoint> m_Strip;
    std::vector<DrawVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

}  // namespace bv
