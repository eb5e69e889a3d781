#pragma once
// What a renderer hands to the drawing back end: triangles with one texture and one material.
// Renderers (sprites, meshes, and later lines and particles) only fill vertices; the back end
// owns every device call, so a new kind of renderer needs no graphics code of its own.
#include <cstdint>
#include <span>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bv {

class Texture2D;

struct DrawVertex {
    Vector3 position;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
};

// The shader used when a draw has no material (or its shader is unknown).
enum class DefaultShader { UI, Sprite, UnlitMesh };

struct DrawRequest {
    std::span<const DrawVertex> vertices;
    std::span<const uint32_t> indices;  // triangles
    Matrix4x4 model;                    // object to world
    Texture2D* texture = nullptr;       // null: plain white
    const Object* material = nullptr;   // a Material asset, or null
    DefaultShader shader = DefaultShader::Sprite;
    Color tint = Color::white();
    // Sample the texture repeating beyond 0..1 (tiled lines) instead of clamping at its edges.
    bool repeatTexture = false;
};

class RenderSink {
public:
    virtual ~RenderSink() = default;
    virtual void Draw(const DrawRequest& request) = 0;
};

}  // namespace bv
