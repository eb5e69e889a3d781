/*
 * Registers the graphics components by name, each with one function that reads its fields from
 * stored data and one that copies them from another instance. Readers mostly pass the present
 * value as the fallback, so a field absent from the data keeps the component's default. A new
 * field has to go into both functions: without the first it is not loaded, without the second it
 * is lost in copies.
 */
#include "framework/effects/graphics/GraphicsComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "framework/effects/graphics/AutoStaticBatching.h"
#include "framework/effects/graphics/HorizontalGraident.h"
#include "framework/effects/graphics/ImageOuterGlowShader.h"
#include "framework/effects/graphics/ImageOutlineShader.h"
#include "framework/effects/graphics/OutlineImage.h"
#include "framework/effects/graphics/TextGradient.h"
#include "framework/effects/graphics/XGradient.h"
#include "framework/effects/graphics/XMirror.h"
#include "framework/effects/graphics/camauto.h"

namespace bv::fw {

namespace {

// The reader deals in Color, so the fallback is converted on the way in and the result on the way
// out.
Color32 ReadColor32(FieldReader& f, const char* field, Color32 fallback) {
    return Color32::From(f.getColor(field, fallback.toColor()));
}

// Eases are stored by name. The fallback is turned into its name first, so an absent field takes
// the same path as a present one and comes back as the fallback.
Ease ReadEase(FieldReader& f, const char* field, Ease fallback) {
    std::string name = f.getString(field, std::string(EaseName(int(fallback))));
    auto e = EaseFromName(name);
    // The dereference below relies on f.fail not returning, since e is empty on this path.
    if (!e) f.fail(field, "'" + name + "' is not an ease name");
    return *e;
}

}  // namespace

// The component and field strings are what stored data is matched against. Spellings such as
// "HorizontalGraident" must stay as they are, or data using them no longer matches.
void RegisterGraphicsComponents(ComponentRegistry& r) {
    r.Register<XGradient>(
        "XGradient",
        [](XGradient& g, FieldReader& f) {
            g.topColor = ReadColor32(f, "topColor", g.topColor);
            g.bottomColor = ReadColor32(f, "bottomColor", g.bottomColor);
        },
        [](XGradient& d, const XGradient& s) {
            d.topColor = s.topColor;
            d.bottomColor = s.bottomColor;
        });
    r.Register<HorizontalGraident>(
        "HorizontalGraident",
        [](HorizontalGraident& g, FieldReader& f) {
            // Data with only leftColor changes that side and leaves rightColor at its default.
            g.leftColor = ReadColor32(f, "leftColor", g.leftColor);
            g.rightColor = ReadColor32(f, "rightColor", g.rightColor);
        },
        [](HorizontalGraident& d, const HorizontalGraident& s) {
            d.leftColor = s.leftColor;
            d.rightColor = s.rightColor;
        });
    r.Register<TextGradient>(
        "TextGradient",
        [](TextGradient& g, FieldReader& f) {
            // These colours are Color members, so they are read directly, without the Color32
            // conversion of the two gradients above.
            g.TopColor = f.getColor("TopColor", g.TopColor);
            g.BottomColor = f.getColor("BottomColor", g.BottomColor);
            g.CenterColor = f.getColor("CenterColor", g.CenterColor);
            g.EnableCenterColor = f.getBool("EnableCenterColor", g.EnableCenterColor);
            g.MultiplyTextColor = f.getBool("MultiplyTextColor", g.MultiplyTextColor);
            // Taken as read, with no range check here.
            g.VertexEqualParts = f.getInt("VertexEqualParts", g.VertexEqualParts);
            g.EaseType1 = ReadEase(f, "EaseType1", g.EaseType1);
            g.EaseType2 = ReadEase(f, "EaseType2", g.EaseType2);
            g.EaseOvershootOrAmplitude = f.getFloat("EaseOvershootOrAmplitude", g.EaseOvershootOrAmplitude);
            g.EasePeriod = f.getFloat("EasePeriod", g.EasePeriod);
        },
        [](TextGradient& d, const TextGradient& s) {
            // All ten fields read above are copied, including the ease settings that an instance
            // may not be using.
            d.TopColor = s.TopColor;
            d.BottomColor = s.BottomColor;
            d.CenterColor = s.CenterColor;
            d.EnableCenterColor = s.EnableCenterColor;
            d.MultiplyTextColor = s.MultiplyTextColor;
            d.VertexEqualParts = s.VertexEqualParts;
            d.EaseType1 = s.EaseType1;
            d.EaseType2 = s.EaseType2;
            d.EaseOvershootOrAmplitude = s.EaseOvershootOrAmplitude;
            d.EasePeriod = s.EasePeriod;
        });
    r.Register<XMirror>(
        "XMirror",
        [](XMirror& m, FieldReader& f) {
            // Unlike the other readers, an absent field gives Horizontal whatever _direction held
            // before. The comparison is exact, so "horizontal" is refused.
            std::string dir = f.getString("_direction", "Horizontal");
            if (dir == "Horizontal") m._direction = MirrorDir::Horizontal;
            else if (dir == "Vertical") m._direction = MirrorDir::Vertical;
            else if (dir == "Quater") m._direction = MirrorDir::Quater;
            else f.fail("_direction", "'" + dir + "' is not one of Horizontal, Vertical, Quater");
        },
        [](XMirror& d, const XMirror& s) { d._direction = s._direction; });
    r.Register<OutlineImage>(
        "OutlineImage",
        [](OutlineImage& o, FieldReader& f) {
            // The field is called "color" here but "outlineColor" in ImageOutlineShader. Data
            // moved from one to the other would keep its range and active but fall back to the
            // default colour.
            o.color = f.getColor("color", o.color);
            o.range = f.getFloat("range", o.range);
            o.active = f.getBool("active", o.active);
        },
        [](OutlineImage& d, const OutlineImage& s) {
            d.color = s.color;
            d.range = s.range;
            d.active = s.active;
        });
    r.Register<ImageOutlineShader>(
        "ImageOutlineShader",
        [](ImageOutlineShader& e, FieldReader& f) {
            e.outlineColor = f.getColor("outlineColor", e.outlineColor);
            e.range = f.getFloat("range", e.range);
            e.active = f.getBool("active", e.active);
        },
        [](ImageOutlineShader& d, const ImageOutlineShader& s) {
            d.outlineColor = s.outlineColor;
            d.range = s.range;
            d.active = s.active;
        });
    r.Register<ImageOuterGlowShader>(
        "ImageOuterGlowShader",
        [](ImageOuterGlowShader& e, FieldReader& f) {
            // Has factor besides the colour, range and active that the outline components also
            // carry.
            e.glowColor = f.getColor("glowColor", e.glowColor);
            e.factor = f.getFloat("factor", e.factor);
            e.range = f.getFloat("range", e.range);
            e.active = f.getBool("active", e.active);
        },
        [](ImageOuterGlowShader& d, const ImageOuterGlowShader& s) {
            d.glowColor = s.glowColor;
            d.factor = s.factor;
            d.range = s.range;
            d.active = s.active;
        });
    // No fields are stored for this type, so both functions are empty; the entry is still needed
    // for the registry to know the name.
    r.Register<AutoStaticBatching>(
        "AutoStaticBatching", [](AutoStaticBatching&, FieldReader&) {}, [](AutoStaticBatching&, const AutoStaticBatching&) {});
    // Also without stored fields: copying an instance carries nothing over.
    r.Register<camauto>("camauto", [](camauto&, FieldReader&) {}, [](camauto&, const camauto&) {});
}

}  // namespace bv::fw
