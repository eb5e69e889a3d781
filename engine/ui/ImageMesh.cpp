// The geometry of Image: one quad, a nine-slice grid, repeated tiles, or the part of the
// rectangle a fill amount uncovers (a bar or a pie).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/RectTransform.h"

#include "engine/ui/Image.h"

namespace bv {

namespace {

void Quad(VertexHelper& vh, Vector2 p0, Vector2 p1, Vector2 t0, Vector2 t1, Color32 c) {
    int start = vh.currentVertCount();
    vh.AddVert({p0.x, p0.y, 0}, c, {t0.x, t0.y});
    vh.AddVert({p0.x, p1.y, 0}, c, {t0.x, t1.y});
    vh.AddVert({p1.x, p1.y, 0}, c, {t1.x, t1.y});
    vh.AddVert({p1.x, p0.y, 0}, c, {t1.x, t0.y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Texture coordinate of a point of r, for a picture stretched over r.
Vector2 MapUv(Vector2 p, Rect r, Rect uv) {
    // A rectangle with no width or height maps to the first edge of uv, which avoids a division by
    // zero.
    float tx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float ty = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + tx * uv.width, uv.y + ty * uv.height};
}

// Where a ray from c (inside or on the border of r) leaves r.
Vector2 RayExit(Vector2 c, float degrees, Rect r) {
    // Each side the ray heads towards gives a distance t, and the smallest is where it leaves the
    // rectangle first. Angles run counter-clockwise from the right, so 90 is straight up.
    float a = degrees * kDeg2Rad;
    Vector2 d{std::cos(a), std::sin(a)};
    // The cosine of 90 degrees comes out as a tiny non-zero number in floats. With c on the left
    // edge, that number could make the left side a hit at distance 0 and the ray would end where
    // it began, so near-zero parts are snapped to 0.
    if (std::fabs(d.x) < 1e-6f) d.x = 0;
    if (std::fabs(d.y) < 1e-6f) d.y = 0;
    float t = 1e30f;
    if (d.x > 0) t = std::min(t, (r.xMax() - c.x) / d.x);
    if (d.x < 0) t = std::min(t, (r.xMin() - c.x) / d.x);
    if (d.y > 0) t = std::min(t, (r.yMax() - c.y) / d.y);
    if (d.y < 0) t = std::min(t, (r.yMin() - c.y) / d.y);
    if (t > 1e29f) t = 0;
    return {c.x + d.x * t, c.y + d.y * t};
}

// The pie of r seen from c between start and start + sweep degrees, as a triangle fan.
void Pie(VertexHelper& vh, Rect r, Rect uv, Vector2 c, float start, float sweep, Color32 col) {
    // The rim is the two ray exits plus the corners of r passed between them, because a straight
    // line from exit to exit would cut those corners off.
    if (sweep == 0) return;
    float dir = sweep > 0 ? 1.0f : -1.0f;
    float span = std::fabs(sweep);
    std::vector<std::pair<float, Vector2>> rim;
    rim.push_back({0.0f, RayExit(c, start, r)});
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (Vector2 k : corners) {
        Vector2 d = k - c;
        // A centre that sits on a corner, as in Radial90, has no direction to that corner, so it
        // is left out.
        if (d.sqrMagnitude() < 1e-8f) continue;
        float angle = std::atan2(d.y, d.x) * kRad2Deg;
        // Angles are measured from start in the direction of the sweep, so both directions sort
        // upwards from 0. With start 90 and sweep -90, a corner at 45 degrees gets (45 - 90) * -1
        // = 45. fmod keeps the sign of its input, so negative results are lifted by a full turn.
        float rel = std::fmod((angle - start) * dir, 360.0f);
        if (rel < 0) rel += 360.0f;
        // Corners at either end of the sweep are dropped, as RayExit already supplies those
        // points. The rest lie strictly between 0 and span, so the two exits stay first and last
        // after the sort.
        if (rel > 1e-4f && rel < span - 1e-4f) rim.push_back({rel, k});
    }
    rim.push_back({span, RayExit(c, start + sweep, r)});
    std::sort(rim.begin(), rim.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // The rim vertices follow the centre directly, so rim point i has index centre + 1 + i, and n
    // rim points give n - 1 triangles.
    int centre = vh.currentVertCount();
    vh.AddVert({c.x, c.y, 0}, col, MapUv(c, r, uv));
    for (auto& [rel, p] : rim) vh.AddVert({p.x, p.y, 0}, col, MapUv(p, r, uv));
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        int a = centre + 1 + int(i);
        vh.AddTriangle(centre, a, a + 1);
    }
}

}  // namespace

Rect Image::drawingRect(bool preserveAspect) const {
    Rect r = GetPixelAdjustedRect();
    const auto& s = activeSprite();
    if (!preserveAspect || !s || s->rect().height <= 0 || r.height <= 0) return r;
    float spriteAspect = s->rect().width / s->rect().height;
    float rectAspect = r.width / r.height;
    Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2{0.5f, 0.5f};
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

// Aspect is kept for simple and filled images; sliced and tiled ones take the full rectangle
// whatever the flag says. Without a sprite, the coordinates span 0 to 1.
void Image::OnPopulateMesh(VertexHelper& vh) {
    const auto& s = activeSprite();
    Color32 c = Color32::From(color());
    Rect uv = s ? s->uvRect() : Rect{0, 0, 1, 1};
    switch (m_Type) {
        case Type::Simple: populateSimple(vh, drawingRect(m_PreserveAspect), uv, c); break;
        case Type::Sliced: populateSliced(vh, GetPixelAdjustedRect(), uv, c); break;
        case Type::Tiled: populateTiled(vh, GetPixelAdjustedRect(), uv, c); break;
        case Type::Filled: populateFilled(vh, drawingRect(m_PreserveAspect), uv, c); break;
    }
}

void Image::populateSimple(VertexHelper& vh, Rect r, Rect uv, Color32 c) const {
    Quad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMax()}, c);
}

void Image::populateSliced(VertexHelper& vh, Rect r, Rect uv, Color32 c) const {
    const auto& s = activeSprite();
    if (!s || !hasBorder()) {
        populateSimple(vh, r, uv, c);
        return;
    }
    Vector4 b = s->border();  // left, bottom, right, top in sprite pixels
    // Borders are in sprite pixels, and dividing by ppu turns them into canvas units: 20 pixels at
    // ppu 2 make a 10 unit edge.
    float ppu = pixelsPerUnit() * m_PixelsPerUnitMultiplier;
    float l = b.x / ppu, bo = b.y / ppu, ri = b.z / ppu, t = b.w / ppu;
    // A rectangle smaller than its borders shrinks them in proportion, as the edges would overlap.
    if (l + ri > r.width && l + ri > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5. The middle
        // column then has no width and is skipped below.
        float k = r.width / (l + ri);
        l *= k;
        ri *= k;
    }
    if (bo + t > r.height && bo + t > 0) {
        float k = r.height / (bo + t);
        bo *= k;
        t *= k;
    }
    Texture2D* tex = s->texture().get();
    float tw = tex ? float(tex->width()) : 1, th = tex ? float(tex->height()) : 1;
    // Four cut lines on each axis make the 3 x 3 cells, with index 0 at the left or bottom.
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - ri, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
    // The texture cuts use the borders in pixels, not the shrunk l, ri, bo and t, so a squeezed
    // corner still shows its whole picture.
    const float us[4] = {uv.xMin(), uv.xMin() + b.x / tw, uv.xMax() - b.z / tw, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + b.y / th, uv.yMax() - b.w / th, uv.yMax()};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!m_FillCenter && x == 1 && y == 1) continue;
            // Cells without area come from a border of 0 or from shrunk borders, and need no quad.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            Quad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c);
        }
}

void Image::populateTiled(VertexHelper& vh, Rect r, Rect uv, Color32 c) const {
    const auto& s = activeSprite();
    if (!s || hasBorder()) {
        // Tiling inside borders is drawn as a slice: the edges stay, the middle stretches.
        populateSliced(vh, r, uv, c);
        return;
    }
    float ppu = pixelsPerUnit() * m_PixelsPerUnitMultiplier;
    // A 64 pixel sprite at ppu 2 gives tiles 32 units wide.
    float tileW = s->rect().width / ppu, tileH = s->rect().height / ppu;
    if (tileW <= 0 || tileH <= 0) return;
    // A cap on the tile count keeps a tiny sprite over a huge rectangle from flooding the mesh.
    const int kMaxTiles = 16384;
    if ((r.width / tileW) * (r.height / tileH) > kMaxTiles) {
        // Both tile sides grow by the square root of the excess, which divides the count by the
        // excess itself. For 65536 tiles the excess is 4, so k = 2 and a quarter of them remain.
        float k = std::sqrt((r.width / tileW) * (r.height / tileH) / kMaxTiles);
        tileW *= k;
        tileH *= k;
    }
    // Tiles are laid from the bottom left. The small margin keeps rounding in the repeated
    // additions from starting one more sliver of a tile at the far edge.
    for (float y = r.yMin(); y < r.yMax() - 1e-4f; y += tileH) {
        float y1 = std::min(y + tileH, r.yMax());
        // The last tile is cut, not squeezed: with tiles 40 high and 10 left over, it shows the
        // lowest quarter of the sprite.
        float v1 = uv.yMin() + uv.height * (y1 - y) / tileH;
        for (float x = r.xMin(); x < r.xMax() - 1e-4f; x += tileW) {
            float x1 = std::min(x + tileW, r.xMax());
            float u1 = uv.xMin() + uv.width * (x1 - x) / tileW;
            Quad(vh, {x, y}, {x1, y1}, {uv.xMin(), uv.yMin()}, {u1, v1}, c);
        }
    }
}

void Image::populateFilled(VertexHelper& vh, Rect r, Rect uv, Color32 c) const {
    float f = m_FillAmount;
    if (f <= 0) return;
    switch (m_FillMethod) {
        case FillMethod::Horizontal: {
            // The rectangle and its texture range are cut by the same fraction, so the picture is
            // uncovered in place and not squashed.
            float w = r.width * f, uw = uv.width * f;
            if (m_FillOrigin == 0)
                Quad(vh, {r.xMin(), r.yMin()}, {r.xMin() + w, r.yMax()}, {uv.xMin(), uv.yMin()},
                     {uv.xMin() + uw, uv.yMax()}, c);
            else
                Quad(vh, {r.xMax() - w, r.yMin()}, {r.xMax(), r.yMax()}, {uv.xMax() - uw, uv.yMin()},
                     {uv.xMax(), uv.yMax()}, c);
            return;
        }
        case FillMethod::Vertical: {
            float h = r.height * f, vh2 = uv.height * f;
            if (m_FillOrigin == 0)
                Quad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMin() + h}, {uv.xMin(), uv.yMin()},
                     {uv.xMax(), uv.yMin() + vh2}, c);
            else
                Quad(vh, {r.xMin(), r.yMax() - h}, {r.xMax(), r.yMax()}, {uv.xMin(), uv.yMax() - vh2},
                     {uv.xMax(), uv.yMax()}, c);
            return;
        }
        default: break;
    }
    // At a full circle both ends of the sweep meet, and a single quad covers the same area as the
    // fan.
    if (f >= 1 && m_FillMethod == FillMethod::Radial360) {
        populateSimple(vh, r, uv, c);
        return;
    }
    Vector2 centre;
    float startCw = 0, range = 0;
    int k = m_FillOrigin;
    switch (m_FillMethod) {
        case FillMethod::Radial90: {
            const Vector2 corner[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
            centre = corner[k];
            // startCw is the angle at which a clockwise sweep begins. For corner 0, the bottom
            // left, that is 90 (up), and the sweep ends at 0 (right); the next corner starts 90
            // degrees lower.
            startCw = 90.0f - 90.0f * k;
            range = 90;
            break;
        }
        case FillMethod::Radial180: {
            const Vector2 edge[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
            centre = edge[k];
            // From the middle of the bottom edge, origin 0 starts at 180 (left) and sweeps over
            // the top to 0 (right).
            startCw = 180.0f - 90.0f * k;
            range = 180;
            break;
        }
        default:
            centre = r.center();
            startCw = -90.0f + 90.0f * k;
            range = 360;
            break;
    }
    float sweep = range * f;
    // A counter-clockwise fill starts at the other end of the range: Radial90 at corner 0 starts
    // at 90 - 90 = 0 and opens upwards. For a full circle both directions share the same start.
    if (m_FillClockwise)
        Pie(vh, r, uv, centre, startCw, -sweep, c);
    else
        Pie(vh, r, uv, centre, startCw - (range == 360 ? 0 : range), sweep, c);
}

}  // namespace bv
