/*
 * Routes pointer, scroll, key and text input to UI objects and owns the current selection. At each
 * FrameStart, Process runs the input sources, drains the queued pointer events into the input
 * module, then hands keys and text to processKeys, which sends them to the selected object. The
 * Inject methods enter the same paths directly and take effect before they return, without waiting
 * for a frame.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/EngineTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"

namespace bv {

EventSystem::EventSystem(Engine&) : m_Module(std::make_unique<PointerInputModule>(*this)) {}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
    Engine* engine = Engine::current();
    return engine ? &engine->extension<EventSystem>() : nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* selected, BaseEventData* eventData) {
    // Handlers run inside this method, so a deselect or select handler that tries to change the
    // selection is logged and refused instead of nesting.
    if (m_Selecting) {
        Log::Error("EventSystem: cannot select " + (selected ? selected->name() : std::string("nothing")) +
                   " while a selection change is being handled");
        return;
    }
    if (IsNull(selected)) selected = nullptr;
    // Selecting the current object again sends no events.
    if (selected == m_Selected.get()) return;
    m_Selecting = true;
    BaseEventData fallback;
    BaseEventData& data = eventData ? *eventData : fallback;
    GameObject* old = m_Selected.get();
    // Cleared before OnDeselect runs, so during that handler nothing is selected; the new object
    // is in place before its OnSelect.
    m_Selected = nullptr;
    data.Reset();
    ExecuteEvents::Execute(old, data, &IDeselectHandler::OnDeselect);
    m_Selected = selected;
    // One data object serves both calls, so it is reset before each; whatever state the caller's
    // eventData came with is not kept.
    data.Reset();
    ExecuteEvents::Execute(selected, data, &ISelectHandler::OnSelect);
    m_Selecting = false;
}

void EventSystem::setPixelDragThreshold(int pixels) {
    if (pixels < 0) {
        Log::Error("EventSystem: the drag threshold must not be negative, got " + std::to_string(pixels));
        return;
    }
    m_PixelDragThreshold = pixels;
}

void EventSystem::setDoubleClickInterval(float seconds) {
    // Zero is accepted; the negated comparison also catches NaN.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Error("EventSystem: the double-click interval must be a non-negative number of seconds");
        return;
    }
    m_DoubleClickInterval = seconds;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) const {
    GraphicRaycaster::RaycastAll(screenPoint, out);
}

void EventSystem::inject(PointerPhase phase, Vector2 position, int pointerId) {
    // Stamped with unscaled time, so changing the time scale does not stretch the gap between
    // clicks.
    m_Module->ProcessEvent({pointerId, phase, position, Time::unscaledTime()});
}

void EventSystem::InjectPointerDown(Vector2 p, int id) { inject(PointerPhase::Down, p, id); }
void EventSystem::InjectPointerMove(Vector2 p, int id) { inject(PointerPhase::Move, p, id); }
void EventSystem::InjectPointerUp(Vector2 p, int id) { inject(PointerPhase::Up, p, id); }
void EventSystem::InjectPointerCancel(Vector2 p, int id) { inject(PointerPhase::Cancel, p, id); }
void EventSystem::InjectScroll(Vector2 p, Vector2 delta) { m_Module->ProcessScroll(p, delta); }

void EventSystem::InjectClick(Vector2 p, int id) {
    InjectPointerDown(p, id);
    InjectPointerUp(p, id);
}

void EventSystem::InjectDrag(Vector2 from, Vector2 to, int steps, int id) {
    if (steps < 1) steps = 1;
    InjectPointerDown(from, id);
    // The first move is already one step along: from x 0 to 100 in 4 steps, the moves land on 25,
    // 50, 75 and 100, and the release is at 100.
    for (int i = 1; i <= steps; ++i) InjectPointerMove(Vector2::Lerp(from, to, float(i) / float(steps)), id);
    InjectPointerUp(to, id);
}

int EventSystem::addInputSource(std::function<void()> source) {
    // Stored under the current id, which is then returned and advanced, so a removed source's id
    // is not handed out again.
    m_Sources.push_back({m_NextSourceId, std::move(source)});
    return m_NextSourceId++;
}

void EventSystem::removeInputSource(int id) {
    std::erase_if(m_Sources, [id](const Source& s) { return s.id == id; });
}

void EventSystem::Process() {
    auto sources = m_Sources;  // a source may remove itself when it is done
    // Sources run before the queues are drained, so input they queue is handled in this same call.
    // A source removed by an earlier one still runs this time, since the loop uses the copy.
    for (auto& s : sources) s.fn();
    for (const PointerEvent& e : PointerInput::Drain()) m_Module->ProcessEvent(e);
    KeyInput::Pending keys = KeyInput::Drain();
    processKeys(std::move(keys.keys), std::move(keys.text));
}

void EventSystem::processKeys(std::vector<KeyCode> keys, std::string text) {
    // Stored before any early return, so the latest keys and text are kept even with navigation
    // events off or nothing selected.
    m_FrameKeys = std::move(keys);
    m_FrameText = std::move(text);
    if (!m_SendNavigationEvents) return;
    GameObject* selected = m_Selected.get();
    if (!selected) {
        // The first arrow lands on the starting control; it does not move on from there.
        GameObject* first = m_FirstSelected.get();
        bool arrow = std::any_of(m_FrameKeys.begin(), m_FrameKeys.end(), [](KeyCode k) {
            return k == KeyCode::LeftArrow || k == KeyCode::RightArrow || k == KeyCode::UpArrow || k == KeyCode::DownArrow;
        });
        if (first && arrow && first->activeInHierarchy()) SetSelectedGameObject(first);
        return;
    }
    BaseEventData data;
    // Sent on every call with a selection, even when no key was pressed.
    ExecuteEvents::Execute(selected, data, &IUpdateSelectedHandler::OnUpdateSelected);
    // A control that took the keys (an input field) keeps them from navigation.
    if (data.used()) return;
    for (KeyCode key : m_FrameKeys) {
        // Read again for each key, since a handler may have moved the selection: with Down then
        // Return, the submit goes to the control that Down moved to.
        selected = m_Selected.get();
        if (!selected) return;
        BaseEventData plain;
        AxisEventData axis;
        switch (key) {
            case KeyCode::Return:
            case KeyCode::KeypadEnter: ExecuteEvents::Execute(selected, plain, &ISubmitHandler::OnSubmit); break;
            case KeyCode::Escape: ExecuteEvents::Execute(selected, plain, &ICancelHandler::OnCancel); break;
            case KeyCode::LeftArrow: axis.moveDir = MoveDirection::Left, axis.moveVector = {-1, 0}; break;
            case KeyCode::RightArrow: axis.moveDir = MoveDirection::Right, axis.moveVector = {1, 0}; break;
            case KeyCode::UpArrow: axis.moveDir = MoveDirection::Up, axis.moveVector = {0, 1}; break;
            case KeyCode::DownArrow: axis.moveDir = MoveDirection::Down, axis.moveVector = {0, -1}; break;
            default: break;
        }
        if (axis.moveDir != MoveDirection::None) ExecuteEvents::Execute(selected, axis, &IMoveHandler::OnMove);
    }
}

void EventSystem::InjectKey(KeyCode key) { processKeys({key}, {}); }

// Passes an empty key list, so text reaches the selected object through OnUpdateSelected and
// triggers no navigation.
void EventSystem::InjectText(std::string_view utf8) { processKeys({}, std::string(utf8)); }

void EventSystem::onPhase(FramePhase phase) {
    if (phase == FramePhase::FrameStart) Process();
}

}  // namespace bv
