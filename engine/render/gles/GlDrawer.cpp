/*
 * Issues the OpenGL ES draws for one fixed vertex layout. Draw builds a DrawState from a request
 * and passes it to Submit, which callers with a state of their own can also use directly. Submit
 * selects the program, binds the main texture, writes the built-in uniforms, lets applyMaterial
 * fill in the rest, then sets blend, depth, colour and stencil state and uploads the geometry. It
 * sets all of this on each draw and does not rely on what the previous one left behind. The GL
 * calls, including those in the constructor and destructor, need a current context.
 */
#include "engine/render/gles/GlDrawer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/content/AssetResolver.h"
#include "engine/content/Material.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles/GpuTextures.h"
#include "engine/render/gles/ShaderLibrary.h"

namespace bv {

// Compares material and texture by address, not by content. The clip rectangle counts only while
// clipping is on, so a stale rectangle does not split a batch. A new DrawState field that affects
// drawing must be added here, or graphics that differ in it would be merged.
bool DrawState::sameBatch(const DrawState& o) const {
    return program == o.program && material == o.material && texture == o.texture && mvp == o.mvp &&
           clip == o.clip && (!clip || clipRect == o.clipRect) && stencil == o.stencil &&
           stencilRef == o.stencilRef && colorWrite == o.colorWrite && alphaClip == o.alphaClip &&
           repeatTexture == o.repeatTexture;
}

// The vertex array object records the attribute layout and the index buffer binding, so Submit
// only has to bind it again. Each glVertexAttribPointer call captures the buffer bound to
// GL_ARRAY_BUFFER at that moment, which is why m_Vbo is bound first.
GlDrawer::GlDrawer(GpuTextures& textures) : m_Textures(textures) {
    glGenVertexArrays(1, &m_Vao);
    glGenBuffers(1, &m_Vbo);
    glGenBuffers(1, &m_Ibo);
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    const GLsizei stride = sizeof(DrawVertex);
    glEnableVertexAttribArray(ShaderProgram::kPosition);
    glVertexAttribPointer(ShaderProgram::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(ShaderProgram::kColor);
    // GL_TRUE normalises the colour bytes, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(ShaderProgram::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, color)));
    glEnableVertexAttribArray(ShaderProgram::kUv0);
    glVertexAttribPointer(ShaderProgram::kUv0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, uv0)));
    glEnableVertexAttribArray(ShaderProgram::kUv1);
    glVertexAttribPointer(ShaderProgram::kUv1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(DrawVertex, uv1)));
    glBindVertexArray(0);
}

GlDrawer::~GlDrawer() {
    glDeleteBuffers(1, &m_Vbo);
    glDeleteBuffers(1, &m_Ibo);
    glDeleteVertexArrays(1, &m_Vao);
}

// A null material, an object that is not a Material and a shader name the library cannot find all
// end at the default program for the kind.
ShaderProgram* GlDrawer::ProgramFor(const Object* material, DefaultShader kind) const {
    auto& library = ShaderLibrary::instance();
    if (auto* m = dynamic_cast<const Material*>(material))
        if (ShaderProgram* p = library.Find(m->shaderName())) return p;
    return library.Default(kind);
}

ShaderProgram* GlDrawer::PassProgramFor(const Object* material, int pass) const {
    auto& library = ShaderLibrary::instance();
    if (auto* m = dynamic_cast<const Material*>(material))
        if (ShaderProgram* p = library.FindPass(m->shaderName(), pass)) return p;
    return library.Find("Hidden/BlitCopy");
}

// Stencil, clip and colour write stay at DrawState's defaults here, as a request carries none of
// them.
void GlDrawer::Draw(const DrawRequest& request) {
    DrawState state;
    state.program = ProgramFor(request.material, request.shader);
    state.material = dynamic_cast<const Material*>(request.material);
    state.texture = request.texture;
    state.mvp = m_ViewProjection * request.model;
    state.repeatTexture = request.repeatTexture;
    Submit(state, request.vertices, request.indices);
}

// The cache holds weak references, so it does not keep a texture alive; once one has expired, the
// path is resolved again. A failed path is also retried on each call, so a texture loaded later is
// picked up.
Texture2D* GlDrawer::materialTexture(const std::string& path) {
    auto& cached = m_MaterialTextures[path];
    if (auto t = cached.lock()) return t.get();
    std::string error;
    auto texture = std::dynamic_pointer_cast<Texture2D>(AssetResolver::Default().Resolve(path, AssetType::Of<Texture2D>(), &error));
    if (!texture) {
        // insert reports true only the first time a path is added, which limits the warning to one
        // per path rather than one per draw.
        if (m_MissingTextures.insert(path).second)
            Log::Warning("material texture '" + path + "' is not loaded; drawing white: " + error);
        return nullptr;
    }
    cached = texture;
    return texture.get();
}

// Walks the program's uniforms rather than the material's properties, so a property the shader
// lacks is ignored and a uniform the material lacks still gets a default. Must run after
// glUseProgram, since glUniform calls write to the program in use.
void GlDrawer::applyMaterial(const DrawState& state) {
    const ShaderProgram& p = *state.program;
    const Material* m = state.material;
    int unit = 1;
    for (const auto& [name, u] : p.uniforms()) {
        if (u.type == GL_SAMPLER_2D && name != "_MainTex") {
            // Further textures of the material, on units from 1 up; missing ones sample white.
            // A texture object set at run time wins over a path of the same name.
            auto object = m ? std::dynamic_pointer_cast<Texture2D>(m->GetTextureObject(name)) : nullptr;
            auto path = m && !object ? m->GetTexture(name) : std::nullopt;
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            m_Textures.Bind(object ? object.get() : (path ? materialTexture(*path) : nullptr));
            glUniform1i(u.location, unit);
            if (unit < 7) ++unit;
            glActiveTexture(GL_TEXTURE0);
            continue;
        }
        // Submit has already written these from the draw state; carrying on would replace them
        // with material values or zeros.
        if (name.rfind("bv_", 0) == 0 || name == "_MainTex" || name == "_MainTex_TexelSize" || name == "_MainTex_ST" ||
            name == "_ClipRect" || name == "_UseClipRect" || name == "_UseAlphaClip")
            continue;
        if (u.size > 1) {
            applyArray(m, name, u);
            continue;
        }
        // Every property is written on every draw, so one material's values never leak into the
        // next draw with the same shader; missing ones are zero, except _Color (white).
        if (u.type == GL_FLOAT) {
            auto v = m ? m->GetFloat(name) : std::nullopt;
            glUniform1f(u.location, v.value_or(0.0f));
        } else if (u.type == GL_FLOAT_VEC4) {
            // White leaves a picture unchanged when the shader multiplies by _Color, while zero
            // would make it vanish. If the material has both a colour and a vector of this name,
            // the colour wins.
            std::array<float, 4> v = name == "_Color" ? std::array<float, 4>{1, 1, 1, 1} : std::array<float, 4>{0, 0, 0, 0};
            if (m) {
                if (auto c = m->GetColor(name))
                    v = *c;
                else if (auto vec = m->GetVector(name))
                    v = *vec;
            }
            glUniform4f(u.location, v[0], v[1], v[2], v[3]);
        }
    }
}

// For a uniform of 8 elements and a material array of 3, the first 3 are copied and the other 5
// stay zero; an array of 10 is cut to 8. The caller passes only sizes above 1, so values.front()
// exists.
void GlDrawer::applyArray(const Material* m, const std::string& name, const UniformInfo& u) {
    // The material's elements first, zeros for the rest: a shorter array from the last draw
    // must not leave its tail behind.
    const size_t n = size_t(u.size);
    if (u.type == GL_FLOAT) {
        std::vector<float> values(n, 0.0f);
        if (auto a = m ? m->GetFloatArray(name) : std::nullopt)
            std::copy_n(a->begin(), std::min(n, a->size()), values.begin());
        glUniform1fv(u.location, GLsizei(n), values.data());
    } else if (u.type == GL_FLOAT_VEC4) {
        std::vector<std::array<float, 4>> values(n, std::array<float, 4>{0, 0, 0, 0});
        if (auto a = m ? m->GetVectorArray(name) : std::nullopt)
            std::copy_n(a->begin(), std::min(n, a->size()), values.begin());
        glUniform4fv(u.location, GLsizei(n), values.front().data());
    }
}

void GlDrawer::Submit(const DrawState& state, std::span<const DrawVertex> vertices, std::span<const uint32_t> indices) {
    if (!state.program || vertices.empty() || indices.empty()) return;
    const ShaderProgram& p = *state.program;
    glUseProgram(p.id());
    glUniformMatrix4fv(p.location("bv_MatrixMVP"), 1, GL_FALSE, state.mvp.m);
    glActiveTexture(GL_TEXTURE0);
    // A draw without a texture of its own (a mesh) takes its material's _MainTex.
    Texture2D* main = state.texture;
    if (!main && state.material)
        if (auto path = state.material->GetTexture("_MainTex")) main = materialTexture(*path);
    m_Textures.Bind(main);
    // A draw that tiles (a line's texture) switches its texture to repeat for itself only.
    if (state.repeatTexture) {
        // Wrap modes belong to the texture object, not to the draw, so this would show in later
        // draws of the same texture if it were not undone at the end.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glUniform1i(p.location("_MainTex"), 0);
    // A 256 x 128 texture gives (1/256, 1/128, 256, 128), so shaders can step by whole texels
    // through .xy. Without a texture the size counts as 1 x 1, which avoids a division by zero.
    float w = main ? float(main->width()) : 1, h = main ? float(main->height()) : 1;
    glUniform4f(p.location("_MainTex_TexelSize"), 1 / w, 1 / h, w, h);
    const std::array<float, 4> st = state.material ? state.material->mainTextureST() : std::array<float, 4>{1, 1, 0, 0};
    glUniform4f(p.location("_MainTex_ST"), st[0], st[1], st[2], st[3]);
    glUniform1f(p.location("_UseClipRect"), state.clip ? 1.0f : 0.0f);
    glUniform4f(p.location("_ClipRect"), state.clipRect.x, state.clipRect.y, state.clipRect.z, state.clipRect.w);
    glUniform1f(p.location("_UseAlphaClip"), state.alphaClip ? 1.0f : 0.0f);
    applyMaterial(state);

    switch (p.blend()) {
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up in the target: 0.5 drawn over
            // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Using GL_SRC_ALPHA there as well would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // GL_ZERO and GL_ONE keep the target's alpha as it is, so additive draws brighten the
            // colour only.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
    }
    if (p.depthTest()) {
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal lets a later draw at exactly the same depth paint over an earlier one.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(p.depthWrite() ? GL_TRUE : GL_FALSE);
    GLboolean cw = state.colorWrite ? GL_TRUE : GL_FALSE;
    glColorMask(cw, cw, cw, cw);
    switch (state.stencil) {
        case StencilMode::Off: glDisable(GL_STENCIL_TEST); break;
        case StencilMode::Test:
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, state.stencilRef, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            break;
        case StencilMode::Increment:
        case StencilMode::Decrement:
            glEnable(GL_STENCIL_TEST);
            // Only pixels already at the reference value change, which keeps a nested mask inside
            // its parent: with reference 1, Increment takes 1 to 2 and leaves 0 alone. Fragments
            // the shader discards do not touch the stencil, so with alphaClip on a mask follows
            // the picture's visible shape.
            glStencilFunc(GL_EQUAL, state.stencilRef, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, state.stencil == StencilMode::Increment ? GL_INCR : GL_DECR);
            break;
    }
    // Bound before the index buffer, because that binding is stored in the vertex array object
    // that is current.
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size_bytes()), indices.data(), GL_STREAM_DRAW);
    // With an index buffer bound, the last argument is a byte offset into it, so nullptr means
    // from the start.
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    if (state.repeatTexture) {
        // Back to the texture's own modes, which the bind's record no longer matches.
        glActiveTexture(GL_TEXTURE0);
        m_Textures.Bind(main);
        m_Textures.RestoreWrap(main);
    }
    // Draws that returned early at the top are not counted.
    ++m_DrawCalls;
    m_Vertices += int64_t(vertices.size());
}

}  // namespace bv
