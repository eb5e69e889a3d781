#pragma once
// The UI's event system, one per engine: the selected object, the drag threshold, and the input
// module that turns pointer input into UI events. Each frame (before Update) it runs its input
// sources (an input script), drains the window's PointerInput queue and sends UpdateSelected to
// the selected object. Tests inject pointer events, which are handled at once with the current
// frame's time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/PointerInputModule.h"
#include "engine/ui/RaycastResult.h"

namespace bv {

class BaseEventData;
class GameObject;

class EventSystem : public EngineExtension {
public:
    // Pixels a press must move before it becomes a drag (mobile screens are dense, so more than
    // a desktop's few pixels).
    static constexpr int kDefaultPixelDragThreshold = 10;
    static constexpr float kDefaultDoubleClickInterval = 0.3f;

    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    // The current engine's event system, created on first use; null without an engine.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return m_Selected.get(); }
    // Deselects the old object and selects the new one (null clears). Selecting again while a
    // select or deselect handler runs is refused with an error.
    void SetSelectedGameObject(GameObject* selected, BaseEventData* eventData = nullptr);
    bool alreadySelecting() const { return m_Selecting; }
    // Where keyboard navigation starts: with nothing selected, the first arrow key selects it.
    GameObject* firstSelectedGameObject() const { return m_FirstSelected.get(); }
    void setFirstSelectedGameObject(GameObject* obj) { m_FirstSelected = Handle<GameObject>(obj); }

    int pixelDragThreshold() const { return m_PixelDragThreshold; }
    // Negative values are refused.
    void setPixelDragThreshold(int pixels);
    // Presses on the same object closer together than this count up clickCount.
    float doubleClickInterval() const { return m_DoubleClickInterval; }
    void setDoubleClickInterval(float seconds);
    // Send UpdateSelected to the selected object every frame (and submit, cancel, move).
    bool sendNavigationEvents() const { return m_SendNavigationEvents; }
    void setSendNavigationEvents(bool v) { m_SendNavigationEvents = v; }

    PointerInputModule& inputModule() { return *m_Module; }
    // Every graphic under a screen point, topmost first.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) const;
    bool IsPointerOverGameObject(int pointerId = -1) const { return m_Module->IsPointerOverGameObject(pointerId); }

    // Test API: handled now, as if the pointer did this during the current frame. Pointer ids as
    // in PointerEvent (0 = first touch, -1 = left mouse button).
    void InjectPointerDown(Vector2 screenPosition, int pointerId = 0);
    void InjectPointerMove(Vector2 screenPosition, int pointerId = 0);
    void InjectPointerUp(Vector2 screenPosition, int pointerId = 0);
    void InjectPointerCancel(Vector2 screenPosition, int pointerId = 0);
    void InjectScroll(Vector2 screenPosition, Vector2 scrollDelta);
    // Keys and text as if typed during the current frame: the selected object hears
    // UpdateSelected (and Submit / Cancel / Move for the keys) now.
    void InjectKey(KeyCode key);
    void InjectText(std::string_view utf8);
    // Down and up at one point.
    void InjectClick(Vector2 screenPosition, int pointerId = 0);
    // Down at from, steps moves along the line to to, up at to.
    void InjectDrag(Vector2 from, Vector2 to, int steps = 5, int pointerId = 0);

    // The keys pressed and the text typed in this frame (kept until the next frame's input).
    const std::vector<KeyCode>& frameKeys() const { return m_FrameKeys; }
    const std::string& frameText() const { return m_FrameText; }

    // Something that produces input each frame before the queue is drained (an input script).
    int addInputSource(std::function<void()> source);
    void removeInputSource(int id);

    // One frame of input: sources, the PointerInput queue, UpdateSelected.
    void Process();
    void onPhase(FramePhase phase) override;

private:
    void inject(PointerPhase phase, Vector2 position, int pointerId);
    void processKeys(std::vector<KeyCode> keys, std::string text);

    std::unique_ptr<PointerInputModule> m_Module;
    Handle<GameObject> m_Selected;
    Handle<GameObject> m_FirstSelected;
    bool m_Selecting = false;
    int m_PixelDragThreshold = kDefaultPixelDragThreshold;
    float m_DoubleClickInterval = kDefaultDoubleClickInterval;
    bool m_SendNavigationEvents = true;
    std::vector<KeyCode> m_FrameKeys;
    std::string m_FrameText;
    struct Source {
        int id;
        std::function<void()> fn;
    };
    std::vector<Source> m_Sources;
    int m_NextSourceId = 1;
};

}  // namespace bv
