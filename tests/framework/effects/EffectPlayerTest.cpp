// Effect players and the effect manager over real packages and pools: delays, placement rules,
// sync starts, one-time players, fading lists, pools getting their objects back, sounds, tweens.
#include <cmath>

#include "framework/effects/Attacher.h"
#include "tests/framework/effects/EffectsFixture.h"

namespace bv::fw::test {
namespace {

// Time moves only when a test steps the engine, 0.05 s a frame, so delays and lifetimes below can
// be read as frame counts. PoolCounts gives the objects in use first and the sleeping ones second.
class EffectPlayerTest : public EffectsTest {
protected:
    // Pack texts by pack name; the tests refer to them by these keys. Each one isolates a rule:
    // Timed has an attribute due after its lifetime, SyncTrio and LooseTrio differ only in
    // IsPlaySync, and Broken names a template that does not exist between two that do. Several
    // tests count frames from these delays and lifetimes, so a changed number here moves their
    // expectations.
    std::map<std::string, std::string> Packs() override {
        return {
            {"Spark", "{\"LifeTime\": 0.2, \"Attributes\": [" + Attr("spark", 0) + "]}"},
            {"Trio", "{\"LifeTime\": 5, \"Attributes\": [" + Attr("spark", 0) + "," + Attr("ring", 0) + "," + Attr("smoke", 0) + "]}"},
            {"Timed", "{\"LifeTime\": 1.95, \"Attributes\": [" + Attr("spark", 0) + "," + Attr("ring", 0.45f) + "," +
                          Attr("smoke", 3) + "]}"},
            {"SyncTrio", "{\"LifeTime\": 5, \"IsPlaySync\": true, \"Attributes\": [" + Attr("spark", 0) + "," + Attr("ring", 0) +
                             "," + Attr("smoke", 0.1f) + "]}"},
            {"LooseTrio", "{\"LifeTime\": 5, \"Attributes\": [" + Attr("spark", 0) + "," + Attr("ring", 0) + "," +
                              Attr("smoke", 0.1f) + "]}"},
            {"World", "{\"LifeTime\": 5, \"Attributes\": [" + Attr("spark", 0, "\"IsAttach\": false") + "," +
                          Attr("ring", 0.1f, "\"IsAttach\": false") + "]}"},
            {"OnHand", "{\"LifeTime\": 5, \"Attributes\": [" + Attr("spark", 0, "\"Anchor\": \"Bone_Hand\", \"Offset\": [1, 0, 0]") + "]}"},
            {"FixedOnHand", "{\"LifeTime\": 5, \"Attributes\": [" +
                                Attr("spark", 0, "\"Anchor\": \"Bone_Hand\", \"IsFixedTranslate\": true") + "]}"},
            {"Fade", "{\"LifeTime\": 0.2, \"IsFadeOut\": true, \"Attributes\": [" + Attr("spark", 0) + "]}"},
            {"Broken", "{\"LifeTime\": 1, \"Attributes\": [" + Attr("spark", 0) + "," + Attr("ghost", 0) + "," + Attr("ring", 0.1f) + "]}"},
            {"Loud", "{\"LifeTime\": 1, \"Attributes\": [" + Attr("spark", 0) +
                         "], \"AudioAttrs\": [{\"AudioName\": \"hit\", \"AudioType\": \"wav\", \"MaxNum\": 3},"
                         " {\"AudioName\": \"whoosh\", \"AudioType\": \"wav\"}]}"},
            {"Shake", "{\"LifeTime\": 5, \"Attributes\": [" + Attr("spark", 0) +
                          "], \"TweenAttrs\": [{\"TweenName\": \"shake\", \"TweenType\": 9, \"To\": [0, 1, 0], \"Duration\": 0.2}]}"},
            {"Endless", "{\"IsLoop\": true, \"LifeTime\": 0.1, \"Attributes\": [" + Attr("spark", 0) + "]}"},
        };
    }

    // A player for a cached pack whose list the creation task filled in the last frame.
    EffectPlayer* Ready(const std::string& pack, GameObject* on = nullptr) {
        // The order matters. With the pack already cached, LoadEffect can give the player its list
        // at once, and the single step then lets the creation task fill it. Objects from a warm
        // pool are there on return; those from a cold pool may still be missing. The player is
        // returned switched off.
        EXPECT_TRUE(fx().LoadEffectPackSync(pack)) << pack;
        EffectPlayer* p = fx().LoadEffect(on ? on : hero, pack);
        engine().step();
        return p;
    }
    static bool Active(GameObject* o) { return o && o->activeInHierarchy(); }
};

TEST_F(EffectPlayerTest, TwoLoadsOnOneObjectGiveTwoDisabledPlayersWithTheirOwnLists) {
    EffectPlayer* a = fx().LoadEffect(hero, "Spark");
    EffectPlayer* b = fx().LoadEffect(hero, "Spark");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(fx().GetEffectPlayers(hero).size(), 2u);
    // The pack was not loaded beforehand, so the lists appear some frames later. The lists must
    // differ while the pack is shared, because each player owns its objects but the pack records
    // are common to both.
    ASSERT_TRUE(engine().runUntil([&] { return a->m_effectList && b->m_effectList; }, 20)) << "the pack loads asynchronously";
    EXPECT_EQ(fx().GetEffectPlayers(hero, "Spark").size(), 2u);
    EXPECT_EQ(fx().GetEffectPlayers(hero, "Other").size(), 0u);
    EXPECT_NE(a->m_effectList, b->m_effectList);
    EXPECT_EQ(a->EffectPackName(), "Spark");
    EXPECT_FALSE(a->enabled()) << "a player starts switched off";
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->m_effectPack, b->m_effectPack) << "the pack is cached";
}

TEST_F(EffectPlayerTest, WarmPoolsFillAListInThePassThatTakesIt) {
    // One sleeping object per template lets the creation task fill the whole list in one pass,
    // with no template left to load.
    for (const char* t : {"spark", "ring", "smoke"}) Warm(t, 1);
    ASSERT_TRUE(fx().LoadEffectPackSync("Trio"));
    EffectPlayer* p = fx().LoadEffect(hero, "Trio");
    ASSERT_TRUE(p->m_effectList);
    // The list exists before its objects do. IsLoading tells the two states apart: true right
    // after LoadEffect, false after the step that took the objects from the pools.
    EXPECT_TRUE(p->m_effectList->IsLoading);
    engine().step();
    EXPECT_FALSE(p->m_effectList->IsLoading);
    std::vector<GameObject*> objs = Objects(p);
    ASSERT_EQ(objs.size(), 3u);
    const char* names[] = {"spark", "ring", "smoke"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(objs[i]) << i;
        EXPECT_EQ(objs[i]->name(), names[i]) << "effects pair with the attributes by position";
        EXPECT_FALSE(objs[i]->activeSelf()) << "arrived objects wait inactive";
    }
}

// At speed 2 a frame adds 0.1 s of play time. The ring's 0.45 s is passed in frame 5 at 0.5 s, and
// the 1.95 s lifetime in frame 20 at 2.0 s. Both limits lie midway between two frames, so small
// rounding errors in the summed time can't shift the result by a frame.
TEST_F(EffectPlayerTest, AtDoubleSpeedALateAttributeNeverStartsAndThePlayerStopsInHalfTheTime) {
    for (const char* t : {"spark", "ring", "smoke"}) Warm(t, 1);
    EffectPlayer* p = Ready("Timed");
    p->SetPlaybackSpeed(2);
    p->setEnabled(true);
    // The objects are fetched before the loop because the player lets go of its list when it
    // stops, after which they can't be reached through it.
    std::vector<GameObject*> objs = Objects(p);
    int sparkAt = -1, ringAt = -1, smokeAt = -1, stopAt = -1;
    // The limit of 24 frames leaves a little room past the expected stop and ends the loop if the
    // player does not stop.
    for (int frame = 1; frame <= 24 && stopAt < 0; ++frame) {
        engine().step();
        if (sparkAt < 0 && Active(objs[0])) sparkAt = frame;
        if (ringAt < 0 && Active(objs[1])) ringAt = frame;
        if (smokeAt < 0 && Active(objs[2])) smokeAt = frame;
        if (!p->enabled()) stopAt = frame;
    }
    EXPECT_EQ(sparkAt, 1);
    EXPECT_EQ(ringAt, 5) << "0.45 s of play time is 0.25 s of real time at speed 2";
    EXPECT_EQ(smokeAt, -1) << "its delay lies past the pack's lifetime";
    EXPECT_EQ(stopAt, 20) << "1.95 s of play time: just under a second of real time at speed 2";
    // Stopping also resets the player: no list, index and play time back at zero, ready for
    // another switch-on.
    EXPECT_FALSE(p->m_effectList);
    EXPECT_EQ(p->m_playIndex, 0);
    EXPECT_EQ(p->PlayedTime, 0);
    // Objects return to their pools in a later step, not inside the stop itself, so the counts are
    // read after one more frame.
    engine().step();
    for (const char* t : {"spark", "ring", "smoke"}) EXPECT_EQ(PoolCounts(t), std::make_pair(0, 1)) << t;
}

// Runs the same three effects with and without IsPlaySync. Spark and ring come from warm pools and
// smoke from a cold one, which gives a stretch where the list is only partly filled. The loose
// pack shows spark in that stretch, the sync pack holds it back.
TEST_F(EffectPlayerTest, ASyncPackStartsNothingUntilEveryObjectArrivedThenAllThatAreDue) {
    struct Case {
        const char* pack;
        bool sync;
    };
    for (Case c : {Case{"SyncTrio", true}, Case{"LooseTrio", false}}) {
        SCOPED_TRACE(c.pack);
        Warm("spark", 1);
        Warm("ring", 1);
        ASSERT_TRUE(fx().LoadEffectPackSync(c.pack));
        EffectPlayer* p = fx().LoadEffect(hero, c.pack);
        p->setEnabled(true);
        engine().step();  // the creation pass: spark and ring at once, smoke from a cold pool later
        ASSERT_TRUE(Objects(p)[0] && Objects(p)[1]);
        ASSERT_FALSE(Objects(p)[2]);
        engine().step();
        EXPECT_EQ(Active(Objects(p)[0]), !c.sync);
        ASSERT_TRUE(engine().runUntil([&] { return Objects(p)[2] != nullptr; }, 20));
        // One step after the last arrival must be enough for all three, smoke's 0.1 s delay
        // included.
        engine().step();
        for (GameObject* o : Objects(p)) EXPECT_TRUE(Active(o)) << o->name() << ": due once all are there";
        // Puts the world back for the second case. The pools are emptied after the objects have
        // gone back to them; otherwise smoke would be warm the next time round and the check that
        // it is still missing would fail.
        p->setEnabled(false);
        Object::DestroyImmediate(p);
        engine().runFrames(2);
        pools().ReleaseObjectPool();
    }
}

// With the hero switched on at the origin and then moved to x 5, the offset of one unit in z gives
// (0, 0, 1) for spark, which has no delay, and (5, 0, 1) for ring, which is due 0.1 s later. Three
// frames, 0.15 s, cover both starts.
TEST_F(EffectPlayerTest, AnUnattachedAttributeWithoutDelayStartsWhereThePlayerWasSwitchedOn) {
    Warm("spark", 1);
    Warm("ring", 1);
    EffectPlayer* p = Ready("World");
    p->Offset = {0, 0, 1};
    p->setEnabled(true);
    hero->transform()->setPosition({5, 0, 0});  // moved after the switch-on, before any frame
    engine().runFrames(3);
    std::vector<GameObject*> objs = Objects(p);
    EXPECT_EQ(objs[0]->transform()->position(), (Vector3{0, 0, 1})) << "the recorded start position";
    EXPECT_EQ(objs[1]->transform()->position(), (Vector3{5, 0, 1})) << "a delayed one: where the player is now";
    EXPECT_EQ(objs[0]->transform()->parent(), pools().PoolRoot()->transform()) << "left in the world";
}

TEST_F(EffectPlayerTest, PlacementRulesAttachToTheNamedBoneOrAHolderThatFixesThePosition) {
    Warm("spark", 1);
    hero->transform()->setRotation(Quaternion::Euler(0, 90, 0));
    // Read after the hero is turned, since the hand moves with the hero.
    const Vector3 handAt = hand->transform()->position();
    {
        EffectPlayer* p = Ready("OnHand");
        p->setEnabled(true);
        engine().step();
        GameObject* spark = Objects(p)[0];
        EXPECT_EQ(spark->transform()->parent(), hand->transform());
        Vector3 expected = handAt + Quaternion::Euler(0, 90, 0) * Vector3{1, 0, 0};
        EXPECT_LT((spark->transform()->position() - expected).magnitude(), 1e-4f) << "offset in the anchor's rotation";
        hero->transform()->setPosition({0, 3, 0});
        engine().step();
        EXPECT_LT((spark->transform()->position() - (expected + Vector3{0, 3, 0})).magnitude(), 1e-4f) << "it follows";
        p->setEnabled(false);
        // Switching off alone does not reparent the object; the return to the pool happens in the
        // next step.
        engine().step();
        EXPECT_EQ(spark->transform()->parent(), pools().PoolRoot()->transform()) << "back to its pool";
        // The second half compares against the same hand position, so the hero goes back to where
        // it stood.
        hero->transform()->setPosition({0, 0, 0});
    }
    {
        EffectPlayer* p = Ready("FixedOnHand");
        p->setEnabled(true);
        engine().step();
        GameObject* spark = Objects(p)[0];
        // With a fixed position the object is not put under the bone directly. A holder named
        // after the owner and the anchor sits between them, and its Attacher cancels the bone's
        // movement.
        GameObject* holder = spark->parent();
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->name(), "Hero-Bone_Hand");
        EXPECT_EQ(holder->parent(), hand);
        ASSERT_TRUE(holder->GetComponent<Attacher>());
        EXPECT_TRUE(holder->GetComponent<Attacher>()->IsFixedTranslate);
        engine().step();  // the attacher starts: it records where it is
        hero->transform()->setPosition({0, 3, 0});
        engine().runFrames(2);
        EXPECT_LT((spark->transform()->position() - handAt).magnitude(), 1e-4f) << "the holder keeps its world position";
        // The handle turns false once the object is destroyed, where a raw pointer would be left
        // pointing at freed memory.
        Handle<GameObject> held(holder);
        p->setEnabled(false);
        engine().runFrames(2);
        EXPECT_FALSE(held) << "the holder goes when the object is given back";
        ASSERT_TRUE(Objects(p).empty());
        EXPECT_EQ(PoolCounts("spark"), std::make_pair(0, 1));
    }
}

// Both players draw on one pool of two objects and have the same 0.2 s lifetime, so the difference
// in what happens after the stop comes from IsFadeOut alone.
TEST_F(EffectPlayerTest, AFadingListKeepsItsObjectsForFiveSecondsAndAPlainOneGivesThemBackAtOnce) {
    Warm("spark", 2);
    EffectPlayer* plain = Ready("Spark");
    EffectPlayer* fading = Ready("Fade");
    plain->setEnabled(true);
    fading->setEnabled(true);
    engine().step();
    // Both objects are remembered here, since the players drop their lists on stopping.
    GameObject* plainObj = Objects(plain)[0];
    GameObject* fadingObj = Objects(fading)[0];
    ASSERT_TRUE(engine().runUntil([&] { return !plain->enabled() && !fading->enabled(); }, 10));
    const double stoppedAt = Time::timeSinceLevelLoad();
    EXPECT_FALSE(plainObj->activeSelf()) << "a plain stop hides the object";
    EXPECT_TRUE(fadingObj->activeSelf()) << "a fading one stays, emission stopped";
    engine().step();
    EXPECT_EQ(plainObj->parent(), pools().PoolRoot());
    // One object is still held by the fading list and one is asleep again.
    EXPECT_EQ(PoolCounts("spark"), std::make_pair(1, 1));
    // The limit of 200 frames is ten seconds, twice the fade time.
    ASSERT_TRUE(engine().runUntil([&] { return PoolCounts("spark") == std::make_pair(0, 2); }, 200));
    const double held = Time::timeSinceLevelLoad() - stoppedAt;
    EXPECT_GE(held, NEffectManager::m_fadeTime - 1e-3);
    // The upper bound allows two frames of 0.05 s, because the list can be given back only on a
    // frame and not at the exact moment.
    EXPECT_LT(held, NEffectManager::m_fadeTime + 0.1);
    EXPECT_FALSE(fadingObj->activeSelf());
}

TEST_F(EffectPlayerTest, AOneTimePlayerRemovesItselfAndItsHolderGoesFiveSecondsLater) {
    Warm("spark", 1);
    ASSERT_TRUE(fx().LoadEffectPackSync("Spark"));
    // This overload takes a place instead of an owner. It makes a holder object named after the
    // pack, and IsObjectNeedDestroy marks that holder for removal along with the player.
    EffectPlayer* p = fx().LoadEffect(Vector3{3, 0, 0}, Quaternion::identity(), "Spark");
    ASSERT_TRUE(p);
    Handle<GameObject> holder(p->gameObject());
    EXPECT_EQ(holder->name(), "Spark");
    EXPECT_EQ(holder->parent(), App::Instance().GameGlobal());
    EXPECT_TRUE(p->IsObjectNeedDestroy);
    p->IsOnce = true;
    p->setEnabled(true);
    // Both the player and its holder are watched through handles, because they are destroyed while
    // the test runs.
    Handle<EffectPlayer> player(p);
    engine().runFrames(6);
    EXPECT_FALSE(player) << "removed when it stopped";
    ASSERT_TRUE(holder);
    EXPECT_EQ(PoolCounts("spark"), std::make_pair(0, 1)) << "its object went back before the holder goes";
    // The pack plays for 0.2 s, so the holder can't be due before 5.2 s. Frame 101 in all is 5.05
    // s, when it must still exist; ten frames more make 5.55 s, when it must be gone.
    engine().runFrames(95);
    EXPECT_TRUE(holder);
    engine().runFrames(10);
    EXPECT_FALSE(holder) << "destroyed five seconds after the stop";
    EXPECT_EQ(PoolCounts("spark"), std::make_pair(0, 1));
}

// Fifty rounds of twenty one-time players make the thousand plays. Eight frames a round are 0.4 s,
// enough for a 0.2 s pack to finish and hand its objects back, so the next round reuses them and
// the pool does not grow past twenty.
TEST_F(EffectPlayerTest, PoolsGetEveryObjectBackAfterAThousandPlays) {
    ASSERT_TRUE(fx().LoadEffectPackSync("Spark"));
    Warm("spark", 0);  // the template loaded before counting
    const size_t live = Object::LiveCount();
    pools().Release("spark", pools().InstantiateSync("spark"));
    // The measured object stays in the pool and is one of the twenty in the final count. That is
    // why the end total is live plus 20 instances, not 21.
    const size_t perInstance = Object::LiveCount() - live;  // the object, its components and children
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 20; ++i) {
            EffectPlayer* p = fx().LoadEffect(hero, "Spark");
            p->IsOnce = true;
            p->setEnabled(true);
        }
        engine().runFrames(8);
    }
    engine().runFrames(2);
    EXPECT_TRUE(fx().GetEffectPlayers(hero).empty()) << "every one-time player removed itself";
    EXPECT_EQ(PoolCounts("spark"), std::make_pair(0, 20)) << "twenty at once at most, all asleep again";
    // A list left in either queue would keep its objects out of the pool, so both must be empty at
    // the end.
    EXPECT_TRUE(fx().m_destroyingEffectList.empty());
    EXPECT_TRUE(fx().m_loadingEffectList.empty());
    EXPECT_EQ(Object::LiveCount(), live + 20 * perInstance) << "the twenty pooled objects, nothing else";
}

TEST_F(EffectPlayerTest, AMissingTemplateIsLoggedOnceAndTheRestOfThePackPlays) {
    Warm("spark", 1);
    Warm("ring", 1);
    size_t errorsAfterFirst = 0;
    for (int play = 0; play < 2; ++play) {
        EffectPlayer* p = Ready("Broken");
        p->setEnabled(true);
        // The index counts attributes dealt with, not objects shown. It reaches 3 although just
        // two effects start, so a missing object must still move it on.
        ASSERT_TRUE(engine().runUntil([&] { return p->m_playIndex == 3; }, 30)) << "the missing one is passed over";
        std::vector<GameObject*> objs = Objects(p);
        EXPECT_TRUE(Active(objs[0]));
        // The empty place stays in the list. Closing the gap would pair ring with the wrong
        // attribute.
        EXPECT_EQ(objs[1], nullptr);
        EXPECT_TRUE(Active(objs[2]));
        p->setEnabled(false);
        engine().step();
        if (play == 0) errorsAfterFirst = log().messages(LogType::Error).size();
    }
    EXPECT_EQ(Errors("'ghost' has no template"), 1) << "named once";
    // The total is compared as well as the named message, which catches a second play that logs
    // its error in other words.
    EXPECT_EQ(log().messages(LogType::Error).size(), errorsAfterFirst) << "the second play logs nothing";
    EXPECT_EQ(PoolCounts("spark"), std::make_pair(0, 1));
    EXPECT_EQ(PoolCounts("ring"), std::make_pair(0, 1));
}

TEST_F(EffectPlayerTest, AMissingPackLeavesThePlayerWithoutPackAndIsCachedAsNull) {
    EffectPlayer* p = fx().LoadEffect(hero, "Nope");
    engine().runFrames(5);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->m_effectPack);
    p->setEnabled(true);
    engine().runFrames(3);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(fx().LoadEffectPackSync("Nope"), nullptr);
    // The failed load is remembered as a key with a null pack. Code that reads the cache must
    // therefore tell a missing key, not tried yet, from a null value, tried and failed.
    EXPECT_EQ(fx().m_effectPackCache.count(NEffectManager::PackPath("Nope")), 1u);
    EXPECT_EQ(fx().LoadEffect(nullptr, "Spark"), nullptr);
    // A preload of it is dropped with an error; later lists still load.
    fx().PreLoadEffectsObjs("Nope", 2);
    // Shows that the dropped preload does not block the queue: a list asked for after it still
    // gets its object.
    EffectPlayer* ok = Ready("Spark");
    engine().runFrames(3);
    EXPECT_TRUE(Objects(ok)[0]);
    EXPECT_GE(Errors("a preload without its pack"), 1);
}

TEST_F(EffectPlayerTest, APacksSoundsStartOnItsFirstObjectAndAMissingSoundIsLoggedOnce) {
    Warm("spark", 1);
    size_t errorsAfterFirst = 0;
    for (int play = 0; play < 2; ++play) {
        EffectPlayer* p = Ready("Loud");
        p->setEnabled(true);
        // The sound manager knows the sound by name and type joined with a dot, so "hit" of type
        // "wav" is counted as hit.wav.
        ASSERT_TRUE(engine().runUntil([&] { return App::soundManager()->PackPlaying("hit.wav") == 1; }, 20)) << play;
        ASSERT_TRUE(engine().runUntil([&] { return !p->enabled(); }, 40));
        // The sound is waited for separately from the player. If one from the first play were
        // still running, the second play could not be told by a count of 1.
        ASSERT_TRUE(engine().runUntil([&] { return App::soundManager()->PackPlaying("hit.wav") == 0; }, 40));
        if (play == 0) errorsAfterFirst = log().messages(LogType::Error).size();
    }
    EXPECT_GE(Errors("whoosh"), 1);
    EXPECT_EQ(log().messages(LogType::Error).size(), errorsAfterFirst) << "the missing sound is not logged again";
}

TEST_F(EffectPlayerTest, SwitchingAPlayerOffAndOnReplacesItsTweensAndTheyMoveTheOwner) {
    Warm("spark", 1);
    EffectPlayer* p = Ready("Shake");
    p->setEnabled(true);
    // The tween exists as soon as the player is switched on, before a frame has run. This check
    // also makes the lookup below safe to use, since indexing a map adds an empty entry for a
    // missing key.
    ASSERT_EQ(p->m_tweens.count("shake"), 1u);
    // Keeping a shared pointer holds the first tween in memory, so the second can't be given the
    // same address and the comparison below means what it says.
    std::shared_ptr<Tween> first = p->m_tweens["shake"];
    // The tween lasts 0.2 s, four frames, so after six it rests at its end value of 1 in y.
    engine().runFrames(6);
    EXPECT_NEAR(hero->transform()->localPosition().y, 1.0f, 1e-4f);
    p->setEnabled(false);
    p->setEnabled(true);
    EXPECT_NE(p->m_tweens["shake"], first);
    // Tweens are stored by name, so the new one takes the place of the old and the two do not pile
    // up to move the owner together.
    EXPECT_EQ(p->m_tweens.size(), 1u);
}

// After one frame at normal speed spark has started and ring has not. Changes made at that point
// must act on spark at once and be remembered for ring until it starts.
TEST_F(EffectPlayerTest, SpeedAndScaleChangesReachStartedEffectsAndTheOnesToComeAndBadValuesAreIgnored) {
    for (const char* t : {"spark", "ring", "smoke"}) Warm(t, 1);
    EffectPlayer* p = Ready("Timed");
    p->setEnabled(true);
    engine().step();
    auto& effects = p->m_effectList->Effects;
    ASSERT_EQ(p->m_playIndex, 1);
    p->SetScale(2);
    p->SetPlaybackSpeed(3);
    // Zero scale and negative speed must leave the 2 and 3 set just before. The negative layer
    // leaves the reading at -1.
    p->SetScale(0);
    p->SetPlaybackSpeed(-1);
    p->SetLayer(-4);
    p->SetSortOrder(-999);
    EXPECT_EQ(p->Scale(), 2);
    EXPECT_EQ(p->PlaybackSpeed(), 3);
    EXPECT_EQ(p->Layer(), -1);
    EXPECT_EQ(p->SortOrder(), -999);
    EXPECT_EQ(effects[0]->m_scaleChange, 2) << "an effect already started";
    EXPECT_EQ(effects[0]->m_speedChange, 3);
    EXPECT_EQ(effects[1]->m_scaleChange, 1) << "not started yet";
    p->SetLayer(8);
    EXPECT_EQ(Objects(p)[0]->layer(), 8);
    const float before = p->PlayedTime;
    // Three frames at speed 3 add 0.45 s to the 0.05 s already played. That makes 0.5 s, just past
    // the ring's 0.45 s delay, so ring starts within these frames and takes the stored scale,
    // speed and layer.
    engine().runFrames(3);
    EXPECT_NEAR(p->PlayedTime - before, 3 * 0.05f * 3, 1e-4f) << "play time runs at the new speed";
    EXPECT_EQ(effects[1]->m_scaleChange, 2) << "and the ones to come take it";
    EXPECT_EQ(effects[1]->m_speedChange, 3);
    EXPECT_EQ(Objects(p)[1]->layer(), 8);
    // The player drops its list when switched off, so the effect is held by its own shared pointer
    // and the reference to the list's effects is not used after that.
    std::shared_ptr<Effect> started = effects[0];
    GameObject* obj = Objects(p)[0];
    p->setEnabled(false);
    engine().step();
    EXPECT_EQ(started->m_scaleChange, 1) << "undone before the object went back";
    EXPECT_EQ(started->m_speedChange, 1);
    // The object goes back to a shared pool, so a layer, scale or speed left on it would show in
    // the next player that takes it.
    EXPECT_EQ(obj->layer(), 0) << "its own layer again";
}

TEST_F(EffectPlayerTest, ALoopingPackPlaysUntilSwitchedOff) {
    Warm("spark", 1);
    EffectPlayer* p = Ready("Endless");
    p->setEnabled(true);
    // Forty frames are 2 s, twenty times the pack's 0.1 s lifetime.
    engine().runFrames(40);
    EXPECT_TRUE(p->enabled());
    EXPECT_TRUE(p->IsPlaying());
    // Shared: the listeners run once more when the test's world is torn down.
    auto starts = std::make_shared<int>(0);
    auto stops = std::make_shared<std::vector<EffectPlayer*>>();
    // Added after the player has already started, so that first start is not counted and the total
    // of 1 belongs to the second switch-on.
    p->AddOnStart([starts](EffectPlayer*) { ++*starts; });
    p->AddOnStop([stops](EffectPlayer* who) { stops->push_back(who); });
    p->setEnabled(false);
    p->setEnabled(true);
    // The old list was given up at the switch-off, so a new one has to be filled before the start
    // is reported. These frames leave time for that.
    engine().runFrames(3);
    EXPECT_EQ(*stops, std::vector<EffectPlayer*>{p});
    EXPECT_EQ(*starts, 1) << "a new list, a new start";
}

}  // namespace
}  // namespace bv::fw::test

namespace bv::fw::test {
namespace {

// Uses the same packs and helpers, but looks at the particle systems on the objects and not at the
// values the effects record.
class EffectParticlesTest : public EffectPlayerTest {};

TEST_F(EffectParticlesTest, ScaleAndSpeedReachTheParticleSystemsOfStartedAndLaterEffectsAndAreUndoneOnReturn) {
    for (const char* t : {"spark", "ring", "smoke"}) Warm(t, 1);
    EffectPlayer* p = Ready("Timed");
    p->setEnabled(true);
    engine().step();
    GameObject* spark = Objects(p)[0];
    GameObject* ring = Objects(p)[1];
    // A child of spark with its own particle system. It shows whether changes reach down the
    // hierarchy or stop at the top object.
    GameObject* glow = spark->transform()->Find("glow")->gameObject();
    p->SetScale(2);
    p->SetPlaybackSpeed(3);
    EXPECT_EQ(spark->transform()->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(glow->transform()->localScale(), (Vector3{2, 2, 2})) << "every system under the object";
    EXPECT_EQ(glow->GetComponent<ParticleSystem>()->main.simulationSpeed, 3);
    EXPECT_EQ(ring->transform()->localScale(), (Vector3{1, 1, 1})) << "not started yet";
    p->SetScale(0.5f);
    // Without undoing the factor of 2 first, a scale of 0.5 would give 2 times 0.5, which is 1.
    // The expected 0.5 proves that factors replace one another and do not multiply up.
    EXPECT_EQ(glow->transform()->localScale(), (Vector3{0.5f, 0.5f, 0.5f})) << "the old factor is undone first";
    engine().runFrames(3);
    EXPECT_EQ(ring->transform()->localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(ring->GetComponent<ParticleSystem>()->main.simulationSpeed, 3);
    EXPECT_GT(ring->GetComponent<ParticleSystem>()->particleCount(), 0);
    p->setEnabled(false);
    engine().step();
    // The pointers are still good after the player has stopped because the objects sleep in their
    // pools and are not destroyed.
    for (GameObject* o : {spark, glow, ring}) {
        EXPECT_EQ(o->transform()->localScale(), (Vector3{1, 1, 1})) << o->name();
        EXPECT_EQ(o->GetComponent<ParticleSystem>()->main.simulationSpeed, 1) << o->name();
    }
}

TEST_F(EffectParticlesTest, AFadingPacksParticlesLiveOnWithoutEmittingUntilTheObjectGoesBack) {
    Warm("spark", 1);
    EffectPlayer* p = Ready("Fade");
    p->setEnabled(true);
    engine().step();
    // Taken while the player still has its list; after the stop the object can't be found through
    // the player.
    auto* ps = Objects(p)[0]->GetComponent<ParticleSystem>();
    ASSERT_TRUE(engine().runUntil([&] { return !p->enabled(); }, 10));
    EXPECT_FALSE(ps->isEmitting());
    // The count at the stop is the upper limit for what follows: with emission off it can fall but
    // not rise.
    const int live = ps->particleCount();
    EXPECT_GT(live, 0) << "the live ones finish";
    engine().step();
    EXPECT_LE(ps->particleCount(), live);
    EXPECT_TRUE(ps->gameObject()->activeInHierarchy());
    // These 12 frames are 0.6 s, long enough for the particles to die but far short of the
    // five-second hold, so the pool still counts one object out and none asleep.
    engine().runFrames(12);
    EXPECT_EQ(ps->particleCount(), 0) << "half a second later they are gone, the object still out";
    EXPECT_EQ(PoolCounts("spark"), std::make_pair(1, 0));
}

TEST_F(EffectParticlesTest, APooledObjectStartsAFreshBurstEachPlay) {
    // With a single object in the pool, and the step at the end of each play that returns it, both
    // plays use the same one.
    Warm("spark", 1);
    std::vector<int> counts;
    for (int play = 0; play < 2; ++play) {
        EffectPlayer* p = Ready("Spark");
        p->setEnabled(true);
        engine().runFrames(3);
        counts.push_back(Objects(p)[0]->GetComponent<ParticleSystem>()->particleCount());
        p->setEnabled(false);
        engine().step();
    }
    EXPECT_GT(counts[0], 0);
    // Equal counts at the same age need all of the old state gone. Particles or time left over
    // from the first play would change the second count.
    EXPECT_EQ(counts[0], counts[1]) << "cleared, rewound and reseeded: the same particles again";
}

}  // namespace
}  // namespace bv::fw::test
