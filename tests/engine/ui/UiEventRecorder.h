/*
 * Turns UI events into lines of text, so that a test can compare a whole sequence of events with
 * one list of strings. The recorder's handlers all end in note(), while ClickOnly and DragOnly
 * write lines of the same form themselves. Objects given the same journal write into one list,
 * which shows the order of events across them.
 */
#pragma once
// A behaviour that hears every UI event kind and writes "<object>.<Kind>" to a journal, with the
// pointer data it saw last; tests of the event system and of controls read the journal.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventInterfaces.h"

namespace bv::test {

// Each base interface marks a kind of event this object can take. A new kind needs its interface
// here and an override that calls note().
class UiEventRecorder : public Behaviour,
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
                        public IScrollHandler,
                        public IUpdateSelectedHandler,
                        public ISelectHandler,
                        public IDeselectHandler,
                        public IMoveHandler,
                        public ISubmitHandler,
                        public ICancelHandler {
public:
    // The journal belongs to the caller and must outlive the component. The pointer is stored
    // unchecked, so null would fail at the first recorded event.
    explicit UiEventRecorder(std::vector<std::string>* journal) : m_Journal(journal) {}
    std::string_view typeName() const override { return "UiEventRecorder"; }

    void OnPointerEnter(PointerEventData& e) override { note("PointerEnter", e); }
    void OnPointerExit(PointerEventData& e) override { note("PointerExit", e); }
    void OnPointerDown(PointerEventData& e) override { note("PointerDown", e); }
    void OnPointerUp(PointerEventData& e) override { note("PointerUp", e); }
    void OnPointerClick(PointerEventData& e) override { note("PointerClick", e); }
    void OnInitializePotentialDrag(PointerEventData& e) override { note("InitializePotentialDrag", e); }
    void OnBeginDrag(PointerEventData& e) override { note("BeginDrag", e); }
    void OnDrag(PointerEventData& e) override { note("Drag", e); }
    void OnEndDrag(PointerEventData& e) override { note("EndDrag", e); }
    void OnDrop(PointerEventData& e) override { note("Drop", e); }
    void OnScroll(PointerEventData& e) override { note("Scroll", e); }
    // Events without pointer data use the short note(), so they leave `last` as the previous
    // pointer event set it.
    void OnUpdateSelected(BaseEventData&) override { note("UpdateSelected"); }
    void OnSelect(BaseEventData&) override { note("Select"); }
    void OnDeselect(BaseEventData&) override { note("Deselect"); }
    void OnMove(AxisEventData&) override { note("Move"); }
    void OnSubmit(BaseEventData&) override { note("Submit"); }
    void OnCancel(BaseEventData&) override { note("Cancel"); }

    PointerEventData last;  // a copy of the data of the last pointer event
    // While false, UpdateSelected leaves no line in the journal, so tests that don't care about it
    // need not list it.
    bool recordUpdateSelected = false;

private:
    void note(const char* kind, PointerEventData& e) {
        last = e;
        note(kind);
    }
    // The string_view compares the characters; comparing the bare pointers would depend on where
    // the literals are stored.
    void note(const char* kind) {
        if (!recordUpdateSelected && std::string_view(kind) == "UpdateSelected") return;
        // The name is read when the event arrives. An object named "Button" that gets a drag adds
        // "Button.Drag".
        m_Journal->push_back(gameObject()->name() + "." + kind);
    }
    std::vector<std::string>* m_Journal;
};

// Hears only the listed families, for bubbling tests.
class ClickOnly : public Behaviour, public IPointerClickHandler {
public:
    // With the click interface alone, a press, drag or scroll on this object finds no handler
    // here.
    explicit ClickOnly(std::vector<std::string>* journal) : m_Journal(journal) {}
    void OnPointerClick(PointerEventData&) override { m_Journal->push_back(gameObject()->name() + ".PointerClick"); }

private:
    std::vector<std::string>* m_Journal;
};

class DragOnly : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // Takes the three drag stages but neither the potential-drag nor the drop event, so those
    // never appear in the journal under this component.
    explicit DragOnly(std::vector<std::string>* journal) : m_Journal(journal) {}
    void OnBeginDrag(PointerEventData&) override { m_Journal->push_back(gameObject()->name() + ".BeginDrag"); }
    void OnDrag(PointerEventData&) override { m_Journal->push_back(gameObject()->name() + ".Drag"); }
    void OnEndDrag(PointerEventData&) override { m_Journal->push_back(gameObject()->name() + ".EndDrag"); }

private:
    std::vector<std::string>* m_Journal;
};

}  // namespace bv::test
