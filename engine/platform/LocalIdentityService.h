#pragma once
// The sign-in service on this machine: accounts and their provider links in SQLite under the data
// root, the signed-in user kept across runs, answers on a thread of its own. Each kind of call can
// be told to succeed, cancel or fail, so every path of a sign-in journey can be walked.
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/platform/IdentityService.h"
#include "engine/platform/LocalToken.h"
#include "engine/platform/SdkThread.h"
#include "engine/platform/SqliteDb.h"

namespace bv {

class LocalIdentityService : public IdentityService {
public:
    enum class Operation { Anonymous, SignIn, Link, Unlink, Token };
    static constexpr const char* FILE_NAME = "identity.db";

    explicit LocalIdentityService(const std::string& storePath);
    ~LocalIdentityService() override;

    std::optional<IdentityUser> currentUser() const override;
    void signInAnonymously(SdkCompletion<IdentityUser> done) override;
    void signInWithCredential(IdentityCredential credential, SdkCompletion<IdentityUser> done) override;
    void linkWithCredential(IdentityCredential credential, SdkCompletion<IdentityUser> done) override;
    void unlink(std::string providerId, SdkCompletion<IdentityUser> done) override;
    void getIdToken(bool forceRefresh, SdkCompletion<std::string> done) override;
    void signOut() override;

    void setOutcome(Operation op, SdkOutcome outcome, std::string error = {});
    // An account that already exists elsewhere (another device's player) owning a provider account.
    void seedAccount(const std::string& uid, const std::string& providerId, const LocalProviderAccount& account);
    // Waits until every answer asked for so far has been delivered.
    void drain() { m_Thread.drain(); }
    bool storeWasRebuilt() const { return m_Db.wasRebuilt(); }
    int accountCount() const;

private:
    struct Rule {
        SdkOutcome outcome = SdkOutcome::Succeed;
        std::string error;
    };
    template <class T>
    bool applyRule(Operation op, const SdkCompletion<T>& done);
    std::optional<IdentityUser> loadUser(const std::string& uid);
    void setCurrent(std::optional<IdentityUser> user);
    std::optional<std::string> ownerOf(const std::string& providerId, const std::string& providerUid);
    std::optional<std::pair<std::string, LocalProviderAccount>> accountOf(const IdentityCredential& credential);

    mutable std::mutex m_Mutex;
    std::optional<IdentityUser> m_Current;
    std::array<Rule, 5> m_Rules;
    int m_TokenSerial = 0;
    SqliteDb m_Db;
    SdkThread m_Thread{"identity service"};
};

}  // namespace bv
