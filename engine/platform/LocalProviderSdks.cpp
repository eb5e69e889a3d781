/*
 * Answers Google and Facebook logins from a configurable account and outcome, without showing a
 * dialog. On success both put the account's claims into a token from MakeLocalToken, in the form
 * LocalIdentityService reads back. Google passes the token to the completion; Facebook stores it,
 * and the caller fetches it with currentAccessToken once done has run. Settings are shared with
 * the answering thread under m_Mutex.
 */
#include "engine/platform/LocalProviderSdks.h"

#include <stdexcept>

#include "engine/platform/IdentityService.h"

namespace bv {
namespace {

// The identity service needs "provider" to match the credential and "id" to be non-empty; the rest
// fills the user's profile.
nlohmann::json Claims(const char* provider, const LocalProviderAccount& a) {
    return {{"provider", provider}, {"id", a.id}, {"email", a.email}, {"name", a.name}, {"photo", a.photo}};
}

}  // namespace

LocalGoogleSignIn::LocalGoogleSignIn() : m_Account{"local-google-player", "player@gmail.example", "Local Player", ""} {}

void LocalGoogleSignIn::setConfiguration(const GoogleSignInConfiguration& configuration) {
    std::lock_guard lock(m_Mutex);
    m_Configuration = configuration;
}

std::optional<GoogleSignInConfiguration> LocalGoogleSignIn::configuration() const {
    std::lock_guard lock(m_Mutex);
    return m_Configuration;
}

void LocalGoogleSignIn::setAccount(LocalProviderAccount account) {
    std::lock_guard lock(m_Mutex);
    m_Account = std::move(account);
}

void LocalGoogleSignIn::setOutcome(SdkOutcome outcome, std::string error) {
    std::lock_guard lock(m_Mutex);
    m_Outcome = outcome;
    m_Error = error.empty() ? "the local Google sign-in was told to fail" : std::move(error);
}

void LocalGoogleSignIn::signIn(SdkCompletion<std::string> done) {
    std::lock_guard lock(m_Mutex);
    // Thrown on the caller's thread, and done is not called in that case.
    if (!m_Configuration) throw std::runtime_error("GoogleSignIn.Configuration must be set before signing in");
    GoogleSignInConfiguration config = *m_Configuration;
    // Account, outcome and configuration are copied now, so later setter calls do not alter a
    // sign-in already queued.
    m_Thread.post([config, account = m_Account, outcome = m_Outcome, error = m_Error, done = std::move(done)] {
        if (outcome == SdkOutcome::Cancel) return done(SdkResult<std::string>::Cancel());
        if (outcome == SdkOutcome::Fail) return done(SdkResult<std::string>::Fail(8, error));
        // Checked after the forced outcomes, so a Cancel or Fail hides a missing client id. With
        // RequestIdToken off, an empty id passes and becomes an empty "aud".
        if (config.RequestIdToken && config.WebClientId.empty())
            return done(SdkResult<std::string>::Fail(10, "DEVELOPER_ERROR: an ID token needs the web client id"));
        nlohmann::json claims = Claims(IdentityService::kGoogleProviderId, account);
        claims["aud"] = config.WebClientId;
        done(SdkResult<std::string>::Ok(MakeLocalToken(claims)));
    });
}

LocalFacebookSdk::LocalFacebookSdk() : m_Account{"local-facebook-player", "player@facebook.example", "Local Player", ""} {}

void LocalFacebookSdk::init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    m_Thread.post([this, onInitComplete = std::move(onInitComplete)] {
        // Set before the callback, so code run from it already finds the SDK initialized.
        m_Initialized = true;
        if (onInitComplete) onInitComplete();
    });
    (void)onHideGame;  // the game is never hidden by a local dialog
}

void LocalFacebookSdk::logInWithReadPermissions(const std::vector<std::string>& permissions, std::function<void()> done) {
    std::lock_guard lock(m_Mutex);
    m_LastPermissions = permissions;
    // Unlike Google's signIn, the account and outcome are read when the task runs. Posting under
    // the lock is fine for a task on another thread: it waits at inner until this method returns.
    m_Thread.post([this, permissions, done = std::move(done)] {
        {
            std::lock_guard inner(m_Mutex);
            if (m_Outcome == SdkOutcome::Succeed)
                m_Token = FacebookAccessToken{MakeLocalToken(Claims(IdentityService::kFacebookProviderId, m_Account)),
                                              m_Account.id, permissions};
            else
                m_Token.reset();
        }
        // Called after inner is released, because done carries no result and the caller is
        // expected to ask isLoggedIn, which takes the same lock.
        if (done) done();
    });
}

bool LocalFacebookSdk::isLoggedIn() const {
    std::lock_guard lock(m_Mutex);
    return m_Token.has_value();
}

std::optional<FacebookAccessToken> LocalFacebookSdk::currentAccessToken() const {
    std::lock_guard lock(m_Mutex);
    return m_Token;
}

void LocalFacebookSdk::setAccount(LocalProviderAccount account) {
    std::lock_guard lock(m_Mutex);
    m_Account = std::move(account);
}

void LocalFacebookSdk::setOutcome(SdkOutcome outcome) {
    std::lock_guard lock(m_Mutex);
    m_Outcome = outcome;
}

std::vector<std::string> LocalFacebookSdk::lastPermissions() const {
    std::lock_guard lock(m_Mutex);
    return m_LastPermissions;
}

}  // namespace bv
