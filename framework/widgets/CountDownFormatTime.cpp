/*
 * StartCountDown launches a task that writes the label, waits a second and lowers TotalSeconds,
 * which is both the caller's input and the running state. Set it before starting. Awake finds the
 * label and fills in empty formats, so it has to run before the first write.
 */
#include "framework/widgets/CountDownFormatTime.h"

#include "engine/core/GameObject.h"
#include "framework/core/Debugger.h"
#include "framework/widgets/CompositeFormat.h"

namespace bv::fw {

void CountDownFormatTime::Awake() {
    _label = GetComponent<bv::Text>();
    if (FormatType == FormatTypeEnum::Day_Hour_Min_Sec && Format.empty()) Format = kDayFormat;
    if (FormatType != FormatTypeEnum::All_Sec && LessOneDayFormat.empty()) LessOneDayFormat = kClockFormat;
    // Hours, minutes and seconds need a place of their own when the template names none.
    if (FormatType == FormatTypeEnum::Hour_Min_Sec && Format.empty()) Format = kClockFormat;
}

// Each part is what the larger units leave over: 90061 gives 1 day, 25 - 24 = 1 hour, 1501 - 1500
// = 1 minute and 1 second.
CountDownFormatTime::Parts CountDownFormatTime::CalcTime(int64_t total) {
    int64_t days = total / 86400;
    return {days, total / 3600 - days * 24, total / 60 - total / 3600 * 60, total % 60};
}

std::string CountDownFormatTime::Text(int64_t t) const {
    std::string error, out;
    switch (FormatType) {
        case FormatTypeEnum::All_Sec: {
            int64_t v[] = {t};
            out = CompositeFormat(Format, v, &error);
            break;
        }
        case FormatTypeEnum::Day_Hour_Min_Sec:
            // The two formats number their values differently: at 86400 {0} is the days, at 86399
            // it is the hours.
            if (t >= 86400) {
                int64_t v[] = {t / 86400, t / 3600 % 24, t / 60 % 60, t % 60};
                out = CompositeFormat(Format, v, &error);
            } else {
                int64_t v[] = {t / 3600 % 24, t / 60 % 60, t % 60};
                out = CompositeFormat(LessOneDayFormat, v, &error);
            }
            break;
        case FormatTypeEnum::Hour_Min_Sec: {
            int64_t v[] = {t / 3600 % 24, t / 60 % 60, t % 60};
            out = CompositeFormat(Format, v, &error);
            break;
        }
    }
    if (!error.empty()) Debugger::LogError("CountDownFormatTime: " + error);
    return out;
}

void CountDownFormatTime::Write() {
    if (bv::Text* label = _label.get()) label->setText(Text(TotalSeconds));
}

void CountDownFormatTime::StartCountDown() {
    GameObject* go = gameObject();
    if (!go || !go->activeInHierarchy()) {
        Debugger::LogWarning("CountDownFormatTime couldn't be started because the the game object '" +
                             (go ? go->name() : std::string()) + "' is inactive!");
        return;
    }
    // Stops the earlier task, as two of them would both lower TotalSeconds. It also clears
    // _enable, so it has to come before the next line.
    StopCountDown();
    _enable = TotalSeconds > 0;
    _timer = StartTask(this, CountDown());
}

Task CountDownFormatTime::CountDown() {
    // Zero is still written: starting from 2 the label shows 2, 1, 0, and TotalSeconds ends at -1.
    // A start at zero or below writes nothing.
    while (_enable && TotalSeconds >= 0) {
        Write();
        co_await WaitSeconds{1.0f};
        --TotalSeconds;
    }
    _timer = {};
}

void CountDownFormatTime::StopCountDown() {
    _enable = false;
    if (_timer) StopTask(_timer);
    _timer = {};
}

}  // namespace bv::fw
