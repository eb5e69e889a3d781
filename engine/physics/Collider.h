#pragma once
// Base of the shapes rays and HUDs are measured against. Enabled colliders on active objects are
// listed for Physics queries; a trigger is listed but ignored by rays unless asked for.
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/RaycastHit.h"

namespace bv {

class Collider : public Behaviour {
public:
    std::string_view typeName() const override { return "Collider"; }

    // The world-space box around the shape as placed by its transform now.
    virtual Bounds bounds() const = 0;
    // The nearest hit of ray with the shape within maxDistance; false when it misses.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;

    bool isTrigger() const { return m_IsTrigger; }
    void setIsTrigger(bool v) { m_IsTrigger = v; }

    // Colliders that are enabled on active objects, in the order they were enabled.
    static const std::vector<Collider*>& allColliders();

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;

private:
    bool m_IsTrigger = false;
};

}  // namespace bv
