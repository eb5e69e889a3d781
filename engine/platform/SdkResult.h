#pragma once
// How a vendor SDK's asynchronous call ends: done with a value, cancelled, or failed with the
// service's error code and message. Completions may run on any thread.
#include <functional>
#include <string>

namespace bv {

enum class SdkStatus { Done, Cancelled, Failed };

template <class T>
struct SdkResult {
    SdkStatus status = SdkStatus::Done;
    T value{};
    int errorCode = 0;
    std::string error;

    bool isDone() const { return status == SdkStatus::Done; }
    static SdkResult Ok(T v) { return {SdkStatus::Done, std::move(v), 0, {}}; }
    static SdkResult Cancel() { return {SdkStatus::Cancelled, T{}, 0, {}}; }
    static SdkResult Fail(int code, std::string message) { return {SdkStatus::Failed, T{}, code, std::move(message)}; }
};

template <class T>
using SdkCompletion = std::function<void(SdkResult<T>)>;

// What a local backend is told to do with the next calls of one kind.
enum class SdkOutcome { Succeed, Cancel, Fail };
// "succeed" | "cancel" | "fail"; false for anything else.
bool ParseSdkOutcome(const std::string& text, SdkOutcome& out);

}  // namespace bv
