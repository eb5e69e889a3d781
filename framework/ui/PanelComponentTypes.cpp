/*
 * Teaches the component registry how to build the panel framework's components from templates.
 * Each registration pairs a type name with a reader, which fills the component from template
 * fields, and a copier, which carries the same settings from one component to another.
 * RegisterPanelComponents is the entry point and hands the screen-fitting, guide and lookup-table
 * types to RegisterAdaptation. Reader and copier must stay in step: a field added only to the
 * reader would be missing from copies.
 */
#include "framework/ui/PanelComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/AssetResolver.h"
#include "framework/ui/EffectSortOrder.h"
#include "framework/ui/FullScreenAdapter.h"
#include "framework/ui/FullScreenScaler.h"
#include "framework/ui/FullScreenTouchClose.h"
#include "framework/ui/UIConfigure.h"
#include "framework/ui/UIGuidePanel.h"
#include "framework/ui/Panel.h"
#include "framework/ui/UILayer.h"
#include "framework/ui/Widget.h"

namespace bv::fw {
namespace {

// Shared by the view types whose only template settings are the script module and view name. V
// must have both members as strings.
template <class V>
void RegisterView(ComponentRegistry& r, const char* name) {
    r.Register<V>(
        name,
        [](V& v, FieldReader& f) {
            // The member's current value doubles as the default, so a field the template omits
            // keeps what the component was constructed with. The other readers here mostly follow
            // the same pattern.
            v.moduleName = f.getString("moduleName", v.moduleName);
            v.viewName = f.getString("viewName", v.viewName);
        },
        [](V& d, const V& s) {
            d.moduleName = s.moduleName;
            d.viewName = s.viewName;
        });
}

// A keyed table: an object from key to value, each value read by read(reader, key).
template <class F>
void ReadTable(FieldReader& f, const std::string& field, F&& read) {
    const nlohmann::json* table = f.getJson(field);
    // An absent or null table is accepted and leaves the component's map as it was; any other
    // non-object value is reported as a failure.
    if (!table || table->is_null()) return;
    if (!table->is_object()) f.fail(field, "expected an object of key to value");
    // The nested reader extends the path with the field name, so a bad entry in Colors is located
    // under ".../Colors" rather than at the component itself.
    FieldReader inner(f.source(), f.path() + "/" + field, *table, f.resolver());
    for (const auto& [key, value] : table->items()) read(inner, key);
    inner.finish();
}

// Entries are assigned by key into the existing maps, so a key already present is overwritten and
// other keys stay.
void ReadConfigure(UIConfigure& c, FieldReader& f) {
    ReadTable(f, "Colors", [&](FieldReader& t, const std::string& k) { c.Colors[k] = t.getColor(k, {}); });
    ReadTable(f, "Sprites", [&](FieldReader& t, const std::string& k) { c.Sprites[k] = t.getAsset<Sprite>(k); });
    ReadTable(f, "IntegerParameters",
              [&](FieldReader& t, const std::string& k) { c.IntegerParameters[k] = t.getInt(k, 0); });
    ReadTable(f, "Fonts", [&](FieldReader& t, const std::string& k) { c.Fonts[k] = t.getString(k); });
}

void RegisterAdaptation(ComponentRegistry& r) {
    r.Register<FullScreenAdapter>(
        "FullScreenAdapter",
        [](FullScreenAdapter& a, FieldReader& f) {
            a.moduleName = f.getString("moduleName", a.moduleName);
            a.viewName = f.getString("viewName", a.viewName);
            // The path is set only when the template names one; otherwise the reference keeps its
            // initial state.
            if (f.has("rectTransform")) a.rectTransform.setPath(f.getString("rectTransform"));
        },
        [](FullScreenAdapter& d, const FullScreenAdapter& s) {
            d.moduleName = s.moduleName;
            d.viewName = s.viewName;
            // A child reference is resolved relative to the component that owns it, so the copy
            // needs the source component as well as the reference.
            d.rectTransform.copyFrom(s.rectTransform, &s);
        });
    r.Register<FullScreenScaler>(
        "FullScreenScaler",
        [](FullScreenScaler& s, FieldReader& f) {
            s.CanvasWidth = f.getInt("CanvasWidth", s.CanvasWidth);
            s.CanvasHeight = f.getInt("CanvasHeight", s.CanvasHeight);
            // Checked after both reads, so the values that will really be used are tested,
            // defaults included. Both must be positive: 1280 by 0 is refused.
            if (s.CanvasWidth <= 0 || s.CanvasHeight <= 0) f.fail("CanvasWidth", "canvas sizes must be positive");
        },
        [](FullScreenScaler& d, const FullScreenScaler& s) {
            d.CanvasWidth = s.CanvasWidth;
            d.CanvasHeight = s.CanvasHeight;
        });
    r.Register<FullScreenTouchClose>(
        "FullScreenTouchClose",
        [](FullScreenTouchClose& t, FieldReader& f) { t.touchAreaPath = f.getString("touchArea", t.touchAreaPath); },
        [](FullScreenTouchClose& d, const FullScreenTouchClose& s) {
            // A copy finds its own touch area (or makes one) when it starts.
            d.touchAreaPath = s.touchAreaPath;
        });
    RegisterView<UIGuidePanel>(r, "UIGuidePanel");
    r.Register<UIConfigure>("UIConfigure", ReadConfigure, [](UIConfigure& d, const UIConfigure& s) {
        d.Colors = s.Colors;
        // The map is duplicated but its shared pointers are not deep-copied, so source and copy
        // refer to the same Sprite objects.
        d.Sprites = s.Sprites;
        d.IntegerParameters = s.IntegerParameters;
        d.Fonts = s.Fonts;
    });
}

}  // namespace

void RegisterPanelComponents(ComponentRegistry& r) {
    RegisterAdaptation(r);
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
    // Has the same three sorting settings as UILayer, plus a layer number and a scale of its own.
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
