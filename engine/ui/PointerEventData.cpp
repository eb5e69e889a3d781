/*
 * A release sets null here, which moves the pressed object into lastPress for counting clicks.
 */
#include "engine/ui/PointerEventData.h"

#include "engine/core/GameObject.h"

namespace bv {

void PointerEventData::setPointerPress(GameObject* obj) {
    if (m_PointerPress.get() == obj) return;
    m_LastPress = m_PointerPress;
    m_PointerPress = obj;
}

}  // namespace bv
