#pragma once
// An arcing line drawn point by point from `from` to `to` (shotTime seconds at m_fps points a
// second), held for `duration`, then taken back from its start (endTime seconds' worth of points
// per frame) until its object destroys itself. The effect manager makes them in top/bottom pairs
// from its line templates.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/ChildReference.h"
#include "framework/effects/EffectLines.h"

namespace bv::fw {

class LineEffect : public Behaviour {
public:
    enum class LineType : int32_t { X = 0, Y = 1, Z = 2 };

    static constexpr float m_minG = 4.0f;
    static constexpr float m_minDistance = 2.5f;
    static constexpr float m_perG = 1.5f;

    LineEffect() : Behaviour(kUpdate) {}
    std::string_view typeName() const override { return "LineEffect"; }

    ChildReference<EffectLines::Line> lineRenderer;
    float duration = 0;
    float endTime = 0;
    float shotTime = 0;
    Vector3 from{};
    Vector3 to{};
    float g = 0;
    LineType lineType = LineType::Y;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color color = Color::white();  // authoring value; not read
    float lineTime = 0;            // authoring value; not read
    int32_t m_index = 0;
    int32_t s_index = 0;
    std::vector<Vector3> linePoints;
    float m_speed = 0;
    int32_t m_fps = 30;
    int32_t lineVertex = 0;
    int32_t endVertex = 0;
    int32_t skipFrame = 0;
    float time = 0;

    // The points the line shows now, in order (what its renderer was given).
    const std::vector<Vector3>& Shown() const { return m_Shown; }

    void InitLine();
    void CalPathPosition();
    static float GetGByDistance(float distance) { return (distance - m_minDistance) * m_perG + m_minG; }
    static float CalDistance(Vector3 from, Vector3 to);
    void OnReset();

    void Start() override { CalPathPosition(); }
    void Update() override;

private:
    void Show(int32_t first, int32_t count);
    std::vector<Vector3> m_Shown;
};

}  // namespace bv::fw
