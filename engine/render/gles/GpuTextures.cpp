/*
 * Turns engine textures into GL objects and keeps them in a map keyed by slot and generation, with
 * a second map of weak references under the same keys. Bind uploads a plain texture when its
 * upload count or size differs from the stored one and sends render textures through Framebuffer,
 * which builds their colour texture, optional depth-stencil buffer and framebuffer. Sweep resolves
 * the references and frees entries whose object is gone. The GL context must be current for the
 * calls that touch GL, and also when the object is destroyed.
 */
#include "engine/render/gles/GpuTextures.h"

#include <GLES3/gl3.h>

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

namespace bv {

namespace {

void Parameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLint GlWrap(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat: return GL_REPEAT;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Clamp: break;
    }
    return GL_CLAMP_TO_EDGE;
}

}  // namespace

// Works on whatever is bound to GL_TEXTURE_2D, so e's texture has to be bound first; otherwise
// another texture changes and the cache no longer matches the device.
void GpuTextures::applyWrap(Entry& e, const Texture2D& texture) {
    GLint s = GlWrap(texture.wrapModeU()), t = GlWrap(texture.wrapModeV());
    if (e.wrapS != s) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
    if (e.wrapT != t) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
    e.wrapS = s;
    e.wrapT = t;
}

void GpuTextures::RestoreWrap(Texture2D* texture) {
    if (!texture) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return;
    }
    auto it = m_Entries.find(Key(texture->ref()));
    if (it == m_Entries.end()) return;
    // Zero matches no value GlWrap returns, so both cached modes count as changed and applyWrap
    // sets them again.
    it->second.wrapS = it->second.wrapT = 0;
    applyWrap(it->second, *texture);
}

GpuTextures::~GpuTextures() {
    for (auto& [key, e] : m_Entries) release(e);
    if (m_White) glDeleteTextures(1, &m_White);
}

void GpuTextures::release(Entry& e) {
    if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
    if (e.texture) glDeleteTextures(1, &e.texture);
    e = {};
}

unsigned GpuTextures::white() {
    if (!m_White) {
        const uint8_t pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &m_White);
        glBindTexture(GL_TEXTURE_2D, m_White);
        Parameters();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    }
    return m_White;
}

unsigned GpuTextures::Bind(Texture2D* texture) {
    if (!texture) {
        unsigned id = white();
        glBindTexture(GL_TEXTURE_2D, id);
        return id;
    }
    if (auto* rt = dynamic_cast<RenderTexture*>(texture)) {
        Framebuffer(*rt);
        Entry& e = m_Entries[Key(rt->ref())];
        glBindTexture(GL_TEXTURE_2D, e.texture);
        applyWrap(e, *rt);
        return e.texture;
    }
    uint64_t key = Key(texture->ref());
    Entry& e = m_Entries[key];
    m_Refs[key] = texture->ref();
    bool sized = e.width == texture->width() && e.height == texture->height();
    if (!e.texture) glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    if (e.version != texture->uploadCount() || !sized) {
        Parameters();
        auto pixels = texture->GetRawTextureData();
        // Pixels are used only at four bytes per pixel: a 2 x 2 texture needs 16 bytes. With
        // another length data is null and glTexImage2D just allocates storage with undefined
        // contents.
        const void* data = pixels.size() == size_t(texture->width()) * size_t(texture->height()) * 4 ? pixels.data() : nullptr;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (sized && data)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA, GL_UNSIGNED_BYTE, data);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        e.version = texture->uploadCount();
        e.width = texture->width();
        e.height = texture->height();
        // Parameters has just put the texture back to clamp, so the cache must say so; a Repeat
        // texture then differs and applyWrap sets GL_REPEAT.
        e.wrapS = e.wrapT = GL_CLAMP_TO_EDGE;
        ++m_Uploads;
    }
    applyWrap(e, *texture);
    return e.texture;
}

unsigned GpuTextures::Framebuffer(RenderTexture& texture) {
    uint64_t key = Key(texture.ref());
    Entry& e = m_Entries[key];
    m_Refs[key] = texture.ref();
    // A matching version means the stored objects still fit. Otherwise they are released and
    // remade, so ids obtained earlier for this texture are no longer valid.
    if (e.fbo && e.version == texture.version()) return e.fbo;
    release(e);
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    Parameters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    e.wrapS = e.wrapT = GL_CLAMP_TO_EDGE;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &e.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.texture, 0);
    if (texture.depth() > 0) {
        glGenRenderbuffers(1, &e.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture.width(), texture.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("graphics: render texture '" + texture.name() + "' framebuffer is incomplete");
    // A new target starts transparent black rather than with whatever memory held.
    glViewport(0, 0, texture.width(), texture.height());
    // The scissor test limits glClear as well, and a rectangle left by a camera would leave part
    // of the new target uncleared. The viewport, scissor test and clear colour stay changed, so
    // callers set theirs after this call.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    e.version = texture.version();
    e.width = texture.width();
    e.height = texture.height();
    return e.fbo;
}

void GpuTextures::Sweep() {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        ObjectRef ref = m_Refs[it->first];
        if (Object::Resolve(ref) == nullptr) {
            release(it->second);
            // m_Refs goes first, because the key is read through the iterator that the next line
            // invalidates.
            m_Refs.erase(it->first);
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bv
