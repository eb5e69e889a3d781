/*
 * Turns an atlas description into one entry holding page images and a header that says where each
 * sprite lies. Sprites are listed, decoded and checked first, then sorted by area and placed page
 * by page until none is left. The Input records carry the state between these stages: placement
 * fills in their page and rectangle through pointers, and drawing and the header read them back.
 * Output depends on a fixed order throughout, so listing and sorting must stay deterministic.
 */
#include "apps/bvpack/SpriteAtlasBuilder.h"

#include <algorithm>
#include <bit>
#include <set>

#include "apps/bvpack/GameTree.h"
#include "apps/bvpack/ToolError.h"
#include "engine/content/SpriteAtlasEntry.h"
#include "engine/render/MaxRectsBinPack.h"
#include "engine/render/Texture2D.h"

namespace bv::pack {

namespace fs = std::filesystem;

namespace {

struct Input {
    std::string name;  // the file name with extension: the name AtlasManager asks for
    fs::path file;
    std::shared_ptr<Texture2D> texture;
    nlohmann::json meta;
    // Stays -1 until PackPage settles the sprite on a page.
    int page = -1;
    // The image's own area on the page, without the padding around it.
    RectInt rect;
};

// A missing field gives the fallback without a range check. The value is compared as 64 bits
// before it is narrowed, so 5000000000 is refused, not wrapped; 3.0 is refused too, as it is not
// an integer in JSON terms here.
int Whole(const nlohmann::json& doc, const char* field, int fallback, int least, int most, const std::string& where) {
    if (!doc.contains(field)) return fallback;
    if (!doc[field].is_number_integer() || doc[field].get<int64_t>() < least || doc[field].get<int64_t>() > most)
        throw ToolError(where + ": \"" + field + "\" must be a whole number from " + std::to_string(least) + " to " +
                        std::to_string(most));
    return doc[field].get<int>();
}

std::vector<fs::path> ListedFiles(const nlohmann::json& doc, const fs::path& gameDir, const std::string& where) {
    auto inTree = [&](const std::string& rel) {
        // Normalising first lets "a/../b.png" through as "b.png", while "a/../../b.png" becomes
        // "../b.png" and is refused.
        fs::path p = fs::path(rel).lexically_normal();
        if (rel.empty() || p.is_absolute() || *p.begin() == "..")
            throw ToolError(where + ": '" + rel + "' is not a path inside the game tree");
        return gameDir / p;
    };
    std::vector<fs::path> files;
    // Equal answers mean both fields or neither, and each case is an error.
    if (doc.contains("sprites") == doc.contains("folder"))
        throw ToolError(where + ": needs either \"sprites\" (PNG paths) or \"folder\" (a folder of PNGs)");
    if (doc.contains("sprites")) {
        if (!doc["sprites"].is_array() || doc["sprites"].empty()) throw ToolError(where + ": \"sprites\" must be a non-empty array of paths");
        for (const auto& s : doc["sprites"]) {
            if (!s.is_string()) throw ToolError(where + ": \"sprites\" must hold path strings");
            fs::path f = inTree(s.get<std::string>());
            if (!fs::is_regular_file(f)) throw ToolError(where + ": sprite '" + s.get<std::string>() + "' does not exist");
            files.push_back(f);
        }
        return files;
    }
    if (!doc["folder"].is_string()) throw ToolError(where + ": \"folder\" must be a path");
    fs::path dir = inTree(doc["folder"].get<std::string>());
    if (!fs::is_directory(dir)) throw ToolError(where + ": folder '" + doc["folder"].get<std::string>() + "' does not exist");
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // Subfolders are not searched and dot files are skipped. The extension was lowered above,
        // so "A.PNG" counts.
        if (e.is_regular_file() && n[0] != '.' && ext == ".png") files.push_back(e.path());
    }
    if (files.empty()) throw ToolError(where + ": folder '" + doc["folder"].get<std::string>() + "' holds no PNG");
    // Directory order is unspecified and can differ between machines; sorting makes it repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Places what fits on one square page, growing it by doubling up to maxSize; returns its side.
int PackPage(std::vector<Input*>& left, int page, int padding, int maxSize) {
    int side = 1;
    for (Input* in : left) side = std::max({side, in->texture->width() + 2 * padding, in->texture->height() + 2 * padding});
    // Starts at the smallest power of two that holds the longest padded side: a 100 x 60 sprite
    // with padding 2 needs 104 and gets 128. The cap wins over the power of two, so a maxSize of
    // 1000 can give a side of 1000.
    side = std::min(int(std::bit_ceil(unsigned(side))), maxSize);
    for (;;) {
        // Each size starts over with an empty packer, and rectangles from a smaller try are
        // overwritten. Page numbers are given out only once the size is final.
        MaxRectsBinPack packer(side, side);
        std::vector<Input*> placed, rest;
        for (Input* in : left) {
            RectInt r = packer.Insert(in->texture->width() + 2 * padding, in->texture->height() + 2 * padding);
            if (r.width > 0 && r.height > 0) {
                in->rect = RectInt{r.x + padding, r.y + padding, in->texture->width(), in->texture->height()};
                placed.push_back(in);
            } else {
                rest.push_back(in);
            }
        }
        if (rest.empty() || side >= maxSize) {
            for (Input* in : placed) in->page = page;
            left = std::move(rest);
            return side;
        }
        side = std::min(side * 2, maxSize);
    }
}

}  // namespace

std::vector<uint8_t> BuildSpriteAtlas(const std::vector<uint8_t>& source, const fs::path& file, const fs::path& gameDir) {
    const std::string where = file.string();
    nlohmann::json doc = ParseJsonFile(std::string(source.begin(), source.end()), where);
    if (!doc.is_object()) throw ToolError(where + ": expected a JSON object");
    for (auto& [key, value] : doc.items())
        if (key != "sprites" && key != "folder" && key != "padding" && key != "maxSize")
            throw ToolError(where + ": unknown field '" + key + "' (sprites, folder, padding, maxSize)");
    const int padding = Whole(doc, "padding", 2, 0, kMaxAtlasPageSide, where);
    // The player refuses pages beyond its atlas limits, so the build does too.
    const int maxSize = Whole(doc, "maxSize", 2048, 1, kMaxAtlasPageSide, where);

    std::vector<Input> inputs;
    std::set<std::string> names;
    for (const fs::path& f : ListedFiles(doc, gameDir, where)) {
        Input in;
        in.name = f.filename().string();
        in.file = f;
        // Sprites are known by file name without folder, so "a/x.png" and "b/x.png" clash.
        if (!names.insert(in.name).second) throw ToolError(where + ": two sprites named '" + in.name + "'");
        std::string error;
        in.texture = Texture2D::DecodePNG(ReadWholeFile(f), in.name, &error);
        if (!in.texture) throw ToolError(where + ": " + f.string() + ": not a readable PNG: " + error);
        if (in.texture->width() + 2 * padding > maxSize || in.texture->height() + 2 * padding > maxSize)
            throw ToolError(where + ": " + in.name + " is " + std::to_string(in.texture->width()) + " x " +
                            std::to_string(in.texture->height()) + ", larger than maxSize " + std::to_string(maxSize) +
                            " with padding " + std::to_string(padding));
        in.meta = ReadImageSidecar(f);
        // Sprites share an atlas page, which clamps; a wrap mode is for the PNG's own asset.
        for (const char* key : {"wrapMode", "wrapModeU", "wrapModeV"}) in.meta.erase(key);
        inputs.push_back(std::move(in));
    }

    // Largest first packs tighter; ties by name keep builds identical.
    std::vector<Input*> left;
    // These pointers go into inputs, which must not grow from here on, since reallocation would
    // leave them dangling.
    for (Input& in : inputs) left.push_back(&in);
    std::stable_sort(left.begin(), left.end(), [](const Input* a, const Input* b) {
        // Equal areas keep their input order: sorted for a folder, as written for a "sprites"
        // list.
        return a->texture->width() * a->texture->height() > b->texture->width() * b->texture->height();
    });
    std::vector<std::vector<uint8_t>> pages;
    int64_t pixels = 0;
    while (!left.empty()) {
        const int index = int(pages.size());
        const int side = PackPage(left, index, padding, maxSize);
        pixels += int64_t(side) * side;
        // Tested before the page texture is created. A page of side 2048 adds 4194304 pixels.
        if (pixels > kMaxAtlasPixels)
            throw ToolError(where + ": the sprites need more than the atlas limit of " + std::to_string(kMaxAtlasPixels) +
                            " page pixels (" + std::to_string(index + 1) + " pages so far); split the atlas");
        auto page = Texture2D::Create(side, side, TextureFormat::RGBA32, false, "page");
        page->Clear(Color32{0, 0, 0, 0});
        // Copying to the inner rectangle leaves the padding transparent.
        for (const Input& in : inputs)
            if (in.page == index)
                page->CopyPixels(*in.texture, 0, 0, in.rect.width, in.rect.height, in.rect.x, in.rect.y);
        pages.push_back(page->EncodeToPNG());
    }

    nlohmann::json header = {{"sprites", nlohmann::json::array()}};
    for (const Input& in : inputs) {
        // The sidecar's fields go in first, so name, page and rect replace any of the same name.
        // Sprites are written in input order, not in packing order.
        nlohmann::json s = in.meta;
        s["name"] = in.name;
        s["page"] = in.page;
        s["rect"] = {in.rect.x, in.rect.y, in.rect.width, in.rect.height};
        header["sprites"].push_back(std::move(s));
    }
    return EncodeSpriteAtlasEntry(std::move(header), pages);
}

}  // namespace bv::pack
