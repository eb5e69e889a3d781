/*
 * Ties the component names used in content to C++ types, each with a function that fills a new
 * component from its fields and one that copies its options to another. Main's two enum options go
 * through helpers that accept a fixed set of words. RegisterGameComponentTypes is the entry point
 * for the whole game and reaches the boot types through RegisterBootComponents.
 */
#include "framework/core/boot/BootComponentTypes.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/particles/ParticleComponentTypes.h"
#include "engine/postfx/PostFxComponentTypes.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/audio/AudioComponentTypes.h"
#include "framework/core/boot/Main.h"
#include "framework/core/boot/NUpdate.h"
#include "framework/effects/EffectComponentTypes.h"
#include "framework/effects/graphics/GraphicsComponentTypes.h"
#include "framework/scripting/EventBridgeComponentTypes.h"
#include "framework/tween/TweenComponentTypes.h"
#include "framework/ui/PanelComponentTypes.h"
#include "framework/ui/UiComponentTypes.h"
#include "framework/widgets/WidgetComponentTypes.h"
#include "engine/physics/PhysicsComponentTypes.h"

namespace bv::fw {
namespace {

// A missing field reads as "None", the same default the class has. The match is exact and
// case-sensitive, so "encryptlua" is refused. No value follows fail, so it must not return.
AppConst::BundleEncryptMode ReadEncrypt(FieldReader& f) {
    std::string v = f.getString("m_EncryptMode", "None");
    if (v == "None") return AppConst::BundleEncryptMode::None;
    if (v == "EncryptLua") return AppConst::BundleEncryptMode::EncryptLua;
    if (v == "EncryptAll") return AppConst::BundleEncryptMode::EncryptAll;
    f.fail("m_EncryptMode", "'" + v + "' is not one of None, EncryptLua, EncryptAll");
}

AppConst::AuthTypeEnum ReadAuth(FieldReader& f) {
    std::string v = f.getString("m_AuthType", "Test");
    if (v == "Test") return AppConst::AuthTypeEnum::Test;
    if (v == "Global") return AppConst::AuthTypeEnum::Global;
    f.fail("m_AuthType", "'" + v + "' is not one of Test, Global");
}

// Each plain option passes its current value as the default, so a field absent from the content
// keeps what the class initialised. A new option has to be added here and in CopyMain.
void ReadMain(Main& m, FieldReader& f) {
    m.m_BundleMode = f.getBool("m_BundleMode", m.m_BundleMode);
    m.m_EncryptMode = ReadEncrypt(f);
    m.m_LocalBundleMode = f.getBool("m_LocalBundleMode", m.m_LocalBundleMode);
    m.m_LoginMode = f.getBool("m_LoginMode", m.m_LoginMode);
    m.m_AuthType = ReadAuth(f);
    m.m_LandscapeMode = f.getBool("m_LandscapeMode", m.m_LandscapeMode);
    m.m_ShowBeAttackText = f.getBool("m_ShowBeAttackText", m.m_ShowBeAttackText);
    m.m_LocalServer = f.getBool("m_LocalServer", m.m_LocalServer);
    m.m_EnableExitBattle = f.getBool("m_EnableExitBattle", m.m_EnableExitBattle);
    m.m_ShowFPS = f.getBool("m_ShowFPS", m.m_ShowFPS);
    m.m_LoadingTipCount = f.getInt("m_LoadingTipCount", m.m_LoadingTipCount);
    m.m_TestInviteCode = f.getString("m_TestInviteCode", m.m_TestInviteCode);
    m.m_LuaDebugEnable = f.getBool("m_LuaDebugEnable", m.m_LuaDebugEnable);
    // The content key is "m_UpdatePanel" but the value is a path, kept as text because the object
    // is looked up later, in Main::Init.
    m.m_UpdatePanelPath = f.getString("m_UpdatePanel", m.m_UpdatePanelPath);
}

// Copies the content options and nothing else. The panel handles, the frame counters and the boot
// state stay as they are in the target, so a copy never inherits ownership of the boot.
void CopyMain(Main& d, const Main& s) {
    d.m_BundleMode = s.m_BundleMode;
    d.m_EncryptMode = s.m_EncryptMode;
    d.m_LocalBundleMode = s.m_LocalBundleMode;
    d.m_LoginMode = s.m_LoginMode;
    d.m_AuthType = s.m_AuthType;
    d.m_LandscapeMode = s.m_LandscapeMode;
    d.m_ShowBeAttackText = s.m_ShowBeAttackText;
    d.m_LocalServer = s.m_LocalServer;
    d.m_EnableExitBattle = s.m_EnableExitBattle;
    d.m_ShowFPS = s.m_ShowFPS;
    d.m_LoadingTipCount = s.m_LoadingTipCount;
    d.m_TestInviteCode = s.m_TestInviteCode;
    d.m_LuaDebugEnable = s.m_LuaDebugEnable;
    d.m_UpdatePanelPath = s.m_UpdatePanelPath;
}

}  // namespace

void RegisterBootComponents(ComponentRegistry& registry) {
    registry.Register<Main>("Main", ReadMain, CopyMain);
    // The panel's texts and slider are found by child name when it starts (NUpdate::BindChildren).
    registry.Register<NUpdate>("NUpdate", [](NUpdate&, FieldReader&) {}, [](NUpdate&, const NUpdate&) {});
    // Audio types come in through this call, which is why RegisterGameComponentTypes has no audio
    // line of its own.
    RegisterAudioComponents(registry);
}

void RegisterGameComponentTypes(ComponentRegistry& registry) {
    RegisterUiComponents(registry);
    RegisterFrameworkUiComponents(registry);
    RegisterBootComponents(registry);
    RegisterGraphicsComponents(registry);
    RegisterTweenComponents(registry);
    RegisterPanelComponents(registry);
    RegisterParticleComponents(registry);
    RegisterPostFxComponents(registry);
    RegisterEventBridgeComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterWidgetComponents(registry);
    RegisterEffectComponents(registry);
}

}  // namespace bv::fw
