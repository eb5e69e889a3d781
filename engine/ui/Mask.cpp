/*
 * Looks the graphic up on each call, so masking follows graphics added or removed later.
 */
#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace bv {

Graphic* Mask::graphic() const { return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr; }

bool Mask::MaskEnabled() const { return isActiveAndEnabled() && graphic() != nullptr; }

}  // namespace bv
