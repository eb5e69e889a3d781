#include "framework/core/FrameTaskWithResult.h"

#include "engine/task/TaskScheduler.h"

namespace bv::fw {

std::shared_ptr<FrameTaskWithResult> FrameTaskExtensions::StartFrameTaskWithResult(Component* owner, Task routine) {
    auto wrapper = std::make_shared<FrameTaskWithResult>();
    TaskScheduler* scheduler = TaskScheduler::Current();
    if (!scheduler) return wrapper;
    // The listener holds only the result cell, so the wrapper may be dropped before the task ends.
    std::weak_ptr<std::any> cell = wrapper->m_Result;
    wrapper->task = scheduler->start(owner, std::move(routine), [cell](const std::any& value) {
        if (auto c = cell.lock()) *c = value;
    });
    return wrapper;
}

}  // namespace bv::fw
