/*
 * Shrinks an image quad toward the lower left along the mirrored axes and adds reflected vertices
 * and triangles for the rest. ModifyMesh relies on the corner order lower left, upper left, upper
 * right, lower right, and on new vertices being numbered from 4 in the order added. SetNativeSize
 * is separate and makes room for each part to show the sprite at its own size.
 */
#include "framework/effects/graphics/XMirror.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Image.h"

namespace bv::fw {

namespace {

// c2 is twice the centre, so c2 - x reflects x about it: in a rectangle from 0 to 100, 0 becomes
// 100 and 50 stays.
void AddMirror(VertexHelper& vh, int index, int axis, float c2) {
    UIVertex v;
    vh.PopulateUIVertex(v, index);
    if (axis == XMirror::AxisX)
        v.position.x = c2 - v.position.x;
    else
        v.position.y = c2 - v.position.y;
    vh.AddVert(v);
}

}  // namespace

RectTransform* XMirror::rectTrans() {
    if (!_rectTrans && gameObject()) _rectTrans = gameObject()->rectTransform();
    return _rectTrans.get();
}

void XMirror::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    auto* image = dynamic_cast<Image*>(graphic());
    // The triangles below need vertices 0 to 3, so a smaller mesh is left alone, as is an image
    // that is not Simple.
    if (!image || image->type() != Image::Type::Simple || vh.currentVertCount() < 4) return;
    Rect r = image->GetPixelAdjustedRect();
    const bool h = _direction == MirrorDir::Horizontal || _direction == MirrorDir::Quater;
    const bool v = _direction == MirrorDir::Vertical || _direction == MirrorDir::Quater;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
        UIVertex u;
        vh.PopulateUIVertex(u, i);
        if (h) u.position.x = (u.position.x + r.xMin()) / 2;
        if (v) u.position.y = (u.position.y + r.yMin()) / 2;
        vh.SetUIVertex(u, i);
    }
    const Vector2 c2 = r.center() * 2;
    if (_direction == MirrorDir::Horizontal || _direction == MirrorDir::Quater) {
        AddMirror(vh, 0, AxisX, c2.x);  // 4
        AddMirror(vh, 1, AxisX, c2.x);  // 5
        vh.AddTriangle(2, 4, 3);
        vh.AddTriangle(2, 5, 4);
    }
    if (_direction == MirrorDir::Vertical) {
        AddMirror(vh, 0, AxisY, c2.y);  // 4
        AddMirror(vh, 3, AxisY, c2.y);  // 5
        vh.AddTriangle(2, 1, 4);
        vh.AddTriangle(2, 4, 5);
    }
    // Builds on the horizontal step, which has already added 4 and 5; 8 reflects 4, giving the
    // corner diagonal to 0.
    if (_direction == MirrorDir::Quater) {
        AddMirror(vh, 0, AxisY, c2.y);  // 6
        AddMirror(vh, 3, AxisY, c2.y);  // 7
        AddMirror(vh, 4, AxisY, c2.y);  // 8
        vh.AddTriangle(7, 1, 6);
        vh.AddTriangle(7, 2, 1);
        vh.AddTriangle(7, 5, 2);
        vh.AddTriangle(7, 8, 5);
    }
}

void XMirror::SetNativeSize() {
    auto* image = dynamic_cast<Image*>(graphic());
    RectTransform* rt = rectTrans();
    if (!image || !image->activeSprite() || !rt) return;
    const auto& s = image->activeSprite();
    float w = s->rect().width / image->pixelsPerUnit(), hgt = s->rect().height / image->pixelsPerUnit();
    // Bringing the anchors together makes the size delta the full size rather than an addition to
    // the anchored span.
    rt->setAnchorMax(rt->anchorMin());
    switch (_direction) {
        case MirrorDir::Horizontal: rt->setSizeDelta({2 * w, hgt}); break;
        case MirrorDir::Vertical: rt->setSizeDelta({w, 2 * hgt}); break;
        case MirrorDir::Quater: rt->setSizeDelta({2 * w, 2 * hgt}); break;
    }
    image->SetVerticesDirty();
}

}  // namespace bv::fw
