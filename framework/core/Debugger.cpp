/*
 * Formats error lines and unpacks exceptions for the engine log. LogError puts the local time of
 * day before the message, while the LogException overloads pass on the description alone.
 */
#include "framework/core/Debugger.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

namespace bv::fw {

std::string Debugger::TimeOfDay() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // "HH:MM:SS.mmm" takes 12 characters plus the terminator, which fits in 16.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void Debugger::LogError(std::string_view msg) {
    std::string line = TimeOfDay();
    line += ": ";
    line += msg;
    Log::Error(line);
}

void Debugger::LogException(const std::exception& e) { Log::Exception(e.what()); }

void Debugger::LogException(std::string_view description) { Log::Exception(description); }

void Debugger::LogException(std::exception_ptr e) {
    // Rethrowing a null exception_ptr is undefined, so it is dropped first. Rethrowing is the way
    // to get at the type behind the pointer and its what() text.
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        LogException(ex);
    } catch (...) {
        Log::Exception("unknown exception");
    }
}

}  // namespace bv::fw
