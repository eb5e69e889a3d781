/*
 * Resolves an atlas and sprite name to a sprite through static tables. Init fills the page sizes
 * and asks for the packed atlases; until an atlas has arrived, GetSprite treats its sprites as
 * loose images. A lookup tries the cache, the packed atlas, a runtime page if those are switched
 * on, then a stand-alone sprite, and caches what it gets. Each runtime atlas has a list of page
 * textures and a list of packers that must stay the same length; the last entry of each is the
 * page being filled.
 */
#include "framework/resources/AtlasManager.h"

#include <algorithm>

#include "engine/ui/UiElements.h"
#include "framework/core/App.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/resources/AtlasResourceSource.h"

namespace bv::fw {
namespace {

// Side lengths in pixels of square pages. GetSprite turns to these pages only while no packed
// atlas of that name is loaded.
struct RuntimeSize {
    const char* atlas;
    int32_t initSize;
    int32_t maxSize;
};
constexpr RuntimeSize kRuntimeSizes[] = {
    {"Icons", 512, 2048},
    {"Skills", 256, 2048},
    {"Cards", 512, 2048},
};

// Pivot and scale of sprites made from loose images, on a page or stand-alone; packed sprites keep
// their own.
constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr float kPixelsPerUnit = 100.0f;
constexpr Color32 kTransparent{0, 0, 0, 0};

}  // namespace

// Init waits for one answer per name here, so adding a name adds a load that holds up initOk.
const std::vector<std::string> AtlasManager::m_AtlasName = {
    "common", "Common0", "Common1", "Cards", "Icons", "Skills", "head", "expression", "Region", "world",
};

AtlasManager* App::atlasManager() { return Instance().GetManager<AtlasManager>("AtlasManager"); }

std::string AtlasManager::PackedAtlasPath(const std::string& atlasName) {
    return AppConst::AtlasRoot + "/" + atlasName + ".spriteatlas";
}

std::string AtlasManager::LooseImagePath(const std::string& atlasName, const std::string& spriteName) {
    return AppConst::AtlasRoot + "/" + atlasName + "/" + spriteName;
}

void AtlasManager::SetAssetSource(std::shared_ptr<AtlasAssetSource> source) { s_Source = std::move(source); }

AtlasAssetSource& AtlasManager::assetSource() {
    if (!s_Source) s_Source = std::make_shared<AtlasResourceSource>();
    return *s_Source;
}

// With the size tables empty, BuildIntoDynamicAtlas refuses every image until they are filled
// again, as Init does.
void AtlasManager::Reset() {
    m_DynamicAtlasMaxSize.clear();
    m_DynamicAtlasInitSize.clear();
    m_AtlasMap.clear();
    m_SpritesMap.clear();
    m_DynamicAtlasMap.clear();
    m_DynamicAtlasBpRectMap.clear();
    s_Source.reset();
}

void AtlasManager::Init(std::function<void()> initOk) {
    for (const RuntimeSize& s : kRuntimeSizes) {
        // emplace keeps an entry already there: an Icons size of 1024 set before Init stays 1024.
        m_DynamicAtlasInitSize.emplace(s.atlas, s.initSize);
        m_DynamicAtlasMaxSize.emplace(s.atlas, s.maxSize);
    }
    // Shared by the ten answers of this call only; a second Init counts its own.
    auto answers = std::make_shared<size_t>(0);
    auto done = std::make_shared<std::function<void()>>(std::move(initOk));
    for (const std::string& name : m_AtlasName) {
        // A source may answer before this call returns, so initOk can run inside Init.
        assetSource().LoadSpriteAtlas(PackedAtlasPath(name), [name, answers, done](std::shared_ptr<SpriteAtlas> atlas) {
            if (atlas && !atlas->isDestroyed()) m_AtlasMap.emplace(name, std::move(atlas));
            // Null answers count too; an atlas that failed is left out of the map, and its sprites
            // are then looked up as loose images.
            if (++*answers == m_AtlasName.size() && *done) (*done)();
        });
    }
}

std::shared_ptr<Sprite> AtlasManager::GetSprite(const std::string& atlasName, const std::string& spriteName) {
    const std::string key = atlasName + "/" + spriteName;
    auto cached = m_SpritesMap.find(key);
    // A cached sprite that fails this test is built again, which is why the store below overwrites
    // the entry instead of using emplace.
    if (cached != m_SpritesMap.end() && !IsNull(cached->second.get())) return cached->second;

    std::shared_ptr<Sprite> sprite;
    auto packed = m_AtlasMap.find(atlasName);
    // A loaded packed atlas has the last word: a name it lacks gives null, with no search among
    // loose images.
    if (packed != m_AtlasMap.end() && !IsNull(packed->second.get())) {
        // NOTE: the atlas's own sprite is shared with the atlas; the cached one is a copy, so
        // naming it after the key leaves the packed atlas untouched.
        if (auto inAtlas = packed->second->GetSprite(spriteName)) {
            sprite = Sprite::Create(inAtlas->texture(), inAtlas->rect(), inAtlas->normalizedPivot(),
                                    inAtlas->pixelsPerUnit(), inAtlas->border());
        }
    } else {
        if (AppConst::UseDynamicAtlas) sprite = GetSpriteFromDynamicAtlas(atlasName, spriteName);
        if (!sprite) {
            // Also the way out when the runtime page refused the image, for example as too large
            // or unreadable; the image is then asked for a second time.
            std::shared_ptr<Texture2D> tex = GetTexture(atlasName, spriteName);
            if (!tex) {
                Debugger::LogError("Can't find texture!  name = " + spriteName);
            } else {
                sprite = Sprite::Create(tex, Rect(0, 0, float(tex->width()), float(tex->height())), kCentre,
                                        kPixelsPerUnit);
            }
        }
    }

    // Failures are not cached, so the next request tries and logs again.
    if (sprite) {
        sprite->setName(key);
        m_SpritesMap.insert_or_assign(key, sprite);
    } else {
        Debugger::LogError("Sprite: " + atlasName + " > " + spriteName + " Do not Exist!");
    }
    return sprite;
}

std::shared_ptr<Texture2D> AtlasManager::GetTexture(const std::string& atlasName, const std::string& spriteName) {
    std::shared_ptr<Texture2D> tex = assetSource().LoadTexture(LooseImagePath(atlasName, spriteName));
    if (tex && tex->isDestroyed()) return nullptr;
    return tex;
}

std::shared_ptr<Sprite> AtlasManager::GetSpriteFromDynamicAtlas(const std::string& atlasName,
                                                                const std::string& spriteName) {
    m_DynamicAtlasMap.try_emplace(atlasName);
    m_DynamicAtlasBpRectMap.try_emplace(atlasName);
    std::shared_ptr<Texture2D> tex = GetTexture(atlasName, spriteName);
    return BuildIntoDynamicAtlas(atlasName, spriteName, tex);
}

std::shared_ptr<Texture2D> AtlasManager::NewPage(const std::string& atlasName, int size, size_t index) {
    auto page = Texture2D::Create(size, size, TextureFormat::RGBA32, true,
                                  "DynamicAtlas_" + atlasName + "_" + std::to_string(index));
    // Not uploaded yet; DrawIntoAtlas does that with the first image placed.
    CleanAtlas(*page, false);
    return page;
}

std::shared_ptr<Sprite> AtlasManager::BuildIntoDynamicAtlas(const std::string& atlasName,
                                                            const std::string& spriteName,
                                                            const std::shared_ptr<Texture2D>& tex) {
    auto initIt = m_DynamicAtlasInitSize.find(atlasName);
    auto maxIt = m_DynamicAtlasMaxSize.find(atlasName);
    if (initIt == m_DynamicAtlasInitSize.end() || maxIt == m_DynamicAtlasMaxSize.end()) return nullptr;
    const int pageSize = initIt->second;
    const int maxSize = maxIt->second;

    std::vector<MaxRectsBinPack>& packers = m_DynamicAtlasBpRectMap[atlasName];
    std::vector<std::shared_ptr<Texture2D>>& pages = m_DynamicAtlasMap[atlasName];
    if (packers.empty()) packers.emplace_back(pageSize, pageSize);
    // Made at the packer's size so that the two can never disagree.
    if (pages.empty()) pages.push_back(NewPage(atlasName, packers.back().binWidth(), 0));

    // The limit is the starting size, not the maximum: an image 600 pixels wide is refused for
    // Icons, which starts at 512. An image let through is thus never larger than a fresh page.
    if (!tex || tex->isDestroyed() || tex->width() > pageSize || tex->height() > pageSize) return nullptr;
    // An image whose pixels cannot be read would leave an empty hole on the page; the caller
    // then makes a stand-alone sprite of it instead.
    if (!tex->isReadable()) {
        Debugger::LogError("DynamicAtlas: texture '" + tex->name() + "' of " + atlasName + " > " + spriteName +
                           " is not readable");
        return nullptr;
    }
    const int w = tex->width();
    const int h = tex->height();

    RectInt placed;
    // Tries the last page, then grows it, then opens a new one. An Icons page goes from 512 to
    // 1024 to 2048; the next image that does not fit starts a new 512 page, and earlier pages are
    // not tried again.
    for (;;) {
        // Fetched on each pass because adding a packer can move the others in memory.
        MaxRectsBinPack& packer = packers.back();
        Texture2D& page = *pages.back();
        placed = packer.Insert(w, h);
        if (placed.width > 0 && placed.height > 0) break;

        const int binW = packer.binWidth();
        const int binH = packer.binHeight();
        // Doubling stops at maxSize; the outer max keeps a bin already above it from shrinking.
        const int newW = std::max(binW, std::min(binW * 2, maxSize));
        const int newH = std::max(binH, std::min(binH * 2, maxSize));
        if ((binW < maxSize || binH < maxSize) && (newW != binW || newH != binH)) {
            ResizeAtlas(atlasName, page, newW, newH);
            // ResizeAtlas returns nothing, so the page size tells whether it worked. The packer
            // grows only after the texture has, or it could place images outside the page.
            if (page.width() != newW || page.height() != newH || !packer.ResetSize(newW, newH)) {
                Debugger::LogError("DynamicAtlas: cannot grow page of " + atlasName + " to " + std::to_string(newW) +
                                   " x " + std::to_string(newH));
                return nullptr;
            }
            continue;
        }
        // A page that is still empty and refuses the image would make new pages forever.
        if (packer.usedRectangles().empty()) return nullptr;
        // Both lists grow together; pages.size() before the push is the new page's index.
        packers.emplace_back(pageSize, pageSize);
        pages.push_back(NewPage(atlasName, pageSize, pages.size()));
    }

    Texture2D& page = *pages.back();
    DrawIntoAtlas(page, *tex, placed);
    return Sprite::Create(pages.back(), Rect(float(placed.x), float(placed.y), float(w), float(h)), kCentre,
                          kPixelsPerUnit);
}

RectInt AtlasManager::DrawIntoAtlas(Texture2D& atlasTex, const Texture2D& tex, RectInt rect) {
    if (!atlasTex.CopyPixels(tex, 0, 0, tex.width(), tex.height(), rect.x, rect.y)) {
        Debugger::LogError("DrawIntoAtlas: cannot copy '" + tex.name() + "' into '" + atlasTex.name() + "'");
    }
    atlasTex.Apply();
    return rect;
}

void AtlasManager::CleanAtlas(Texture2D& atlasTex, bool apply) {
    atlasTex.Clear(kTransparent);
    if (apply) atlasTex.Apply();
}

void AtlasManager::ResizeAtlas(const std::string& atlasName, Texture2D& atlasTex, int width, int height) {
    // Pages only grow: a smaller size would cut off sprites already handed out.
    if (width < atlasTex.width() || height < atlasTex.height()) {
        Debugger::LogError("ResizeAtlas: " + atlasName + " page '" + atlasTex.name() + "' cannot shrink from " +
                           std::to_string(atlasTex.width()) + " x " + std::to_string(atlasTex.height()) + " to " +
                           std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    // Keeping the content is the same as reading the old block, clearing the grown texture and
    // writing the block back at (0, 0), with one copy instead of two.
    if (!atlasTex.Resize(width, height, true)) return;
    // Growing from 512 to 1024 moves a sprite at x = 256 from u = 0.5 to u = 0.25, so images must
    // rebuild their vertices as well as see the new texture.
    atlasTex.Apply();
    // Sprites already on the page keep their pixel rectangles, so their UVs change.
    UiElements::SetAllImagesVerticesDirty();
}

}  // namespace bv::fw
