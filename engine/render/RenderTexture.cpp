#include "engine/render/RenderTexture.h"

namespace bv {

namespace {

int NormaliseDepth(int depth) { return depth == 0 || depth == 16 ? depth : 24; }

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, std::string name)
    : Texture2D(width, height, TextureFormat::RGBA32, false, std::move(name)), m_Depth(NormaliseDepth(depth)) {}

void RenderTexture::Resize(int width, int height) {
    if (width == this->width() && height == this->height()) return;
    Texture2D::Resize(width, height, false);
    ++m_Version;
}

}  // namespace bv
