/*
 * Starts the Facebook SDK and activates the app once it is up, and turns a login into one callback
 * with a token or nothing. Login does not start the SDK itself, and it reads the outcome from the
 * SDK's state once the dialog has answered.
 */
#include "framework/services/FacebookHelper.h"

#include "engine/core/Log.h"

namespace bv::fw {

void FacebookHelper::Init() {
    Log::Info("***Facebook Init***");
    FacebookSdk& sdk = FacebookSdk::Instance();
    // An SDK that is already up is not initialised twice, but the app is still activated on each
    // call.
    if (sdk.isInitialized()) OnInitComplete();
    else sdk.init(&OnInitComplete, &OnHideGame);
}

void FacebookHelper::OnInitComplete() {
    Log::Info("***Facebook OnInitComplete***");
    FacebookSdk::Instance().activateApp();
}

void FacebookHelper::OnHideGame(bool isGameShown) { Log::Info(isGameShown ? "***Facebook OnHideGame: shown***" : "***Facebook OnHideGame: hidden***"); }

void FacebookHelper::Login(std::function<void(std::optional<FacebookAccessToken>)> callback) {
    FacebookSdk& sdk = FacebookSdk::Instance();
    sdk.logInWithReadPermissions({"public_profile", "email"}, [callback = std::move(callback)] {
        FacebookSdk& fb = FacebookSdk::Instance();
        if (!fb.isLoggedIn()) {
            Log::Info("User cancelled login");
            if (callback) callback(std::nullopt);
            return;
        }
        auto token = fb.currentAccessToken();
        if (token) {
            Log::Info(token->userId);
            for (auto& permission : token->permissions) Log::Info(permission);
        }
        if (callback) callback(token);
    });
}

}  // namespace bv::fw
