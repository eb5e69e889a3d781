/*
 * Checks which objects hear which pointer and selection events, and in what order. Boxes on an
 * overlay canvas carry recorders that append "Name.Event" to one shared journal; a test injects
 * input, empties the journal with take() and compares it with the expected sequence. Injected
 * input is delivered at once, while queued window input waits for the next frame. Several tests
 * destroy objects from inside handlers, so the event system has to look again after each call
 * whether its objects still exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiEventRecorder.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace bv::test {
namespace {

using Journal = std::vector<std::string>;

// A centred overlay canvas (1080 x 1920 at scale 1), boxes placed by their offset from the
// screen centre, so (540, 960) + offset is a box's centre on the screen.
class EventSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_Canvas = MakeCanvas();
        m_Events = EventSystem::current();
    }
    // Makes a box whose offset is measured from the centre of its parent; a null parent means the
    // canvas. With record false the box can still be hit but handles no events, which lets a test
    // see events pass to its parents.
    GameObject* box(const char* name, Transform* parent, Vector2 offset, Vector2 size, bool record = true) {
        RectTransform* rt = MakeRect(name, parent ? parent : m_Canvas->transform(), size);
        rt->setAnchoredPosition(offset);
        rt->gameObject()->AddComponent<Image>();
        if (record) rt->gameObject()->AddComponent<UiEventRecorder>(&m_Journal);
        return rt->gameObject();
    }
    static Vector2 at(Vector2 offset) { return Vector2{540, 960} + offset; }
    // Returns the journal and leaves it empty, so each check sees only what happened since the
    // last one. The recorders keep a pointer to m_Journal, which stays valid because only the
    // contents are swapped out.
    Journal take() {
        Journal j;
        j.swap(m_Journal);
        return j;
    }

    Canvas* m_Canvas = nullptr;
    EventSystem* m_Events = nullptr;
    Journal m_Journal;
};

TEST_F(EventSystemTest, TapOnAControlEntersPressesReleasesClicksAndLeaves) {
    box("Button", nullptr, {0, 0}, {200, 100});
    // The default pointer is a finger: it is nowhere once lifted, so the release ends with an
    // exit. That exit comes last, after the click.
    m_Events->InjectClick(at({10, 10}));
    EXPECT_EQ(take(), (Journal{"Button.PointerEnter", "Button.PointerDown", "Button.InitializePotentialDrag",
                               "Button.PointerUp", "Button.PointerClick", "Button.PointerExit"}));

    // The mouse stays where it is after the release, so it does not leave.
    m_Events->InjectPointerMove(at({0, 0}), -1);
    m_Events->InjectClick(at({0, 0}), -1);
    EXPECT_EQ(take(), (Journal{"Button.PointerEnter", "Button.PointerDown", "Button.InitializePotentialDrag",
                               "Button.PointerUp", "Button.PointerClick"}));
    // The button is 200 wide, so x = 400 is outside it and the mouse now leaves.
    m_Events->InjectPointerMove(at({400, 0}), -1);
    EXPECT_EQ(take(), (Journal{"Button.PointerExit"}));
}

TEST_F(EventSystemTest, PressAndClickBubbleToTheNearestHandlerUpTheParents) {
    // Row has no image and cannot be hit itself. The pointer hits the icon, which has no click
    // handler, and the search for one goes up to Row.
    GameObject* row = GameObject::CreateUI("Row", m_Canvas->transform());
    row->AddComponent<ClickOnly>(&m_Journal);
    GameObject* icon = box("Icon", row->transform(), {0, 0}, {80, 80}, false);
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(take(), (Journal{"Row.PointerClick"}));
    PointerEventData* d = m_Events->inputModule().GetPointerEventData(0);
    ASSERT_NE(d, nullptr);
    // The press belongs to the object that handles the click, whereas the raycast result still
    // names the object that was actually hit.
    EXPECT_EQ(d->lastPress(), row);
    EXPECT_EQ(d->pointerCurrentRaycast.target(), icon);
}

TEST_F(EventSystemTest, ReleaseOutsideThePressedObjectIsNoClick) {
    box("A", nullptr, {0, 0}, {100, 100});
    box("B", nullptr, {0, 300}, {100, 100});
    m_Events->InjectPointerDown(at({0, 0}));
    // Jumping past the threshold on a control that does not drag.
    m_Events->InjectPointerMove(at({0, 300}));
    m_Events->InjectPointerUp(at({0, 300}));
    Journal j = take();
    // Press and release fell on different objects, so neither may count a click. A must still hear
    // the release, or it would stay pressed.
    EXPECT_EQ(std::count(j.begin(), j.end(), "A.PointerClick") + std::count(j.begin(), j.end(), "B.PointerClick"), 0);
    EXPECT_NE(std::find(j.begin(), j.end(), "A.PointerUp"), j.end());
}

TEST_F(EventSystemTest, MovingPastTheThresholdDragsInsteadOfClicking) {
    // The threshold is inclusive: 9 pixels of the default 10 are still a click and 10 are a drag.
    // Zero must not turn a still tap into a drag, so that row moves by 1.
    struct Case {
        const char* name;
        int threshold;
        float move;
        bool drags;
    } cases[] = {
        {"inside the default threshold", EventSystem::kDefaultPixelDragThreshold, 9, false},
        {"at the default threshold", EventSystem::kDefaultPixelDragThreshold, 10, true},
        {"a larger threshold", 40, 30, false},
        {"zero threshold drags on any move", 0, 1, true},
    };
    box("Item", nullptr, {0, 0}, {300, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Events->setPixelDragThreshold(c.threshold);
        m_Events->InjectPointerDown(at({0, 0}));
        m_Events->InjectPointerMove(at({c.move, 0}));
        m_Events->InjectPointerUp(at({c.move, 0}));
        Journal j = take();
        bool clicked = std::find(j.begin(), j.end(), "Item.PointerClick") != j.end();
        bool dragged = std::find(j.begin(), j.end(), "Item.BeginDrag") != j.end();
        EXPECT_EQ(dragged, c.drags);
        // A gesture is either a drag or a click, never both and never neither.
        EXPECT_EQ(clicked, !c.drags);
        if (c.drags) {
            // One move produces both BeginDrag and the first Drag. On release the order is up,
            // drop, end of drag; the item hears its own drop because the pointer is still over it.
            EXPECT_EQ(j, (Journal{"Item.PointerEnter", "Item.PointerDown", "Item.InitializePotentialDrag", "Item.BeginDrag",
                                  "Item.Drag", "Item.PointerUp", "Item.Drop", "Item.EndDrag", "Item.PointerExit"}));
        }
    }
    // A negative distance makes no sense, so it is stored as 0 and reported as an error.
    m_Events->setPixelDragThreshold(-1);
    EXPECT_EQ(m_Events->pixelDragThreshold(), 0);
    EXPECT_TRUE(log().contains(LogType::Error, "drag threshold"));
}

TEST_F(EventSystemTest, DraggingAParentCancelsTheClickOfThePressedChild) {
    GameObject* list = box("List", nullptr, {0, 0}, {400, 800}, false);
    list->AddComponent<DragOnly>(&m_Journal);
    GameObject* cell = box("Cell", list->transform(), {0, 0}, {400, 100}, false);
    cell->AddComponent<ClickOnly>(&m_Journal);
    // Three moves of 20 pixels each. The first already passes the threshold, so it sends BeginDrag
    // and a Drag, and the other two send one Drag each. The cell's click is lost once its parent
    // takes the drag.
    m_Events->InjectDrag(at({0, 0}), at({0, 60}), 3);
    EXPECT_EQ(take(), (Journal{"List.BeginDrag", "List.Drag", "List.Drag", "List.Drag", "List.EndDrag"}));
    PointerEventData* d = m_Events->inputModule().GetPointerEventData(0);
    // The pointer's data is kept between gestures, so the drag state must be cleared on release or
    // the next press would start in the middle of a drag.
    EXPECT_FALSE(d->dragging);
    EXPECT_EQ(d->pointerDrag(), nullptr);

    // Without the move the cell takes the click and the list hears nothing.
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(take(), (Journal{"Cell.PointerClick"}));
}

TEST_F(EventSystemTest, PointerDataDescribesTheGesture) {
    GameObject* item = box("Item", nullptr, {0, 0}, {300, 300});
    auto* rec = item->GetComponent<UiEventRecorder>();
    m_Events->InjectPointerDown(at({0, 0}), 3);
    EXPECT_EQ(rec->last.pointerId, 3);
    // The potential-drag call comes last and sees the press settled.
    EXPECT_EQ(rec->last.pointerPress(), item);
    EXPECT_TRUE(rec->last.eligibleForClick);
    EXPECT_EQ(rec->last.clickCount, 1);
    // The move is about 20.6 pixels long and passes the threshold, so the recorder's last event is
    // a Drag with the drag already running and the click given up.
    m_Events->InjectPointerMove(at({20, 5}), 3);
    EXPECT_TRUE(rec->last.dragging);
    // Only one move was made, so the delta of the last event equals the whole distance from the
    // press position.
    test::ExpectNear(rec->last.delta, {20, 5});
    test::ExpectNear(rec->last.pressPosition, at({0, 0}));
    test::ExpectNear(rec->last.position, at({20, 5}));
    EXPECT_EQ(rec->last.pointerDrag(), item);
    EXPECT_EQ(rec->last.rawPointerPress(), item);
    EXPECT_FALSE(rec->last.eligibleForClick);
    m_Events->InjectPointerUp(at({20, 5}), 3);
}

TEST_F(EventSystemTest, QuickSecondTapOnTheSameObjectCountsAsDoubleClick) {
    GameObject* item = box("Item", nullptr, {0, 0}, {300, 300});
    auto* rec = item->GetComponent<UiEventRecorder>();
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(rec->last.clickCount, 1);
    // One frame lies well within the double-click time, so the count goes to 2. After the half
    // second below the series is broken and counting starts again at 1.
    engine().step();  // 1/30 s later
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(rec->last.clickCount, 2);
    engine().runFor(0.5);
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(rec->last.clickCount, 1);
    EXPECT_NEAR(rec->last.clickTime, Time::unscaledTime(), 1e-9);
}

TEST_F(EventSystemTest, ScrollGoesToTheNearestScrollHandler) {
    box("View", nullptr, {0, 0}, {400, 400});
    GameObject* plain = box("Plain", nullptr, {0, 500}, {100, 100}, false);
    (void)plain;
    // The pointer enters the view before the scroll arrives, so only the last entry is checked.
    m_Events->InjectScroll(at({0, 0}), {0, -3});
    Journal j = take();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(j.back(), "View.Scroll");
    m_Events->InjectScroll(at({0, 500}), {0, -3});
    // The plain box has no scroll handler and neither has its canvas, so the scroll is dropped.
    // Moving the pointer there still makes the view hear an exit.
    EXPECT_EQ(take(), (Journal{"View.PointerExit"}));
}

TEST_F(EventSystemTest, APressSelectsASelectableAndAPressElsewhereDeselectsIt) {
    struct Plain : Selectable {};
    GameObject* field = box("Field", nullptr, {0, 0}, {300, 100});
    auto* sel = field->AddComponent<Plain>();
    box("Elsewhere", nullptr, {0, 400}, {300, 100});
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(m_Events->currentSelectedGameObject(), field);
    EXPECT_TRUE(sel->hasSelection());
    EXPECT_EQ(sel->currentSelectionState(), Selectable::SelectionState::Selected);
    // Throws away the entries of the tap so that the next check sees only the per-frame events.
    take();

    // The selected object hears UpdateSelected in every frame. The recorder notes it only on
    // request, which keeps the journals of the other tests short.
    field->GetComponent<UiEventRecorder>()->recordUpdateSelected = true;
    engine().runFrames(2);
    EXPECT_EQ(take(), (Journal{"Field.UpdateSelected", "Field.UpdateSelected"}));

    m_Events->InjectPointerDown(at({0, 400}));
    EXPECT_EQ(m_Events->currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(sel->hasSelection());
    Journal j = take();
    // The old selection is dropped before the pressed object hears its events, so the deselect
    // comes first.
    EXPECT_EQ(j.front(), "Field.Deselect");
    m_Events->InjectPointerUp(at({0, 400}));

    // Not selectable when off or without navigation.
    sel->setInteractable(false);
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(m_Events->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(sel->currentSelectionState(), Selectable::SelectionState::Disabled);
    sel->setInteractable(true);
    sel->setNavigation(Selectable::NavigationMode::None);
    m_Events->InjectClick(at({0, 0}));
    EXPECT_EQ(m_Events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, SelectingFromASelectHandlerIsRefused) {
    struct Greedy : Behaviour, ISelectHandler {
        // Changes the selection while a change is still being delivered. Allowing it would nest
        // one change inside another, so the call is refused with an error and A stays selected.
        void OnSelect(BaseEventData&) override { EventSystem::current()->SetSelectedGameObject(nullptr); }
    };
    GameObject* a = box("A", nullptr, {0, 0}, {100, 100}, false);
    a->AddComponent<Greedy>();
    m_Events->SetSelectedGameObject(a);
    EXPECT_EQ(m_Events->currentSelectedGameObject(), a);
    EXPECT_TRUE(log().contains(LogType::Error, "while a selection change"));
}

TEST_F(EventSystemTest, AHandlerMayDestroyItsObjectMidGesture) {
    struct SelfDestruct : Behaviour, IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { Object::DestroyImmediate(gameObject()); }
    };
    GameObject* doomed = box("Doomed", nullptr, {0, 0}, {300, 300});
    doomed->AddComponent<SelfDestruct>();
    // The object dies on the press, yet the same finger still moves and lifts. Both calls must
    // cope with a press target that no longer exists.
    m_Events->InjectPointerDown(at({0, 0}));
    m_Events->InjectPointerMove(at({50, 0}));
    m_Events->InjectPointerUp(at({50, 0}));
    Journal j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "Doomed.PointerClick"), 0);
    // The pointer's record of what it is over has to turn null with the object and must not keep
    // the old address.
    EXPECT_EQ(m_Events->inputModule().GetPointerEventData(0)->pointerEnter(), nullptr);
}

struct PlainSelectable : Selectable {};

// Destroys its victim when it hears the named event kind (after the recorder beside it noted it).
class Doom : public Behaviour,
             public IPointerEnterHandler,
             public IPointerExitHandler,
             public IPointerDownHandler,
             public IPointerUpHandler,
             public IPointerClickHandler,
             public IInitializePotentialDragHandler,
             public IBeginDragHandler,
             public IDragHandler,
             public IEndDragHandler,
             public IDropHandler,
             public IDeselectHandler {
public:
    // The kind is the event name without the "On" prefix, as passed to hear(). The journal belongs
    // to the fixture and is only borrowed, so it has to outlive this component.
    Doom(std::string kind, GameObject* victim, Journal* journal)
        : m_Kind(std::move(kind)), m_Victim(victim), m_Journal(journal) {}
    void OnPointerEnter(PointerEventData&) override { hear("PointerEnter"); }
    void OnPointerExit(PointerEventData&) override { hear("PointerExit"); }
    void OnPointerDown(PointerEventData&) override { hear("PointerDown"); }
    void OnPointerUp(PointerEventData&) override { hear("PointerUp"); }
    void OnPointerClick(PointerEventData&) override { hear("PointerClick"); }
    void OnInitializePotentialDrag(PointerEventData&) override { hear("InitializePotentialDrag"); }
    void OnBeginDrag(PointerEventData&) override { hear("BeginDrag"); }
    void OnDrag(PointerEventData&) override { hear("Drag"); }
    void OnEndDrag(PointerEventData&) override { hear("EndDrag"); }
    void OnDrop(PointerEventData&) override { hear("Drop"); }
    void OnDeselect(BaseEventData&) override { hear("Deselect"); }

private:
    // Acts on the matching kind only, and only while the victim lives, so a repeated event such as
    // Drag cannot destroy it twice. The victim's name is written down before it goes. Destroying
    // comes last because the victim may own this component, and no member may be touched after
    // that.
    void hear(const char* kind) {
        if (m_Kind != kind || !m_Victim) return;
        m_Journal->push_back(m_Victim->name() + " destroyed");
        Object::DestroyImmediate(m_Victim.get());
    }
    std::string m_Kind;
    // A handle and not a plain pointer: it tests false once the object is destroyed, whoever
    // destroyed it.
    Handle<GameObject> m_Victim;
    Journal* m_Journal;
};

// Every kind of handler destroying its own object, its parent or the drop target in the middle of
// a tap or a drag: the gesture goes on without touching freed objects (the sanitizer build checks
// that), and the dead object hears nothing more.
TEST_F(EventSystemTest, HandlersMayDestroyObjectsOnThePointersPathAtAnyStep) {
    struct Case {
        const char* holder;  // the object whose handler destroys
        const char* kind;
        const char* victim;
        bool drag;  // else a tap
    };
    const Case cases[] = {
        {"Child", "PointerEnter", "Child", false},  {"Child", "PointerDown", "Child", false},
        {"Child", "PointerDown", "Parent", false},  {"Child", "InitializePotentialDrag", "Child", false},
        {"Child", "PointerUp", "Child", false},     {"Child", "PointerUp", "Parent", false},
        {"Child", "PointerClick", "Child", false},  {"Child", "PointerClick", "Parent", false},
        {"Child", "PointerExit", "Child", false},   {"Child", "PointerExit", "Parent", false},
        {"Parent", "PointerEnter", "Child", false}, {"Parent", "PointerExit", "Parent", false},
        {"Child", "BeginDrag", "Child", true},      {"Child", "BeginDrag", "Parent", true},
        {"Child", "Drag", "Child", true},           {"Child", "PointerExit", "Child", true},
        {"Child", "PointerUp", "Child", true},      {"Child", "EndDrag", "Child", true},
        {"Target", "PointerEnter", "Target", true}, {"Target", "PointerEnter", "Child", true},
        {"Target", "Drop", "Target", true},         {"Target", "Drop", "Child", true},
        {"Target", "PointerExit", "Target", true},  {"Child", "Deselect", "Child", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.holder) + " destroys " + c.victim + " at " + c.kind + (c.drag ? " (drag)" : " (tap)"));
        // Objects are built afresh for each case because the case before may have destroyed some
        // of them. The child covers the centre within its parent, and the target lies 600 pixels
        // away, clear of both.
        GameObject* parent = box("Parent", nullptr, {0, 0}, {400, 400});
        GameObject* child = box("Child", parent->transform(), {0, 0}, {200, 200});
        // Makes a press on the child select it; without that the Deselect case would have nothing
        // to deselect.
        child->AddComponent<PlainSelectable>();
        GameObject* target = box("Target", nullptr, {0, 600}, {200, 200});
        GameObject* objects[] = {parent, child, target};
        auto named = [&](const char* name) {
            for (GameObject* o : objects)
                if (o->name() == name) return o;
            return static_cast<GameObject*>(nullptr);
        };
        // Added after the recorder, so the recorder notes the fatal event first. Entries that come
        // after the "destroyed" line are then truly later calls.
        named(c.holder)->AddComponent<Doom>(c.kind, named(c.victim), &m_Journal);
        // Taken before the gesture, because the plain pointers may dangle afterwards; from here on
        // only handles are used to ask what is left.
        Handle<GameObject> victim(named(c.victim));
        Handle<GameObject> parentRef(parent), targetRef(target);

        m_Events->InjectPointerDown(at({0, 0}));
        if (c.drag) {
            // 60 pixels pass the threshold but stay on the child, which reaches 100 from its
            // centre, so the drag starts there. The next move carries it onto the target.
            m_Events->InjectPointerMove(at({60, 0}));
            m_Events->InjectPointerMove(at({0, 600}));
            m_Events->InjectPointerUp(at({0, 600}));
        } else {
            m_Events->InjectPointerUp(at({0, 0}));
        }
        // A tap alone never deselects. Pressing the target moves the selection away from the child
        // and sends the event.
        if (std::string_view(c.kind) == "Deselect") m_Events->InjectClick(at({0, 600}));
        // A victim still alive means its handler was never called, and the checks below would then
        // pass without testing anything.
        EXPECT_FALSE(victim) << "the case's event was never sent";

        Journal j = take();
        auto death = std::find(j.begin(), j.end(), std::string(c.victim) + " destroyed");
        std::string dead = std::string(c.victim) + ".";
        // Searches only behind the death entry; if there is none the range is empty, which also
        // avoids stepping past the end. The dot in the prefix keeps the "Child destroyed" line
        // from matching "Child.".
        EXPECT_TRUE(std::none_of(death == j.end() ? j.end() : death + 1, j.end(),
                                 [&](const std::string& e) { return e.rfind(dead, 0) == 0; }))
            << "the destroyed object heard more: " << ::testing::PrintToString(j);
        // Whatever is left still answers the next tap.
        if (targetRef) {
            // Proves that the broken gesture left no stale press or drag behind: a fresh tap on
            // the target must still end in a click.
            m_Events->InjectClick(at({0, 600}));
            Journal after = take();
            EXPECT_NE(std::find(after.begin(), after.end(), "Target.PointerClick"), after.end());
        }
        // Removing the parent also removes the child if it is still there. Handles that are
        // already empty are skipped, so nothing is destroyed twice.
        for (const Handle<GameObject>& h : {parentRef, targetRef})
            if (h) Object::DestroyImmediate(h.get());
        // Drops whatever the clean-up caused to be recorded, so the next case starts with an empty
        // journal.
        take();
    }
}

TEST_F(EventSystemTest, WindowPointerQueueIsHandledAtTheStartOfTheNextFrame) {
    box("Button", nullptr, {0, 0}, {200, 100});
    // Goes through the queue used for window input. Nothing may be delivered at the time of the
    // push; one frame then handles both entries, down before up, and leaves the queue empty.
    PointerInput::Push({0, PointerPhase::Down, at({0, 0}), Time::unscaledTime()});
    PointerInput::Push({0, PointerPhase::Up, at({0, 0}), Time::unscaledTime()});
    EXPECT_TRUE(take().empty());
    engine().step();
    Journal j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "Button.PointerClick"), j.end());
    EXPECT_EQ(PointerInput::pending(), 0u);
}

TEST_F(EventSystemTest, CancelledTouchReleasesWithoutClickOrDrop) {
    box("Item", nullptr, {0, 0}, {300, 300});
    m_Events->InjectPointerDown(at({0, 0}));
    // 40 pixels start a drag, so the cancel hits a gesture in progress. The item must still hear
    // EndDrag to undo its dragging state, but no drop, since nothing was let go on purpose.
    m_Events->InjectPointerMove(at({40, 0}));
    m_Events->InjectPointerCancel(at({40, 0}));
    Journal j = take();
    EXPECT_EQ(std::count(j.begin(), j.end(), "Item.PointerClick"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "Item.Drop"), 0);
    EXPECT_EQ(j.back(), "Item.PointerExit");
    EXPECT_NE(std::find(j.begin(), j.end(), "Item.EndDrag"), j.end());
}

TEST_F(EventSystemTest, ExecuteByKindRefusesDataOfTheWrongShape) {
    GameObject* item = box("Item", nullptr, {0, 0}, {300, 300});
    // A click handler needs pointer data, so passing the plain base type must return false without
    // calling it. Submit takes the base type and accepts the same object.
    BaseEventData plain;
    EXPECT_FALSE(ExecuteEvents::Execute(item, EventTriggerType::PointerClick, plain));
    EXPECT_TRUE(ExecuteEvents::Execute(item, EventTriggerType::Submit, plain));
    PointerEventData pointer;
    EXPECT_TRUE(ExecuteEvents::Execute(item, EventTriggerType::PointerClick, pointer));
    // The refused call left no entry, which shows that the handler was not reached.
    EXPECT_EQ(take(), (Journal{"Item.Submit", "Item.PointerClick"}));
    // A disabled component no longer counts as a handler, even though it is still on the object.
    item->GetComponent<UiEventRecorder>()->setEnabled(false);
    EXPECT_FALSE(ExecuteEvents::CanHandleEvent(item, EventTriggerType::PointerClick));
}

}  // namespace
}  // namespace bv::test
