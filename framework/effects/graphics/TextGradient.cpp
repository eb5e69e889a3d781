/*
 * Rebuilds each six-vertex glyph quad as a stack of bands. ModifyMesh takes the stream, clears the
 * mesh, colours the four corners and walks from top to bottom, with step producing each lower
 * boundary from the one above. The last boundary is the bottom corner itself, so rounding errors
 * do not build up there.
 */
#include "framework/effects/graphics/TextGradient.h"

#include <vector>

#include "framework/effects/graphics/XGradient.h"

namespace bv::fw {

namespace {

// Moves 1/p of the distance left, which gives even steps as p counts down: from 0 to 12 in 3
// bands, 4, then 8, then 12.
Vector2 Step2(Vector2 a, Vector2 b, float p) { return a + (b - a) / p; }
Vector3 Step3(Vector3 a, Vector3 b, float p) { return a + (b - a) / p; }

}  // namespace

Color32 Multiply32(Color32 a, Color32 b) {
    // Dividing by 256 darkens slightly: 255 times 255 gives 254.
    auto ch = [](uint8_t x, uint8_t y) { return uint8_t((int(x) * int(y)) / 256); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

UIVertex TextGradient::step(const UIVertex& top, const UIVertex& bottom, int p, int n, float h) const {
    if (p == 1) return bottom;
    const float fp = float(p);
    UIVertex v = top;
    v.position = {top.position.x, top.position.y + h, top.position.z};
    v.normal = Step3(top.normal, bottom.normal, fp);
    v.tangent = top.tangent + (bottom.tangent - top.tangent) / fp;
    v.uv0 = Step2(top.uv0, bottom.uv0, fp);
    v.uv1 = Step2(top.uv1, bottom.uv1, fp);
    v.uv2 = Step2(top.uv2, bottom.uv2, fp);
    v.uv3 = Step2(top.uv3, bottom.uv3, fp);
    // The boundary's number counted from the top: with n = 4, p = 4, 3, 2 give k = 1, 2, 3.
    const int k = n - p + 1;
    Color c;
    if (!EnableCenterColor) {
        float e = Evaluate(EaseType1, float(k), float(n), EaseOvershootOrAmplitude, EasePeriod);
        c = Color::Lerp(TopColor, BottomColor, e);
    } else {
        const int half = n / 2;
        // With n = 4, half is 2. Before easing, p = 4 and 3 go 1/2 and 2/2 of the way to
        // CenterColor, and p = 2 goes 1/2 of the way on to BottomColor.
        if (float(p) / float(n) > 0.5f) {
            float e = Evaluate(EaseType1, float(k), float(half), EaseOvershootOrAmplitude, EasePeriod);
            c = Color::Lerp(TopColor, CenterColor, e);
        } else {
            float e = Evaluate(EaseType2, float(half - p + 1), float(half), EaseOvershootOrAmplitude, EasePeriod);
            c = Color::Lerp(CenterColor, BottomColor, e);
        }
    }
    v.color = Color32::From(c);
    if (MultiplyTextColor) v.color = Multiply32(v.color, Lerp32(top.color, bottom.color, 1.0f / fp));
    return v;
}

void TextGradient::ModifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    // An even count puts a boundary exactly at the middle; 3 becomes 4, and the field itself keeps
    // the new value.
    if (EnableCenterColor && VertexEqualParts % 2 != 0) VertexEqualParts += 1;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    vh.Clear();
    const int n = VertexEqualParts;
    const Color32 top32 = Color32::From(TopColor), bottom32 = Color32::From(BottomColor);
    auto paint = [&](UIVertex& v, Color32 c) { v.color = MultiplyTextColor ? Multiply32(v.color, c) : c; };
    for (size_t q = 0; q + 5 < stream.size(); q += 6) {
        UIVertex tl = stream[q], tr = stream[q + 1], br = stream[q + 3], bl = stream[q + 4];
        paint(tl, top32);
        paint(tr, top32);
        paint(br, bottom32);
        paint(bl, bottom32);
        if (n < 1) continue;
        const float h = (bl.position.y - tl.position.y) / float(n);
        UIVertex curL = tl, curR = tr;
        for (int p = n; p >= 1; --p) {
            UIVertex nextR = step(curR, br, p, n, h);
            UIVertex nextL = step(curL, bl, p, n, h);
            int k = vh.currentVertCount();
            for (const UIVertex* v : {&curL, &curR, &nextR, &nextR, &nextL, &curL}) vh.AddVert(*v);
            vh.AddTriangle(k, k + 1, k + 2);
            vh.AddTriangle(k + 3, k + 4, k + 5);
            curL = nextL;
            curR = nextR;
        }
    }
}

}  // namespace bv::fw
