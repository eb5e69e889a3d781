/*
 * Builds the copy once in Awake, attaches it at the end of the frame in which the component is
 * enabled, and then switches image and copy together. UpdateView does the switching and uses the
 * copy's own active flag as the record of what is applied, so repeated calls do nothing. Awake
 * must run first, since it saves the scale and colour that switching off restores.
 */
#include "framework/effects/graphics/OutlineImage.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/task/Task.h"
#include "engine/ui/Image.h"

namespace bv::fw {

namespace {

Task AttachClone(std::function<void()> attach) {
    co_await EndOfFrame{};
    attach();
}

}  // namespace

void OutlineImage::Awake() {
    Image* image = gameObject()->GetComponent<Image>();
    _image = image;
    GameObject* copy = GameObject::CreateUI("CloneForOutline");
    auto* cloneImage = copy->AddComponent<Image>();
    if (image) {
        cloneImage->setSprite(image->sprite());
        cloneImage->setType(image->type());
        _originColor = image->color();
    }
    _clone = copy;
    _cloneImage = cloneImage;
    _originLocalScale = transform()->localScale();
    _material = std::make_shared<Material>("OutlineImage", "Mobile/Particles/Additive");
}

void OutlineImage::OnEnable() {
    StartTask(this, AttachClone([this] {
        GameObject* copy = _clone.get();
        if (!copy) return;
        RectTransform* mine = gameObject()->rectTransform();
        RectTransform* theirs = copy->rectTransform();
        copy->transform()->SetParent(transform(), false);
        if (mine && theirs) {
            theirs->setAnchorMin({0.5f, 0.5f});
            theirs->setAnchorMax({0.5f, 0.5f});
            theirs->setSizeDelta(mine->rect().size());
        }
        copy->transform()->SetAsFirstSibling();
        copy->transform()->setLocalPosition(Vector3::zero());
        copy->transform()->setLocalScale(Vector3::one());
        // Hiding the copy first makes its flag differ from active when the outline is on, so
        // UpdateView applies it instead of returning early.
        copy->SetActive(false);
        UpdateView();
    }));
}

void OutlineImage::setActive(bool value) {
    if (value == active) return;
    active = value;
    UpdateView();
}

void OutlineImage::UpdateView() {
    GameObject* copy = _clone.get();
    if (!copy || copy->activeSelf() == active) return;
    Image* image = _image.get();
    if (active) {
        RectTransform* rt = gameObject()->rectTransform();
        float width = rt ? rt->rect().width : 0;
        // A zero-width image has no outline to scale to; it keeps its size.
        float k = width > 0 ? (width + 2 * range) / width : 1.0f;
        // Width 100 and range 8 give k = 1.16; at an original scale of 1 the copy gets about
        // 0.862, which cancels the growth it inherits.
        transform()->setLocalScale(_originLocalScale * k);
        copy->transform()->setLocalScale(_originLocalScale * (1 / k));
        if (image) {
            image->setMaterial(_material);
            image->setColor(color);
        }
        copy->SetActive(true);
    } else {
        transform()->setLocalScale(_originLocalScale);
        if (image) {
            image->setMaterial(nullptr);
            image->setColor(_originColor);
        }
        copy->SetActive(false);
    }
}

void OutlineImage::OnDestroy() {
    // Restores the image while the copy still exists, because UpdateView returns at once without
    // it.
    if (active) setActive(false);
    if (GameObject* copy = _clone.get()) Object::Destroy(copy);
}

}  // namespace bv::fw
