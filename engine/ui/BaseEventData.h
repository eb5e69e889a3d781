#pragma once
// What every UI event carries: whether a handler has used it. Pointer and move events add their
// own data; selection, submit and cancel events carry only this.
namespace bv {

class GameObject;

class BaseEventData {
public:
    virtual ~BaseEventData() = default;

    bool used() const { return m_Used; }
    void Use() { m_Used = true; }
    // Called before the data is sent again (the same data object travels through one gesture).
    virtual void Reset() { m_Used = false; }

    // The event system's selected object at the time of the call.
    GameObject* selectedObject() const;
    void setSelectedObject(GameObject* obj);

private:
    bool m_Used = false;
};

}  // namespace bv
