#pragma once
// The framework's logging facade (exported to scripts as LogDebug, LogWarning, LogError): only
// errors and exceptions reach the engine log; errors carry the local time of day.
#include <exception>
#include <string>
#include <string_view>

namespace bv::fw {

class Debugger {
public:
    static void LogDebug(std::string_view msg) {}
    static void LogWarning(std::string_view msg) {}
    // "HH:MM:SS.mmm: " + msg as an error entry.
    static void LogError(std::string_view msg);
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);
    // A failure already described as text (an exception caught elsewhere).
    static void LogException(std::string_view description);
    // The 12-character local time of day that prefixes errors.
    static std::string TimeOfDay();
};

}  // namespace bv::fw
