// Tweens on scene objects: transforms, getter/setter pairs, blendables, text typing, and the
// automatic kill when the object they animate is destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/tweening/TextTyping.h"
#include "engine/tweening/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {
namespace {

class TweenTargets : public EngineTest {
protected:
    TweenEngine& tweens() { return engine().extension<TweenEngine>(); }
    // Drives the tween engine directly instead of running engine frames, so a test decides exactly
    // how much time passes. The same dt fills both arguments of Update, and times repeats it:
    // step(0.125f, 3) adds 0.375 s.
    void step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) tweens().Update(dt, dt);
    }
};

TEST_F(TweenTargets, TransformShortcutsMoveScaleAndRotate) {
    Transform* t = GameObject::Create("box")->transform();
    Tweens::LocalMove(t, {10, 0, 0}, 1).SetEase(Ease::Linear);
    Tweens::Scale(t, {3, 3, 3}, 1).SetEase(Ease::Linear);
    Tweens::LocalRotate(t, {0, 0, 90}, 1).SetEase(Ease::Linear);
    // Halfway through a linear second each value is midway from its start: scale goes from 1 to 3
    // and reads 2, the angle reads 45.
    step(0.5f);
    EXPECT_TRUE((t->localPosition() == Vector3{5, 0, 0}));
    EXPECT_TRUE((t->localScale() == Vector3{2, 2, 2}));
    EXPECT_NEAR(t->localEulerAngles().z, 45, 1e-3);
    // This brings the total to 1.5 s for a 1 s tween, so the angle must stop at its end value and
    // not run on to 135.
    step(1);
    EXPECT_NEAR(t->localEulerAngles().z, 90, 1e-3);
}

TEST_F(TweenTargets, TheEngineStepsTweensOncePerFrame) {
    Transform* t = GameObject::Create("box")->transform();
    Tweens::LocalMove(t, {3, 0, 0}, 1).SetEase(Ease::Linear);
    // That is 0.5 s, so x reaches half of 3. Stepping the tweens twice per frame would already
    // give 3.
    engine().runFrames(15);  // 15 simulated frames of 1/30 s
    EXPECT_NEAR(t->localPosition().x, 1.5f, 1e-4);
}

TEST_F(TweenTargets, ATweenDiesWithItsObjectBeforeAnyCall) {
    GameObject* go = GameObject::Create("victim");
    int sets = 0, kills = 0;
    Transform* t = go->transform();
    Tweener move = Tweens::LocalMove(t, {10, 0, 0}, 1);
    move.OnKill([&] { ++kills; });
    // The lambdas say nothing about the object they belong to, so the last argument ties this
    // tween to go and lets it die with it.
    Tweener custom = Tweens::To([] { return 0.0f; }, [&](float) { ++sets; }, 1.0f, 1.0f, go);
    step(0.1f);
    EXPECT_EQ(sets, 1);
    // The object goes between two steps. The next step must notice that before it calls the
    // setter, so sets stays at 1 while the kill callback runs once.
    Object::DestroyImmediate(go);
    step(0.1f);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(custom.IsActive());
    // Completing a live tween would write its end value; on a dead one the call must leave the
    // setter alone.
    custom.Complete();
    EXPECT_EQ(sets, 1);
}

TEST_F(TweenTargets, KillTweensOfAnObject) {
    GameObject* go = GameObject::Create("a");
    Tweens::LocalMove(go->transform(), {1, 0, 0}, 1);
    Tweens::Scale(go->transform(), {2, 2, 2}, 1);
    // Both tweens were made on the transform, so that is the target to pass, and the result counts
    // the tweens killed.
    EXPECT_EQ(tweens().KillTweensOf(go->transform()), 2);
    EXPECT_EQ(tweens().AliveCount(), 0u);
}

TEST_F(TweenTargets, GetterSetterPairsOfEveryValueType) {
    Vector2 v2{};
    Vector3 v3{1, 1, 1};
    Color c = Color::black();
    Quaternion q{};
    Tweens::To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{2, 4}, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{3, 3, 3}, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return c; }, [&](Color v) { c = v; }, Color{1, 1, 1, 0}, 1).SetEase(Ease::Linear);
    Tweens::To([&] { return q; }, [&](Quaternion v) { q = v; }, Quaternion::Euler(0, 90, 0), 1).SetEase(Ease::Linear);
    // Half of each change is applied: v2 goes from 0 to {1, 2}, v3 from 1 to 2, and alpha falls
    // from 1 to 0.5 while the colour channels rise.
    step(0.5f);
    EXPECT_TRUE((v2 == Vector2{1, 2}));
    EXPECT_TRUE((v3 == Vector3{2, 2, 2}));
    EXPECT_TRUE((c == Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_NEAR(q.eulerAngles().y, 45, 1e-3);
}

TEST_F(TweenTargets, BlendableMovesAddUpAndRotationsKeepFullTurns) {
    Transform* t = GameObject::Create("a")->transform();
    Tweens::LocalMoveBy(t, {10, 0, 0}, 1).SetEase(Ease::Linear);
    Tweens::LocalMoveBy(t, {0, 4, 0}, 1).SetEase(Ease::Linear);
    Tweens::LocalRotateBy(t, {0, 0, 720}, 1).SetEase(Ease::Linear);
    // An eighth of 720 degrees is 90. Treated as a plain target orientation, 720 would equal the
    // start and nothing would turn.
    step(0.125f);
    EXPECT_NEAR(t->localEulerAngles().z, 90, 1e-2);
    t->setLocalPosition(t->localPosition() + Vector3{0, 0, 5});  // moved meanwhile: kept
    // Half the time has now passed: the two moves gave {5, 2} on top of the foreign z of 5, and
    // the rotation made one full turn. The dot product is taken absolute because q and -q are the
    // same rotation.
    step(0.125f, 3);
    EXPECT_TRUE((t->localPosition() == Vector3{5, 2, 5}));
    EXPECT_NEAR(std::fabs(Quaternion::Dot(t->localRotation(), Quaternion::identity())), 1, 1e-4);
    step(0.125f);
    EXPECT_NEAR(t->localEulerAngles().z, 90, 1e-2);  // still turning: 450 degrees so far
    step(1);
    EXPECT_TRUE((t->localPosition() == Vector3{10, 4, 5}));
}

TEST_F(TweenTargets, BlendableColourTakesItsChangeAtCreation) {
    Color c{0.2f, 0.2f, 0.2f, 1};
    Tweens::BlendColor([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.2f, 0.2f, 1}, 1).SetEase(Ease::Linear);
    c.b = 0.6f;  // someone else changes blue meanwhile
    // The change was fixed as 0.8 red and 0 blue, so red gets 0.2 + 0.4. Measured at the first
    // step instead, blue would be pulled back towards 0.2.
    step(0.5f);
    EXPECT_NEAR(c.r, 0.6f, 1e-5);
    EXPECT_NEAR(c.b, 0.6f, 1e-5);
}

TEST_F(TweenTargets, NothingNonFiniteReachesATransform) {
    Transform* t = GameObject::Create("a")->transform();
    float inf = std::numeric_limits<float>::infinity();
    Tweens::LocalMove(t, {inf, 0, 0}, 1);
    step(0.5f);
    EXPECT_TRUE(std::isfinite(t->localPosition().x));
}

struct TypingCase {
    const char* what;
    std::string start, end;
    bool rich, relative;
    // Counts typed characters of the end text as seen on screen; with rich text on, tags take up
    // none of it.
    int n;
    std::string want;
};

TEST(TextTyping, ComposesTheTypedPartWithTheRest) {
    const std::vector<TypingCase> cases = {
        {"plain overwrite keeps the old tail", "abcdef", "XYZ", true, false, 1, "Xbcde"},
        {"start shorter than end", "ab", "WXYZ", true, false, 1, "Wb"},
        {"start longer spreads its rest", "abcdefgh", "WXYZ", true, false, 2, "WXcdef"},
        {"all typed", "abc", "XYZ", true, false, 3, "XYZ"},
        {"nothing typed shows the old text", "abc", "XYZ", true, false, 0, "abc"},
        {"relative appends to the start", "Hi ", "there", true, true, 3, "Hi the"},
        {"a tag before the cut goes out whole", "", "<b>bold</b> x", true, false, 2, "<b>bo</b>"},
        {"a tag just past the cut is not shown", "", "ab<i>cd</i>", true, false, 2, "ab"},
        {"colour tags count as c", "", "<#ff0000>red</color>", true, false, 1, "<#ff0000>r</color>"},
        {"nested tags close innermost first", "", "<b><i>xy</i></b>", true, false, 1, "<b><i>x</i></b>"},
        {"without rich text tags are characters", "", "<b>x", false, false, 2, "<b"},
        {"multi-byte characters count once", "", "héllo", true, false, 2, "hé"},
    };
    // When the start text is longer, its tail begins at n and also loses n characters at its end:
    // 8 characters with n = 2 leave "cdef" behind "WX".
    for (const TypingCase& c : cases) {
        TextTweenData data;
        data.startText = c.start;
        data.endText = c.end;
        data.richText = c.rich;
        data.relative = c.relative;
        EXPECT_EQ(TextTyping::Compose(data, c.n, [] { return 0u; }), c.want) << c.what;
    }
    // Tags add nothing between visible characters, but an opening tag at the very end counts as
    // one, hence 3 for "ab<b>". With rich text off all 9 characters count.
    EXPECT_EQ(TextTyping::VisibleLength("<b>ab</b>", true), 2);
    EXPECT_EQ(TextTyping::VisibleLength("ab<b>", true), 3);
    EXPECT_EQ(TextTyping::VisibleLength("<b>ab</b>", false), 9);
}

TEST_F(TweenTargets, TextTweensTypeAndScrambleTheRest) {
    std::string text = "old";
    Tweens::Text([&] { return text; }, [&](const std::string& s) { text = s; }, "ABCD", 1).SetEase(Ease::Linear);
    step(0.5f);
    EXPECT_EQ(text, "ABd");  // the old text shows after the typed part
    std::string scrambled;
    Tweens::Text([&] { return scrambled; }, [&](const std::string& s) { scrambled = s; }, "WXYZ", 1, true,
                 ScrambleMode::Numerals)
        .SetEase(Ease::Linear);
    // A quarter of four characters is one, so only W is settled. The other three are random
    // digits, which is why the test checks their kind and not their value.
    step(0.25f);
    ASSERT_EQ(scrambled.size(), 4u);
    EXPECT_EQ(scrambled[0], 'W');
    for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(scrambled[i]))) << scrambled;
    step(1);
    EXPECT_EQ(text, "ABCD");
    EXPECT_EQ(scrambled, "WXYZ");
}

}  // namespace
}  // namespace bv::test
