/*
 * Runs a widget through init, open, close and destroy by calling the script function of the same
 * name at each step. Every step finishes within its own call, and m_isProcessing is true only
 * while it runs. Open and close also switch the game object on and off, so Init has to come first
 * for the script to hear of them.
 */
#include "framework/ui/Widget.h"

#include "engine/core/GameObject.h"
#include "framework/core/Debugger.h"

namespace bv::fw {

void Widget::InitView(const ViewArgs& args) {
    m_isProcessing = true;
    UpdateSortLayer();
    // Must precede OnInitViewStart: CallScript does nothing while handle is 0.
    CreateScriptObject();
    OnInitViewStart(args);
    OnInitViewEnd(args);
    NotifyInitOver();
}

void Widget::OnInitViewStart(const ViewArgs&) { CallScript("InitView", gameObject(), handle); }

void Widget::OnInitViewEnd(const ViewArgs&) { m_isProcessing = false; }

void Widget::OpenView(const ViewArgs& args) {
    gameObject()->SetActive(true);
    Debugger::LogDebug("OpenWidgetView=>" + gameObject()->name());
    m_isProcessing = true;
    UpdateSortLayer();
    OnWaitInitOpenViewEnd(args);
}

// The open's arguments are not passed on: widget scripts open without an intent.
void Widget::OnWaitInitOpenViewEnd(const ViewArgs&) {
    CallScript("OpenView");
    m_isProcessing = false;
}

void Widget::ReopenView() {
    gameObject()->SetActive(true);
    Debugger::LogDebug("ReopenWidgetView=>" + gameObject()->name());
    CallScript("ReopenView");
}

void Widget::CloseView() {
    m_isProcessing = true;
    OnCloseViewEnd();
    gameObject()->SetActive(false);
}

void Widget::OnCloseViewEnd() {
    CallScript("CloseView");
    m_isProcessing = false;
}

void Widget::DestroyView() {
    m_isProcessing = true;
    OnDestroyViewEnd();
}

void Widget::OnDestroyViewEnd() {
    CallScript("DestroyView");
    // Cleared only after the script's DestroyView has run, since that call needs the handle.
    handle = 0;
    m_isInited = false;
    m_ScriptStarted = false;
    m_isProcessing = false;
}

}  // namespace bv::fw
