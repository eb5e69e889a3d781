#pragma once
// A label that counts a number of seconds down to zero, one step a second, written through a
// composite format as seconds, as days/hours/minutes/seconds or as hours/minutes/seconds.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/task/Task.h"
#include "engine/ui/Text.h"

namespace bv::fw {

class CountDownFormatTime : public Behaviour {
public:
    enum class FormatTypeEnum { All_Sec = 0, Day_Hour_Min_Sec = 1, Hour_Min_Sec = 2 };
    static constexpr const char* kDayFormat = "{0}Days {1}:{2:D2}:{3:D2}";
    static constexpr const char* kClockFormat = "{0}:{1:D2}:{2:D2}";

    CountDownFormatTime() = default;
    std::string_view typeName() const override { return "CountDownFormatTime"; }

    void Awake() override;

    void StartCountDown();
    void StopCountDown();
    bool isCounting() const { return _enable && _timer; }
    // The text for t seconds left.
    std::string Text(int64_t t) const;

    struct Parts {
        int64_t days, hours, minutes, seconds;
    };
    static Parts CalcTime(int64_t total);

    int TotalSeconds = 0;
    FormatTypeEnum FormatType = FormatTypeEnum::All_Sec;
    std::string Format;
    std::string LessOneDayFormat;

private:
    Task CountDown();
    void Write();

    Handle<bv::Text> _label;
    bool _enable = false;
    TaskHandle _timer;
};

}  // namespace bv::fw
