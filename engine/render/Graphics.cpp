/*
 * Forwards blits to one installed blitter, held as a plain pointer: whoever installs it must keep
 * it alive until replaced.
 */
#include "engine/render/Graphics.h"

namespace bv {

namespace {
GraphicsBlitter* g_Blitter = nullptr;
}

void Graphics::Blit(Texture2D* source, RenderTexture* destination, const Object* material, int pass) {
    if (g_Blitter) g_Blitter->Blit(source, destination, material, pass);
}

void Graphics::SetBlitter(GraphicsBlitter* blitter) { g_Blitter = blitter; }

GraphicsBlitter* Graphics::blitter() { return g_Blitter; }

}  // namespace bv
