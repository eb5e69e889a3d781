// The drawing types as scripts use them: render textures as camera targets, renderers with their
// own and shared materials, masks, and the text settings that travel as checked integers.
#include <gtest/gtest.h>

#include "engine/content/Material.h"
#include "engine/lua/LuaStack.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "framework/tween/TweenTextureOffset.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {
namespace {

// The scene is built in C++ and handed to scripts as the globals river, cam, label, window and
// asset. Tests change it from Lua and then check the C++ objects through m_Camera, m_Text and
// m_Asset.
class RenderExports : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        // Stands in for the scripts folder: these tests need only a root package with a Main
        // script, and their Lua code is passed to Run as strings.
        WriteScriptPackage("lua.unity3d", {{"Main.lua.bytes", "log = {}"}});
        ASSERT_TRUE(StartLua());
        m_Asset = std::make_shared<Material>("Water", "Unlit/Texture");
        // Blue marks the asset. The material tests paint the renderer's copy red, so the colour
        // tells which of the two a script is looking at.
        m_Asset->SetColor("_Color", {0, 0, 1, 1});
        GameObject* river = GameObject::Create("River");
        // The renderer shares ownership of the material with m_Asset, so scripts start out with
        // the asset itself as sharedMaterial.
        river->AddComponent<MeshRenderer>()->setMaterial(m_Asset);
        river->AddComponent<TweenTextureOffset>();
        GameObject* cam = GameObject::Create("Cam");
        m_Camera = cam->AddComponent<Camera>();
        GameObject* label = GameObject::CreateUI("Label");
        m_Text = label->AddComponent<Text>();
        GameObject* window = GameObject::CreateUI("Window");
        window->AddComponent<Image>();
        window->AddComponent<Mask>();
        lua_State* L = lua().lua()->L();
        LuaPush(L, static_cast<Object*>(m_Asset.get()));  // by reference, as the resource manager hands assets out
        lua_setglobal(L, "asset");
        // Needs the running VM, so it comes after StartLua. The globals save the scripts a
        // GameObject.Find for each object.
        for (auto [name, obj] : {std::pair<const char*, GameObject*>{"river", river}, {"cam", cam}, {"label", label},
                                 {"window", window}}) {
            LuaPush(L, obj);
            lua_setglobal(L, name);
        }
    }
    void TearDown() override {
        m_Asset.reset();  // the fixture checks that nothing outlives the test
        ScriptingTest::TearDown();
    }
    std::shared_ptr<Material> m_Asset;
    Camera* m_Camera = nullptr;
    Text* m_Text = nullptr;
};

TEST_F(RenderExports, ACameraDrawsIntoARenderTextureAScriptMade) {
    // Leaving out the third argument of RenderTexture.New gives a depth of 24. The resize comes
    // after the assignment on purpose: it shows that the camera refers to the script's texture and
    // not to a snapshot of it.
    EXPECT_EQ(Run(R"lua(
        local rt = RenderTexture.New(128, 64)
        assert(rt.width == 128 and rt.height == 64 and rt.depth == 24)
        local c = cam:GetComponent("Camera")
        assert(c.targetTexture == nil)
        c.targetTexture = rt
        assert(c.targetTexture.width == 128)
        rt:Resize(32, 32)
    )lua"), "");
    // The script's rt was a local of a chunk that has ended, so it is the camera that keeps the
    // texture usable here. ASSERT stops the test before the next line would dereference an empty
    // pointer.
    ASSERT_TRUE(m_Camera->targetTexture());
    EXPECT_EQ(m_Camera->targetTexture()->width(), 32);
    EXPECT_EQ(Run("cam:GetComponent('Camera').targetTexture = nil"), "");
    EXPECT_FALSE(m_Camera->targetTexture());
}

TEST_F(RenderExports, BadValuesAreScriptErrors) {
    struct Case {
        const char* code;
        const char* error;
    };
    // The values lie just outside the allowed range or far beyond it: size 0 is one below the
    // minimum of 1, and alignment 9 is one above the maximum of 8. In the last row the value has
    // the wrong type, and the message has to name the expected one.
    const Case cases[] = {
        {"RenderTexture.New(0, 64)", "render texture size must be 1 to 8192"},
        {"RenderTexture.New(64, 100000)", "render texture size must be 1 to 8192"},
        {"label:GetComponent('Text').alignment = 9", "alignment must be 0 to 8, got 9"},
        {"label:GetComponent('Text').fontStyle = -1", "fontStyle must be 0 to 3"},
        {"label:GetComponent('Text').horizontalOverflow = 2", "horizontalOverflow must be 0 to 1"},
        {"cam:GetComponent('Camera').targetTexture = 'screen'", "RenderTexture"},
    };
    for (const Case& c : cases) {
        std::string error = Run(c.code);
        // Also catches a bad value that is silently accepted: Run then returns an empty string,
        // the expected text is not found in it, and the code of the failing row is printed.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
}

TEST_F(RenderExports, TextSettingsReachTheText) {
    EXPECT_EQ(Run(R"lua(
        local t = label:GetComponent("Text")
        t.alignment = 4
        t.fontStyle = 1
        t.verticalOverflow = 1
        t.resizeTextForBestFit = true
        t.resizeTextMinSize = 10
        t.resizeTextMaxSize = 40
        assert(t.alignment == 4 and t.fontStyle == 1 and t.resizeTextMaxSize == 40)
    )lua"), "");
    // Alignment counts through three rows of three, so 4 is row 1, column 1: the middle centre.
    // The script wrote plain integers, and these lines check that they arrive as the matching enum
    // values.
    EXPECT_EQ(m_Text->alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(m_Text->fontStyle(), FontStyle::Bold);
    EXPECT_EQ(m_Text->verticalOverflow(), VerticalWrapMode::Overflow);
    EXPECT_TRUE(m_Text->resizeTextForBestFit());
    EXPECT_EQ(m_Text->resizeTextMinSize(), 10);
}

TEST_F(RenderExports, TheRenderersOwnMaterialIsACopyAndTheSharedOneIsTheAsset) {
    // The order of reads matters. shared is taken first and refers to the blue asset; the first
    // read of r.material then makes a copy and puts it on the renderer. From there
    // r.sharedMaterial is the red copy, while shared still shows r = 0 and b = 1. Assigning asset
    // at the end puts the blue original back on the renderer.
    EXPECT_EQ(Run(R"lua(
        local r = river:GetComponent("MeshRenderer")
        local shared = r.sharedMaterial
        assert(shared.color.b == 1)
        local own = r.material
        own.color = Color.New(1, 0, 0, 1)
        own.mainTextureOffset = Vector2.New(0.25, 0.5)
        own:SetFloatArray("_Radius", {0.5, 0.75})
        assert(r.material.color.r == 1, "the copy is made once")
        assert(r.sharedMaterial.color.r == 1, "and replaces the asset on this renderer")
        assert(shared.color.r == 0 and shared.color.b == 1)
        local radius = own:GetFloatArray("_Radius")
        assert(#radius == 2 and radius[2] == 0.75)
        assert(own:HasProperty("_Radius") and not own:HasProperty("_Nothing"))
        local offset = river:GetComponent("TweenTextureOffset")
        offset.renderer = r
        assert(offset.renderer == r, "components are the same userdata")
        local m = window:GetComponent("Mask")
        assert(m.showMaskGraphic and m:MaskEnabled() and m.graphic ~= nil)
        m.showMaskGraphic = false
        r.sharedMaterial = asset  -- an asset handed out by reference goes back in
        assert(r.sharedMaterial.color.b == 1)
    )lua"), "");
    // Everything the script wrote through its own material went to the copy, so the asset still
    // has the colour from SetUp.
    EXPECT_EQ(m_Asset->color(), (MaterialColor{0, 0, 1, 1}));
}

TEST_F(RenderExports, AnOwnedObjectReadsAsTheSameValueWhileAScriptHoldsIt) {
    // While a script holds the value for an object, reading the property again gives that same
    // userdata, which is why rawequal and the table key work. Calling __gc by hand ends that
    // value, so the next read makes a different one. Dropping the locals and collecting must not
    // destroy the material or the texture, because the renderer and the camera still hold them.
    // The first collection runs finalizers and the second frees what they released.
    EXPECT_EQ(Run(R"lua(
        local r = river:GetComponent("MeshRenderer")
        local own = r.material
        assert(r.material == own and rawequal(r.material, own), "one value per object")
        local seen = {[own] = true}
        assert(seen[r.material], "usable as a table key")
        assert(r.material ~= r.sharedMaterial or r.sharedMaterial == own)
        local rt = RenderTexture.New(8, 8)
        local c = cam:GetComponent("Camera")
        c.targetTexture = rt
        assert(c.targetTexture == rt)
        -- a value finalized by hand is not handed out again: the next read is a live one
        getmetatable(own).__gc(own)
        local again = r.material
        assert(again ~= own and again.color ~= nil)
        own, again, rt, seen = nil, nil, nil, nil
        collectgarbage()
        collectgarbage()
        assert(r.material.color ~= nil and c.targetTexture.width == 8)
        c.targetTexture = nil
    )lua"), "");
}

TEST_F(RenderExports, GetComponentByNameFindsTheExactTypeOrOneDerivedFromIt) {
    // river: Transform, MeshRenderer, TweenTextureOffset; window: RectTransform, Image, Mask.
    EXPECT_EQ(Run(R"lua(
        local cases = {
            {river, "MeshRenderer", "MeshRenderer"},
            {river, "Renderer", "MeshRenderer"},
            {river, "Behaviour", "MeshRenderer"},
            {river, "Component", "Transform"},
            {river, "TweenTextureOffset", "TweenTextureOffset"},
            {window, "Graphic", "Image"},
            {window, "Transform", "RectTransform"},
            {window, "Mask", "Mask"},
            {river, "SpriteRenderer", nil},
            {river, "Graphic", nil},
            {window, "Renderer", nil},
            {window, "Selectable", nil},
            {window, "NoSuchType", nil},
            {window, "", nil},
        }
        for _, c in ipairs(cases) do
            local obj, name, want = c[1], c[2], c[3]
            local got = obj:GetComponent(name)
            local gotName = got and getmetatable(got).__name
            assert(gotName == want, name .. ": expected " .. tostring(want) .. ", got " .. tostring(gotName))
            if want then
                assert(got == obj:GetComponent(want), name .. " gives the same component as its exact name")
                local mine = obj:GetComponent(want)
                assert(mine:GetComponent(name) == got, "components look up their siblings the same way")
            end
        end
        assert(river:GetComponent("Renderer").sharedMaterial ~= nil, "the result has its own type's members")
    )lua"), "");
}

}  // namespace
}  // namespace bv::fw::test
