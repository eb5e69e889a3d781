#pragma once
// Issues the draw calls: binds a program with its material's values, a texture, the render state
// the shader and the caller ask for (blend, depth, stencil, colour writes, UI clip rectangle),
// streams the vertices and draws. Scene renderers reach it through the RenderSink interface.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderSink.h"

namespace bv {

class GpuTextures;
class Material;
class ShaderProgram;
struct UniformInfo;
class Texture2D;

enum class StencilMode { Off, Test, Increment, Decrement };

struct DrawState {
    ShaderProgram* program = nullptr;
    const Material* material = nullptr;
    Texture2D* texture = nullptr;
    Matrix4x4 mvp;
    bool clip = false;
    Vector4 clipRect;  // xMin, yMin, xMax, yMax in vertex space
    StencilMode stencil = StencilMode::Off;
    int stencilRef = 0;
    bool colorWrite = true;
    bool alphaClip = false;
    bool repeatTexture = false;
    bool sameBatch(const DrawState& o) const;
};

class GlDrawer : public RenderSink {
public:
    explicit GlDrawer(GpuTextures& textures);
    ~GlDrawer() override;
    GlDrawer(const GlDrawer&) = delete;
    GlDrawer& operator=(const GlDrawer&) = delete;

    // The matrix scene draws are seen through (projection x view) for the camera being drawn.
    void setViewProjection(const Matrix4x4& vp) { m_ViewProjection = vp; }
    void Draw(const DrawRequest& request) override;
    void Submit(const DrawState& state, std::span<const DrawVertex> vertices, std::span<const uint32_t> indices);

    // The program of a material (its shader by name) or of the default shader for kind.
    ShaderProgram* ProgramFor(const Object* material, DefaultShader kind) const;
    // One pass of a material's shader (post-processing); a plain copy without a material.
    ShaderProgram* PassProgramFor(const Object* material, int pass) const;

    int drawCalls() const { return m_DrawCalls; }
    int64_t vertexCount() const { return m_Vertices; }
    void ResetCounters() {
        m_DrawCalls = 0;
        m_Vertices = 0;
    }

private:
    void applyMaterial(const DrawState& state);
    void applyArray(const Material* m, const std::string& name, const UniformInfo& u);
    // A material's texture property, by asset path among the loaded packages; null (logged once
    // per path) when it is not loaded.
    Texture2D* materialTexture(const std::string& path);

    GpuTextures& m_Textures;
    Matrix4x4 m_ViewProjection;
    unsigned m_Vao = 0;
    unsigned m_Vbo = 0;
    unsigned m_Ibo = 0;
    std::unordered_map<std::string, std::weak_ptr<Texture2D>> m_MaterialTextures;
    std::unordered_set<std::string> m_MissingTextures;
    int m_DrawCalls = 0;
    int64_t m_Vertices = 0;
};

}  // namespace bv
