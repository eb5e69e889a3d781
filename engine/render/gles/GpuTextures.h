#pragma once
// Device copies of textures, keyed by the texture object's weak reference. A Texture2D is
// uploaded on first use and again after each Apply; a RenderTexture gets a colour texture, a
// depth-stencil buffer and a framebuffer, remade when its size changes. Entries whose texture is
// gone are freed by Sweep.
#include <cstdint>
#include <unordered_map>

#include "engine/core/Object.h"

namespace bv {

class Texture2D;
class RenderTexture;

class GpuTextures {
public:
    GpuTextures() = default;
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    // The texture to sample, with the texture's wrap modes; a 1x1 white texture for null.
    unsigned Bind(Texture2D* texture);
    // Sets the bound texture's wrap modes again after a draw changed them behind this cache.
    void RestoreWrap(Texture2D* texture);
    // The framebuffer of a render texture (created or resized as needed).
    unsigned Framebuffer(RenderTexture& texture);
    void Sweep();
    size_t count() const { return m_Entries.size(); }
    uint64_t uploads() const { return m_Uploads; }

private:
    struct Entry {
        unsigned texture = 0;
        unsigned fbo = 0;
        unsigned depth = 0;
        uint32_t version = ~0u;
        int width = 0;
        int height = 0;
        // Wrap modes as last set on the device (GL enums), so a bind sets them only on change.
        int wrapS = 0;
        int wrapT = 0;
    };
    void applyWrap(Entry& e, const Texture2D& texture);
    static uint64_t Key(ObjectRef ref) { return (uint64_t(ref.slot) << 32) | ref.generation; }
    void release(Entry& e);
    unsigned white();

    std::unordered_map<uint64_t, Entry> m_Entries;
    std::unordered_map<uint64_t, ObjectRef> m_Refs;
    unsigned m_White = 0;
    uint64_t m_Uploads = 0;
};

}  // namespace bv
