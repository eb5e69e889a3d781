/*
 * Simulates two sign-in SDKs whose answers are chosen beforehand with setAccount() and
 * setOutcome() and delivered through an SdkThread. Each class pairs a mutex for its settings with
 * that worker thread. drain() waits for answers still under way, and both destructors call it
 * before any member is destroyed.
 */
#pragma once
// Google Sign-In and the Facebook SDK on this machine: each returns the provider account it was
// given (or cancels, or fails, as told), answering on a thread of its own.
#include <atomic>
#include <mutex>
#include <optional>

#include "engine/platform/LocalToken.h"
#include "engine/platform/ProviderSdks.h"
#include "engine/platform/SdkThread.h"

namespace bv {

class LocalGoogleSignIn : public GoogleSignInSdk {
public:
    LocalGoogleSignIn();
    ~LocalGoogleSignIn() override { m_Thread.drain(); }
    void setConfiguration(const GoogleSignInConfiguration& configuration) override;
    std::optional<GoogleSignInConfiguration> configuration() const override;
    void signIn(SdkCompletion<std::string> done) override;

    void setAccount(LocalProviderAccount account);
    void setOutcome(SdkOutcome outcome, std::string error = {});
    void drain() { m_Thread.drain(); }

private:
    // Mutable so that the const getter can lock it too.
    mutable std::mutex m_Mutex;
    // Empty until setConfiguration(); the interface has signIn() throw in that state.
    std::optional<GoogleSignInConfiguration> m_Configuration;
    LocalProviderAccount m_Account;
    SdkOutcome m_Outcome = SdkOutcome::Succeed;
    std::string m_Error;
    // Declared last, so it is destroyed first: its destructor joins the worker while the mutex and
    // the fields a job may use still exist.
    SdkThread m_Thread{"google sign-in"};
};

class LocalFacebookSdk : public FacebookSdk {
public:
    LocalFacebookSdk();
    ~LocalFacebookSdk() override { m_Thread.drain(); }
    bool isInitialized() const override { return m_Initialized; }
    void init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void activateApp() override { ++m_Activations; }
    void logInWithReadPermissions(const std::vector<std::string>& permissions, std::function<void()> done) override;
    bool isLoggedIn() const override;
    std::optional<FacebookAccessToken> currentAccessToken() const override;

    void setAccount(LocalProviderAccount account);
    void setOutcome(SdkOutcome outcome);
    int activations() const { return m_Activations; }
    std::vector<std::string> lastPermissions() const;
    void drain() { m_Thread.drain(); }

private:
    mutable std::mutex m_Mutex;
    // Atomic because isInitialized() reads it without taking m_Mutex; m_Activations is atomic for
    // the same reason.
    std::atomic<bool> m_Initialized{false};
    std::atomic<int> m_Activations{0};
    LocalProviderAccount m_Account;
    SdkOutcome m_Outcome = SdkOutcome::Succeed;
    std::optional<FacebookAccessToken> m_Token;
    std::vector<std::string> m_LastPermissions;
    // Last for the same reason as in LocalGoogleSignIn: the worker must be joined before the token
    // and account go.
    SdkThread m_Thread{"facebook sdk"};
};

}  // namespace bv
