#include "framework/ui/PanelComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "framework/ui/EffectSortOrder.h"
#include "framework/ui/Panel.h"
#include "framework/ui/UILayer.h"
#include "framework/ui/Widget.h"

namespace bv::fw {
namespace {

template <class V>
void RegisterView(ComponentRegistry& r, const char* name) {
    r.Register<V>(
        name,
        [](V& v, FieldReader& f) {
            v.moduleName = f.getString("moduleName", v.moduleName);
            v.viewName = f.getString("viewName", v.viewName);
        },
        [](V& d, const V& s) {
            d.moduleName = s.moduleName;
            d.viewName = s.viewName;
        });
}

}  // namespace

void RegisterPanelComponents(ComponentRegistry& r) {
    RegisterView<Panel>(r, "Panel");
    RegisterView<Widget>(r, "Widget");
    r.Register<UILayer>(
        "UILayer",
        [](UILayer& l, FieldReader& f) {
            l.relativeOrder = f.getInt("relativeOrder", l.relativeOrder);
            l.autoSet = f.getBool("autoSet", l.autoSet);
            l.followUILayer = f.getBool("followUILayer", l.followUILayer);
        },
        [](UILayer& d, const UILayer& s) {
            d.relativeOrder = s.relativeOrder;
            d.autoSet = s.autoSet;
            d.followUILayer = s.followUILayer;
        });
    r.Register<EffectSortOrder>(
        "EffectSortOrder",
        [](EffectSortOrder& e, FieldReader& f) {
            e.relativeOrder = f.getInt("relativeOrder", e.relativeOrder);
            e.layer = f.getInt("layer", e.layer);
            e.autoSet = f.getBool("autoSet", e.autoSet);
            e.followUILayer = f.getBool("followUILayer", e.followUILayer);
            e.scale = f.getVector3("scale", e.scale);
        },
        [](EffectSortOrder& d, const EffectSortOrder& s) {
            d.relativeOrder = s.relativeOrder;
            d.layer = s.layer;
            d.autoSet = s.autoSet;
            d.followUILayer = s.followUILayer;
            d.scale = s.scale;
        });
}

}  // namespace bv::fw
