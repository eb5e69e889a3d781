#pragma once
// Signs the player in: guest accounts, Google and Facebook links, the duplicate-account clash and
// its settlement, tokens and unlinking. Every answer is queued (under its lock) and delivered on
// the main thread at the next frame's draining pass, never inside the call that asked; each Google
// or Facebook attempt is also reported to analytics. Under AuthType Test nothing reaches a service.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/IdentityService.h"
#include "framework/core/Manager.h"
#include "framework/services/UserInfo.h"

namespace bv::fw {

class AuthManager : public Manager {
public:
    static constexpr int ErrorDuplicateUser = 10;
    // An answer's argument: none, a token or provider id, a provider record, or an integer.
    using Arg = std::variant<std::monostate, std::string, UserInfo, int32_t>;
    // Called on the main thread with zero, one or two arguments.
    using Callback = std::function<void(const std::vector<Arg>& args)>;

    struct AuthEvent {
        Callback callback;
        Arg first;
        Arg second;
    };
    struct AuthSignInLogEvent {
        std::string provider;
        std::optional<std::string> log;
        bool result = false;
    };

    AuthManager();
    ~AuthManager() override;
    std::string_view typeName() const override { return "AuthManager"; }
    void Awake() override;
    void Update() override { DrainQueues(); }

    static std::string GoogleAuthProviderId() { return IdentityService::kGoogleProviderId; }
    static std::string FacebookAuthProviderId() { return IdentityService::kFacebookProviderId; }

    std::optional<std::string> GetUserId() const;
    bool IsAnonymously() const;
    std::vector<std::string> GetProviderIdList() const;
    std::optional<std::vector<UserInfo>> GetProviders() const;
    std::optional<UserInfo> GetProvider(const std::string& providerId) const;

    void GetToken(Callback callback, bool forceRefresh);
    void SignInAnonymously(Callback callback);
    void SignInWithGoogle(Callback callback);
    void SignInWithFacebook(Callback callback);
    void SignInWithTheDuplicateCredential(int sn, bool signIn, Callback callback);
    void UnlinkProvider(const std::string& providerId, Callback callback);

    // The per-frame pass: answers first, then the sign-in reports.
    void DrainQueues();
    int duplicateSn() const;
    bool hasPendingClash() const;
    size_t pendingAnswers() const;

private:
    // Everything the service's continuations touch, kept alive by them: they may run on the
    // service's thread after the manager is gone.
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace bv::fw
