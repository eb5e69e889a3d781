#pragma once
// Exit status of `brisvane run`, one per cause, so scripts and CI can tell why a boot failed.
// docs/boot.md lists them; a quit the app asks for itself exits with the app's own code.
#include "framework/core/boot/Main.h"

namespace bv::app::exit_code {

inline constexpr int kNetworkStarted = 0;  // Main ran, Network.Start existed and returned
inline constexpr int kCannotStart = 2;     // bad command line, app package, settings or start scene
inline constexpr int kNotStarted = 3;      // the boot did not reach the scripts within the limit
inline constexpr int kMainScriptMissing = 4;
inline constexpr int kMainScriptFailed = 5;
inline constexpr int kMainFunctionMissing = 6;
inline constexpr int kMainRaised = 7;
inline constexpr int kWrongCipherKeys = 8;  // scripts or packages do not decipher with the app's keys
inline constexpr int kNetworkStartMissing = 9;
inline constexpr int kNetworkStartRaised = 10;
inline constexpr int kQuitBeforeNetworkStart = 11;  // the app quit with code 0 before Network.Start
inline constexpr int kBadStartScene = 12;           // Main not on "Global", or a second Main
inline constexpr int kInputScriptFailed = 13;       // --input: an until line's object did not appear in time

// The status for a boot that ended with this verdict (Pending: kNotStarted).
inline int ForVerdict(fw::Main::BootVerdict v) {
    using V = fw::Main::BootVerdict;
    switch (v) {
        case V::NetworkStarted: return kNetworkStarted;
        case V::Pending: return kNotStarted;
        case V::NotOnGlobal:
        case V::SecondMain: return kBadStartScene;
        case V::MainScriptMissing: return kMainScriptMissing;
        case V::MainScriptFailed: return kMainScriptFailed;
        case V::MainFunctionMissing: return kMainFunctionMissing;
        case V::MainRaised: return kMainRaised;
        case V::WrongCipherKeys: return kWrongCipherKeys;
        case V::QuitDuringBoot: return kQuitBeforeNetworkStart;
        case V::NetworkStartMissing: return kNetworkStartMissing;
        case V::NetworkStartRaised: return kNetworkStartRaised;
    }
    return kNotStarted;
}

}  // namespace bv::app::exit_code
