/*
 * Drives a panel through init, open, close and destroy, calling the matching script functions at
 * each stage. OpenView only starts a task, and the script hears of the opening once isInited()
 * holds. Opening and closing never write alpha directly: they set m_Visible and a differing
 * m_VisibleLast, and Update applies the change once m_isProcessing is clear.
 */
#include "framework/ui/Panel.h"

#include <cmath>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "framework/ui/FullScreenAdapter.h"

namespace bv::fw {

// match blends the two ratios by exponent: 0 uses width alone, 1 height alone. With a 1000 x 1000
// reference, a 2000 x 1000 screen and match 0.5, the result is sqrt(2) * 1, about 1.41.
float Panel::GetScale(float width, float height, Vector2 reference, float match) {
    return std::pow(width / reference.x, 1.0f - match) * std::pow(height / reference.y, match);
}

void Panel::InitView(const ViewArgs& args) {
    m_isProcessing = true;
    UpdateSortLayer();
    CreateScriptObject();
    OnInitViewStart(args);
    OnInitViewEnd(args);
}

void Panel::OnInitViewStart(const ViewArgs&) {
    InitStart();
    CallScript("InitView", gameObject(), handle);
}

void Panel::OnInitViewEnd(const ViewArgs&) {
    NotifyInitOver();
    m_isProcessing = false;
}

void Panel::InitStart() {
    GameObject* go = gameObject();
    CanvasGroup* group = go->GetComponent<CanvasGroup>();
    if (!group) group = go->AddComponent<CanvasGroup>();
    canvasGroup = Handle<CanvasGroup>(group);
    if (Transform* c = go->transform()->Find("Container")) {
        container = Handle<GameObject>(c->gameObject());
        for (Component* comp : c->gameObject()->GetComponents<Component>()) {
            auto* anim = dynamic_cast<Behaviour*>(comp);
            if (anim && anim->typeName() == "Animation") {
                containerAnim = Handle<Behaviour>(anim);
                // The template's enabled state is kept here and the clip held back, so that it
                // cannot play before OnWaitInitOpenViewEnd restores that state.
                animState = anim->enabled();
                anim->setEnabled(false);
                break;
            }
        }
    }
    if (CanvasScaler* scaler = go->GetComponent<CanvasScaler>()) {
        float w = float(Screen::width()), h = float(Screen::height());
        float scale = GetScale(w, h, scaler->referenceResolution(), scaler->matchWidthOrHeight());
        scaler->setScaleFactor(scale);
        if (Canvas* canvas = go->GetComponent<Canvas>()) canvas->setScaleFactor(scale);
        float unit = 1.0f / scaler->referencePixelsPerUnit();
        go->transform()->setLocalScale({unit, unit, unit});
        // The rect is sized in canvas units: a 1920 x 1080 screen at scale 1.5 gives 1280 x 720.
        if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) rt->setSizeDelta({w / scale, h / scale});
    }
    for (FullScreenAdapter* adapter : go->GetComponentsInChildren<FullScreenAdapter>()) adapter->UpdateContainer();
}

void Panel::OpenView(const ViewArgs& args) {
    gameObject()->SetActive(true);
    m_Visible = 1;
    m_VisibleLast = 0;
    m_isProcessing = true;
    UpdateSortLayer();
    StartTask(this, WaitInitThenOpen(args));
}

// args is taken by value because the coroutine outlives the OpenView call whose reference it came
// from. At least one end of frame passes even when the view is already initialised.
Task Panel::WaitInitThenOpen(ViewArgs args) {
    co_await EndOfFrame{};
    while (!isInited()) co_await EndOfFrame{};
    OnWaitInitOpenViewEnd(args);
}

void Panel::OnWaitInitOpenViewEnd(const ViewArgs& args) {
    CallScript("_OpenView");
    CallScript("OpenView", args.first());
    if (Behaviour* anim = containerAnim.get()) {
        // Enabling the clip component starts its default clip, as the template set it up.
        anim->setEnabled(animState);
    }
    m_isProcessing = false;
}

void Panel::ReopenView() {
    m_Visible = 1;
    m_VisibleLast = 0;
    CallScript("_ReopenView");
    CallScript("ReopenView");
}

void Panel::CloseView() {
    m_isProcessing = true;
    // The script's close functions run before m_Visible changes, so isVisible() still answers true
    // inside them for an open panel.
    OnCloseViewEnd();
    m_Visible = -1;
    m_VisibleLast = 0;
}

void Panel::OnCloseViewEnd() {
    CallScript("_CloseView");
    CallScript("CloseView");
    m_isProcessing = false;
}

void Panel::DestroyView() {
    m_isProcessing = true;
    OnDestroyViewEnd();
    m_Visible = 0;
    // -2 matches no value that m_Visible takes, so a later Update would still write alpha 0.
    m_VisibleLast = -2;
}

void Panel::OnDestroyViewEnd() {
    CallScript("DestroyView");
    View::DestroyView();
    m_isInited = false;
    m_ScriptStarted = false;
    m_isProcessing = false;
}

void Panel::Update() {
    CanvasGroup* group = canvasGroup.get();
    if (!group || m_isProcessing || m_Visible == m_VisibleLast) return;
    group->setAlpha(m_Visible == 1 ? 1.0f : 0.0f);
    m_VisibleLast = m_Visible;
}

}  // namespace bv::fw
