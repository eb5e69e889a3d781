/*
 * Turns one clip's settings into engine tweens on its owner object. Play either continues the
 * stored engine tween or calls build, which writes the start values when asked, picks the engine
 * call for the clip's type and passes each tween through chain for delay, ease, loops and
 * completion. Kinds that need a single tween keep it in m_tweener, and that field is all that
 * Pause, Resume and Stop act on. The callbacks made here reach scene objects through handles and
 * the clip through a weak pointer, so they do nothing once their target is gone.
 */
#include "framework/tween/Tween.h"

#include <cmath>

#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tweening/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/tween/RendererMaterials.h"

namespace bv::fw {

namespace {

// An engine tween of one graphic's colour; alphaOnly keeps its red, green and blue.
Tweener GraphicColour(Graphic* g, Color to, float duration, bool alphaOnly) {
    // The lambdas hold a handle instead of the raw pointer because they are stored in the tween
    // and may run after the graphic is destroyed.
    Handle<Graphic> h(g);
    auto get = [h] { return h ? h->color() : Color{}; };
    auto set = [h](Color c) {
        if (Graphic* gr = h.get()) gr->setColor(c);
    };
    if (alphaOnly) {
        return Tweens::To([h] { return h ? h->color().a : 0.0f; },
                          [h](float a) {
                              if (Graphic* gr = h.get()) {
                                  // The colour is read afresh at each step, so red, green and blue
                                  // changes made meanwhile survive: (0.2, 0.4, 0.6, 1) with a =
                                  // 0.5 becomes (0.2, 0.4, 0.6, 0.5).
                                  Color c = gr->color();
                                  c.a = a;
                                  gr->setColor(c);
                              }
                          },
                          to.a, duration, g);
    }
    return Tweens::BlendColor(get, set, to, duration, g);
}

// An engine tween of a material's main colour; the renderer is the target whose destruction
// kills it. alphaOnly keeps red, green and blue.
Tweener MaterialColour(std::shared_ptr<Material> m, Color to, float duration, bool alphaOnly, Renderer* owner) {
    // The lambdas copy the shared pointer, which keeps the material alive for as long as the tween
    // holds them. This branch uses nothing of the target but its alpha.
    if (alphaOnly) {
        return Tweens::To([m] { return m->color()[3]; },
                          [m](float a) {
                              MaterialColor c = m->color();
                              c[3] = a;
                              m->setColor(c);
                          },
                          to.a, duration, owner);
    }
    return Tweens::To([m] { return ToColor(m->color()); }, [m](Color c) { m->setColor(ToMaterialColor(c)); }, to,
                      duration, owner);
}

void SetAlpha(Graphic* g, float a) {
    Color c = g->color();
    c.a = a;
    g->setColor(c);
}

}  // namespace

Tween::~Tween() {
    onComplete.Release();
}

void Tween::SetOnComplete(TweenLuaCallback callback) {
    // The release has to come first: after the assignment this field no longer names the old
    // callback.
    onComplete.Release();
    onComplete = std::move(callback);
}

void Tween::RemoveOnComplete() {
    onComplete.Release();
    // Leaves an empty callback behind, so the destructor or a later SetOnComplete does not release
    // the same one again.
    onComplete = TweenLuaCallback();
}

void Tween::chain(Tweener& t) {
    t.SetDelay(m_delayTime).SetEase(static_cast<Ease>(m_easeType)).SetLoops(m_loop, static_cast<LoopType>(m_loopType));
    // A strong pointer here could keep the clip alive through the handler of its own tween. The
    // clip must be held by a shared_ptr; otherwise weak_from_this gives an empty pointer and
    // completion is never reported.
    std::weak_ptr<Tween> self = weak_from_this();
    t.OnComplete([self] {
        if (auto clip = self.lock()) clip->OnComplete();
    });
}

void Tween::Play() {
    // A stored tween is only asked to play, even when it finished: a finished clip stays put.
    if (m_tweener.engine()) {
        m_tweener.Play();
        return;
    }
    // Reached on the first Play, after Stop, and on each Play of the kinds that store no tween;
    // those build new ones every time.
    GameObject* owner = m_owner.get();
    if (!owner) return;
    build(owner);
}

// Returns false, with nothing stored, when the owner lacks the needed component or the type has no
// case. Start values are written before the tween is made, so they show at once, even while
// m_delayTime is still running.
bool Tween::build(GameObject* owner) {
    Transform* t = owner->transform();
    const float d = m_duration;
    Tweener single;
    switch (m_tweenType) {
        case TweenType::Position:
            if (isNeedFrom) t->setPosition(m_fromPos);
            single = Tweens::Move(t, m_to, d);
            break;
        case TweenType::Rotation:
            if (isNeedFrom) t->setRotation(Quaternion::Euler(m_fromPos));
            single = Tweens::Rotate(t, m_to, d);
            break;
        case TweenType::BlendableScale:
            if (isNeedFrom) t->setLocalScale(m_fromPos);
            single = Tweens::ScaleBy(t, m_to, d);
            break;
        case TweenType::UIPosition: {
            auto* rect = dynamic_cast<RectTransform*>(t);
            if (!rect) return false;  // not a UI element
            if (isNeedFrom) rect->setAnchoredPosition3D(m_fromPos);
            Handle<RectTransform> h(rect);
            single = Tweens::To([h] { return h ? h->anchoredPosition3D() : Vector3{}; },
                                [h](Vector3 v) {
                                    if (RectTransform* r = h.get()) r->setAnchoredPosition3D(v);
                                },
                                m_to, d, rect);
            break;
        }
        case TweenType::LocalPosition:
            if (isNeedFrom) t->setLocalPosition(m_fromPos);
            single = Tweens::LocalMoveBy(t, m_to, d);
            break;
        case TweenType::LocalRotation:
            if (isNeedFrom) t->setLocalRotation(Quaternion::Euler(m_fromPos));
            single = Tweens::LocalRotateBy(t, m_to, d);
            break;
        case TweenType::LocalScale:
            if (isNeedFrom) t->setLocalScale(m_fromPos);
            single = Tweens::Scale(t, m_to, d);
            break;
        case TweenType::UIText: {
            // This kind has no start value: isNeedFrom is ignored and the text already shown is
            // the starting point.
            Text* text = owner->GetComponent<Text>();
            if (!text) return false;
            Handle<Text> h(text);
            single = Tweens::Text([h] { return h ? h->text() : std::string(); },
                                  [h](const std::string& s) {
                                      if (Text* tx = h.get()) tx->setText(s);
                                  },
                                  m_toText, d, true, ScrambleMode::None, false, text);
            break;
        }
        case TweenType::UIColor:
        case TweenType::UIFade: {
            bool fade = m_tweenType == TweenType::UIFade;
            if (fade) {
                // A canvas group takes the whole fade, and the early return leaves the alpha of
                // the object's own text and image alone.
                if (CanvasGroup* group = owner->GetComponent<CanvasGroup>()) {
                    if (isNeedFrom) group->setAlpha(m_fromFade);
                    Handle<CanvasGroup> h(group);
                    Tweener g = Tweens::To([h] { return h ? h->alpha() : 0.0f; },
                                           [h](float a) {
                                               if (CanvasGroup* cg = h.get()) cg->setAlpha(a);
                                           },
                                           m_fade, d, group);
                    chain(g);
                    return true;
                }
            }
            // Either component may be missing. With both present each gets its own tween, and with
            // neither the clip builds nothing yet still returns true.
            Graphic* graphics[] = {owner->GetComponent<Text>(), owner->GetComponent<Image>()};
            for (Graphic* g : graphics) {
                if (!g) continue;
                if (isNeedFrom) {
                    if (fade) SetAlpha(g, m_fromFade);
                    else g->setColor(m_fromColor);
                }
                // The zeros of a fade target are never applied, because the alpha-only path reads
                // just its fourth value.
                Color target = fade ? Color{0, 0, 0, m_fade} : m_color;
                Tweener tw = GraphicColour(g, target, d, fade);
                chain(tw);
            }
            return true;
        }
        case TweenType::Color:
        case TweenType::Fade: {
            // Every material of every renderer below the owner, inactive ones included; each
            // renderer gets its own copies, so the shared assets keep their colours.
            bool fade = m_tweenType == TweenType::Fade;
            std::vector<Renderer*> renderers;
            owner->GetComponentsInChildren(renderers, true);
            for (Renderer* r : renderers) {
                for (auto& m : OwnMaterials(*r)) {
                    if (isNeedFrom) {
                        // A fade keeps the material's own red, green and blue: (1, 0.5, 0, 1) with
                        // m_fromFade = 0.2 starts at (1, 0.5, 0, 0.2).
                        Color c = fade ? ToColor(m->color()) : m_fromColor;
                        if (fade) c.a = m_fromFade;
                        m->setColor(ToMaterialColor(c));
                    }
                    Tweener tw = MaterialColour(m, fade ? Color{0, 0, 0, m_fade} : m_color, d, fade, r);
                    chain(tw);
                }
            }
            return true;
        }
        case TweenType::None:
        // SetTweenType(int) casts without a check, so numbers outside the enum end up here too.
        default: return false;
    }
    // Only kinds with one tween get this far; the others have chained theirs and returned.
    chain(single);
    m_tweener = single;
    return true;
}

void Tween::Pause() {
    if (m_tweener.IsActive()) m_tweener.Pause();
}

void Tween::Resume() {
    if (m_tweener.IsActive()) m_tweener.Play();
}

void Tween::Stop() {
    m_tweener.Kill();
    // Play reuses the stored tween as long as it has an engine, so forgetting it is what makes the
    // next Play build from the current settings.
    m_tweener = Tweener();
}

void Tween::OnComplete() {
    // The pack hears of the end before the clip's own script callback runs, and only from the clip
    // marked as last.
    if (isLast && tweenPackOnComplete) tweenPackOnComplete();
    TweenLuaCallback call = onComplete;
    call.Call();
}

}  // namespace bv::fw
