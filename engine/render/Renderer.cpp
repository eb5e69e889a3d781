/*
 * Keeps the process-wide list of enabled renderers. It holds raw pointers, so OnDisable must run
 * before a renderer is destroyed, and enabling or disabling one while looping over the list
 * invalidates iterators.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

namespace bv {

namespace {

std::vector<Renderer*>& Enabled() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

void Renderer::setMaterial(std::shared_ptr<Object> material) {
    if (m_Materials.empty())
        m_Materials.push_back(std::move(material));
    else
        m_Materials[0] = std::move(material);
}

const std::vector<Renderer*>& Renderer::allRenderers() { return Enabled(); }

void Renderer::OnEnable() { Enabled().push_back(this); }

void Renderer::OnDisable() { std::erase(Enabled(), this); }

}  // namespace bv
