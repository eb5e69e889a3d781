#pragma once
// The system share sheet. The result (0 Unknown, 1 Shared, 2 NotShared, and the app shared to) may
// arrive on another thread.
#include <functional>
#include <string>

namespace bv {

enum class ShareResult { Unknown = 0, Shared = 1, NotShared = 2 };
const char* ToString(ShareResult result);

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const std::string& text, const std::string& title, const std::string& subject,
                       std::function<void(ShareResult, std::string target)> done) = 0;

    static ShareSheet& Instance();
};

}  // namespace bv
