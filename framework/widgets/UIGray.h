#pragma once
// Greys a subtree of graphics with one shared material. It owns the graphics of its object and of
// the descendants that have no UIGray of their own, collected when it wakes; each graphic gets its
// own material back when the grey goes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace bv::fw {

class UIGray : public Behaviour {
public:
    static constexpr const char* kGrayMaterialPath = "ResourcesDynamic/ArtRes/Materials/UI/ui_gray.mat";

    UIGray() = default;
    std::string_view typeName() const override { return "UIGray"; }

    bool IsGray() const { return _isGray; }
    void setIsGray(bool value);

    void Awake() override;
    void OnEnable() override;

    // Loaded through the resource manager on first use and shared by every instance; tests and
    // tools may set it first.
    static std::shared_ptr<Object> _grayMaterial;
    static const std::shared_ptr<Object>& grayMaterial();

    size_t graphicCount() const { return _graphics.size(); }

protected:
    explicit UIGray(uint8_t updateFlags) : Behaviour(updateFlags) {}
    void CollectGraphics();
    void Apply();

    bool _isGray = false;
    bool m_Collected = false;
    struct Entry {
        Handle<Graphic> graphic;
        std::shared_ptr<Object> own;  // the material it had before the grey
    };
    std::vector<Entry> _graphics;
};

}  // namespace bv::fw
