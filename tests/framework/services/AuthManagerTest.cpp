// Sign-in journeys on the local identity service: guests, links, clashes, cancels and failures,
// answers always a frame later and on the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/services/AndroidHelper.h"
#include "tests/framework/services/ServicesFixture.h"

namespace bv::fw::test {
namespace {

using Op = LocalIdentityService::Operation;

// Only consumes the collected answers while Reports rereads a file that keeps growing. A journey
// can therefore check its answers one step at a time, but its reports only as a running list.
class AuthManagerTest : public ServicesTest {
protected:
    // The sign-in reports, as ThinkingAnalytics received them.
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        // Lines rereads the whole file on each call, so reports from earlier steps of the same
        // test are included. Properties keep their written order, which lets the tests compare the
        // dumped text directly.
        for (auto& l : Lines("ThinkingAnalytics"))
            if (l.value("event", "") == "AUTH_SIGN_IN") out.push_back(l["properties"].dump());
        return out;
    }
    // Takes the single collected answer as text, with its arguments joined by spaces: the numbers
    // 10 and 1 become "10 1". An answer without arguments gives "()", while "no answer" means that
    // no callback ran. If several answers arrived, the expectation fails, the last one is returned
    // and the others are dropped.
    std::string Only() {
        EXPECT_EQ(m_Answers.size(), 1u);
        if (m_Answers.empty()) return "no answer";
        Answer a = m_Answers.back();
        // Emptying the list lets the next step expect exactly one answer again. The answer was
        // copied out first, so it outlives the clear.
        m_Answers.clear();
        EXPECT_TRUE(a.onMainThread);
        std::string text;
        for (auto& arg : a.args) text += (text.empty() ? "" : " ") + ArgText(arg);
        return text.empty() ? "()" : text;
    }
    // Returns the guest's id, or "" when nobody is signed in. The text from Only is ignored, but
    // the call is needed: without it the guest's answer would stay in the list and the next Only
    // would count two.
    std::string SignInGuest() {
        auth().SignInAnonymously(Collect());
        Settle();
        Only();
        return auth().GetUserId().value_or("");
    }
};

TEST_F(AuthManagerTest, GuestSignInAnswersWithATokenAtTheNextPassAndPersistsAcrossRuns) {
    AddManagers();
    auth().SignInAnonymously(Collect());
    EXPECT_TRUE(m_Answers.empty()) << "never inside the call";
    Settle();
    ASSERT_EQ(m_Answers.size(), 1u);
    ASSERT_EQ(m_Answers[0].args.size(), 1u);
    EXPECT_TRUE(m_Answers[0].onMainThread);
    auto token = ReadLocalToken(std::get<std::string>(m_Answers[0].args[0]));
    ASSERT_TRUE(token);
    std::string uid = auth().GetUserId().value_or("");
    EXPECT_EQ((*token)["sub"], uid);
    EXPECT_TRUE(auth().IsAnonymously());
    EXPECT_TRUE(auth().GetProviderIdList().empty());
    ASSERT_TRUE(auth().GetProviders());
    EXPECT_TRUE(auth().GetProviders()->empty()) << "the service's own entry is never listed";

    // A new run on the same data root: the service kept the signed-in user.
    Configure();
    // The replacement service is asked directly, before any manager signs in on it, so this id can
    // only come from what was stored under the data root.
    EXPECT_EQ(local().identity().currentUser()->uid, uid);
}

TEST_F(AuthManagerTest, LinkingGoogleMakesThePlayerPermanentAndReportsSuccess) {
    // The setting must be in place before AddManagers, which builds default backends only when
    // none exist yet.
    Configure({{"google", {{"account", {{"id", "g-1"}, {"email", "a@gmail.example"}, {"name", "Ann"}, {"photo", "https://p/a.png"}}}}}});
    AddManagers();
    std::string uid = SignInGuest();
    auth().SignInWithGoogle(Collect());
    Settle();
    EXPECT_EQ(Only(), "UserInfo(google.com,g-1)");
    // The id is still the guest's, so Google was attached to the existing user and no second one
    // was created.
    EXPECT_EQ(auth().GetUserId(), uid);
    EXPECT_FALSE(auth().IsAnonymously());
    EXPECT_EQ(auth().GetProviderIdList(), std::vector<std::string>{"google.com"});
    auto google = auth().GetProvider("google.com");
    ASSERT_TRUE(google);
    EXPECT_EQ(google->Email, "a@gmail.example");
    EXPECT_EQ(google->DisplayName, "Ann");
    EXPECT_EQ(google->PhotoUrl, "https://p/a.png");
    // Comparing the whole list also shows that the guest sign-in before it wrote no AUTH_SIGN_IN
    // report.
    EXPECT_EQ(Reports(), std::vector<std::string>{R"({"PROVIDER":"google.com","RESULT":true,"LOG":"SIGN_IN_SUCCESS"})"});
}

TEST_F(AuthManagerTest, AClashGivesSerialsAndOnlyTheCurrentSerialSwitchesAccounts) {
    // The identity service already has "other-player" holding google.com id "g-1", the same id the
    // Google dialog will return. Linking it to the guest must therefore clash.
    Configure({{"identity", {{"accounts", {{{"uid", "other-player"}, {"provider", "google.com"}, {"id", "g-1"}}}}}},
               {"google", {{"account", {{"id", "g-1"}}}}}});
    AddManagers();
    std::string guest = SignInGuest();
    auth().SignInWithGoogle(Collect());
    Settle();
    EXPECT_EQ(Only(), "10 1");
    auth().SignInWithGoogle(Collect());
    Settle();
    // The first number is the same for both attempts; the second is the serial, which rises with
    // each clash. From here on serial 2 is the current one and 1 is stale.
    EXPECT_EQ(Only(), "10 2");
    EXPECT_TRUE(auth().hasPendingClash());

    // Even with true, which asks for the switch, serial 1 is ignored. The callback is still
    // answered, without arguments, and the clash stays open for serial 2.
    auth().SignInWithTheDuplicateCredential(1, true, Collect());
    Settle();
    EXPECT_EQ(Only(), "()") << "a stale serial changes nothing";
    EXPECT_TRUE(auth().hasPendingClash());
    EXPECT_EQ(auth().GetUserId(), guest);

    auth().SignInWithTheDuplicateCredential(2, true, Collect());
    Settle();
    EXPECT_EQ(Only(), "UserInfo(google.com,g-1)");
    EXPECT_EQ(auth().GetUserId(), "other-player");
    EXPECT_FALSE(auth().hasPendingClash());
    auto reports = Reports();
    // Two reports for two clashing attempts: neither the stale call nor the successful switch
    // added one of its own.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find(R"("RESULT":false,"LOG":"LINK_EXCEPTION:)"), std::string::npos) << reports[0];
}

TEST_F(AuthManagerTest, KeepingTheCurrentAccountClearsTheClash) {
    Configure({{"identity", {{"accounts", {{{"uid", "other"}, {"provider", "facebook.com"}, {"id", "f-1"}}}}}},
               {"facebook", {{"account", {{"id", "f-1"}}}}}});
    AddManagers();
    std::string guest = SignInGuest();
    auth().SignInWithFacebook(Collect());
    Settle();
    EXPECT_EQ(Only(), "10 1");
    // The serial is current, so false is a real decision: the clash is dropped, the guest stays
    // signed in and the answer carries no arguments.
    auth().SignInWithTheDuplicateCredential(1, false, Collect());
    Settle();
    EXPECT_EQ(Only(), "()");
    EXPECT_FALSE(auth().hasPendingClash());
    EXPECT_EQ(auth().GetUserId(), guest);
}

TEST_F(AuthManagerTest, CancelsAndFailuresAnswerWithNothingAndReportWhy) {
    // One round of the table. The log field is only the start of the reported LOG value and error
    // is a fragment of a log line, because entries ending in a colon are followed by details that
    // the test leaves open.
    struct Case {
        const char* name;
        nlohmann::json config;
        bool google;
        const char* log;
        const char* error;
    };
    const Case cases[] = {
        {"google dialog cancelled", {{"google", {{"outcome", "cancel"}}}}, true, "SIGN_IN_CANCELED", "Sign in google was canceled."},
        {"google flow failed", {{"google", {{"outcome", "fail"}}}}, true, "SIGN_IN_EXCEPTION:", "Sign in google encountered an error: "},
        {"link cancelled", {{"identity", {{"link", "cancel"}}}}, true, "LINK_CANCELED", "LinkWithCredentialAsync with google was canceled."},
        {"link failed", {{"identity", {{"link", "fail"}}}}, true, "LINK_ERROR:", "LinkWithCredentialAsync with google encountered an error: "},
        {"facebook dialog cancelled", {{"facebook", {{"outcome", "cancel"}}}}, false, "SIGN_IN_CANCELED", "Sign in facebook was canceled."},
        {"facebook link failed", {{"identity", {{"link", "fail"}}}}, false, "LINK_ERROR:", "LinkWithCredentialAsync with facebook encountered an error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round replaces the backends, drops the previous round's managers and recreates the
        // main object before adding new managers, in the order SetUp and AddManagers use. The data
        // root stays the same, so files written by earlier rounds remain.
        Configure(c.config);
        App::Reset();
        GameObject::Create(App::m_MainName);
        AddManagers();
        SignInGuest();
        if (c.google) auth().SignInWithGoogle(Collect());
        else auth().SignInWithFacebook(Collect());
        Settle();
        EXPECT_EQ(Only(), "()");
        // A failed or cancelled link must leave the guest signed in and still anonymous.
        EXPECT_TRUE(auth().IsAnonymously());
        auto reports = Reports();
        ASSERT_FALSE(reports.empty());
        // The last report is the one for this round, as those of earlier rounds are still in the
        // file. The search text has no closing quote, so "LINK_ERROR:" matches whatever detail
        // comes after it.
        EXPECT_NE(reports.back().find(std::string(R"("RESULT":false,"LOG":")") + c.log), std::string::npos) << reports.back();
        // The log may still hold lines from earlier rounds, but each case expects a different
        // text, so an old line can't satisfy a later case.
        EXPECT_TRUE(log().contains(c.error));
    }
}

TEST_F(AuthManagerTest, GuestSignInFailuresAreLoggedAndAnsweredWithNothing) {
    for (const char* outcome : {"cancel", "fail"}) {
        SCOPED_TRACE(outcome);
        Configure({{"identity", {{"anonymous", outcome}}}});
        App::Reset();
        GameObject::Create(App::m_MainName);
        AddManagers();
        auth().SignInAnonymously(Collect());
        Settle();
        EXPECT_EQ(Only(), "()");
        EXPECT_FALSE(auth().GetUserId());
    }
    // Checked after the loop, since the log keeps the lines of both rounds.
    EXPECT_TRUE(log().contains("SignInAnonymouslyAsync was canceled."));
    EXPECT_TRUE(log().contains("SignInAnonymouslyAsync encountered an error: "));
}

TEST_F(AuthManagerTest, UnlinkingAProviderThatIsNotLinkedAnswersAtOnceWithItsId) {
    Configure({{"identity", {{"unlink", "fail"}}}});
    AddManagers();
    SignInGuest();
    auth().UnlinkProvider("facebook.com", Collect());
    Settle();
    EXPECT_EQ(Only(), "facebook.com") << "no request reached the (failing) service";
}

TEST_F(AuthManagerTest, UnlinkingRemovesTheProviderAndAPhotoLessAccountHasAnEmptyPhotoUrl) {
    Configure({{"facebook", {{"account", {{"id", "f-9"}, {"name", "No Photo"}}}}}});
    AddManagers();
    SignInGuest();
    auth().SignInWithFacebook(Collect());
    Settle();
    EXPECT_EQ(Only(), "UserInfo(facebook.com,f-9)");
    // The configured account has no "photo" entry. The provider must still be listed, with an
    // empty string for the URL.
    EXPECT_EQ(auth().GetProvider("facebook.com")->PhotoUrl, "");
    EXPECT_EQ(local().facebook().lastPermissions(), (std::vector<std::string>{"public_profile", "email"}));
    auth().UnlinkProvider("facebook.com", Collect());
    Settle();
    EXPECT_EQ(Only(), "facebook.com");
    EXPECT_FALSE(auth().GetProvider("facebook.com"));
    EXPECT_TRUE(log().contains("Unlink provider: facebook.com"));
}

TEST_F(AuthManagerTest, UnderTestNothingReachesAServiceAndAnswersStillWaitForTheNextPass) {
    // Overrides the Global type chosen in SetUp. TearDown restores the defaults, so the change
    // doesn't reach other tests.
    AppConst::AuthType = AppConst::AuthTypeEnum::Test;
    AddManagers();
    int calls = 0;
    // A callback that starts another operation: that answer comes in the same pass.
    auth().SignInAnonymously([&](const std::vector<AuthManager::Arg>& args) {
        EXPECT_TRUE(args.empty());
        ++calls;
        auth().GetToken([&](const std::vector<AuthManager::Arg>& inner) {
            EXPECT_TRUE(inner.empty());
            ++calls;
        }, false);
    });
    auth().SignInWithGoogle(Collect());
    EXPECT_EQ(calls, 0);
    // Drains the queues directly instead of calling Settle, so exactly one pass is measured. The
    // outer callback makes calls 1 and queues GetToken, whose answer must be picked up by the same
    // pass to make it 2.
    auth().DrainQueues();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Only(), "()");
    // No guest account was created, although the sign-in was answered.
    EXPECT_EQ(local().identity().accountCount(), 0);
    EXPECT_FALSE(auth().GetProviders());
    // Analytics is off under Test: the report is only a log line.
    EXPECT_TRUE(log().contains("Track: AUTH_SIGN_IN, PROVIDER=google.com, RESULT=false, LOG=ERROR_AUTH_TYPE"));
}

TEST_F(AuthManagerTest, ADamagedAccountStoreIsRebuiltAndTheGuestIdOnTheDeviceSurvives) {
    Configure();
    auto guestId = GuestAccount::GetLocalAccount();
    ASSERT_TRUE(guestId);
    // The running services are dropped before the file is overwritten, so the damage is met by the
    // next Configure and not by a store already in use.
    LocalServices::Reset();
    {
        std::ofstream out(m_Dir / "LocalServices/identity.db", std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'x');
    }
    Configure();
    EXPECT_TRUE(local().identity().storeWasRebuilt());
    EXPECT_TRUE(log().contains("was damaged"));
    // The guest id is kept apart from identity.db, so rebuilding the accounts must not change it.
    EXPECT_EQ(GuestAccount::GetLocalAccount(), guestId);
    AddManagers();
    EXPECT_FALSE(SignInGuest().empty()) << "the rebuilt store works";
}

}  // namespace
}  // namespace bv::fw::test
