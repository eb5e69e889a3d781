// EffectSortOrder on real effect renderers: particle and line renderers under it take the order
// just above the panel's and the effect layer.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/particles/LineRenderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "framework/ui/EffectSortOrder.h"
#include "tests/support/EngineFixture.h"

namespace bv::fw::test {
namespace {

class EffectSortOrderTest : public bv::test::EngineTest {};

TEST_F(EffectSortOrderTest, ParticleAndLineRenderersUnderItSortAboveThePanelOnTheEffectLayer) {
    auto* fx = GameObject::Create("fx");
    fx->SetActive(false);
    auto* sort = fx->AddComponent<EffectSortOrder>();
    sort->relativeOrder = 2;
    auto* sparks = GameObject::Create("sparks", fx->transform());
    sparks->AddComponent<ParticleSystem>();
    auto* particles = sparks->AddComponent<ParticleSystemRenderer>();
    auto* beam = GameObject::Create("beam", fx->transform());
    beam->SetActive(false);  // inactive renderers are sorted too
    auto* line = beam->AddComponent<LineRenderer>();
    fx->SetActive(true);
    EXPECT_EQ(particles->sortingOrder(), 2);
    EXPECT_EQ(sparks->layer(), 5);
    EXPECT_EQ(beam->layer(), 5);
    sort->SetOrder(40);  // a panel at 40
    EXPECT_EQ(particles->sortingOrder(), 42);
    EXPECT_EQ(line->sortingOrder(), 42);
    EXPECT_EQ(sort->currentOrder(), 42);
}

}  // namespace
}  // namespace bv::fw::test
