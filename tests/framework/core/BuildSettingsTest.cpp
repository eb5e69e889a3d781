/*
 * Checks how deployment settings are parsed from JSON, overridden key by key and copied into the
 * static AppConst values, and that bad input ends in an exception. The settings object changes
 * nothing outside itself until ApplyToAppConst is called. AppConst is shared by the whole process,
 * so the first test resets it at both ends.
 */
#include <gtest/gtest.h>

#include "framework/core/AppConst.h"
#include "framework/core/BuildSettings.h"

namespace bv::fw {
namespace {

TEST(BuildSettings, AppliesDeploymentValuesAndOverrides) {
    AppConst::ResetToDefaults();
    BuildSettings s = BuildSettings::Parse(R"({"DebugUpdateServer": "http://127.0.0.1:9/bris/",
        "GlobalUpdateServer": "https://patch.example.invalid/patch/", "EncryptMode": "EncryptAll", "IsDebug": true})");
    // An override arrives as text even where the file held a JSON boolean, and "false" is
    // converted when the settings are applied.
    s.set("IsDebug", "false");
    s.set("Note", "plain text");
    s.ApplyToAppConst();
    EXPECT_EQ(AppConst::UpdateServer, "http://127.0.0.1:9/bris/");
    EXPECT_EQ(AppConst::GlobalUpdateServer, "https://patch.example.invalid/patch/");
    EXPECT_EQ(AppConst::EncryptMode, AppConst::BundleEncryptMode::EncryptAll);
    EXPECT_FALSE(AppConst::IsDebug);
    EXPECT_EQ(s.getString("Note"), "plain text");

    // An explicit UpdateServer is also written to the server entry that AuthType selects: the
    // debug one here, the global one after the switch below.
    s.set("UpdateServer", "http://127.0.0.1:8/other/");
    s.ApplyToAppConst();
    EXPECT_EQ(AppConst::DebugUpdateServer, "http://127.0.0.1:8/other/") << "the boot picks it again by AuthType";
    s.set("AuthType", "Global");
    s.ApplyToAppConst();
    EXPECT_EQ(AppConst::GlobalUpdateServer, "http://127.0.0.1:8/other/");
    EXPECT_EQ(AppConst::UpdateServer, "http://127.0.0.1:8/other/");
    AppConst::ResetToDefaults();
}

TEST(BuildSettings, BrokenFilesAreClearErrors) {
    EXPECT_THROW(BuildSettings::Parse("{ nope", "settings.json"), std::runtime_error);
    // Valid JSON is not enough: the top level must be an object.
    EXPECT_THROW(BuildSettings::Parse("[1, 2]"), std::runtime_error);
    EXPECT_THROW(BuildSettings::LoadFile("/nonexistent/settings.json"), std::runtime_error);
    try {
        BuildSettings::Parse("{ nope", "settings.json");
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("settings.json"), std::string::npos);
    }
}

TEST(AppConst, VersionCodeAndDerivedValues) {
    EXPECT_EQ(AppConst::VersionCode(), 50);
    EXPECT_FLOAT_EQ(AppConst::UnpackProgress, 0.7f);
    EXPECT_EQ(AppConst::CurrentBundleVersion(), AppConst::BundleVersion) << "no update manager yet";
}

}  // namespace
}  // namespace bv::fw
