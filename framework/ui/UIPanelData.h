#pragma once
// A panel registration and one open panel instance, as the UI manager keeps them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/lua/LuaRef.h"

namespace bv {
class Canvas;
class GameObject;
}  // namespace bv

namespace bv::fw {

class Panel;

enum class UILayerType : int { NormalLayer = 0, OverLayer = 1, FloatLayer = 2, TopLayer = 3, FixedLayer = 4 };
enum class UILayerLevel : int { Level0 = 0, Level1 = 1, Level2 = 2 };
inline constexpr int kLayerTypeCount = 5;

inline UILayerLevel LevelOf(UILayerType type) {
    if (type == UILayerType::FixedLayer) return UILayerLevel::Level2;
    if (type == UILayerType::TopLayer) return UILayerLevel::Level1;
    return UILayerLevel::Level0;
}

struct UIPanelData {
    UIPanelData(std::string name, std::string resourceName, UILayerType type, bool canRepeat)
        : m_Name(std::move(name)), m_ResourceName(std::move(resourceName)), layerType(type), canRepeat(canRepeat),
          layerLevel(LevelOf(type)) {}
    const std::string& resourceName() const { return m_ResourceName; }

    std::string m_Name;
    std::string m_ResourceName;
    UILayerType layerType;
    bool canRepeat;
    UILayerLevel layerLevel;
};

struct UIPanelLayerData {
    std::string name;
    std::string resourceName;
    int uid = 0;
    int baseUid = 0;
    int zIndex = 0;
    UILayerLevel level = UILayerLevel::Level0;
    Handle<GameObject> gameObject;
    Handle<Canvas> canvas;
    Handle<Panel> panel;
    bool active = false;
    bool inited = false;
    bool opened = false;
    bool doInstance = false;
    bool needRelease = false;
    bool arrived = false;  // the pool delivered an object (which may since have been destroyed)
    bool broken = false;   // the pool could not make the object
    LuaRef intent;
    std::vector<std::shared_ptr<UIPanelLayerData>> topFloatLayer;
};

using PanelInstance = std::shared_ptr<UIPanelLayerData>;

}  // namespace bv::fw
