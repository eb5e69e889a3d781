#pragma once
// A member of a PriorityVisibleGroup: shown through a canvas group on its target (its own object
// when none is set) and asking the group to choose again whenever it is enabled or disabled.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ChildReference.h"

namespace bv::fw {

class PriorityVisibleGroup;

class PriorityVisibleItem : public Behaviour {
public:
    PriorityVisibleItem() = default;
    std::string_view typeName() const override { return "PriorityVisibleItem"; }

    PriorityVisibleGroup* Group() const { return group.get(); }
    void setGroup(PriorityVisibleGroup* g) { group = g; }
    GameObject* target() const;
    CanvasGroup* canvasGroup() const { return m_CanvasGroup.get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    Handle<PriorityVisibleGroup> group;
    ChildReference<Transform> visibleTarget;

private:
    void notifyGroup();
    Handle<CanvasGroup> m_CanvasGroup;
};

}  // namespace bv::fw
