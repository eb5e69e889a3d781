/*
 * Keeps one set of local vendor backends in a mutex-guarded slot and routes the SDK interfaces'
 * Instance() calls to it. Identity, Google and Facebook lookups prefer an installed replacement;
 * analytics and share lookups go straight to the slot, which Ensure() fills on first use. A new
 * set creates its sinks, then the backends that write to them, then applies the JSON settings.
 * Configure() and Reset() drain the backends' threads without the slot's lock, then swap or drop
 * the set under it. References handed out earlier end with the set they came from.
 */
#include "engine/platform/LocalServices.h"

#include <filesystem>

#include "engine/core/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/MainThreadDispatcher.h"

namespace bv {
namespace {

// A function-local static, so the slot exists at the first call, even one made while other globals
// are being initialized.
std::unique_ptr<LocalServices>& Slot() {
    static std::unique_ptr<LocalServices> services;
    return services;
}
// Recursive because the services are built and destroyed with it held: a lookup made on the same
// thread in the meantime locks it again, where a plain mutex would deadlock.
std::recursive_mutex& SlotMutex() {
    static std::recursive_mutex m;
    return m;
}

// Installed replacements of the local backends (a device build's real SDKs, or a test's).
std::unique_ptr<IdentityService>& InstalledIdentity() {
    static std::unique_ptr<IdentityService> s;
    return s;
}
std::unique_ptr<GoogleSignInSdk>& InstalledGoogle() {
    static std::unique_ptr<GoogleSignInSdk> s;
    return s;
}
std::unique_ptr<FacebookSdk>& InstalledFacebook() {
    static std::unique_ptr<FacebookSdk> s;
    return s;
}

// Gives an empty string for a non-object, a missing key or a value that is not text, so callers
// test only for empty. contains() comes first because a const operator[] must not be used with an
// absent key.
std::string Text(const nlohmann::json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// True only when out was set. An absent key is false without a log, since the setting is optional;
// a wrong value such as 3 or "Succeed" is logged and leaves out as it was.
bool Outcome(const nlohmann::json& j, const char* key, SdkOutcome& out) {
    if (!j.is_object() || !j.contains(key)) return false;
    if (j[key].is_string() && ParseSdkOutcome(j[key].get<std::string>(), out)) return true;
    Log::Error(std::string("LocalServices: \"") + key + "\" must be \"succeed\", \"cancel\" or \"fail\"");
    return false;
}

}  // namespace

// The match is exact and case-sensitive; on false, out is not written.
bool ParseSdkOutcome(const std::string& text, SdkOutcome& out) {
    if (text == "succeed") out = SdkOutcome::Succeed;
    else if (text == "cancel") out = SdkOutcome::Cancel;
    else if (text == "fail") out = SdkOutcome::Fail;
    else return false;
    return true;
}

const char* ToString(ShareResult result) {
    switch (result) {
        case ShareResult::Shared: return "Shared";
        case ShareResult::NotShared: return "NotShared";
        default: return "Unknown";
    }
}

IdentityService& IdentityService::Instance() {
    // An installed service wins and Ensure() is not reached, so this lookup does not build the
    // local set.
    if (auto& s = InstalledIdentity()) return *s;
    return LocalServices::Ensure().identity();
}
// Installing null goes back to the local backend. The previous replacement is destroyed here, so
// references to it from Instance() must no longer be in use.
void IdentityService::Install(std::unique_ptr<IdentityService> service) { InstalledIdentity() = std::move(service); }

GoogleSignInSdk& GoogleSignInSdk::Instance() {
    if (auto& s = InstalledGoogle()) return *s;
    return LocalServices::Ensure().google();
}
void GoogleSignInSdk::Install(std::unique_ptr<GoogleSignInSdk> sdk) { InstalledGoogle() = std::move(sdk); }

FacebookSdk& FacebookSdk::Instance() {
    if (auto& s = InstalledFacebook()) return *s;
    return LocalServices::Ensure().facebook();
}
void FacebookSdk::Install(std::unique_ptr<FacebookSdk> sdk) { InstalledFacebook() = std::move(sdk); }

ThinkingAnalyticsSdk& AnalyticsSdks::Thinking() { return LocalServices::Ensure().thinking(); }
AppsFlyerSdk& AnalyticsSdks::AppsFlyer() { return LocalServices::Ensure().appsFlyer(); }
FirebaseAnalyticsSdk& AnalyticsSdks::Firebase() { return LocalServices::Ensure().firebase(); }
FlurrySdk& AnalyticsSdks::Flurry() { return LocalServices::Ensure().flurry(); }
ShareSheet& ShareSheet::Instance() { return LocalServices::Ensure().share(); }

void LocalShareSheet::share(const std::string& text, const std::string& title, const std::string& subject,
                            std::function<void(ShareResult, std::string target)> done) {
    // The request is recorded and flushed before the answer is posted, so a completion that reads
    // the record finds its own share in it.
    m_Record.append({{"op", "share"}, {"text", text}, {"title", title}, {"subject", subject}});
    m_Record.flush();
    ShareResult result;
    std::string target;
    {
        // The answer is fixed now, not when the job runs: a setResult() made after this call
        // affects later shares only. The job carries copies and needs no lock.
        std::lock_guard lock(m_Mutex);
        result = m_Result;
        // A target is reported only for Shared; with NotShared or Unknown the completion gets an
        // empty one, whatever m_Target holds.
        target = result == ShareResult::Shared ? m_Target : std::string();
    }
    m_Thread.post([result, target, done = std::move(done)] {
        if (done) done(result, target);
    });
}

// Both fields change under one lock, so share() cannot pair a new result with an old target.
void LocalShareSheet::setResult(ShareResult result, std::string target) {
    std::lock_guard lock(m_Mutex);
    m_Result = result;
    m_Target = std::move(target);
}

// Registers three static Java methods with the bridge, backed by the table. The handlers capture
// this, so the object must stay at its address until the destructor unregisters them.
LocalCacheData::LocalCacheData(const std::string& path)
    : m_Db(path, "CREATE TABLE IF NOT EXISTS data(k TEXT PRIMARY KEY, v TEXT NOT NULL);") {
    // Each handler keeps its own copy of this check, as the local variable ends with the
    // constructor. m_Failing is read at call time, so setFailing() takes effect on handlers
    // already registered.
    auto guard = [this](const char* method) {
        if (m_Failing) throw JavaException(std::string("java.lang.IllegalStateException: CacheData.") + method + " failed");
    };
    AndroidBridge::RegisterStatic(JAVA_CLASS, "getLocalData", [this, guard](const std::vector<std::string>& a) -> std::optional<std::string> {
        guard("getLocalData");
        if (a.size() != 1) throw JavaException("java.lang.IllegalArgumentException: getLocalData(key)");
        // The key is bound as a parameter, so quotes in it cannot alter the SQL. query() throws
        // when the store could not be opened.
        auto rows = m_Db.query("SELECT v FROM data WHERE k=?", {a[0]});
        // An unknown key gives nullopt, which stays distinct from a stored empty string.
        if (rows.empty()) return std::nullopt;
        return rows[0][0];
    });
    AndroidBridge::RegisterStatic(JAVA_CLASS, "setLocalData", [this, guard](const std::vector<std::string>& a) -> std::optional<std::string> {
        guard("setLocalData");
        if (a.size() != 2) throw JavaException("java.lang.IllegalArgumentException: setLocalData(key, data)");
        // k is the primary key, so a second write with the same key replaces the first row instead
        // of failing.
        m_Db.exec("INSERT OR REPLACE INTO data(k, v) VALUES(?, ?)", {a[0], a[1]});
        return std::nullopt;
    });
    AndroidBridge::RegisterStatic(JAVA_CLASS, "cleanLocalData", [this, guard](const std::vector<std::string>& a) -> std::optional<std::string> {
        guard("cleanLocalData");
        if (a.size() != 1) throw JavaException("java.lang.IllegalArgumentException: cleanLocalData(key)");
        // Deleting an absent key matches no row and is not an error.
        m_Db.exec("DELETE FROM data WHERE k=?", {a[0]});
        return std::nullopt;
    });
}

// The body runs before m_Db is destroyed, so the handlers are unregistered while their database
// still exists.
LocalCacheData::~LocalCacheData() { AndroidBridge::UnregisterClass(JAVA_CLASS); }

LocalServices::LocalServices(std::string root, const nlohmann::json& config) : m_Root(std::move(root)) {
    std::error_code ec;
    // The error_code form does not throw when the directory cannot be made; construction goes on.
    std::filesystem::create_directories(m_Root, ec);
    // The sinks come first because the analytics backends take references to them. They are also
    // declared first in the class, so they are destroyed after those backends.
    m_ThinkingSink = std::make_unique<JsonLinesSink>(m_Root + "/ThinkingAnalytics.jsonl");
    m_AppsFlyerSink = std::make_unique<JsonLinesSink>(m_Root + "/AppsFlyer.jsonl");
    m_FirebaseSink = std::make_unique<JsonLinesSink>(m_Root + "/FirebaseAnalytics.jsonl");
    m_FlurrySink = std::make_unique<JsonLinesSink>(m_Root + "/Flurry.jsonl");
    m_Identity = std::make_unique<LocalIdentityService>(m_Root + "/" + LocalIdentityService::FILE_NAME);
    m_Google = std::make_unique<LocalGoogleSignIn>();
    m_Facebook = std::make_unique<LocalFacebookSdk>();
    m_Thinking = std::make_unique<LocalThinkingAnalytics>(*m_ThinkingSink);
    m_AppsFlyer = std::make_unique<LocalAppsFlyer>(*m_AppsFlyerSink);
    m_Firebase = std::make_unique<LocalFirebaseAnalytics>(*m_FirebaseSink);
    m_Flurry = std::make_unique<LocalFlurry>(*m_FlurrySink);
    m_Share = std::make_unique<LocalShareSheet>(m_Root + "/Shares.jsonl");
    m_CacheData = std::make_unique<LocalCacheData>(m_Root + "/CacheData.db");
    // Comes last, as it dereferences the backends created above.
    applyConfig(config);
}

// Drains before flushing, so that whatever the last jobs record is flushed as well. The members
// are destroyed only after both.
LocalServices::~LocalServices() {
    drain();
    flush();
}

void LocalServices::applyConfig(const nlohmann::json& config) {
    // Null means no settings, which is what Ensure() passes: every backend keeps its defaults.
    if (config.is_null()) return;
    // value() below throws on anything but an object, so other types must stop here.
    if (!config.is_object()) {
        Log::Error("LocalServices: the setting must be a JSON object");
        return;
    }
    // value() returns a copy whose life the const reference extends. A missing section becomes an
    // empty object, but one of the wrong type comes through as it is, hence the is_object() tests
    // further down.
    const nlohmann::json& id = config.value("identity", nlohmann::json::object());
    // Shared by the sections below and left unset here; it may be read only after Outcome()
    // returned true.
    SdkOutcome outcome;
    using Op = LocalIdentityService::Operation;
    const std::pair<const char*, Op> ops[] = {{"anonymous", Op::Anonymous}, {"signIn", Op::SignIn},
                                              {"link", Op::Link},           {"unlink", Op::Unlink},
                                              {"token", Op::Token}};
    for (auto& [key, op] : ops)
        if (Outcome(id, key, outcome)) m_Identity->setOutcome(op, outcome);
    if (id.is_object() && id.contains("accounts") && id["accounts"].is_array()) {
        for (auto& a : id["accounts"]) {
            std::string uid = Text(a, "uid"), provider = Text(a, "provider");
            // The empty fallback leaves a missing id empty, so the next check can reject the
            // entry. {"uid": "u1", "provider": "p"} is logged and skipped, and the entries after
            // it are still seeded.
            LocalProviderAccount account = ProviderAccountFromJson(a, {});
            if (uid.empty() || provider.empty() || account.id.empty()) {
                Log::Error("LocalServices: an identity account needs uid, provider and id");
                continue;
            }
            m_Identity->seedAccount(uid, provider, account);
        }
    }
    const nlohmann::json& google = config.value("google", nlohmann::json::object());
    if (Outcome(google, "outcome", outcome)) m_Google->setOutcome(outcome);
    // Here a missing id is acceptable: an account of {} gets the id "local-google-player" and
    // empty email, name and photo.
    if (google.is_object() && google.contains("account")) m_Google->setAccount(ProviderAccountFromJson(google["account"], "local-google-player"));
    const nlohmann::json& facebook = config.value("facebook", nlohmann::json::object());
    if (Outcome(facebook, "outcome", outcome)) m_Facebook->setOutcome(outcome);
    if (facebook.is_object() && facebook.contains("account"))
        m_Facebook->setAccount(ProviderAccountFromJson(facebook["account"], "local-facebook-player"));
    const nlohmann::json& share = config.value("share", nlohmann::json::object());
    if (share.is_object() && share.contains("result")) {
        std::string r = Text(share, "result");
        ShareResult result = r == "Shared" ? ShareResult::Shared : r == "NotShared" ? ShareResult::NotShared : ShareResult::Unknown;
        // An absent target gives "local.share", while one that is not text gives an empty string.
        // The target is read only when a result is present.
        m_Share->setResult(result, share.contains("target") ? Text(share, "target") : "local.share");
    }
    const nlohmann::json& analytics = config.value("analytics", nlohmann::json::object());
    std::string collector = Text(analytics, "collector");
    if (!collector.empty()) {
        // Only an unsigned integer is accepted as the batch size; -5, 2.5, "50" or a missing value
        // gives 200.
        size_t batch = analytics.is_object() && analytics.contains("batch") && analytics["batch"].is_number_unsigned()
                           ? analytics["batch"].get<size_t>()
                           : 200;
        // One endpoint per service, so a collector can tell them apart.
        if (collector.back() != '/') collector += '/';
        m_ThinkingSink->setCollector(collector + "ThinkingAnalytics", batch);
        m_AppsFlyerSink->setCollector(collector + "AppsFlyer", batch);
        m_FirebaseSink->setCollector(collector + "FirebaseAnalytics", batch);
        m_FlurrySink->setCollector(collector + "Flurry", batch);
    }
    // An absent or empty status leaves the backend's own default in place.
    if (!Text(analytics, "firebaseStatus").empty()) m_Firebase->setDependencyStatus(Text(analytics, "firebaseStatus"));
    const nlohmann::json& attribution = config.value("attribution", nlohmann::json::object());
    if (!Text(attribution, "conversion").empty()) m_AppsFlyer->deliverConversionData(Text(attribution, "conversion"));
    if (!Text(attribution, "appOpen").empty()) m_AppsFlyer->deliverAppOpenAttribution(Text(attribution, "appOpen"));
}

// NOTE: the backends' threads are drained before the slot is taken: a job still running may look
// the services up (the Facebook SDK's init completion does), which needs the slot's lock.
static void DrainCurrent() {
    // Current() has released the slot's lock by the time it returns, so drain() waits without
    // holding it.
    if (LocalServices* current = LocalServices::Current()) current->drain();
}

LocalServices& LocalServices::Configure(const std::string& dataRoot, const nlohmann::json& config) {
    DrainCurrent();
    std::lock_guard lock(SlotMutex());
    // The old set must be gone before the new one is built. Reset with the new object directly
    // would construct first and destroy afterwards, and the old LocalCacheData would then
    // unregister the Java class the new one had just registered. It also ends the old set's use of
    // its files, which may be the same ones.
    Slot().reset();
    Slot().reset(new LocalServices(dataRoot + "/" + DIR_NAME, config));
    return *Slot();
}

// The lock is held during construction, so two threads arriving together get one set, not two.
LocalServices& LocalServices::Ensure() {
    std::lock_guard lock(SlotMutex());
    if (!Slot()) Slot().reset(new LocalServices(Application::persistentDataPath() + "/" + DIR_NAME, nullptr));
    return *Slot();
}

// Never creates anything: null means no set exists. The lock covers only the read, so the pointer
// is good until the next Configure() or Reset().
LocalServices* LocalServices::Current() {
    std::lock_guard lock(SlotMutex());
    return Slot().get();
}

void LocalServices::Reset() {
    DrainCurrent();
    std::lock_guard lock(SlotMutex());
    Slot().reset();
    // Cleared last, because jobs finished by the drain may have queued main-thread work that
    // refers to the services just destroyed. Replacements set through Install() are left in place.
    MainThreadDispatcher::Clear();
}

// Names match exactly, and an unknown one throws instead of returning a fallback. "Shares" is the
// record owned by the share sheet, not one of the four analytics sinks.
JsonLinesSink& LocalServices::sink(const std::string& service) {
    if (service == "ThinkingAnalytics") return *m_ThinkingSink;
    if (service == "AppsFlyer") return *m_AppsFlyerSink;
    if (service == "FirebaseAnalytics") return *m_FirebaseSink;
    if (service == "Flurry") return *m_FlurrySink;
    if (service == "Shares") return m_Share->record();
    throw std::invalid_argument("no local analytics service named " + service);
}

void LocalServices::pump() {
    // The share record is left out: applyConfig() gives a collector to these four sinks only.
    for (auto* s : {m_ThinkingSink.get(), m_AppsFlyerSink.get(), m_FirebaseSink.get(), m_FlurrySink.get()}) s->pump();
}

void LocalServices::flush() {
    for (auto* s : {m_ThinkingSink.get(), m_AppsFlyerSink.get(), m_FirebaseSink.get(), m_FlurrySink.get()}) s->flush();
    m_Share->record().flush();
}

// Must not be called with the slot's lock held, since a job being waited for may need it. From a
// share completion the share sheet's own wait returns at once, so it does not wait for itself.
void LocalServices::drain() {
    m_Identity->drain();
    m_Google->drain();
    m_Facebook->drain();
    m_Share->drain();
}

}  // namespace bv
