// Time stamps of Util: Unix seconds with explicit UTC offsets, never the machine's time zone.
#include "framework/core/Util.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace bv::fw {

namespace {

using namespace std::chrono;

constexpr int64_t kDay = 86400;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t OffsetSeconds(double timeZone) {
    if (!std::isfinite(timeZone) || std::fabs(timeZone) > 24) {
        throw std::invalid_argument("time zone offset out of range: " + std::to_string(timeZone));
    }
    return std::llround(timeZone * 3600.0);
}

// Seconds of a calendar moment read as UTC; invalid fields are an error.
int64_t CivilSeconds(int y, int mo, int d, int h, int mi, int s, const std::string& what) {
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (y < -32767 || y > 32767 || mo < 1 || mo > 12 || d < 1 || !ymd.ok() || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59) {
        throw std::invalid_argument("not a valid date and time: " + what);
    }
    int64_t days = sys_days{ymd}.time_since_epoch().count();
    return days * kDay + h * 3600 + mi * 60 + s;
}

// Reads up to maxDigits digits (at least one) at pos.
bool ReadNumber(std::string_view text, size_t& pos, size_t maxDigits, int& value) {
    size_t start = pos;
    value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
    }
    return pos > start;
}

// Reads an ISO 8601 UTC designator or offset at pos ("Z", "+HH", "+HHMM", "+HH:MM", "-..."), up to
// the end of the text; its value in seconds east of UTC.
bool ReadZone(std::string_view text, size_t& pos, int64_t& offset) {
    char c = text[pos++];
    if (c == 'Z' || c == 'z') {
        offset = 0;
        return pos == text.size();
    }
    if (c != '+' && c != '-') return false;
    size_t mark = pos;
    int hh = 0, mm = 0;
    if (!ReadNumber(text, pos, 2, hh) || pos - mark != 2) return false;
    if (pos < text.size()) {
        if (text[pos] == ':') ++pos;
        mark = pos;
        if (!ReadNumber(text, pos, 2, mm) || pos - mark != 2) return false;
    }
    if (pos != text.size() || hh > 23 || mm > 59) return false;
    offset = (c == '-' ? -1 : 1) * (hh * 3600 + mm * 60);
    return true;
}

}  // namespace

int64_t Util::GetTime() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Accepts "Y-M-D", "Y/M/D", optionally followed by " H:MM[:SS[.fraction]]" (or "T" for the space)
// and then an ISO 8601 zone ("Z", "+08:00", "-0530"). Without a zone the fields are taken as they
// are (no conversion); with one the result is that instant.
int64_t Util::GetTimestampOf(std::string_view date) {
    const std::string what = "\"" + std::string(date) + "\"";
    auto bad = [&]() -> int64_t { throw std::invalid_argument("GetTimestampOf: cannot read the date " + what); };
    size_t begin = date.find_first_not_of(" \t");
    size_t end = date.find_last_not_of(" \t");
    if (begin == std::string_view::npos) return bad();
    std::string_view text = date.substr(begin, end - begin + 1);

    size_t pos = 0;
    int y, mo, d, h = 0, mi = 0, s = 0;
    int64_t offset = 0;
    auto zoneOrEnd = [&]() { return pos == text.size() || ReadZone(text, pos, offset); };
    if (!ReadNumber(text, pos, 4, y) || pos >= text.size()) return bad();
    char sep = text[pos++];
    if ((sep != '-' && sep != '/') || !ReadNumber(text, pos, 2, mo)) return bad();
    if (pos >= text.size() || text[pos++] != sep || !ReadNumber(text, pos, 2, d)) return bad();
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T' && text[pos] != 't') return bad();
        ++pos;
        size_t mark = pos;
        if (!ReadNumber(text, pos, 2, h) || pos >= text.size() || text[pos++] != ':') return bad();
        mark = pos;
        if (!ReadNumber(text, pos, 2, mi) || pos - mark != 2) return bad();
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            mark = pos;
            if (!ReadNumber(text, pos, 2, s) || pos - mark != 2) return bad();
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                // Fractions of a second are dropped.
                int ignored;
                ++pos;
                if (!ReadNumber(text, pos, 9, ignored)) return bad();
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            }
        }
        if (!zoneOrEnd()) return bad();
    }
    return CivilSeconds(y, mo, d, h, mi, s, what) - offset;
}

int64_t Util::GetTimestampOf(int year, int month, int day, int hours, int minutes, int seconds,
                             double timeZone) {
    std::string what = std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + " " +
                       std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
    return CivilSeconds(year, month, day, hours, minutes, seconds, what) - OffsetSeconds(timeZone);
}

int64_t Util::GetTheDayLeftSeconds(int64_t timestamp, double timeZone) {
    int64_t local = timestamp + OffsetSeconds(timeZone);
    return kDay - (local - FloorDiv(local, kDay) * kDay);
}

int64_t Util::DaysBetween(int64_t start, int64_t end) { return FloorDiv(end, kDay) - FloorDiv(start, kDay); }

}  // namespace bv::fw
