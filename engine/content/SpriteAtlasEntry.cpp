/*
 * Packs sprite atlas pages and their JSON header into one byte block, and turns such a block back
 * into textures and sprites. Loading runs in stages: it splits off the header, checks the position
 * and dimensions of each page, decodes the pages, then cuts the sprites from them. Any failure
 * throws, so a caller gets a complete atlas or none.
 */
#include "engine/content/SpriteAtlasEntry.h"

#include <algorithm>
#include <stdexcept>

namespace bv {

namespace {

// Returns fallback only when the field is absent. A field that is present but has the wrong length
// or a non-number throws, so callers can index the result up to count without checking, unless
// their fallback is shorter.
std::vector<float> Numbers(const nlohmann::json& sprite, const char* field, size_t count, std::vector<float> fallback,
                           const std::string& where) {
    if (!sprite.contains(field)) return fallback;
    const auto& v = sprite[field];
    if (!v.is_array() || v.size() != count || !std::all_of(v.begin(), v.end(), [](auto& n) { return n.is_number(); }))
        throw std::runtime_error(where + ": " + field + " needs " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const auto& n : v) out.push_back(n.get<float>());
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeSpriteAtlasEntry(nlohmann::json header, const std::vector<std::vector<uint8_t>>& pages) {
    header["pages"] = nlohmann::json::array();
    for (const auto& page : pages) header["pages"].push_back(page.size());
    std::string text = header.dump();
    std::vector<uint8_t> out(text.begin(), text.end());
    // The first zero byte ends the header when loading. JSON text cannot contain a raw one, since
    // dump escapes control characters inside strings.
    out.push_back(0);
    for (const auto& page : pages) out.insert(out.end(), page.begin(), page.end());
    return out;
}

std::shared_ptr<SpriteAtlas> LoadSpriteAtlasEntry(const std::string& name, std::span<const uint8_t> bytes) {
    auto nul = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    if (nul == bytes.end()) throw std::runtime_error(name + ": sprite atlas entry without its header");
    // With exceptions turned off, a parse error yields a discarded value, which fails the
    // is_object test below.
    nlohmann::json header = nlohmann::json::parse(bytes.begin(), nul, nullptr, false);
    if (!header.is_object() || !header.contains("pages") || !header["pages"].is_array() || !header.contains("sprites") ||
        !header["sprites"].is_array())
        throw std::runtime_error(name + ": sprite atlas header needs \"pages\" and \"sprites\" arrays");

    // With 120 bytes of JSON the NUL is at index 120 and start is 121. Page sizes 500 and 300 then
    // put the pages at 121 and 621, and the entry must be exactly 921 bytes long.
    const size_t start = size_t(nul - bytes.begin()) + 1;
    // Every page's size is known from its header, so an oversized atlas is refused before any
    // pixel memory is taken.
    size_t offset = start;
    int64_t pixels = 0;
    std::vector<std::span<const uint8_t>> pngs;
    for (const auto& size : header["pages"]) {
        const std::string page = name + ": page " + std::to_string(pngs.size());
        // offset never exceeds bytes.size(), so the subtraction cannot wrap. Comparing with the
        // remainder also avoids the overflow that adding a huge size to offset could cause.
        if (!size.is_number_unsigned() || size.get<uint64_t>() > bytes.size() - offset)
            throw std::runtime_error(page + " lies outside the entry");
        auto png = bytes.subspan(offset, size.get<size_t>());
        int w = 0, h = 0;
        std::string error;
        if (!Texture2D::ReadPNGSize(png, &w, &h, &error)) throw std::runtime_error(page + ": " + error);
        if (w > kMaxAtlasPageSide || h > kMaxAtlasPageSide)
            throw std::runtime_error(page + " is " + std::to_string(w) + " x " + std::to_string(h) +
                                     ", larger than the atlas page limit of " + std::to_string(kMaxAtlasPageSide));
        // Widened before multiplying so the sum is kept in 64 bits. A full page adds 4096 * 4096 =
        // 16777216, so four reach the limit of 67108864 exactly and pass, while any further page
        // is refused.
        pixels += int64_t(w) * h;
        if (pixels > kMaxAtlasPixels)
            throw std::runtime_error(name + ": pages hold more than the atlas limit of " + std::to_string(kMaxAtlasPixels) +
                                     " pixels");
        pngs.push_back(png);
        offset += png.size();
    }
    std::vector<std::shared_ptr<Texture2D>> pages;
    // Decoding waits until the loop above has accepted all pages, because the pixel total is known
    // only then.
    for (auto png : pngs) {
        std::string error;
        auto texture = Texture2D::DecodePNG(png, name + "#" + std::to_string(pages.size()), &error);
        if (!texture) throw std::runtime_error(name + ": page " + std::to_string(pages.size()) + ": " + error);
        pages.push_back(std::move(texture));
    }
    if (offset != bytes.size()) throw std::runtime_error(name + ": bytes after the last page");

    auto atlas = SpriteAtlas::Create(name);
    for (const auto& s : header["sprites"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("page") ||
            !s["page"].is_number_unsigned() || s["page"].get<uint64_t>() >= pages.size())
            throw std::runtime_error(name + ": a sprite needs a name and the index of a page");
        std::string where = name + ": sprite '" + s["name"].get<std::string>() + "'";
        auto rect = Numbers(s, "rect", 4, {}, where);
        // rect has no usable default, so its empty fallback marks a missing field.
        if (rect.empty()) throw std::runtime_error(where + ": no rect");
        auto pivot = Numbers(s, "pivot", 2, {0.5f, 0.5f}, where);
        auto border = Numbers(s, "border", 4, {0, 0, 0, 0}, where);
        // Unlike the fields above, a value that is not a number is not an error here and becomes
        // 100.
        float ppu = s.contains("pixelsPerUnit") && s["pixelsPerUnit"].is_number() ? s["pixelsPerUnit"].get<float>() : 100.0f;
        auto sprite = Sprite::Create(pages[s["page"].get<size_t>()], Rect{rect[0], rect[1], rect[2], rect[3]},
                                     Vector2{pivot[0], pivot[1]}, ppu, Vector4{border[0], border[1], border[2], border[3]});
        if (!sprite) throw std::runtime_error(where + ": rect outside its page or bad pixels per unit");
        sprite->setName(s["name"].get<std::string>());
        if (!atlas->Add(std::move(sprite))) throw std::runtime_error(where + ": duplicate name");
    }
    return atlas;
}

}  // namespace bv
