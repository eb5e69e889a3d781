#pragma once
// Placement of a scene object and its place in the hierarchy. The hierarchy itself (children,
// ownership) lives on GameObject; this is its spatial view.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bv {

class RectTransform;

class Transform : public Component {
public:
    Transform() = default;
    std::string_view typeName() const override { return "Transform"; }
    // This as a UI rectangle, or null; cheaper than a dynamic_cast in per-object loops.
    virtual const RectTransform* asRectTransform() const { return nullptr; }

    virtual Vector3 localPosition() const { return m_LocalPosition; }
    virtual void setLocalPosition(Vector3 p) { m_LocalPosition = p; }
    Quaternion localRotation() const { return m_LocalRotation; }
    void setLocalRotation(Quaternion q) { m_LocalRotation = q.normalized(); }
    Vector3 localEulerAngles() const { return m_LocalRotation.eulerAngles(); }
    void setLocalEulerAngles(Vector3 e) { m_LocalRotation = Quaternion::Euler(e); }
    Vector3 localScale() const { return m_LocalScale; }
    void setLocalScale(Vector3 s) { m_LocalScale = s; }

    Vector3 position() const;
    void setPosition(Vector3 p);
    Quaternion rotation() const;
    void setRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Matrix4x4 localMatrix() const { return Matrix4x4::TRS(localPosition(), m_LocalRotation, m_LocalScale); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    void Translate(Vector3 delta, bool worldSpace = false);
    void Rotate(Vector3 eulerDeg, bool worldSpace = false);
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::up());

    Transform* parent() const;
    // Returns false (and logs) when the new parent is this transform or one of its descendants.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Relative path of child names separated by "/"; null when any step is missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* parent) const;
    void DetachChildren();

protected:
    // Notifies UI rectangles that their parent's size may have changed.
    virtual void onParentChanged() {}

private:
    Vector3 m_LocalPosition{};
    Quaternion m_LocalRotation{};
    Vector3 m_LocalScale{1, 1, 1};
};

}  // namespace bv
