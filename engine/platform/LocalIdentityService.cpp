/*
 * Plays an identity service over SQLite. Sign-in, link, unlink and token calls are queued on
 * m_Thread, where a task first asks applyRule whether to answer with a forced outcome, then reads
 * or changes the tables and calls done there. setCurrent writes the signed-in uid to the session
 * table and then to m_Current, so the next construction can restore it. m_Mutex guards m_Current,
 * m_Rules and m_TokenSerial and is not held during a query or a completion. signOut skips both the
 * queue and the rules.
 */
#include "engine/platform/LocalIdentityService.h"

#include <chrono>
#include <random>

#include "engine/core/Log.h"

namespace bv {
namespace {

// The primary key of links lets a provider account belong to one uid at a time. The table does not
// limit a uid to one link per provider; linkWithCredential checks that. session holds the
// signed-in uid under the key 'current'.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, anonymous INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS links(provider TEXT NOT NULL, provider_uid TEXT NOT NULL, uid TEXT NOT NULL,"
    " email TEXT, name TEXT, photo TEXT, PRIMARY KEY(provider, provider_uid));"
    "CREATE TABLE IF NOT EXISTS session(k TEXT PRIMARY KEY, v TEXT);";

// Error codes and texts of the service, as its SDK reports them.
constexpr int kErrorInvalidCredential = 17004;
constexpr int kErrorProviderAlreadyLinked = 17015;
constexpr int kErrorNoSuchProvider = 17016;
constexpr int kErrorNoUser = 17011;
constexpr int kErrorInternal = 17499;

std::string NewUid() {
    // One generator per thread, so no lock is needed.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string uid;
    // 26 upper-case letters, 26 lower-case letters and 10 digits make 62, which keeps the index
    // off the string's closing null.
    for (int i = 0; i < 28; ++i) uid += kChars[rng() % 62];
    return uid;
}

// Turns a NULL column into an empty string, so a missing email, name or photo reads the same as a
// blank one.
std::string Opt(const std::optional<std::string>& v) { return v.value_or(std::string()); }

}  // namespace

LocalIdentityService::LocalIdentityService(const std::string& storePath) : m_Db(storePath, kSchema) {
    try {
        auto rows = m_Db.query("SELECT v FROM session WHERE k='current'");
        // loadUser gives nullopt when the stored uid has no account row, and the service then
        // starts signed out.
        if (!rows.empty() && rows[0][0]) m_Current = loadUser(*rows[0][0]);
    } catch (const std::exception& e) {
        // A failed restore is logged and leaves nobody signed in. An exception from opening m_Db
        // happens before this body and goes to the caller.
        Log::Error(std::string("Local identity service: ") + e.what());
    }
}

// Queued tasks use this, so they must finish while the members still exist.
LocalIdentityService::~LocalIdentityService() { m_Thread.drain(); }

std::optional<IdentityUser> LocalIdentityService::currentUser() const {
    std::lock_guard lock(m_Mutex);
    return m_Current;
}

int LocalIdentityService::accountCount() const {
    auto& db = const_cast<SqliteDb&>(m_Db);
    auto rows = db.query("SELECT COUNT(*) FROM accounts");
    return rows.empty() ? 0 : std::stoi(Opt(rows[0][0]));
}

void LocalIdentityService::setOutcome(Operation op, SdkOutcome outcome, std::string error) {
    std::lock_guard lock(m_Mutex);
    // The enum value is the index, so a new Operation needs a larger m_Rules. The rule stays until
    // it is set again, and it is read when a task runs, so it also affects calls already queued.
    m_Rules[static_cast<size_t>(op)] = {outcome, error.empty() ? "the local identity service was told to fail" : error};
}

void LocalIdentityService::seedAccount(const std::string& uid, const std::string& providerId,
                                       const LocalProviderAccount& account) {
    // IGNORE keeps an existing account row as it is, including anonymous=1, which is why
    // linkWithCredential clears that flag itself.
    m_Db.exec("INSERT OR IGNORE INTO accounts(uid, anonymous) VALUES(?, 0)", {uid});
    // REPLACE hands the provider account to uid even if another uid had it. Callers who must not
    // take it over have to ask ownerOf first.
    m_Db.exec("INSERT OR REPLACE INTO links(provider, provider_uid, uid, email, name, photo) VALUES(?,?,?,?,?,?)",
              {providerId, account.id, uid, account.email, account.name, account.photo});
}

template <class T>
bool LocalIdentityService::applyRule(Operation op, const SdkCompletion<T>& done) {
    // Works on a copy so that done runs without the lock; a completion that calls currentUser
    // would otherwise deadlock. False means done has already been called, and the caller must
    // return without answering again.
    Rule rule;
    {
        std::lock_guard lock(m_Mutex);
        rule = m_Rules[static_cast<size_t>(op)];
    }
    if (rule.outcome == SdkOutcome::Cancel) done(SdkResult<T>::Cancel());
    else if (rule.outcome == SdkOutcome::Fail) done(SdkResult<T>::Fail(kErrorInternal, rule.error));
    return rule.outcome == SdkOutcome::Succeed;
}

std::optional<IdentityUser> LocalIdentityService::loadUser(const std::string& uid) {
    auto account = m_Db.query("SELECT anonymous FROM accounts WHERE uid=?", {uid});
    if (account.empty()) return std::nullopt;
    IdentityUser user;
    user.uid = uid;
    user.anonymous = Opt(account[0][0]) == "1";
    auto links = m_Db.query("SELECT provider, provider_uid, email, name, photo FROM links WHERE uid=? ORDER BY rowid", {uid});
    // The service itself comes first in the list, with the account's uid as its provider uid.
    // Email and name are borrowed from the first link in rowid order. For a user linked to Google
    // and then Facebook the list is service, Google, Facebook, and the service entry shows
    // Google's email.
    IdentityProviderEntry own{kServiceProviderId, uid, {}, {}, {}};
    if (!links.empty()) {
        own.email = Opt(links[0][2]);
        own.displayName = Opt(links[0][3]);
    }
    user.providers.push_back(own);
    for (auto& row : links)
        user.providers.push_back({Opt(row[0]), Opt(row[1]), Opt(row[2]), Opt(row[3]), Opt(row[4])});
    return user;
}

void LocalIdentityService::setCurrent(std::optional<IdentityUser> user) {
    // The table is written before m_Current, so if the write throws, the user in memory stays as
    // before.
    if (user) m_Db.exec("INSERT OR REPLACE INTO session(k, v) VALUES('current', ?)", {user->uid});
    else m_Db.exec("DELETE FROM session WHERE k='current'");
    std::lock_guard lock(m_Mutex);
    m_Current = std::move(user);
}

// nullopt means the provider account has not been claimed by any user.
std::optional<std::string> LocalIdentityService::ownerOf(const std::string& providerId, const std::string& providerUid) {
    auto rows = m_Db.query("SELECT uid FROM links WHERE provider=? AND provider_uid=?", {providerId, providerUid});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

std::optional<std::pair<std::string, LocalProviderAccount>> LocalIdentityService::accountOf(
    const IdentityCredential& credential) {
    auto claims = ReadLocalToken(credential.token);
    // The provider named inside the token must match the one the credential claims, so a Google
    // token passed as a Facebook credential is turned down.
    if (!claims || !claims->contains("provider") || (*claims)["provider"] != credential.providerId) return std::nullopt;
    LocalProviderAccount account = ProviderAccountFromJson(*claims, {});
    // The id becomes part of the key in links; an empty one would make different accounts share a
    // row.
    if (account.id.empty()) return std::nullopt;
    return std::make_pair(credential.providerId, account);
}

void LocalIdentityService::signInAnonymously(SdkCompletion<IdentityUser> done) {
    m_Thread.post([this, done = std::move(done)] {
        if (!applyRule(Operation::Anonymous, done)) return;
        try {
            // Makes a new account on every call, even when someone is signed in; the previous
            // account stays in the table.
            std::string uid = NewUid();
            m_Db.exec("INSERT INTO accounts(uid, anonymous) VALUES(?, 1)", {uid});
            setCurrent(loadUser(uid));
            done(SdkResult<IdentityUser>::Ok(*currentUser()));
        } catch (const std::exception& e) {
            done(SdkResult<IdentityUser>::Fail(kErrorInternal, e.what()));
        }
    });
}

void LocalIdentityService::signInWithCredential(IdentityCredential credential, SdkCompletion<IdentityUser> done) {
    m_Thread.post([this, credential = std::move(credential), done = std::move(done)] {
        if (!applyRule(Operation::SignIn, done)) return;
        try {
            auto account = accountOf(credential);
            if (!account) {
                done(SdkResult<IdentityUser>::Fail(kErrorInvalidCredential, "The supplied auth credential is malformed or has expired."));
                return;
            }
            auto owner = ownerOf(account->first, account->second.id);
            // The first sign-in with a provider account creates a non-anonymous user. Later ones
            // find the same uid through links and leave the stored email, name and photo
            // unchanged. The user signed in before is replaced, not merged.
            if (!owner) {
                owner = NewUid();
                seedAccount(*owner, account->first, account->second);
            }
            setCurrent(loadUser(*owner));
            done(SdkResult<IdentityUser>::Ok(*currentUser()));
        } catch (const std::exception& e) {
            done(SdkResult<IdentityUser>::Fail(kErrorInternal, e.what()));
        }
    });
}

void LocalIdentityService::linkWithCredential(IdentityCredential credential, SdkCompletion<IdentityUser> done) {
    m_Thread.post([this, credential = std::move(credential), done = std::move(done)] {
        if (!applyRule(Operation::Link, done)) return;
        try {
            auto current = currentUser();
            auto account = accountOf(credential);
            if (!current) {
                done(SdkResult<IdentityUser>::Fail(kErrorNoUser, "There is no user signed in."));
            } else if (!account) {
                done(SdkResult<IdentityUser>::Fail(kErrorInvalidCredential, "The supplied auth credential is malformed or has expired."));
            } else if (auto owner = ownerOf(account->first, account->second.id); owner && *owner != current->uid) {
                done(SdkResult<IdentityUser>::Fail(kErrorCredentialAlreadyInUse,
                                                   "This credential is already associated with a different user account."));
            } else if (!m_Db.query("SELECT 1 FROM links WHERE uid=? AND provider=?", {current->uid, account->first}).empty()) {
                done(SdkResult<IdentityUser>::Fail(kErrorProviderAlreadyLinked, "User has already been linked to the given provider."));
            } else {
                seedAccount(current->uid, account->first, account->second);
                // The uid stays the same when an anonymous user links, so whatever is keyed by it
                // still belongs to the player; only the flag changes.
                m_Db.exec("UPDATE accounts SET anonymous=0 WHERE uid=?", {current->uid});
                setCurrent(loadUser(current->uid));
                done(SdkResult<IdentityUser>::Ok(*currentUser()));
            }
        } catch (const std::exception& e) {
            done(SdkResult<IdentityUser>::Fail(kErrorInternal, e.what()));
        }
    });
}

void LocalIdentityService::unlink(std::string providerId, SdkCompletion<IdentityUser> done) {
    m_Thread.post([this, providerId = std::move(providerId), done = std::move(done)] {
        if (!applyRule(Operation::Unlink, done)) return;
        try {
            auto current = currentUser();
            if (!current) {
                done(SdkResult<IdentityUser>::Fail(kErrorNoUser, "There is no user signed in."));
                return;
            }
            m_Db.exec("DELETE FROM links WHERE uid=? AND provider=?", {current->uid, providerId});
            // The count belongs to the statement just run, so read it before any other. Zero means
            // the user had no link to that provider. Removing the last link does not make the
            // account anonymous again.
            if (m_Db.changes() == 0) {
                done(SdkResult<IdentityUser>::Fail(kErrorNoSuchProvider, "User was not linked to an account with the given provider."));
                return;
            }
            setCurrent(loadUser(current->uid));
            done(SdkResult<IdentityUser>::Ok(*currentUser()));
        } catch (const std::exception& e) {
            done(SdkResult<IdentityUser>::Fail(kErrorInternal, e.what()));
        }
    });
}

void LocalIdentityService::getIdToken(bool forceRefresh, SdkCompletion<std::string> done) {
    m_Thread.post([this, forceRefresh, done = std::move(done)] {
        if (!applyRule(Operation::Token, done)) return;
        auto current = currentUser();
        if (!current) {
            done(SdkResult<std::string>::Fail(kErrorNoUser, "There is no user signed in."));
            return;
        }
        int serial;
        {
            std::lock_guard lock(m_Mutex);
            // The serial starts at 0 in each run, so the first request makes it 1 even without
            // forceRefresh. Requests with false, false, true then carry 1, 1, 2. Only the serial
            // is reused: the token is built anew with the current time.
            if (forceRefresh || m_TokenSerial == 0) ++m_TokenSerial;
            serial = m_TokenSerial;
        }
        auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
        done(SdkResult<std::string>::Ok(MakeLocalToken(
            {{"iss", "local-identity"}, {"sub", current->uid}, {"iat", now.count()}, {"serial", serial}})));
    });
}

// Accounts and links stay, so signing in with a linked credential returns the same uid. An account
// without links cannot be reached that way again.
void LocalIdentityService::signOut() { setCurrent(std::nullopt); }

}  // namespace bv
