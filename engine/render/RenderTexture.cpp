/*
 * Keeps one process-wide pool of temporary render textures and tracks size changes through a
 * version. GetTemporary hands out the first free entry of the same size and depth or adds a new
 * one; ReleaseTemporary marks it free and trims the surplus. The pool takes no lock, so its
 * callers must not run at the same time.
 */
#include "engine/render/RenderTexture.h"

#include <vector>

namespace bv {

namespace {

int NormaliseDepth(int depth) { return depth == 0 || depth == 16 ? depth : 24; }

struct PooledTexture {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
};

std::vector<PooledTexture>& Pool() {
    static std::vector<PooledTexture> pool;
    return pool;
}

// Free textures kept for reuse; beyond this the oldest free ones are let go.
constexpr size_t kMaxFree = 16;

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Texture2D(width, height, TextureFormat::RGBA32, false, std::move(name)), m_Depth(NormaliseDepth(depth)) {}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth) {
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    // Pooled textures store a normalised depth, so the request needs the same treatment to match:
    // 32 becomes 24 and finds a free 24-bit entry.
    depth = NormaliseDepth(depth);
    for (PooledTexture& p : Pool()) {
        if (p.inUse || p.texture->width() != width || p.texture->height() != height || p.texture->depth() != depth) continue;
        p.inUse = true;
        return p.texture;
    }
    auto texture = Create(width, height, depth, "TempBuffer");
    Pool().push_back({texture, true});
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    auto& pool = Pool();
    size_t free = 0;
    for (PooledTexture& p : pool) {
        if (p.texture == texture) p.inUse = false;
        if (!p.inUse) ++free;
    }
    // New entries go to the back, so trimming from the front drops those created first, however
    // recently they were released. With 18 free, the first two free entries go and those in use
    // are skipped.
    for (auto it = pool.begin(); free > kMaxFree && it != pool.end();) {
        if (!it->inUse) {
            it = pool.erase(it);
            --free;
        } else {
            ++it;
        }
    }
}

int RenderTexture::temporaryCount() { return int(Pool().size()); }

int RenderTexture::temporaryInUse() {
    int n = 0;
    for (PooledTexture& p : Pool()) n += p.inUse ? 1 : 0;
    return n;
}

void RenderTexture::Resize(int width, int height) {
    if (width == this->width() && height == this->height()) return;
    Texture2D::Resize(width, height, false);
    ++m_Version;
}

}  // namespace bv
