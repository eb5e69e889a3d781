/*
 * Asks LayoutRebuilder for a new layout; without a game object nothing happens.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"

namespace bv {

void LayoutElement::SetDirty() {
    if (GameObject* go = gameObject()) LayoutRebuilder::MarkLayoutForRebuild(go->rectTransform());
}

}  // namespace bv
