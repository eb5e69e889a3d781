#pragma once
// The shared half of the image material effects: each class keeps one default material, loaded
// once through the resource manager, and gives an image a fresh copy of it while the effect is
// active, writing the class's properties into that copy at the end of the frame.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/content/Material.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

namespace bv::fw {

class ImageShaderEffect : public Behaviour {
public:
    bool Active() const { return active; }
    void setActive(bool value);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    bool active = false;
    // Material copies made so far (tests check that an active effect makes one, not one per update).
    int instancesMade() const { return m_Instances; }

protected:
    ImageShaderEffect() = default;
    // The default material's asset path and name ("Outline", "OuterGlow").
    virtual const std::string& materialPath() const = 0;
    virtual std::string_view materialName() const = 0;
    // The class's shared default material (loaded on first use; null when it cannot be loaded).
    virtual std::shared_ptr<Material>& defaultMaterial() const = 0;
    virtual void WriteProperties(Material& material, const Image& image) const = 0;

    void RequestMaterialUpdate();
    // _Rect: the sprite's rectangle in its texture's coordinates.
    static std::array<float, 4> SpriteRect(const Image& image);

    Handle<Image> _image;

private:
    std::shared_ptr<Material> InstantiateMaterial();
    void UpdateMaterial();
    int m_Instances = 0;
};

}  // namespace bv::fw
