#pragma once
// A graphic that draws a sprite: whole, nine-sliced, tiled or partly filled. Every live image is
// kept in a process-wide list so tools (the runtime atlas) can reach all of them, active or not,
// without walking the scenes.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace bv {

class Image : public Graphic {
public:
    uint32_t typeBits() const override { return Graphic::typeBits() | ui_bits::kImage; }
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // Fill origins by method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; radial
    // methods 0..3 (bottom-left / bottom / bottom, then clockwise round the corners or sides).
    static int FillOriginCount(FillMethod method);

    Image();
    ~Image() override;
    std::string_view typeName() const override { return "Image"; }

    const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
    void setSprite(std::shared_ptr<Sprite> sprite);
    // Drawn instead of sprite while set; reading it gives the sprite actually drawn.
    const std::shared_ptr<Sprite>& overrideSprite() const { return activeSprite(); }
    void setOverrideSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& activeSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }

    Type type() const { return m_Type; }
    void setType(Type t);
    FillMethod fillMethod() const { return m_FillMethod; }
    // Resets the origin to 0 when it is not valid for the new method.
    void setFillMethod(FillMethod m);
    float fillAmount() const { return m_FillAmount; }
    // Clamped to 0..1; NaN is refused.
    void setFillAmount(float amount);
    int fillOrigin() const { return m_FillOrigin; }
    // An origin the fill method does not have is refused and logged.
    void setFillOrigin(int origin);
    bool fillClockwise() const { return m_FillClockwise; }
    void setFillClockwise(bool v);
    bool fillCenter() const { return m_FillCenter; }
    void setFillCenter(bool v);
    bool preserveAspect() const { return m_PreserveAspect; }
    void setPreserveAspect(bool v);
    float pixelsPerUnitMultiplier() const { return m_PixelsPerUnitMultiplier; }
    void setPixelsPerUnitMultiplier(float v);

    bool hasBorder() const;
    // Sprite pixels per canvas unit: the sprite's pixels per unit over the canvas's reference.
    float pixelsPerUnit() const;
    std::shared_ptr<Texture2D> mainTexture() const override;
    // The sprite's size in canvas units (0 without a sprite).
    float preferredWidth() const;
    float preferredHeight() const;

    // Sizes the rectangle to the sprite's pixels in canvas units; nothing without a sprite.
    void SetNativeSize();

    // Every image that exists, in no particular order (including ones outside any scene).
    static std::vector<Image*> allLiveImages();
    static size_t liveImageCount();

protected:
    // Geometry per type (ImageMesh.cpp): simple, nine-sliced, tiled or filled.
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Rect drawingRect(bool preserveAspect) const;
    void populateSimple(VertexHelper& vh, Rect r, Rect uv, Color32 c) const;
    void populateSliced(VertexHelper& vh, Rect r, Rect uv, Color32 c) const;
    void populateTiled(VertexHelper& vh, Rect r, Rect uv, Color32 c) const;
    void populateFilled(VertexHelper& vh, Rect r, Rect uv, Color32 c) const;
    void changedSprite(const std::shared_ptr<Sprite>& before);

    std::shared_ptr<Sprite> m_Sprite;
    std::shared_ptr<Sprite> m_OverrideSprite;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    float m_FillAmount = 1.0f;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    bool m_FillCenter = true;
    bool m_PreserveAspect = false;
    float m_PixelsPerUnitMultiplier = 1.0f;
    size_t m_LiveIndex = 0;
};

}  // namespace bv
