#pragma once
// A frame task whose routine produces values (co_yield); result holds the most recent one, also
// after the routine ended. Callers await task and then read result.
#include <any>
#include <memory>

#include "engine/core/Component.h"
#include "engine/task/Task.h"

namespace bv::fw {

class FrameTaskWithResult {
public:
    TaskHandle task;
    const std::any& result() const { return *m_Result; }
    template <class T>
    const T* resultAs() const { return std::any_cast<T>(m_Result.get()); }

private:
    friend struct FrameTaskExtensions;
    std::shared_ptr<std::any> m_Result = std::make_shared<std::any>();
};

struct FrameTaskExtensions {
    // Starts routine on owner; an owner that cannot host tasks gives a wrapper whose task is not
    // running and whose result stays empty.
    static std::shared_ptr<FrameTaskWithResult> StartFrameTaskWithResult(Component* owner, Task routine);
};

}  // namespace bv::fw
