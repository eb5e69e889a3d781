// Analytics on the four local services: start-up, fan-out and its order, once-only markers,
// collected parameters, attribution into the social manager, and the collector upload.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/io/WebRequest.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/services/ServiceBackends.h"
#include "tests/framework/services/ServicesFixture.h"
#include "tests/support/HttpTestServer.h"

namespace bv::fw::test {
namespace {

// Checks analytics through the records that the local services keep: tests call the manager and
// then read back the lines of each service. Calls merges them in time order, Count looks for one
// event in one service.
class AnalyticsManagerTest : public ServicesTest {
protected:
    // "service:op:event" of every line after the start-up, in the order they were made.
    std::vector<std::string> Calls(const char* op = nullptr) {
        // The services keep separate records, so each line is stored with its seq number. Sorting
        // the pairs by it restores the order across services.
        std::vector<std::pair<uint64_t, std::string>> all;
        for (const char* s : {"ThinkingAnalytics", "AppsFlyer", "FirebaseAnalytics", "Flurry"})
            for (auto& l : Lines(s)) {
                std::string lop = l["op"];
                // A null op keeps every line; otherwise only the lines with exactly that operation
                // stay.
                if (op && lop != op) continue;
                // Services differ in the field that holds the event name. "event" is tried first,
                // then "name"; a line with neither gets an empty name, as in "Flurry:op:".
                std::string ev = l.contains("event") ? l["event"].get<std::string>() : l.value("name", "");
                all.emplace_back(l["seq"].get<uint64_t>(), std::string(s) + ":" + lop + ":" + ev);
            }
        std::sort(all.begin(), all.end());
        std::vector<std::string> out;
        for (auto& [seq, text] : all) out.push_back(text);
        return out;
    }
    size_t Count(const std::string& service, const std::string& event) {
        size_t n = 0;
        // Uses the same fallback from "event" to "name" as Calls, so one event name works for
        // every service.
        for (auto& l : Lines(service))
            if (l.value("event", l.value("name", "")) == event) ++n;
        return n;
    }
};

TEST_F(AnalyticsManagerTest, StartsAFrameLaterAndFansEventsOutInTheirOrder) {
    Configure();
    App::Instance().AddManager<AnalyticsManager>("AnalyticsManager");
    // Adding the manager does not start the services at once; they need frames to run.
    EXPECT_FALSE(analytics().Ready());
    engine().runFrames(2);
    EXPECT_TRUE(analytics().Ready());
    EXPECT_TRUE(log().contains("***TKA Init***"));
    EXPECT_TRUE(log().contains("***Firebase Init***"));
    EXPECT_FALSE(local().appsFlyer().isDebug());
    EXPECT_EQ(Lines("ThinkingAnalytics")[0]["mask"], 51);

    analytics().Track("plain");
    analytics().TrackInts("ints", {{"a", 1}, {"b", 2}});
    // Only ThinkingAnalytics names its operation "track", so two events give two lines here
    // although all four services received them.
    EXPECT_EQ(Calls("track").size(), 2u);
    std::vector<std::string> tail;
    // Picks the two test events by their ending and so leaves out the lines of the start-up.
    for (auto& c : Calls())
        if (c.ends_with(":plain") || c.ends_with(":ints")) tail.push_back(c);
    // The order is not the same for both calls: a plain event reaches Firebase before Flurry, an
    // event with integers reaches Flurry before Firebase.
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "ThinkingAnalytics:track:plain", "AppsFlyer:sendEvent:plain", "FirebaseAnalytics:logEvent:plain",
                        "Flurry:logEvent:plain", "ThinkingAnalytics:track:ints", "AppsFlyer:sendEvent:ints",
                        "Flurry:logEvent:ints", "FirebaseAnalytics:logEvent:ints"}));
    // Integer events keep integers where the service takes them; text services get decimal text.
    auto firebase = Lines("FirebaseAnalytics").back();
    EXPECT_EQ(firebase["parameters"][1]["value"], 2);
    EXPECT_EQ(Lines("AppsFlyer").back()["values"]["b"], "2");
}

TEST_F(AnalyticsManagerTest, UnderTestOnlyAppsFlyerAndFlurryStartAndTrackingOnlyLogs) {
    // Set before the manager is added, since it decides which services start.
    AppConst::AuthType = AppConst::AuthTypeEnum::Test;
    Configure();
    App::Instance().AddManager<AnalyticsManager>("AnalyticsManager");
    engine().runFrames(2);
    EXPECT_TRUE(local().appsFlyer().isStarted());
    EXPECT_TRUE(local().appsFlyer().isDebug());
    EXPECT_FALSE(log().contains("***TKA Init***"));
    EXPECT_FALSE(log().contains("***Firebase Init***"));
    EXPECT_TRUE(log().contains("***Flurry Init***"));
    analytics().TrackInts("level", {{"n", 3}});
    analytics().TrackParams("pick", {{"hero", "ann"}, {"gold", true}});
    // Logs a logout and then a login, because SetLogin signs the previous user out first.
    analytics().SetLogin("7");
    EXPECT_TRUE(log().contains("Track: level, n=3"));
    EXPECT_TRUE(log().contains("Track: pick, hero=ann, gold=true"));
    EXPECT_TRUE(log().contains("Track: Set Logout"));
    EXPECT_TRUE(log().contains("Track: Set Login"));
    // The events above went to the log only, so neither service that stayed off has a record of
    // them.
    EXPECT_TRUE(Calls("track").empty());
    EXPECT_EQ(Count("FirebaseAnalytics", "level"), 0u);
}

TEST_F(AnalyticsManagerTest, TrackOnceSendsOncePerUserAndRemembersAcrossRuns) {
    AddManagers();
    analytics().TrackOnce("tutorial");
    // The marker key is "TA_", the user id, "_" and the event. With an empty id that gives
    // "TA__tutorial"; for user 42 it is "TA_42_tutorial".
    EXPECT_TRUE(PlayerPrefs::HasKey("TA__tutorial")) << "no user yet: an empty user id";
    analytics().SetLogin("42");
    analytics().TrackOnce("tutorial");
    analytics().TrackOnce("tutorial");
    // One event from before the login and one for user 42. The second call for 42 found the marker
    // and sent nothing.
    EXPECT_EQ(Count("ThinkingAnalytics", "tutorial"), 2u);
    EXPECT_EQ(PlayerPrefs::GetInt("TA_42_tutorial"), 1);
    // A new run: the marker is in the settings file.
    PlayerPrefs::Close();
    // Opens the settings again from the same directory, so the marker now comes from disk. The
    // manager lives on and its user is still 42, so the count stays at 2 until user 43 adds a
    // third.
    PlayerPrefs::Open(m_Dir.path().string());
    analytics().TrackOnce("tutorial");
    EXPECT_EQ(Count("ThinkingAnalytics", "tutorial"), 2u);
    analytics().SetLogin("43");
    analytics().TrackOnce("tutorial");
    EXPECT_EQ(Count("ThinkingAnalytics", "tutorial"), 3u);
}

TEST_F(AnalyticsManagerTest, TrackEndOfAnotherEventSendsNothingAndKeepsTheParameters) {
    AddManagers();
    analytics().TrackBegin("a");
    analytics().AddTrackEventParam("x", 1);
    analytics().AddTrackEventParam("tags", AnalyticsManager::Value::array({"p", "q"}));
    // A repeated name throws and changes nothing: there are still two parameters, and x is sent
    // below as 1, not 2.
    EXPECT_THROW(analytics().AddTrackEventParam("x", 2), std::invalid_argument);
    EXPECT_EQ(analytics().collectedParams().size(), 2u);
    // The name does not match the "a" of TrackBegin, so the collection stays open and the later
    // TrackEnd("a") can still send it.
    analytics().TrackEnd("b");
    EXPECT_EQ(Count("ThinkingAnalytics", "b"), 0u);
    EXPECT_EQ(analytics().collectedParams().size(), 2u);
    analytics().TrackEnd("a");
    auto ta = Lines("ThinkingAnalytics").back();
    // Compared as text, which also fixes the order: parameters are sent in the order they were
    // added.
    EXPECT_EQ(ta["properties"].dump(), R"({"x":1,"tags":["p","q"]})");
    // Flurry takes text values, so the array arrives joined with commas.
    EXPECT_EQ(Lines("Flurry").back()["values"]["tags"], "p,q");
    EXPECT_TRUE(analytics().collectedParams().empty());
}

TEST_F(AnalyticsManagerTest, LoginSetsTheUserEverywhereAndAddsTheSignInId) {
    AddManagers();
    auth().SignInAnonymously(nullptr);
    // The sign-in must have finished before SetLogin, which adds the signed-in id to the login
    // properties.
    Settle();
    analytics().SetLogin("42");
    EXPECT_EQ(Lines("ThinkingAnalytics").back()["properties"]["AUTH_ID"], *auth().GetUserId());
    EXPECT_EQ(Count("AppsFlyer", "Login"), 1u);
    // Holds for the first login too, although no user was set before it.
    EXPECT_EQ(Count("Flurry", "Logout"), 1u) << "SetLogin logs the previous user out first";
    analytics().SetLogout();
    EXPECT_EQ(analytics().userId(), "42") << "kept until the next SetLogin";
}

TEST_F(AnalyticsManagerTest, AttributionReachesTheSocialManagerBeforeAndAfterTheScriptRegisters) {
    // Delivered at install, before any manager exists: held until the SDK starts.
    Configure({{"attribution", {{"conversion", R"({"media_source":"ads","link":"https://x.example/open?q=ABC"})"}}}});
    AddManagers();
    Settle();
    EXPECT_EQ(social().GetAppOpenAttribution("media_source"), "ads");
    // The invite code is the value of q in the query of the link: "open?q=ABC" gives "ABC".
    EXPECT_EQ(social().AppStartInviteCode(), "ABC");
    social().ClearAppStartInviteCode();
    EXPECT_FALSE(social().AppStartInviteCode());

    EXPECT_EQ(Run(R"(
        opened = 0
        App.AnalyticsManager:SetOnDeepLinkCallback(nil, function(...) opened = opened + 1; nargs = select('#', ...) end)
    )"), "");
    // A second delivery, now while the app runs. The query of the link is split up, so a = 1 and b
    // = 2 can be read by name next to the full link.
    local().appsFlyer().deliverAppOpenAttribution(R"({"link":"https://x.example/p?a=1&b=2"})");
    Settle();
    EXPECT_EQ(Run("assert(opened == 1 and nargs == 0, tostring(opened))"), "");
    EXPECT_EQ(social().GetAppOpenAttribution("a"), "1");
    EXPECT_EQ(social().GetAppOpenAttribution("b"), "2");
    EXPECT_EQ(social().GetAppOpenAttribution("link"), "https://x.example/p?a=1&b=2");
}

TEST_F(AnalyticsManagerTest, ADeepLinkThatOpenedTheAppReachesTheGameOnceTheServiceStarted) {
    Configure();
    // The player hands the link over as soon as the managers exist (brisvane run --deep-link).
    App::Instance().AddManager<AnalyticsManager>("AnalyticsManager");
    App::Instance().AddManager<SocialManager>("SocialManager");
    // Delivered before any frame has run, so the service has not started yet. The link must be
    // kept and not lost.
    ServiceBackends::DeliverDeepLink("https://brisvane.example/open?q=INVITE7&src=mail");
    EXPECT_FALSE(social().AppStartInviteCode()) << "held until the attribution service started";
    Settle();
    EXPECT_EQ(social().AppStartInviteCode(), "INVITE7");
    EXPECT_EQ(social().GetAppOpenAttribution("src"), "mail");
    EXPECT_EQ(social().GetAppOpenAttribution("link"), "https://brisvane.example/open?q=INVITE7&src=mail");
}

TEST_F(AnalyticsManagerTest, ACollectorThatIsDownDelaysBatchesWhichArriveAfterARestart) {
    int deadPort;
    {
        bv::test::HttpTestServer probe(bv::test::HttpTestServer::Echo);
        // The server is destroyed at the end of this block, which leaves a port number that
        // nothing listens on, so uploads to it fail.
        deadPort = probe.port();
    }
    // With batches of 5, the 12 events need several uploads per service, so the test covers more
    // than one pending batch.
    Configure({{"analytics", {{"collector", "http://127.0.0.1:" + std::to_string(deadPort) + "/collect"}, {"batch", 5}}}});
    AddManagers();
    for (int i = 0; i < 12; ++i) analytics().TrackInts("shot", {{"n", i}});
    engine().runFrames(40);
    // No bytes count as sent while the collector is unreachable, so the whole record is still due
    // after the restart.
    EXPECT_EQ(local().sink("Flurry").sentBytes(), 0u);
    // Ends the first run in the middle of the test: services, then managers, then the engine. The
    // records stay behind in the temporary directory.
    LocalServices::Reset();
    App::Reset();
    m_Engine.reset();

    // Declared before the server so that they outlive its handler. The lock is needed because the
    // handler fills the map while the test loop reads it.
    std::mutex mutex;
    std::map<std::string, int> received;
    bv::test::HttpTestServer collector([&](const bv::test::HttpTestRequest& r) {
        auto batch = nlohmann::json::parse(r.body);
        std::lock_guard lock(mutex);
        // Keyed by request path, which ends in the service name. Start-up and login lines share
        // the batches, so only "shot" is counted.
        for (auto& line : batch)
            if (line.value("event", line.value("name", "")) == "shot") ++received[r.target];
        return bv::test::HttpTestResponse{};
    });
    m_Engine = std::make_unique<Engine>(options());
    // SetUp does not run again for the second engine, so the object that carries the managers has
    // to be made here.
    GameObject::Create(App::m_MainName);
    Configure({{"analytics", {{"collector", collector.url("collect")}, {"batch", 5}}}});
    // This run tracks no shots of its own. The ones that arrive were recorded by the first run.
    AddManagers();
    auto arrived = [&] {
        std::lock_guard lock(mutex);
        // Exactly 12 per service: fewer means that uploads are still due, more would mean that a
        // batch was counted twice. A path not seen yet reads as 0.
        return received["/collect/Flurry"] == 12 && received["/collect/ThinkingAnalytics"] == 12 &&
               received["/collect/FirebaseAnalytics"] == 12;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Uploads progress as frames run, and the short wait gives the network time between them. The
    // deadline uses the real clock, so a lost batch fails the checks below instead of hanging the
    // test.
    while (!arrived() && std::chrono::steady_clock::now() < deadline) {
        engine().runFrames(1);
        WebRequest::WaitForActivity(5);
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(received["/collect/Flurry"], 12);
    EXPECT_EQ(received["/collect/ThinkingAnalytics"], 12);
    EXPECT_EQ(received["/collect/FirebaseAnalytics"], 12);
}

TEST_F(AnalyticsManagerTest, ADamagedRecordKeepsItsGoodLinesAndResendsThem) {
    Configure();
    local().flurry().logEvent("kept");
    // Read before the reset, which drops the services together with their sinks.
    std::string path = local().sink("Flurry").path();
    LocalServices::Reset();
    {
        std::ofstream out(path, std::ios::app | std::ios::binary);
        out << "{\"op\":\"logEv";  // a process killed mid-line
    }
    // Opening the services again reads the records back, and this is where the unfinished line is
    // found and dropped.
    Configure();
    EXPECT_TRUE(log().contains("was damaged: 1 broken lines dropped"));
    auto lines = Lines("Flurry");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "kept");
    local().flurry().logEvent("after");
    // The old line and the new one. If the broken rest were still in the file, the new line would
    // have been appended to it and could not be read.
    EXPECT_EQ(Lines("Flurry").size(), 2u);
}

}  // namespace
}  // namespace bv::fw::test
