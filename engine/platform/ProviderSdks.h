#pragma once
// The Google Sign-In and Facebook SDKs as the sign-in manager uses them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SdkResult.h"

namespace bv {

struct GoogleSignInConfiguration {
    bool UseGameSignIn = false;
    std::string WebClientId;
    bool RequestAuthCode = false;
    bool ForceTokenRefresh = false;
    bool RequestEmail = false;
    bool RequestIdToken = false;
    bool HidePopups = false;
    std::string AccountName;
    std::vector<std::string> AdditionalScopes;
};

class GoogleSignInSdk {
public:
    virtual ~GoogleSignInSdk() = default;
    virtual void setConfiguration(const GoogleSignInConfiguration& configuration) = 0;
    virtual std::optional<GoogleSignInConfiguration> configuration() const = 0;
    // Throws when the flow cannot start (no configuration); the completion gets the ID token.
    virtual void signIn(SdkCompletion<std::string> done) = 0;

    static GoogleSignInSdk& Instance();
    static void Install(std::unique_ptr<GoogleSignInSdk> sdk);
};

struct FacebookAccessToken {
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;
};

class FacebookSdk {
public:
    virtual ~FacebookSdk() = default;
    virtual bool isInitialized() const = 0;
    virtual void init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) = 0;
    virtual void activateApp() = 0;
    // The completion runs when the dialog closes; isLoggedIn() then tells the outcome.
    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions, std::function<void()> done) = 0;
    virtual bool isLoggedIn() const = 0;
    virtual std::optional<FacebookAccessToken> currentAccessToken() const = 0;

    static FacebookSdk& Instance();
    static void Install(std::unique_ptr<FacebookSdk> sdk);
};

}  // namespace bv
