#pragma once
// Full-picture drawing for post-processing: Blit draws a texture over a whole render texture (or
// the current camera's target) through a material's shader pass. The drawing back end installs
// itself as the blitter; without one (drawing off) a blit does nothing.
#include "engine/core/Object.h"

namespace bv {

class RenderTexture;
class Texture2D;

class GraphicsBlitter {
public:
    virtual ~GraphicsBlitter() = default;
    virtual void Blit(Texture2D* source, RenderTexture* destination, const Object* material, int pass) = 0;
};

class Graphics {
public:
    // source becomes _MainTex (with _MainTex_TexelSize); the old contents of destination are
    // replaced. Without a material the picture is copied. destination null: the camera's target
    // while an ImageEffect runs, else the whole screen.
    static void Blit(Texture2D* source, RenderTexture* destination, const Object* material = nullptr, int pass = 0);
    static void SetBlitter(GraphicsBlitter* blitter);
    static GraphicsBlitter* blitter();
};

}  // namespace bv
