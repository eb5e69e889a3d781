#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"

namespace bv {

namespace {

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

LayoutSizes LayoutUtility::GetSizes(const RectTransform* rect, int axis) {
    LayoutSizes out;
    if (!rect) return out;
    Pick min{0}, preferred{0}, flexible{0};
    for (const auto& owned : rect->gameObject()->components()) {
        Component* c = owned.get();
        if (!c->isBehaviour() || !static_cast<Behaviour*>(c)->isActiveAndEnabled()) continue;
        // Text and Image know their natural size without being layout elements themselves.
        if (auto* text = dynamic_cast<Text*>(c)) {
            min.offer(0, 0);
            preferred.offer(axis == 0 ? text->preferredWidth() : text->preferredHeight(), 0);
            continue;
        }
        if (auto* image = dynamic_cast<Image*>(c)) {
            min.offer(0, 0);
            preferred.offer(axis == 0 ? image->preferredWidth() : image->preferredHeight(), 0);
            continue;
        }
        auto* e = dynamic_cast<ILayoutElement*>(c);
        if (!e) continue;
        if (auto* le = dynamic_cast<LayoutElement*>(c); le && le->ignoreLayout()) continue;
        int p = e->layoutPriority();
        min.offer(axis == 0 ? e->minWidth() : e->minHeight(), p);
        preferred.offer(axis == 0 ? e->preferredWidth() : e->preferredHeight(), p);
        flexible.offer(axis == 0 ? e->flexibleWidth() : e->flexibleHeight(), p);
    }
    out.min = min.value;
    out.preferred = std::max(min.value, preferred.value);
    out.flexible = flexible.value;
    return out;
}

bool LayoutUtility::IgnoresLayout(const RectTransform* rect) {
    if (!rect) return true;
    for (LayoutElement* le : rect->gameObject()->GetComponents<LayoutElement>())
        if (le->isActiveAndEnabled() && le->ignoreLayout()) return true;
    return false;
}

}  // namespace bv
