/*
 * Turns analytics calls into JSON objects and hands them to a JsonLinesSink. A recording method
 * starts from Line, which stamps the number, time and operation name, adds its arguments as
 * further keys and appends the result; flush and checkAndFixDependencies write no line.
 * LocalAppsFlyer also carries data the other way: attribution and conversion strings wait in
 * m_Pending until startSDK has run with a receiver set, then reach that receiver through
 * MainThreadDispatcher. initSDK belongs before startSDK, because storing the receiver does not by
 * itself post what is waiting.
 */
#include "engine/platform/LocalAnalyticsSdks.h"

#include <atomic>
#include <chrono>

#include "engine/platform/MainThreadDispatcher.h"

namespace bv {
namespace {

// seq orders the lines of all four services, so a reader can tell the order of the fan-out.
nlohmann::ordered_json Line(const char* op) {
    // One counter for the whole process, atomic because lines may be built on several threads. The
    // increment comes first, so the first line gets 1. The number is taken when the line is built,
    // not when it is appended, so sort by seq rather than by position in a file.
    static std::atomic<uint64_t> seq{0};
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return nlohmann::ordered_json{{"seq", ++seq}, {"ts", ms.count()}, {"op", op}};
}

// Starting from object() makes an empty list come out as {} instead of null. Should a key come
// twice, the later value replaces the earlier one and the key keeps its first position.
nlohmann::ordered_json Pairs(const TextPairs& values) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : values) j[k] = v;
    return j;
}

}  // namespace

// Parsing with exceptions off gives a discarded value for malformed text, which is not an object
// and so ends as {}. Valid JSON of another kind is treated the same way: "[1,2]" also gives {}, so
// callers can look up keys without checking the type first.
nlohmann::ordered_json AppsFlyerSdk::CallbackStringToDictionary(const std::string& text) {
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    return j.is_object() ? j : nlohmann::ordered_json::object();
}

void LocalThinkingAnalytics::enableAutoTrack(int mask, const std::string& appId) {
    auto l = Line("enableAutoTrack");
    l["mask"] = mask;
    l["appId"] = appId;
    m_Sink.append(l);
}

// Leaves the "properties" key out altogether, while the overload below writes it even when the
// properties are empty, so a reader can tell the two calls apart.
void LocalThinkingAnalytics::track(const std::string& event, const std::string& appId) {
    auto l = Line("track");
    l["event"] = event;
    l["appId"] = appId;
    m_Sink.append(l);
}

void LocalThinkingAnalytics::track(const std::string& event, const nlohmann::ordered_json& properties,
                                   const std::string& appId) {
    auto l = Line("track");
    l["event"] = event;
    l["properties"] = properties;
    l["appId"] = appId;
    m_Sink.append(l);
}

void LocalThinkingAnalytics::userSet(const nlohmann::ordered_json& properties, const std::string& appId) {
    auto l = Line("userSet");
    l["properties"] = properties;
    l["appId"] = appId;
    m_Sink.append(l);
}

// Only records the account id. No login state is kept here, so later track lines do not carry it;
// a reader has to follow the login and logout lines in seq order.
void LocalThinkingAnalytics::login(const std::string& accountId, const std::string& appId) {
    auto l = Line("login");
    l["accountId"] = accountId;
    l["appId"] = appId;
    m_Sink.append(l);
}

void LocalThinkingAnalytics::logout(const std::string& appId) {
    auto l = Line("logout");
    l["appId"] = appId;
    m_Sink.append(l);
}

// Adds no line of its own and flushes the whole sink whatever appId is. The count is what
// flushCount reports.
void LocalThinkingAnalytics::flush(const std::string& appId) {
    ++m_Flushes;
    m_Sink.flush();
}

void LocalAppsFlyer::initSDK(const std::string& devKey, const std::string& appId, AppsFlyerReceiver* receiver) {
    auto l = Line("initSDK");
    l["appId"] = appId;  // the dev key is a secret of the game's account: never written down
    l["devKeySet"] = !devKey.empty();
    m_Sink.append(l);
    // The line is appended before the lock is taken, so m_Mutex is not held during the sink's
    // work. The receiver is kept as a bare pointer: its owner must call detach before destroying
    // it.
    std::lock_guard lock(m_Mutex);
    m_Receiver = receiver;
}

void LocalAppsFlyer::setAppInviteOneLinkID(const std::string& id) {
    auto l = Line("setAppInviteOneLinkID");
    l["id"] = id;
    m_Sink.append(l);
}

void LocalAppsFlyer::setIsDebug(bool debug) {
    auto l = Line("setIsDebug");
    l["debug"] = debug;
    m_Sink.append(l);
    std::lock_guard lock(m_Mutex);
    m_Debug = debug;
}

void LocalAppsFlyer::startSDK() {
    m_Sink.append(Line("startSDK"));
    std::lock_guard lock(m_Mutex);
    m_Started = true;
    // Posts what arrived before the start. With two deliveries queued and a receiver set, both are
    // posted here in arrival order; a third, made later, is posted directly from deliver.
    flushPendingLocked();
}

void LocalAppsFlyer::setCustomerUserId(const std::string& id) {
    auto l = Line("setCustomerUserId");
    l["id"] = id;
    m_Sink.append(l);
}

void LocalAppsFlyer::sendEvent(const std::string& event, const TextPairs& values) {
    auto l = Line("sendEvent");
    l["event"] = event;
    l["values"] = Pairs(values);
    m_Sink.append(l);
}

void LocalAppsFlyer::log(const std::string& method, const std::string& text) {
    auto l = Line("log");
    l["method"] = method;
    l["text"] = text;
    m_Sink.append(l);
}

void LocalAppsFlyer::deliverAppOpenAttribution(const std::string& attributionJson) { deliver(Kind::AppOpen, attributionJson); }

void LocalAppsFlyer::deliverConversionData(const std::string& conversionJson) { deliver(Kind::Conversion, conversionJson); }

// Puts the data in the queue even when it could go out at once, so early and late deliveries take
// the same path and keep their order.
void LocalAppsFlyer::deliver(Kind kind, std::string data) {
    std::lock_guard lock(m_Mutex);
    m_Pending.emplace_back(kind, std::move(data));
    flushPendingLocked();
}

// The caller must hold m_Mutex. While the SDK is not started or has no receiver, it returns with
// the queue untouched, and a later startSDK or deliver tries again.
void LocalAppsFlyer::flushPendingLocked() {
    if (!m_Started || !m_Receiver) return;
    for (auto& [kind, data] : m_Pending) {
        // The task captures this, so the object must outlive tasks already posted. It also locks
        // m_Mutex, which is not recursive, so it must not run inside this call while the caller
        // still holds the lock.
        MainThreadDispatcher::Post([this, kind = kind, data = std::move(data)] {
            AppsFlyerReceiver* receiver;
            {
                // The receiver is read when the task runs, not when it is posted, so a detach in
                // between drops the data. The lock ends before the callback, which lets the
                // receiver call detach or isStarted without deadlocking.
                std::lock_guard lock(m_Mutex);
                receiver = m_Receiver;
            }
            if (!receiver) return;
            if (kind == Kind::AppOpen) receiver->onAppOpenAttribution(data);
            else receiver->onConversionDataSuccess(data);
        });
    }
    // The strings were moved into the tasks; leaving the entries would deliver empty data on the
    // next flush.
    m_Pending.clear();
}

void LocalAppsFlyer::detach(AppsFlyerReceiver* receiver) {
    std::lock_guard lock(m_Mutex);
    // The comparison keeps a late detach of an old receiver from removing a newer one set by
    // another initSDK.
    if (m_Receiver == receiver) m_Receiver = nullptr;
}

bool LocalAppsFlyer::isStarted() const {
    std::lock_guard lock(m_Mutex);
    return m_Started;
}

bool LocalAppsFlyer::isDebug() const {
    std::lock_guard lock(m_Mutex);
    return m_Debug;
}

void LocalFirebaseAnalytics::checkAndFixDependencies(std::function<void(std::string status)> done) {
    // Copies the status at the time of the call, so a setDependencyStatus made afterwards does not
    // change an answer already posted. done is called without a check and must not be empty.
    MainThreadDispatcher::Post([status = m_Status, done = std::move(done)] { done(status); });
}

void LocalFirebaseAnalytics::logEvent(const std::string& name) {
    auto l = Line("logEvent");
    l["name"] = name;
    m_Sink.append(l);
}

void LocalFirebaseAnalytics::logEvent(const std::string& name, const std::string& parameter, int64_t value) {
    // Naming the vector type selects the list overload below, so a single parameter is recorded in
    // the same shape as several: an array with one name and value object.
    logEvent(name, std::vector<FirebaseParameter>{{parameter, value}});
}

void LocalFirebaseAnalytics::logEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    logEvent(name, std::vector<FirebaseParameter>{{parameter, value}});
}

void LocalFirebaseAnalytics::logEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters) {
    auto l = Line("logEvent");
    l["name"] = name;
    // ordered_json keeps its keys in a vector, so adding another key to l could move the array and
    // leave list dangling. Finish filling list before touching l again. An empty parameter list is
    // written as [].
    auto& list = l["parameters"] = nlohmann::ordered_json::array();
    for (auto& p : parameters) list.push_back({{"name", p.name}, {"value", p.value}});
    m_Sink.append(l);
}

void LocalFirebaseAnalytics::setUserId(const std::string& id) {
    auto l = Line("setUserId");
    l["id"] = id;
    m_Sink.append(l);
}

void LocalFirebaseAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    auto l = Line("setUserProperty");
    l["name"] = name;
    l["value"] = value;
    m_Sink.append(l);
}

void LocalFlurry::build(const FlurryOptions& options, const std::string& apiKey) {
    auto l = Line("build");
    l["crashReporting"] = options.crashReporting;
    l["logging"] = options.logging;
    l["logLevel"] = options.logLevel;
    l["messaging"] = options.messaging;
    l["apiKeySet"] = !apiKey.empty();  // a secret: never written down
    m_Sink.append(l);
}

void LocalFlurry::setReportLocation(bool on) {
    auto l = Line("setReportLocation");
    l["on"] = on;
    m_Sink.append(l);
}

void LocalFlurry::setVersionName(const std::string& version) {
    auto l = Line("setVersionName");
    l["version"] = version;
    m_Sink.append(l);
}

void LocalFlurry::setUserId(const std::string& id) {
    auto l = Line("setUserId");
    l["id"] = id;
    m_Sink.append(l);
}

void LocalFlurry::logEvent(const std::string& event) {
    auto l = Line("logEvent");
    l["event"] = event;
    m_Sink.append(l);
}

void LocalFlurry::logEvent(const std::string& event, const TextPairs& values) {
    auto l = Line("logEvent");
    l["event"] = event;
    l["values"] = Pairs(values);
    m_Sink.append(l);
}

void LocalFlurry::setUserProperty(const std::string& name, const std::string& value) {
    auto l = Line("setUserProperty");
    l["name"] = name;
    l["value"] = value;
    m_Sink.append(l);
}

void LocalFlurry::setMessagingListener(std::shared_ptr<FlurryMessagingSdkListener> listener) {
    // Replaces the earlier listener, and a null pointer clears it. The recorded line does not say
    // which of the two happened.
    m_Listener = std::move(listener);
    m_Sink.append(Line("setMessagingListener"));
}

}  // namespace bv
