#pragma once
// The Facebook SDK's initialisation and login dialog, as the sign-in and analytics managers use them.
#include <functional>
#include <optional>

#include "engine/platform/ProviderSdks.h"

namespace bv::fw {

class FacebookHelper {
public:
    static void Init();
    static void OnInitComplete();
    static void OnHideGame(bool isGameShown);
    // callback gets the access token, or nothing when the player did not log in. It runs where the
    // SDK answers (possibly another thread).
    static void Login(std::function<void(std::optional<FacebookAccessToken>)> callback);
};

}  // namespace bv::fw
