// Sharing, attribution values and the device's local-data store.
#include <gtest/gtest.h>

#include <regex>

#include "framework/services/AndroidHelper.h"
#include "tests/framework/services/ServicesFixture.h"

namespace bv::fw::test {
namespace {

class SocialManagerTest : public ServicesTest {};

TEST_F(SocialManagerTest, ShareResultsReachTheLatestCallbackOnTheMainThread) {
    AddManagers();
    // Sharing without a callback must still reach the service, and its result must not cause a
    // script error. The list of calls is a global, because later Run calls read it.
    ASSERT_EQ(Run(R"(
        calls = {}
        local social = App.SocialManager
        social:ShareText("no callback", "t", "s")
    )"), "");
    Settle();
    EXPECT_EQ(Run("assert(#calls == 0)"), "");
    EXPECT_EQ(Lines("Shares").back()["text"], "no callback");

    // The outcome is set before either share starts, so both return NotShared with empty text.
    local().share().setResult(ShareResult::NotShared, "");
    ASSERT_EQ(Run(R"(
        local owner = {name = "first"}
        App.SocialManager:ShareText("one", "t", "s", owner, function(self, r, t) calls[#calls + 1] = "first:" .. r end)
        local second = {name = "second"}
        App.SocialManager:ShareText("two", "t", "s", second, function(self, r, t) calls[#calls + 1] = self.name .. ":" .. r .. ":" .. t end)
    )"), "");
    Settle();
    // Both shares were started before any result was delivered, so the second callback had already
    // replaced the first. It receives both results, each as "second:NotShared:" with nothing after
    // the last colon because the text is empty, and "first" never appears.
    EXPECT_EQ(Run("assert(table.concat(calls, ';') == 'second:NotShared:;second:NotShared:', table.concat(calls, ';'))"), "");
    EXPECT_EQ(social().shareResult(), "NotShared");
}

TEST_F(SocialManagerTest, AttributionValuesAreKeptReplacedAndRemoved) {
    AddManagers();
    // AppStartInviteCode reflects the attribution stored under "q", so setting that key changes
    // it. Values come back as text: the number 5 is read as "5". Removed or cleared values read as
    // nil.
    ASSERT_EQ(Run(R"(
        local s = App.SocialManager
        s:UpdateAppOpenAttribution({q = "XYZ", n = 5})
        assert(s.AppStartInviteCode == "XYZ")
        assert(s:GetAppOpenAttribution("n") == "5")
        s:SetAppOpenAttribution("q", "ABC")
        assert(s.AppStartInviteCode == "ABC")
        s:RemoveAppOpenAttribution("n")
        assert(s:GetAppOpenAttribution("n") == nil)
        s:ClearAppStartInviteCode()
        assert(s.AppStartInviteCode == nil)
    )"), "");
}

TEST_F(SocialManagerTest, TheGuestAccountIdPersistsAndAFailingStoreIsLoggedNotReplaced) {
    Configure();
    auto id = GuestAccount::GetLocalAccount();
    ASSERT_TRUE(id);
    // The id is 32 lowercase hexadecimal digits, which the length check on the fresh id below
    // relies on too.
    EXPECT_TRUE(std::regex_match(*id, std::regex("[0-9a-f]{32}")));
    Configure();  // a new run
    EXPECT_EQ(GuestAccount::GetLocalAccount(), id);

    local().cacheData().setFailing(true);
    EXPECT_FALSE(NCacheData::GetLocalData("ACGuestAccount"));
    EXPECT_TRUE(log().contains("CallAndroidStaticFunc Error : java.lang.IllegalStateException: CacheData.getLocalData failed, "
                               "javaClassName : com.tarq.util.CacheData, funcName : getLocalData"));
    EXPECT_FALSE(GuestAccount::GetLocalAccount()) << "an unreadable store never gets a new id written over it";
    local().cacheData().setFailing(false);
    // Getting the original id back shows that the failed read stored nothing.
    EXPECT_EQ(GuestAccount::GetLocalAccount(), id);

    // The store must be working again here, because these calls write to it. Reading after the
    // clear creates a new id instead of returning nil.
    ASSERT_EQ(Run(R"(
        Util.SetLocalAccount("abc")
        assert(Util.GetLocalAccount() == "abc")
        Util.ClearLocalAccount()
        local fresh = Util.GetLocalAccount()
        assert(#fresh == 32 and fresh ~= "abc")
    )"), "");
    EXPECT_FALSE(AndroidHelper::CallAndroidStaticFuncResult("com.example.Missing", "x"));
    EXPECT_TRUE(log().contains("ClassNotFoundException: com.example.Missing"));
}

TEST_F(SocialManagerTest, ScriptsSeeTheSignInApiWithTheirOwnTableInFront) {
    AddManagers();
    // The variables owner, gotSelf and gotToken are globals on purpose: the callback fills them
    // during Settle and the next Run checks them. Calls that should raise an error go through
    // pcall, so an empty result from Run means every assertion in the script held.
    ASSERT_EQ(Run(R"(
        local auth = App.AuthManager
        assert(auth.GoogleAuthProviderId == "google.com" and auth.FacebookAuthProviderId == "facebook.com")
        owner = {}
        auth:SignInAnonymously(owner, function(self, token) gotSelf = self == owner; gotToken = token end)
        assert(gotToken == nil)
        local u = UserInfo.New()
        u.Email = "x@y"
        assert(u.Email == "x@y" and u.PhotoUrl == "")
        local ok, err = pcall(function() App.AnalyticsManager:Track("e", "k") end)
        assert(not ok and err:find("Track takes"), err)
        App.AnalyticsManager:TrackBegin("a")
        App.AnalyticsManager:AddTrackEventIntParam("k", 1)
        ok, err = pcall(function() App.AnalyticsManager:AddTrackEventStringParam("k", "again") end)
        assert(not ok and err:find("same key"), err)
        App.AnalyticsManager:Track3("e", "a", 1, "b", true, "c", {"x", "y"})
    )"), "");
    Settle();
    EXPECT_EQ(Run("assert(gotSelf and type(gotToken) == 'string' and #gotToken > 10)"), "");
    // The rejected duplicate left the first "k" in place, and Track3 didn't use up the collected
    // parameters.
    EXPECT_EQ(analytics().collectedParams().size(), 1u);
    auto flurry = Lines("Flurry").back();
    // Track3 was the last event sent, so its line is the last one. Every value is turned into
    // text: 1 becomes "1", true becomes "true" and the list is joined with a comma.
    EXPECT_EQ(flurry["values"].dump(), R"({"a":"1","b":"true","c":"x,y"})");
}

}  // namespace
}  // namespace bv::fw::test
