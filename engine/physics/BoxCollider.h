#pragma once
// A box in the object's local space (centre and size), turned and scaled with its transform.
#include "engine/physics/Collider.h"

namespace bv {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    std::string_view typeName() const override { return "BoxCollider"; }

    Vector3 center() const { return m_Center; }
    void setCenter(Vector3 c) { m_Center = c; }
    Vector3 size() const { return m_Size; }
    // Negative sizes are taken as their magnitude.
    void setSize(Vector3 s) { m_Size = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

    Bounds bounds() const override;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;

private:
    Vector3 m_Center;
    Vector3 m_Size{1, 1, 1};
};

}  // namespace bv
