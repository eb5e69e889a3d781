#pragma once
// The sign-in service as the framework sees it: a current user with provider entries, anonymous
// sign-in, sign-in and linking with a provider credential, identity tokens and unlinking.
// Completions arrive on the service's own thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SdkResult.h"

namespace bv {

struct IdentityProviderEntry {
    std::string providerId;
    std::string userId;
    std::string email;
    std::string displayName;
    std::string photoUrl;  // empty when the provider has no photo
};

struct IdentityUser {
    std::string uid;
    bool anonymous = true;
    // In the service's order; the first entry is the service's own ("firebase").
    std::vector<IdentityProviderEntry> providers;
};

struct IdentityCredential {
    std::string providerId;
    std::string token;  // Google: the ID token; Facebook: the access token string
};

class IdentityService {
public:
    static constexpr const char* kGoogleProviderId = "google.com";
    static constexpr const char* kFacebookProviderId = "facebook.com";
    static constexpr const char* kServiceProviderId = "firebase";
    // The credential belongs to another account.
    static constexpr int kErrorCredentialAlreadyInUse = 10;

    virtual ~IdentityService() = default;

    // A snapshot; nothing when no user is signed in.
    virtual std::optional<IdentityUser> currentUser() const = 0;
    virtual void signInAnonymously(SdkCompletion<IdentityUser> done) = 0;
    // Replaces the current user by the account that owns the credential (made when none does).
    virtual void signInWithCredential(IdentityCredential credential, SdkCompletion<IdentityUser> done) = 0;
    virtual void linkWithCredential(IdentityCredential credential, SdkCompletion<IdentityUser> done) = 0;
    virtual void unlink(std::string providerId, SdkCompletion<IdentityUser> done) = 0;
    virtual void getIdToken(bool forceRefresh, SdkCompletion<std::string> done) = 0;
    virtual void signOut() = 0;

    // The process-wide instance; the local backend under the data root unless one was installed.
    static IdentityService& Instance();
    static void Install(std::unique_ptr<IdentityService> service);
};

}  // namespace bv
