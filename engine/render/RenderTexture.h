#pragma once
// A texture the device draws into: a camera's target, or a source for UI raw images. Its pixels
// live on the device; ReadPixels (the back end) copies them into a Texture2D when asked. It is a
// Texture2D so every place that takes a texture (raw images, materials) takes it as well; the
// processor-side pixels of the base stay unused.
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Texture2D.h"

namespace bv {

class RenderTexture : public Texture2D {
public:
    // depth: 0 (colour only), 16 or 24 bits with 8 stencil bits; other values are taken as 24.
    RenderTexture(int width, int height, int depth = 24, std::string name = {});
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 24, std::string name = {}) {
        return std::make_shared<RenderTexture>(width, height, depth, std::move(name));
    }
    std::string_view typeName() const override { return "RenderTexture"; }

    int depth() const { return m_Depth; }
    // Changes of size or depth bump the version; the device recreates its buffers on the next use.
    uint32_t version() const { return m_Version; }
    void Resize(int width, int height);

    // Render textures never hold processor pixels worth reading.
    bool isRenderTexture() const { return true; }

    // Short-lived textures for post-processing, reused by size and depth: a released one is
    // handed out again instead of making new device buffers every frame. Its contents are
    // whatever it held last.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Textures in the pool, handed out and free.
    static int temporaryCount();
    static int temporaryInUse();

private:
    int m_Depth = 24;
    uint32_t m_Version = 1;
};

}  // namespace bv
