// Drawing types the scripts use: textures, materials, render textures, cameras (with their
// target texture), renderers and UI masks. Built right after the engine types, before the sets
// whose members take or return these (Util, the resource manager).
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Material.h"
#include "engine/lua/LuaClass.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/tween/RendererMaterials.h"

namespace bv {
// Registers the drawing classes with the Lua layer as one LuaBindingSet, filled by a row of add
// functions and handed out by reference from RenderLuaBindings. Each add function chains base,
// property and method entries onto the class it has just added. Engine materials take and return
// colours and vectors as plain arrays, so small converters and lambdas translate them to and from
// the Color, Vector2 and Vector4 values that scripts handle. Render texture sizes are checked
// here, and a bad one raises LuaScriptError before the engine is asked for anything.
template <>
struct LuaEnumTraits<TextureWrapMode> {
    static constexpr const char* name = "TextureWrapMode";
    // Each pair ties a script-side name to its enumerator, so a wrap mode added to the engine
    // needs its own row here before scripts can name it.
    static constexpr std::pair<const char*, TextureWrapMode> values[] = {
        {"Repeat", TextureWrapMode::Repeat}, {"Clamp", TextureWrapMode::Clamp}, {"Mirror", TextureWrapMode::Mirror}};
};
}  // namespace bv

namespace bv::fw {

// Must stay outside the unnamed namespace below: declared in there, the name would have internal
// linkage and would not match the definition in the other source file.
void AddCameraBindings(LuaBindingSet& set);  // lua_bindings_engine.cpp

namespace {

// New and Resize share this check, so both accept the same range: 1 x 8192 passes, while 0 x 512
// and 8193 x 512 throw.
void checkSize(int width, int height) {
    // The device refuses larger targets; a script's typo should be an error, not a failed draw.
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw LuaScriptError("render texture size must be 1 to 8192 pixels a side, got " + std::to_string(width) +
                             " x " + std::to_string(height));
}

// Slots that are null or hold something other than a Material are skipped, so a position in the
// result need not be the slot number in the renderer: [a, null, b] comes back as [a, b].
std::vector<std::shared_ptr<Material>> materialsOf(const Renderer& r) {
    std::vector<std::shared_ptr<Material>> out;
    for (const auto& m : r.materials())
        if (auto mat = std::dynamic_pointer_cast<Material>(m)) out.push_back(std::move(mat));
    return out;
}

// A vector of Material pointers does not convert to a vector of Object pointers, so a new one is
// built element by element. The pointers still share the same materials; nothing is cloned here.
void setMaterials(Renderer& r, const std::vector<std::shared_ptr<Material>>& list) {
    r.setMaterials(std::vector<std::shared_ptr<Object>>(list.begin(), list.end()));
}

// The converters keep the channel order r, g, b, a and neither clamp nor scale, so values above 1
// pass through as they are.
Color toColor(const MaterialColor& c) { return {c[0], c[1], c[2], c[3]}; }
MaterialColor toArray(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Vector2 toVector2(const std::array<float, 2>& v) { return {v[0], v[1]}; }

void addTextureAndMaterial(LuaBindingSet& set) {
    set.addEnum<TextureWrapMode>("How a texture reads outside 0..1 (Texture2D.wrapMode).");
    set.addClass<Texture2D>("Texture2D")
        .base<Object>()
        .property<&Texture2D::width>("width")
        .property<&Texture2D::height>("height")
        .property<&Texture2D::wrapMode, &Texture2D::setWrapMode>("wrapMode")
        .memberDoc("Clamp unless the texture's import settings or a script say otherwise; reads U, sets both axes.")
        .property<&Texture2D::wrapModeU, &Texture2D::setWrapModeU>("wrapModeU")
        .property<&Texture2D::wrapModeV, &Texture2D::setWrapModeV>("wrapModeV");
    // The color, offset and scale getters build a fresh value from the material's array. A script
    // that changes one component of it must assign the whole value back before the material sees
    // the change. GetFloat gives 0 both for a stored 0 and for a name with no value.
    set.addClass<Material>("Material")
        .base<Object>()
        .property<[](const Material& m) { return m.shaderName(); }, [](Material& m, std::string s) { m.setShaderName(std::move(s)); }>("shaderName")
        .property<[](const Material& m) { return toColor(m.color()); }, [](Material& m, Color c) { m.setColor(toArray(c)); }>("color")
        .property<[](const Material& m) { return toVector2(m.mainTextureOffset()); },
                  [](Material& m, Vector2 v) { m.setMainTextureOffset({v.x, v.y}); }>("mainTextureOffset")
        .property<[](const Material& m) { return toVector2(m.mainTextureScale()); },
                  [](Material& m, Vector2 v) { m.setMainTextureScale({v.x, v.y}); }>("mainTextureScale")
        .method<[](Material& m, const std::string& n, float v) { m.SetFloat(n, v); }>("SetFloat", {"name", "value"})
        .method<[](const Material& m, const std::string& n) { return m.GetFloat(n).value_or(0.0f); }>("GetFloat", {"name"})
        .method<[](Material& m, const std::string& n, Color c) { m.SetColor(n, toArray(c)); }>("SetColor", {"name", "color"})
        .method<[](const Material& m, const std::string& n) {
            // A name with no colour reads as transparent black, not as nil or an error.
            return toColor(m.GetColor(n).value_or(MaterialColor{0, 0, 0, 0}));
        }>("GetColor", {"name"})
        .method<[](Material& m, const std::string& n, Vector4 v) { m.SetVector(n, {v.x, v.y, v.z, v.w}); }>("SetVector", {"name", "vector"})
        .method<[](const Material& m, const std::string& n) {
            MaterialVector v = m.GetVector(n).value_or(MaterialVector{0, 0, 0, 0});
            return Vector4(v[0], v[1], v[2], v[3]);
        }>("GetVector", {"name"})
        .method<[](Material& m, const std::string& n, std::vector<float> v) { m.SetFloatArray(n, std::move(v)); }>(
            "SetFloatArray", {"name", "values"})
        .method<[](const Material& m, const std::string& n) { return m.GetFloatArray(n).value_or(std::vector<float>{}); }>(
            "GetFloatArray", {"name"})
        .method<[](const Material& m, const std::string& n) { return m.HasProperty(n); }>("HasProperty", {"name"});
}

void addRenderTexture(LuaBindingSet& set) {
    set.addClass<RenderTexture>("RenderTexture")
        .base<Texture2D>()
        .doc("A texture cameras draw into (Camera.targetTexture) and raw images or materials show.")
        .function<[](int width, int height, std::optional<int> depth) {
            checkSize(width, height);
            // value_or fills in 24 only when the argument is missing, so New(256, 256) gets 24
            // while an explicit 0 stays 0.
            return RenderTexture::Create(width, height, depth.value_or(24));
        }>("New", {"width", "height", "depth"})
        .memberDoc("depth: 0 (colour only), 16 or 24 (with stencil; the default).")
        .property<&RenderTexture::depth>("depth")
        .method<[](RenderTexture& t, int width, int height) {
            // Checked first, so a refused size leaves the texture as it was.
            checkSize(width, height);
            t.Resize(width, height);
        }>("Resize", {"width", "height"});
}

void addRenderer(LuaBindingSet& set) {
    // The paired properties differ in their getters: material and materials go through the
    // OwnMaterial helpers, while the shared forms read what the renderer holds. The setters are
    // the same for both, so assigning to either passes on the given material itself.
    // sharedMaterial reads as an empty pointer when the renderer's object is not a Material.
    set.addClass<Renderer>("Renderer")
        .base<Behaviour>()
        .doc("Draws its object into the scene. material is the renderer's own copy (made on first use); "
             "sharedMaterial is the asset every user of it shares.")
        .property<[](Renderer& r) { return OwnMaterial(r); },
                  [](Renderer& r, std::shared_ptr<Material> m) { r.setMaterial(std::move(m)); }>("material")
        .property<[](const Renderer& r) { return std::dynamic_pointer_cast<Material>(r.material()); },
                  [](Renderer& r, std::shared_ptr<Material> m) { r.setMaterial(std::move(m)); }>("sharedMaterial")
        .property<[](Renderer& r) { return OwnMaterials(r); }, &setMaterials>("materials")
        .property<&materialsOf, &setMaterials>("sharedMaterials")
        .property<&Renderer::sortingLayerID, &Renderer::setSortingLayerID>("sortingLayerID")
        .property<&Renderer::sortingOrder, &Renderer::setSortingOrder>("sortingOrder");
}

void addRendererKinds(LuaBindingSet& set) {
    // Both kinds name Renderer as their base, so only their extra members are listed.
    // isPartOfStaticBatch has a getter alone, which makes it read-only for scripts.
    set.addClass<MeshRenderer>("MeshRenderer")
        .base<Renderer>()
        .property<&MeshRenderer::isPartOfStaticBatch>("isPartOfStaticBatch");
    set.addClass<SpriteRenderer>("SpriteRenderer")
        .base<Renderer>()
        .property<&SpriteRenderer::color, &SpriteRenderer::setColor>("color")
        .property<&SpriteRenderer::flipX, &SpriteRenderer::setFlipX>("flipX")
        .property<&SpriteRenderer::flipY, &SpriteRenderer::setFlipY>("flipY");
}

void addMask(LuaBindingSet& set) {
    set.addClass<Mask>("Mask")
        .base<Behaviour>()
        .doc("Clips its children to the object's graphic.")
        .property<&Mask::showMaskGraphic, &Mask::setShowMaskGraphic>("showMaskGraphic")
        .property<&Mask::graphic>("graphic")
        .method<&Mask::MaskEnabled>("MaskEnabled");
}

}  // namespace

const LuaBindingSet& RenderLuaBindings() {
    // A function-local static is built once, on the first call, even if several threads arrive
    // together; later calls return the same set.
    static const LuaBindingSet set = [] {
        LuaBindingSet s;
        addTextureAndMaterial(s);
        addRenderTexture(s);
        AddCameraBindings(s);
        // Renderer is added before the two kinds that name it as their base, just as Texture2D is
        // added before RenderTexture.
        addRenderer(s);
        addRendererKinds(s);
        addMask(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
