#pragma once
// A tutorial hook: one frame after it wakes, tells the scripts which UI object stands for which
// tutorial point (script function SendIntroGameObjInfo(point, object)).
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/task/Task.h"
#include "engine/ui/ChildReference.h"

namespace bv::fw {

class IntroInfoSender : public Behaviour {
public:
    enum class IntroPoint { m_RankListBtn = 1, m_Close = 2, PVEAIBtn = 3 };
    static constexpr const char* kScriptFunction = "SendIntroGameObjInfo";

    IntroInfoSender() = default;
    std::string_view typeName() const override { return "IntroInfoSender"; }

    void Start() override;

    ChildReference<Transform> introObj;
    IntroPoint introPointType = IntroPoint::m_RankListBtn;

private:
    Task Send();
};

}  // namespace bv::fw
