#pragma once
// Base of every component that draws into the 3-D scene. Cameras collect the enabled renderers
// on the layers they see, in sorting-layer, sorting-order and then distance order, and ask each
// to emit its triangles; the back end does the drawing.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderSink.h"

namespace bv {

class Camera;

class Renderer : public Behaviour {
public:
    std::string_view typeName() const override { return "Renderer"; }

    // Materials are any asset objects (the content layer's Material); null entries draw with the
    // renderer's default shader.
    const std::vector<std::shared_ptr<Object>>& materials() const { return m_Materials; }
    void setMaterials(std::vector<std::shared_ptr<Object>> materials) { m_Materials = std::move(materials); }
    std::shared_ptr<Object> material() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }
    void setMaterial(std::shared_ptr<Object> material);

    int sortingLayerID() const { return m_SortingLayerId; }
    void setSortingLayerID(int id) { m_SortingLayerId = id; }
    int sortingOrder() const { return m_SortingOrder; }
    void setSortingOrder(int order) { m_SortingOrder = order; }

    // Light-map slot and scale/offset, kept for content that bakes them; -1 means none.
    int lightmapIndex() const { return m_LightmapIndex; }
    void setLightmapIndex(int index) { m_LightmapIndex = index; }
    Vector4 lightmapScaleOffset() const { return m_LightmapScaleOffset; }
    void setLightmapScaleOffset(Vector4 v) { m_LightmapScaleOffset = v; }

    // Emits this renderer's triangles for one camera.
    virtual void Render(RenderSink& sink, const Camera& camera) = 0;

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& allRenderers();

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;
    // For renderers that also update (trails record where their object went).
    explicit Renderer(uint8_t updateFlags) : Behaviour(updateFlags) {}

private:
    std::vector<std::shared_ptr<Object>> m_Materials;
    int m_SortingLayerId = 0;
    int m_SortingOrder = 0;
    int m_LightmapIndex = -1;
    Vector4 m_LightmapScaleOffset{1, 1, 0, 0};
};

}  // namespace bv
