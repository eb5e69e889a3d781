/*
 * Holds the state of a sprite-drawing graphic and marks as dirty what a change affects. Setters
 * return early when nothing changes, so repeated assignments cost no rebuild. Sprite changes go
 * through one comparison of the sprite in effect before and after, which decides between layout,
 * vertices and material. Sizes are sprite pixels divided by a ratio that depends on the canvas.
 * Each image also enters itself in a global list for its lifetime.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace bv {

namespace {

// Main thread only, like every scene object.
std::vector<Image*>& Live() {
    // Created on first use, so an image built during static initialization already finds the list.
    static std::vector<Image*> images;
    return images;
}

}  // namespace

Image::Image() {
    auto& live = Live();
    // Remembers its own slot so the destructor needs no search.
    m_LiveIndex = live.size();
    live.push_back(this);
}

Image::~Image() {
    auto& live = Live();
    // Swap-remove keeps both construction and destruction O(1).
    Image* last = live.back();
    // Removing slot 1 of 4 moves the image from slot 3 into it and updates that image's index. If
    // this image is itself the last, both assignments change nothing. The list order is therefore
    // not creation order.
    live[m_LiveIndex] = last;
    last->m_LiveIndex = m_LiveIndex;
    live.pop_back();
}

// Returns a copy, so later creation or destruction does not disturb a caller's loop, but its
// pointers own nothing and dangle once their image is destroyed.
std::vector<Image*> Image::allLiveImages() { return Live(); }

size_t Image::liveImageCount() { return Live().size(); }

int Image::FillOriginCount(FillMethod method) {
    switch (method) {
        case FillMethod::Horizontal:
        case FillMethod::Vertical: return 2;
        case FillMethod::Radial90:
        case FillMethod::Radial180:
        case FillMethod::Radial360: return 4;
    }
    return 1;
}

void Image::changedSprite(const std::shared_ptr<Sprite>& before) {
    const auto& now = activeSprite();
    if (now == before) return;
    Vector2 oldSize = before ? before->rect().size() : Vector2{};
    Vector2 newSize = now ? now->rect().size() : Vector2{};
    auto oldTex = before ? before->texture() : nullptr;
    auto newTex = now ? now->texture() : nullptr;
    // Two sprites of equal size on one texture need only new vertices; layout and material are
    // left alone.
    if (oldSize.x != newSize.x || oldSize.y != newSize.y) SetLayoutDirty();
    SetVerticesDirty();
    if (oldTex != newTex) SetMaterialDirty();
}

void Image::setSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == m_Sprite) return;
    // Copied before the assignment, so the old sprite stays alive for the comparison.
    std::shared_ptr<Sprite> before = activeSprite();
    m_Sprite = std::move(sprite);
    changedSprite(before);
}

void Image::setOverrideSprite(std::shared_ptr<Sprite> sprite) {
    if (sprite == m_OverrideSprite) return;
    std::shared_ptr<Sprite> before = activeSprite();
    m_OverrideSprite = std::move(sprite);
    changedSprite(before);
}

void Image::setType(Type t) {
    if (t == m_Type) return;
    m_Type = t;
    SetVerticesDirty();
}

void Image::setFillMethod(FillMethod m) {
    if (m == m_FillMethod) return;
    m_FillMethod = m;
    // Origin 3 is valid for the radial methods but not for Horizontal, which has two, so it falls
    // back to 0.
    if (m_FillOrigin >= FillOriginCount(m)) m_FillOrigin = 0;
    SetVerticesDirty();
}

void Image::setFillAmount(float amount) {
    // NaN equals nothing, so it would get past the comparison below and be stored.
    if (std::isnan(amount)) return;
    amount = Clamp01(amount);
    if (amount == m_FillAmount) return;
    m_FillAmount = amount;
    SetVerticesDirty();
}

void Image::setFillOrigin(int origin) {
    // The valid range depends on the current fill method, so set the method first. A bad origin is
    // logged and the old one kept.
    if (origin < 0 || origin >= FillOriginCount(m_FillMethod)) {
        Log::Error("Image: fill origin " + std::to_string(origin) + " is not valid for fill method " +
                   std::to_string(int(m_FillMethod)) + " (0.." + std::to_string(FillOriginCount(m_FillMethod) - 1) +
                   ")");
        return;
    }
    if (origin == m_FillOrigin) return;
    m_FillOrigin = origin;
    SetVerticesDirty();
}

void Image::setFillClockwise(bool v) {
    if (v == m_FillClockwise) return;
    m_FillClockwise = v;
    SetVerticesDirty();
}

void Image::setFillCenter(bool v) {
    if (v == m_FillCenter) return;
    m_FillCenter = v;
    SetVerticesDirty();
}

void Image::setPreserveAspect(bool v) {
    if (v == m_PreserveAspect) return;
    m_PreserveAspect = v;
    SetVerticesDirty();
}

void Image::setPixelsPerUnitMultiplier(float v) {
    // Written as a negation so that NaN is rejected along with zero and negatives.
    if (!(v > 0)) return;
    m_PixelsPerUnitMultiplier = v;
    SetVerticesDirty();
}

bool Image::hasBorder() const {
    const auto& s = activeSprite();
    if (!s) return false;
    Vector4 b = s->border();
    return b.x != 0 || b.y != 0 || b.z != 0 || b.w != 0;
}

float Image::pixelsPerUnit() const {
    const auto& s = activeSprite();
    float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
    Canvas* c = canvas();
    float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    // A sprite at 200 pixels per unit on a canvas with reference 100 gives 2, so 128 pixels become
    // 64 units. The multiplier is not part of this ratio.
    return spritePpu / reference;
}

std::shared_ptr<Texture2D> Image::mainTexture() const {
    const auto& s = activeSprite();
    return s ? s->texture() : nullptr;
}

float Image::preferredWidth() const {
    const auto& s = activeSprite();
    return s ? s->rect().width / pixelsPerUnit() : 0.0f;
}

float Image::preferredHeight() const {
    const auto& s = activeSprite();
    return s ? s->rect().height / pixelsPerUnit() : 0.0f;
}

void Image::SetNativeSize() {
    const auto& s = activeSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    float ppu = pixelsPerUnit();
    // Joining the anchors first makes sizeDelta the full size rather than an offset from a
    // stretched parent area.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta({s->rect().width / ppu, s->rect().height / ppu});
    SetAllDirty();
}

}  // namespace bv
