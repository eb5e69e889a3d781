#pragma once
// A sphere around a local centre; its radius grows with the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace bv {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    std::string_view typeName() const override { return "SphereCollider"; }

    Vector3 center() const { return m_Center; }
    void setCenter(Vector3 c) { m_Center = c; }
    float radius() const { return m_Radius; }
    void setRadius(float r) { m_Radius = std::fabs(r); }

    Vector3 worldCenter() const;
    float worldRadius() const;

    Bounds bounds() const override;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;

private:
    Vector3 m_Center;
    float m_Radius = 0.5f;
};

}  // namespace bv
