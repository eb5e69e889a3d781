/*
 * Answers what a UI object asks for along one axis by letting its live components offer values and
 * keeping the best offer for each of min, preferred and flexible. Component kinds are told apart
 * by the trait bits from TraitsOf, which also let AsElement and AsController reach the known types
 * by static_cast and leave dynamic_cast for the rest. Nothing is cached here: each query walks the
 * components again.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/ILayoutController.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace bv {

namespace {

// Keeps the offer of the highest priority, and the larger value among equals. A negative value
// means no opinion and is passed over. Offers of 10 at priority 0, then 6 and 8 at priority 1, end
// at 8; with no valid offer the starting value stays.
struct Pick {
    float value;
    int priority = -1000000;
    void offer(float v, int p) {
        if (v < 0) return;
        if (p > priority || (p == priority && v > value)) {
            value = v;
            priority = p;
        }
    }
};

}  // namespace

// TraitsOf only shifts and masks the type bits, so the Traits values must line up with ui_bits
// exactly. A change to one side alone stops the build here instead of causing wrong casts.
static_assert(ui_bits::kLayoutElementInterface >> ui_bits::kLayoutShift == LayoutUtility::kElement);
static_assert(ui_bits::kLayoutControllerInterface >> ui_bits::kLayoutShift == LayoutUtility::kController);
static_assert(ui_bits::kLayoutGroup >> ui_bits::kLayoutShift == LayoutUtility::kGroup);
static_assert(ui_bits::kLayoutElement >> ui_bits::kLayoutShift == LayoutUtility::kLayoutElement);
static_assert(ui_bits::kText >> ui_bits::kLayoutShift == LayoutUtility::kText);
static_assert(ui_bits::kImage >> ui_bits::kLayoutShift == LayoutUtility::kImage);

// The component must not be null, as its type bits are read first. The static_casts rely on those
// bits being truthful: a type that sets kGroup or kLayoutElement has to derive from that class.
ILayoutElement* LayoutUtility::AsElement(Component* c) {
    uint8_t t = TraitsOf(c);
    if (!(t & kElement)) return nullptr;
    if (t & kLayoutElement) return static_cast<LayoutElement*>(c);
    if (t & kGroup) return static_cast<LayoutGroup*>(c);
    return dynamic_cast<ILayoutElement*>(c);  // types of other libraries, rare
}

ILayoutController* LayoutUtility::AsController(Component* c) {
    uint8_t t = TraitsOf(c);
    if (!(t & kController)) return nullptr;
    if (t & kGroup) return static_cast<LayoutGroup*>(c);
    return dynamic_cast<ILayoutController*>(c);  // fitters and other libraries' types, few
}

LayoutSizes LayoutUtility::GetSizes(const RectTransform* rect, int axis) {
    LayoutSizes out;
    if (!rect) return out;
    const GameObject* go = rect->gameObject();
    if (!(go->componentTypeBits() & (ui_bits::kLayoutElementInterface | ui_bits::kText | ui_bits::kImage))) return out;
    // The three are chosen independently, so min may come from one component and preferred from
    // another.
    Pick min{0}, preferred{0}, flexible{0};
    for (const auto& owned : go->components()) {
        Component* c = owned.get();
        uint8_t t = TraitsOf(c);
        if (!(t & (kElement | kText | kImage))) continue;
        if (!static_cast<Behaviour*>(c)->isActiveAndEnabled()) continue;
        if (t & kElement) {
            // An element that ignores layout offers no sizes of its own, but other components on
            // the object still do.
            if ((t & kLayoutElement) && static_cast<LayoutElement*>(c)->ignoreLayout()) continue;
            ILayoutElement* e = AsElement(c);
            int p = e->layoutPriority();
            min.offer(axis == 0 ? e->minWidth() : e->minHeight(), p);
            preferred.offer(axis == 0 ? e->preferredWidth() : e->preferredHeight(), p);
            flexible.offer(axis == 0 ? e->flexibleWidth() : e->flexibleHeight(), p);
        } else if (t & kText) {
            // Text and Image know their natural size without being layout elements themselves.
            auto* text = static_cast<Text*>(c);
            // Offers a min of 0 at priority 0, which replaces the starting priority but loses to
            // any larger min at the same level.
            min.offer(0, 0);
            preferred.offer(axis == 0 ? text->preferredWidth() : text->preferredHeight(), 0);
        } else {
            auto* image = static_cast<Image*>(c);
            min.offer(0, 0);
            preferred.offer(axis == 0 ? image->preferredWidth() : image->preferredHeight(), 0);
        }
    }
    out.min = min.value;
    // The separate choices can cross: with min 50 and preferred 30, preferred is raised to 50.
    out.preferred = std::max(min.value, preferred.value);
    out.flexible = flexible.value;
    return out;
}

// A null rectangle counts as ignored, so callers can skip it. A disabled LayoutElement does not
// exempt its object, whatever its flag says.
bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect) return true;
    if (!(rect->gameObject()->componentTypeBits() & ui_bits::kLayoutElement)) return false;
    for (const auto& c : rect->gameObject()->components())
        if (TraitsOf(c.get()) & kLayoutElement) {
            auto* le = static_cast<LayoutElement*>(c.get());
            if (le->ignoreLayout() && le->isActiveAndEnabled()) return true;
        }
    return false;
}

}  // namespace bv
