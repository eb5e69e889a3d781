#pragma once
// An engine operation that finishes in a later frame (package, asset, scene or web load).
// Frame tasks await it; completion callbacks run on the main thread when it completes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bv {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return m_Done; }
    float progress() const { return m_Progress; }
    int priority = 0;
    // Scene loads hold back at 0.9 while this is false.
    bool allowSceneActivation = true;

    // Called once on completion; at once when already done.
    void onCompleted(std::function<void(AsyncOperation&)> fn);

    // Advances the operation; the frame loop calls it for operations that need polling.
    virtual void poll() {}

protected:
    void setProgress(float p) { m_Progress = p; }
    void complete();

private:
    bool m_Done = false;
    float m_Progress = 0.0f;
    std::vector<std::function<void(AsyncOperation&)>> m_Completed;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace bv
