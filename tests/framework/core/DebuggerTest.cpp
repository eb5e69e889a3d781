/*
 * Checks which log levels reach the engine log and in what form. Each test starts a LogCapture
 * before logging and then compares the captured entries. Debug and warning texts leave no entry,
 * errors get a time prefix, and exceptions are logged under their own type.
 */
#include "framework/core/Debugger.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "engine/core/Log.h"

namespace bv::fw {
namespace {

TEST(Debugger, DebugAndWarningAreSilent) {
    auto log = LogCapture::Start();
    Debugger::LogDebug("debug text");
    Debugger::LogWarning("warning text");
    EXPECT_TRUE(log->entries().empty());
}

TEST(Debugger, ErrorStartsWithTheTwelveCharacterTimeOfDay) {
    auto log = LogCapture::Start();
    Debugger::LogError("ResourceManager: missing package ui_login.unity3d");
    Debugger::LogError("");
    auto errors = log->messages(LogType::Error);
    ASSERT_EQ(errors.size(), 2u);
    const std::regex prefix(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d\.\d{3}: )");
    // The prefix is 14 characters: 12 for a time such as 23:59:59.999, then a colon and a space.
    // The assertion stops the test on a bad entry before substr(14) is used on it.
    for (const auto& e : errors) ASSERT_TRUE(std::regex_match(e.substr(0, 14), prefix)) << e;
    EXPECT_EQ(errors[0].substr(14), "ResourceManager: missing package ui_login.unity3d");
    EXPECT_EQ(errors[1].size(), 14u);
    EXPECT_EQ(Debugger::TimeOfDay().size(), 12u);
    EXPECT_EQ(log->entries().size(), 2u);
}

TEST(Debugger, ExceptionsGoToTheLogAsExceptions) {
    auto log = LogCapture::Start();
    Debugger::LogException(std::runtime_error("bad thing"));
    Debugger::LogException(std::make_exception_ptr(std::logic_error("worse thing")));
    Debugger::LogException(std::make_exception_ptr(42));
    Debugger::LogException(std::exception_ptr());
    Debugger::LogException(std::string("worker failed: ") + "timeout");
    // Five calls give four entries: an int carries no message and becomes "unknown exception",
    // while the null exception_ptr is skipped.
    EXPECT_EQ(log->messages(LogType::Exception),
              (std::vector<std::string>{"bad thing", "worse thing", "unknown exception", "worker failed: timeout"}));
}

}  // namespace
}  // namespace bv::fw
