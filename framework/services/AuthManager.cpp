/*
 * Runs each sign-in, link, token and unlink request as a chain of SDK continuations that ends in
 * Answer, which queues the script callback until DrainQueues runs it. Google and Facebook sign-in
 * first get a provider token, then link it to the current user; if the link fails with
 * ErrorDuplicateUser, the credential is kept under a serial number until
 * SignInWithTheDuplicateCredential settles it. Requests need the service pointer that Awake sets;
 * while it is null, as it stays under a non-global AuthType, they answer with no arguments.
 */
#include "framework/services/AuthManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/ProviderSdks.h"
#include "framework/core/App.h"
#include "framework/services/ServiceBackends.h"
#include "framework/core/AppConst.h"
#include "framework/core/Debugger.h"
#include "framework/services/AnalyticsManager.h"
#include "framework/services/FacebookHelper.h"

namespace bv::fw {

AuthManager* App::authManager() { return Instance().GetManager<AuthManager>("AuthManager"); }
namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The values are positional, so their order must follow the fields of UserInfo; a reordering there
// has to be repeated here.
UserInfo ToUserInfo(const IdentityProviderEntry& e) { return {e.displayName, e.email, e.photoUrl, e.providerId, e.userId}; }

// The id is compared with its case kept. No user and no such provider give the same empty result.
std::optional<UserInfo> FindProvider(const std::optional<IdentityUser>& user, const std::string& providerId) {
    if (!user) return std::nullopt;
    for (auto& e : user->providers)
        if (e.providerId == providerId) return ToUserInfo(e);
    return std::nullopt;
}

// The error's own text form, as the service reports it.
std::string ErrorText(int code, const std::string& message) { return message + " (code " + std::to_string(code) + ")"; }

}  // namespace

// Continuations capture this for member access and self for ownership; without self, this would
// dangle once the manager is destroyed. shared_from_this needs a shared_ptr owner, which
// make_shared in the manager's constructor provides.
struct AuthManager::State : std::enable_shared_from_this<State> {
    bool isGlobal() const;
    std::optional<UserInfo> GetProvider(const std::string& providerId) const;
    void Answer(const Callback& callback, Arg first = {}, Arg second = {});
    void Report(std::string provider, bool result, std::optional<std::string> log);
    void GetToken(Callback callback, bool forceRefresh);
    void SignInAnonymously(Callback callback);
    void SignInWithProvider(const std::string& providerId, Callback callback);
    void LinkCredential(const std::string& providerName, IdentityCredential credential, Callback callback);
    void SignInWithTheDuplicateCredential(int sn, bool signIn, Callback callback);
    void UnlinkProvider(const std::string& providerId, Callback callback);

    // Not owned. Null until Awake has run under the Global type, so it is tested before use.
    IdentityService* _firebaseAuth = nullptr;
    // The user who was signed in when the clashing link began. Settling the clash only asks
    // whether there was one.
    std::optional<IdentityUser> _prevUser;
    std::optional<IdentityCredential> _currentCredential;
    // Number of the latest clash: 0 before the first one, then raised by one for each. It is not
    // reset when a clash is settled.
    int _duplicateSn = 0;
    mutable std::mutex m_ClashMutex;  // the clash fields are written on the service's thread

    mutable std::recursive_mutex _lockObject;
    std::deque<AuthEvent> _authEvents;
    std::mutex _lockAuthSignInLogEvent;
    std::deque<AuthSignInLogEvent> _authSignInLogEvents;
};

AuthManager::AuthManager() : Manager(kUpdate), m_State(std::make_shared<State>()) {}
AuthManager::~AuthManager() = default;

void AuthManager::GetToken(Callback callback, bool forceRefresh) { m_State->GetToken(std::move(callback), forceRefresh); }
void AuthManager::SignInAnonymously(Callback callback) { m_State->SignInAnonymously(std::move(callback)); }
void AuthManager::SignInWithTheDuplicateCredential(int sn, bool signIn, Callback callback) {
    m_State->SignInWithTheDuplicateCredential(sn, signIn, std::move(callback));
}
void AuthManager::UnlinkProvider(const std::string& providerId, Callback callback) {
    m_State->UnlinkProvider(providerId, std::move(callback));
}
std::optional<UserInfo> AuthManager::GetProvider(const std::string& providerId) const { return m_State->GetProvider(providerId); }

void AuthManager::Awake() {
    ServiceBackends::Ensure();
    if (m_State->isGlobal()) {
        m_State->_firebaseAuth = &IdentityService::Instance();
        GoogleSignInConfiguration config;
        config.RequestIdToken = true;
        config.WebClientId = AppConst::GoogleOAuthClientId;
        // Set once here, ahead of the signIn call in SignInWithProvider, which passes no settings
        // of its own.
        GoogleSignInSdk::Instance().setConfiguration(config);
    }
    // Reached for every auth type, also when no identity service was picked up.
    OnManagerReady();
}

bool AuthManager::State::isGlobal() const { return AppConst::AuthType == AppConst::AuthTypeEnum::Global; }

// An empty result covers both a missing service and nobody being signed in.
std::optional<std::string> AuthManager::GetUserId() const {
    const State& s = *m_State;
    if (!s._firebaseAuth) return std::nullopt;
    auto user = s._firebaseAuth->currentUser();
    if (!user) return std::nullopt;
    return user->uid;
}

// Gives false without a service, true when nobody is signed in, and otherwise true unless Google
// or Facebook is among the providers. A user linked only to some other provider therefore still
// counts as anonymous.
bool AuthManager::IsAnonymously() const {
    const State& s = *m_State;
    if (!s._firebaseAuth) return false;
    auto user = s._firebaseAuth->currentUser();
    if (!user) return true;
    for (auto& e : user->providers)
        if (e.providerId == GoogleAuthProviderId() || e.providerId == FacebookAuthProviderId()) return false;
    return true;
}

// Lists just Google and Facebook, in the order the service holds them. The list is empty without a
// service, without a user, or when neither is linked.
std::vector<std::string> AuthManager::GetProviderIdList() const {
    const State& s = *m_State;
    std::vector<std::string> ids;
    if (!s._firebaseAuth) return ids;
    auto user = s._firebaseAuth->currentUser();
    if (!user) return ids;
    for (auto& e : user->providers)
        if (e.providerId == GoogleAuthProviderId() || e.providerId == FacebookAuthProviderId()) ids.push_back(e.providerId);
    return ids;
}

// Callers can tell two cases apart: no value means that there is no usable service, an empty list
// means that no user or no outside provider was found. The service's own entry is skipped; only
// the entry's id is lowered for that test, so kServiceProviderId has to be lower case to match.
std::optional<std::vector<UserInfo>> AuthManager::GetProviders() const {
    const State& s = *m_State;
    if (!s.isGlobal() || !s._firebaseAuth) return std::nullopt;
    std::vector<UserInfo> list;
    auto user = s._firebaseAuth->currentUser();
    if (!user) return list;
    for (auto& e : user->providers)
        if (Lower(e.providerId) != IdentityService::kServiceProviderId) list.push_back(ToUserInfo(e));
    return list;
}

// UnlinkProvider also uses this, to learn whether there is anything to unlink.
std::optional<UserInfo> AuthManager::State::GetProvider(const std::string& providerId) const {
    if (!isGlobal() || !_firebaseAuth) return std::nullopt;
    return FindProvider(_firebaseAuth->currentUser(), providerId);
}

// Called from the service's continuations as well as from the main thread, hence the lock. With
// both arguments left out the script gets an empty list, which is how failures and cancellations
// reach it.
void AuthManager::State::Answer(const Callback& callback, Arg first, Arg second) {
    std::lock_guard lock(_lockObject);
    _authEvents.push_back({callback, std::move(first), std::move(second)});
}

// Has a lock separate from Answer's, so queueing a report does not wait for the script callbacks
// that DrainQueues runs under the other one.
void AuthManager::State::Report(std::string provider, bool result, std::optional<std::string> log) {
    std::lock_guard lock(_lockAuthSignInLogEvent);
    _authSignInLogEvents.push_back({std::move(provider), std::move(log), result});
}

void AuthManager::DrainQueues() {
    State& s = *m_State;
    auto& _authEvents = s._authEvents;
    auto& _authSignInLogEvents = s._authSignInLogEvents;
    if (!_authEvents.empty()) {
        // NOTE: held while scripts run; it is re-entrant, so a callback may start another operation
        // and its answer (queued on this thread under Test) is delivered in this same pass.
        std::lock_guard lock(s._lockObject);
        while (!_authEvents.empty()) {
            // Taken out before the callback runs, so an event queued from inside it lines up
            // behind the remaining ones, and pendingAnswers no longer counts this one.
            AuthEvent e = std::move(_authEvents.front());
            _authEvents.pop_front();
            std::vector<Arg> args;
            // The list ends at the first empty argument: {token, none} gives one entry, {10, 3}
            // gives two, and an empty first argument gives none whatever the second holds.
            if (!std::holds_alternative<std::monostate>(e.first)) {
                args.push_back(std::move(e.first));
                if (!std::holds_alternative<std::monostate>(e.second)) args.push_back(std::move(e.second));
            }
            if (e.callback) e.callback(args);
        }
    }
    if (!_authSignInLogEvents.empty()) {
        std::lock_guard lock(s._lockAuthSignInLogEvent);
        AnalyticsManager* analytics = App::analyticsManager();
        while (!_authSignInLogEvents.empty()) {
            AuthSignInLogEvent e = std::move(_authSignInLogEvents.front());
            _authSignInLogEvents.pop_front();
            // Without an analytics manager the reports are dropped, not kept for a later frame;
            // the loop still empties the queue.
            if (!analytics) continue;
            AnalyticsManager::Params params{{"PROVIDER", e.provider}, {"RESULT", e.result}};
            if (e.log) params.emplace_back("LOG", *e.log);
            analytics->TrackParams("AUTH_SIGN_IN", params);
        }
    }
}

void AuthManager::State::GetToken(Callback callback, bool forceRefresh) {
    // Having no signed-in user is answered like a failure, without asking the service.
    if (!isGlobal() || !_firebaseAuth || !_firebaseAuth->currentUser()) {
        Answer(callback);
        return;
    }
    _firebaseAuth->getIdToken(forceRefresh, [this, self = shared_from_this(), callback](SdkResult<std::string> r) {
        if (r.status == SdkStatus::Cancelled) {
            Debugger::LogError("TokenAsync was canceled.");
            Answer(callback);
        } else if (r.status == SdkStatus::Failed) {
            Debugger::LogError("TokenAsync encountered an error: " + ErrorText(r.errorCode, r.error));
            Answer(callback);
        } else {
            // The only outcome with an argument. For the others the reason goes to the log and the
            // script just sees an empty list.
            Answer(callback, r.value);
        }
    });
}

void AuthManager::State::SignInAnonymously(Callback callback) {
    if (!isGlobal() || !_firebaseAuth) {
        Answer(callback);
        return;
    }
    _firebaseAuth->signInAnonymously([this, self = shared_from_this(), callback](SdkResult<IdentityUser> r) {
        if (r.status == SdkStatus::Cancelled) {
            Debugger::LogError("SignInAnonymouslyAsync was canceled.");
            Answer(callback);
        } else if (r.status == SdkStatus::Failed) {
            Debugger::LogError("SignInAnonymouslyAsync encountered an error: " + ErrorText(r.errorCode, r.error));
            Answer(callback);
        } else {
            // The script receives the new guest's token, not a user record. If this second step
            // fails, the answer is as empty as for a failed sign-in, although the guest is signed
            // in by then.
            GetToken(callback, false);
        }
    });
}

void AuthManager::SignInWithGoogle(Callback callback) { m_State->SignInWithProvider(GoogleAuthProviderId(), std::move(callback)); }

void AuthManager::SignInWithFacebook(Callback callback) { m_State->SignInWithProvider(FacebookAuthProviderId(), std::move(callback)); }

// Both providers take the same path: get a token from the provider's SDK, then hand it to
// LinkCredential. An attempt that ends before the link is reported to analytics and answered with
// no arguments.
void AuthManager::State::SignInWithProvider(const std::string& providerId, Callback callback) {
    bool google = providerId == GoogleAuthProviderId();
    if (!isGlobal() || !_firebaseAuth) {
        Report(providerId, false, "ERROR_AUTH_TYPE");
        Answer(callback);
        return;
    }
    auto self = shared_from_this();
    // Covers exceptions thrown while the SDK call is being started. A continuation that runs
    // later, after this function has returned, is outside it.
    try {
        if (google) {
            GoogleSignInSdk::Instance().signIn([this, self, callback, providerId](SdkResult<std::string> r) {
                        if (r.status == SdkStatus::Cancelled) {
                    Debugger::LogError("Sign in google was canceled.");
                    Report(providerId, false, "SIGN_IN_CANCELED");
                    Answer(callback);
                } else if (r.status == SdkStatus::Failed) {
                    std::string error = ErrorText(r.errorCode, r.error);
                    Debugger::LogError("Sign in google encountered an error: " + error);
                    Report(providerId, false, "SIGN_IN_EXCEPTION:" + error);
                    Answer(callback);
                } else {
                    LinkCredential("google", {providerId, r.value}, callback);
                }
            });
        } else {
            // The helper hands over a token or nothing, so a login that ends without one is
            // reported as canceled, whatever the cause.
            FacebookHelper::Login([this, self, callback, providerId](std::optional<FacebookAccessToken> token) {
                        if (!token) {
                    Debugger::LogError("Sign in facebook was canceled.");
                    Report(providerId, false, "SIGN_IN_CANCELED");
                    Answer(callback);
                    return;
                }
                LinkCredential("facebook", {providerId, token->tokenString}, callback);
            });
        }
    } catch (const std::exception& e) {
        Debugger::LogError(std::string(google ? "Sign in Google exception: " : "Sign in Facebook exception: ") + e.what());
        Report(providerId, false, std::string("SIGN_IN_CALL_EXCEPTION:") + e.what());
        Answer(callback);
    }
}

void AuthManager::State::LinkCredential(const std::string& providerName, IdentityCredential credential, Callback callback) {
    // Read before the link starts, because the clash record needs the user as of the start of the
    // attempt, not as of the answer.
    auto before = _firebaseAuth->currentUser();
    std::string providerId = credential.providerId;
    _firebaseAuth->linkWithCredential(
        credential, [this, self = shared_from_this(), providerName, providerId, credential, before, callback](SdkResult<IdentityUser> r) {
                const std::string prefix = "LinkWithCredentialAsync with " + providerName;
            if (r.status == SdkStatus::Cancelled) {
                Debugger::LogError(prefix + " was canceled.");
                Report(providerId, false, "LINK_CANCELED");
                Answer(callback);
            } else if (r.status == SdkStatus::Failed && r.errorCode == ErrorDuplicateUser) {
                std::string error = ErrorText(r.errorCode, r.error);
                Debugger::LogError(prefix + " failed: " + error);
                Report(providerId, false, "LINK_EXCEPTION:" + error);
                int sn;
                {
                    // Both fields and the number change under one lock, so they always describe
                    // the same clash. A later clash overwrites them: after clashes 1 and 2, a
                    // script that still holds 1 is refused.
                    std::lock_guard lock(m_ClashMutex);
                    _prevUser = before;
                    _currentCredential = credential;
                    sn = ++_duplicateSn;
                }
                // For the third clash the script gets 10 and 3, and passes the 3 back to
                // SignInWithTheDuplicateCredential. Two arguments mark this outcome, since the
                // other answers carry none or one.
                Answer(callback, int32_t(ErrorDuplicateUser), int32_t(sn));
            } else if (r.status == SdkStatus::Failed) {
                std::string error = ErrorText(r.errorCode, r.error);
                Debugger::LogError(prefix + " encountered an error: " + error);
                // A different prefix from the clash above, so the two kinds of failure can be told
                // apart in the reports.
                Report(providerId, false, "LINK_ERROR:" + error);
                Answer(callback);
            } else {
                Log::Info(std::string(providerName == "google" ? "Sign in Google Success: " : "Sign in facebook Success: ") +
                          r.value.uid);
                Report(providerId, true, "SIGN_IN_SUCCESS");
                // Looked up in the user that the link returned. If the provider is not listed
                // there, the script gets an empty answer even though success has been reported.
                auto provider = FindProvider(r.value, providerId);
                if (provider) Answer(callback, *provider);
                else Answer(callback);
            }
        });
}

// Settles the clash that LinkCredential numbered: signIn true signs in with the kept credential,
// false gives the clash up and forgets it.
void AuthManager::State::SignInWithTheDuplicateCredential(int sn, bool signIn, Callback callback) {
    std::optional<IdentityCredential> credential;
    bool prevUser;
    {
        std::lock_guard lock(m_ClashMutex);
        // An outdated number is answered with nothing and leaves the newer clash pending.
        if (!isGlobal() || !_firebaseAuth || sn != _duplicateSn) {
            Answer(callback);
            return;
        }
        // Copied, because a new clash may replace the field while the sign-in is still running.
        credential = _currentCredential;
        prevUser = _prevUser.has_value();
    }
    // Also catches a number that matches but has nothing behind it: 0 before the first clash, or
    // one that has already been settled.
    if (!signIn || !credential || !prevUser) {
        std::lock_guard lock(m_ClashMutex);
        _prevUser.reset();
        _currentCredential.reset();
        Answer(callback);
        return;
    }
    // Started with m_ClashMutex released: it is not recursive and the continuation locks it again,
    // which would hang if the service answered within this call.
    _firebaseAuth->signInWithCredential(*credential, [this, self = shared_from_this(), credential, callback](SdkResult<IdentityUser> r) {
        if (r.status == SdkStatus::Cancelled) {
            Debugger::LogError("SignInWithTheDuplicateCredential was canceled.");
            // A cancelled or failed sign-in keeps the credential, so the script can try again with
            // the same number.
            Answer(callback);
        } else if (r.status == SdkStatus::Failed) {
            Debugger::LogError("SignInWithTheDuplicateCredential encountered an error: " + ErrorText(r.errorCode, r.error));
            Answer(callback);
        } else {
            Log::Info("SignInWithTheDuplicateCredential success: uid=" + r.value.uid + ", provider=" + credential->providerId);
            auto provider = FindProvider(r.value, credential->providerId);
            if (provider) Answer(callback, *provider);
            else Answer(callback);
            std::lock_guard lock(m_ClashMutex);
            // A newer clash may have replaced the one settled here; it stays pending.
            if (_currentCredential && _currentCredential->token == credential->token) {
                _currentCredential.reset();
                _prevUser.reset();
            }
        }
    });
}

void AuthManager::State::UnlinkProvider(const std::string& providerId, Callback callback) {
    if (!isGlobal() || !_firebaseAuth) {
        Answer(callback);
        return;
    }
    // A provider that is not linked, or no signed-in user at all, counts as already unlinked: the
    // id comes back just as after a real unlink.
    if (!GetProvider(providerId)) {
        Answer(callback, providerId);
        return;
    }
    _firebaseAuth->unlink(providerId, [this, self = shared_from_this(), providerId, callback](SdkResult<IdentityUser> r) {
        if (r.status == SdkStatus::Cancelled) {
            Debugger::LogError("UnlinkAsync was canceled.");
            Answer(callback);
        } else if (r.status == SdkStatus::Failed) {
            Debugger::LogError("UnlinkAsync encountered an error: " + ErrorText(r.errorCode, r.error));
            Answer(callback);
        } else {
            Log::Info("Unlink provider: " + providerId);
            Answer(callback, providerId);
        }
    });
}

// Still returns the last number after that clash is settled; hasPendingClash tells whether one is
// open.
int AuthManager::duplicateSn() const {
    std::lock_guard lock(m_State->m_ClashMutex);
    return m_State->_duplicateSn;
}

// Turns false after a declined or a successful settlement, not after a failed one.
bool AuthManager::hasPendingClash() const {
    std::lock_guard lock(m_State->m_ClashMutex);
    return m_State->_currentCredential.has_value();
}

size_t AuthManager::pendingAnswers() const {
    std::lock_guard lock(m_State->_lockObject);
    return m_State->_authEvents.size();
}

}  // namespace bv::fw
