#include "engine/core/AsyncOperation.h"

namespace bv {

void AsyncOperation::onCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (m_Done) {
        fn(*this);
        return;
    }
    m_Completed.push_back(std::move(fn));
}

void AsyncOperation::complete() {
    if (m_Done) return;
    m_Done = true;
    m_Progress = 1.0f;
    // Keep this alive while callbacks run: one of them may drop the last owner.
    auto self = weak_from_this().lock();
    auto callbacks = std::move(m_Completed);
    m_Completed.clear();
    for (auto& fn : callbacks) fn(*this);
}

}  // namespace bv
