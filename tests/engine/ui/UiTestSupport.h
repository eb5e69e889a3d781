#pragma once
// Small builders for UI tests: a root canvas on its own object and UI children under it.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "tests/support/EngineFixture.h"

namespace bv::test {

inline void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

inline void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

inline Canvas* MakeCanvas(const char* name = "Canvas", Transform* parent = nullptr) {
    GameObject* obj = GameObject::CreateUI(name, parent);
    return obj->AddComponent<Canvas>();
}

inline RectTransform* MakeRect(const char* name, Transform* parent, Vector2 size) {
    GameObject* obj = GameObject::CreateUI(name, parent);
    RectTransform* rt = obj->rectTransform();
    rt->setSizeDelta(size);
    return rt;
}

}  // namespace bv::test
