// Any bytes, the first choosing the reader: a template or scene either loads (and then builds and
// is destroyed) or throws TemplateError; a PNG or atlas entry either decodes within the limits or
// fails with a message. None may crash, overflow the stack or allocate past the limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/content/ObjectTemplate.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/SpriteAtlasEntry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bv::Engine* engine = [] {
        bv::Log::SetConsoleEnabled(false);
        return new bv::Engine();
    }();
    (void)engine;
    if (size == 0) return 0;
    const uint8_t kind = data[0] % 4;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        switch (kind) {
            case 0: {
                auto tpl = bv::ObjectTemplate::FromJson("fuzz.prefab", text, bv::ComponentRegistry::Default(), nullptr);
                bv::Object::DestroyImmediate(tpl->Instantiate());
                break;
            }
            case 1: {
                auto scene = bv::SceneAsset::FromJson("fuzz.unity", text, bv::ComponentRegistry::Default(), nullptr);
                for (const auto& root : scene->roots()) bv::Object::DestroyImmediate(root.Build(nullptr));
                break;
            }
            case 2: {
                int w = 0, h = 0;
                bool sized = bv::Texture2D::ReadPNGSize(bytes, &w, &h);
                auto texture = bv::Texture2D::DecodePNG(bytes, "fuzz.png", nullptr);
                if (texture && (!sized || texture->width() != w || texture->height() != h)) __builtin_trap();
                break;
            }
            default: bv::LoadSpriteAtlasEntry("fuzz.spriteatlas", bytes); break;
        }
    } catch (const std::exception&) {
    }
    return 0;
}
