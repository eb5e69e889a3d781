/*
 * Turns boot events into two outputs at once: an entry in m_Json and a line or a redrawn bar on
 * the terminal. Steps and phases are intervals that stay open until something follows them: a new
 * step closes the last step and any open phase, and a progress report for another step number
 * closes the phase before it. Finish closes what is left and prints the summary, so it has to come
 * before WriteJson for the record to be complete. Terminal text goes through Line or EngineLine,
 * which take the bar away before they write.
 */
#include "apps/brisvane/Timeline.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "framework/core/AppConst.h"

namespace bv::app {

namespace {

// Width of the bar in characters, so one # stands for about 4 percent.
constexpr int kBarWidth = 24;
// Plain output shows a phase's progress at most this often (fraction of the phase).
constexpr double kPlainStep = 0.25;

std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Keeps six decimals, that is microseconds, so the JSON has 1.234568 rather than 1.23456789.
double Rounded(double v) { return std::round(v * 1e6) / 1e6; }

}  // namespace

Timeline::Timeline(std::FILE* out, bool barOutput, std::FILE* err) : m_Out(out), m_Err(err), m_Bar(barOutput) {
    // Creates the lists up front, so that a boot without, say, pauses still writes an empty array
    // under that key.
    for (const char* key : {"steps", "phases", "progress", "texts", "script", "pauses", "notes"})
        m_Json[key] = nlohmann::json::array();
}

const char* Timeline::StepName(int step) {
    if (step == fw::AppConst::StartStep_Update) return "download";
    if (step == fw::AppConst::StartStep_Unpack) return "unpack";
    if (step == fw::AppConst::StartStep_Load) return "load";
    return "step";
}

// Seconds since this object was constructed. The steady clock does not jump when the system time
// is set, so differences between two calls are valid durations.
double Timeline::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
}

// Replaces the value stored under key. The names of the lists made in the constructor are taken,
// since the event methods append to them.
void Timeline::Info(const std::string& key, nlohmann::json value) { m_Json[key] = std::move(value); }

void Timeline::ClearBar() {
    // Line and EngineLine call this while they hold the lock, which is why the mutex is recursive.
    std::lock_guard lock(m_Mutex);
    if (!m_BarShown) return;
    // Returns to the first column and erases to the end of the line, so the next text starts on a
    // blank line.
    std::fputs("\r\033[K", m_Out);
    m_BarShown = false;
}

void Timeline::Line(const std::string& text) {
    std::lock_guard lock(m_Mutex);
    ClearBar();
    std::fputs(text.c_str(), m_Out);
    std::fputc('\n', m_Out);
    // An open phase gets its bar back below the new line. EndPhase clears m_PhaseOpen before it
    // prints, so a finished phase is not drawn again.
    if (m_PhaseOpen && m_Bar) DrawBar();
    std::fflush(m_Out);
}

void Timeline::Note(const std::string& line) {
    m_Json["notes"].push_back(line);
    Line(line);
}

void Timeline::Step(const std::string& name) {
    // Comes first so that the phase's closing line is printed above the line of the new step.
    EndPhase();
    const double now = Now();
    std::string line = "[" + std::string(Fixed(now, 3)) + " s] " + name;
    if (!m_OpenStep.empty()) {
        // The length of a step is known only when the next one starts: with steps entered at 1.0
        // and 3.5, the first gets 2.5 seconds now. The last entry is the open step, so this has to
        // run before the push_back below.
        m_Json["steps"].back()["seconds"] = Rounded(now - m_OpenStepStart);
        line.append(std::max<size_t>(1, 44 - line.size()), ' ');
        line += "(" + m_OpenStep + " took " + Fixed(now - m_OpenStepStart, 3) + " s)";
    }
    m_Json["steps"].push_back({{"name", name}, {"start", Rounded(now)}, {"frame", frame()}});
    m_OpenStep = name;
    m_OpenStepStart = now;
    Line(line);
}

void Timeline::Progress(float progress, const std::string& file, int step) {
    const double now = Now();
    m_Json["progress"].push_back({{"t", Rounded(now)},
                                  {"frame", frame()},
                                  {"step", step},
                                  {"stepName", StepName(step)},
                                  {"progress", progress},
                                  {"file", file}});
    // A phase is a run of reports with the same step number. If a step number comes back after
    // another one, it opens a second phase with its own files and start time.
    if (m_PhaseOpen && m_Phase.step != step) EndPhase();
    if (!m_PhaseOpen) {
        m_Phase = Phase{};
        m_Phase.step = step;
        m_Phase.start = now;
        m_PhaseOpen = true;
    }
    m_Phase.lastProgress = progress;
    const bool newFile = file != m_Phase.lastFile;
    // Counts a file once however often it is reported. One already moved to failed by FileFailed
    // is not counted again when later reports name it.
    if (newFile && std::find(m_Phase.files.begin(), m_Phase.files.end(), file) == m_Phase.files.end() &&
        std::find(m_Phase.failed.begin(), m_Phase.failed.end(), file) == m_Phase.failed.end())
        m_Phase.files.push_back(file);
    m_Phase.lastFile = file;
    if (m_Bar) {
        DrawBar();
        return;
    }
    // Plain: the first report of a phase, then every quarter, and the end.
    if (m_Phase.lastShown < 0 || progress >= 1.0f || progress - m_Phase.lastShown >= kPlainStep) {
        m_Phase.lastShown = progress;
        char buf[64];
        // Rounds down, so 0.999 shows as 99% and 100% appears only at the end.
        std::snprintf(buf, sizeof buf, "  %-8s %3d%%  ", StepName(step), static_cast<int>(std::floor(progress * 100.0f)));
        Line(buf + file);
    }
}

void Timeline::EngineLine(const std::string& line) {
    std::lock_guard lock(m_Mutex);
    // Has to be read before ClearBar resets it.
    const bool redraw = m_BarShown;
    ClearBar();
    // The two streams have separate buffers; the erase sequence must reach the terminal before the
    // engine line does.
    std::fflush(m_Out);
    std::fputs(line.c_str(), m_Err);
    std::fputc('\n', m_Err);
    std::fflush(m_Err);
    if (redraw) DrawBar();
}

void Timeline::FileFailed(const std::string& file, int step) {
    // A failure reported outside the open phase of its step is ignored, as there is no file list
    // to correct.
    if (!m_PhaseOpen || m_Phase.step != step) return;
    auto& files = m_Phase.files;
    if (auto it = std::find(files.begin(), files.end(), file); it != files.end()) files.erase(it);
    if (std::find(m_Phase.failed.begin(), m_Phase.failed.end(), file) == m_Phase.failed.end()) m_Phase.failed.push_back(file);
}

void Timeline::DrawBar() {
    std::lock_guard lock(m_Mutex);
    // Without the clamp a progress above 1 would make the count of dots negative, which becomes a
    // huge size_t. At 0.5 the bar has 12 # and 12 dots.
    const double p = std::clamp(m_Phase.lastProgress, 0.0, 1.0);
    const int filled = static_cast<int>(std::floor(p * kBarWidth));
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::string file = m_Phase.lastFile;
    // Keeps the end of a long path, where the file name is: 3 dots and the last 41 bytes make 44
    // again.
    if (file.size() > 44) file = "..." + file.substr(file.size() - 41);
    std::fprintf(m_Out, "\r\033[K  %-8s [%s] %3d%%  %s", StepName(m_Phase.step), bar.c_str(),
                 static_cast<int>(std::floor(p * 100.0)), file.c_str());
    std::fflush(m_Out);
    m_BarShown = true;
}

void Timeline::EndPhase() {
    if (!m_PhaseOpen) return;
    m_PhaseOpen = false;
    const double seconds = Now() - m_Phase.start;
    m_Json["phases"].push_back({{"step", m_Phase.step},
                                {"name", StepName(m_Phase.step)},
                                {"start", Rounded(m_Phase.start)},
                                {"seconds", Rounded(seconds)},
                                {"files", m_Phase.files.size()},
                                {"failedFiles", m_Phase.failed},
                                {"lastProgress", m_Phase.lastProgress}});
    ClearBar();
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-8s done: %zu file(s) in %.3f s, progress ended at %d%%", StepName(m_Phase.step),
                  m_Phase.files.size(), seconds, static_cast<int>(std::floor(m_Phase.lastProgress * 100.0)));
    std::string line = buf;
    if (!m_Phase.failed.empty()) line += ", " + std::to_string(m_Phase.failed.size()) + " failed or discarded";
    Line(line);
}

void Timeline::PanelText(const std::string& kind, const std::string& text) {
    m_Json["texts"].push_back({{"t", Rounded(Now())}, {"frame", frame()}, {"kind", kind}, {"text", text}});
    // Only the terminal copy loses its line breaks; the JSON keeps the text as it came.
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    Line("             " + kind + ": " + shown);
}

void Timeline::ScriptLine(const std::string& line) {
    m_Json["script"].push_back({{"t", Rounded(Now())}, {"frame", frame()}, {"line", line}});
    Line(line);
}

void Timeline::Pause(bool paused, bool afterFirstFrame) {
    m_Json["pauses"].push_back({{"t", Rounded(Now())}, {"frame", frame()}, {"paused", paused}, {"afterFirstFrame", afterFirstFrame}});
    Line(std::string("             application ") + (paused ? "paused" : "resumed") + " at frame " +
         std::to_string(frame()) + (afterFirstFrame ? "" : " (before the first frame)"));
}

void Timeline::Finish(nlohmann::json summary) {
    EndPhase();
    const double now = Now();
    // The last step has no successor to close it, so its length is set here. The steps row below
    // skips entries without one.
    if (!m_OpenStep.empty()) m_Json["steps"].back()["seconds"] = Rounded(now - m_OpenStepStart);
    m_OpenStep.clear();
    m_Json["summary"] = summary;
    Line("summary");
    auto row = [&](const char* label, const std::string& value) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "  %-24s", label);
        Line(buf + value);
    };
    // value() falls back to the given default for an absent key, so a summary may leave out
    // fields, but it has to be a JSON object.
    const auto& s = m_Json["summary"];
    row("content version", std::to_string(s.value("contentVersion", 0)));
    row("packages loaded", std::to_string(s.value("packagesLoaded", 0)) + " of " +
                               std::to_string(s.value("packagesInManifest", 0)) + " in the manifest");
    if (s.value("reachedNetworkStart", false))
        row("time to Network.Start", Fixed(s.value("networkStartSeconds", 0.0), 3) + " s, frame " +
                                         std::to_string(s.value("networkStartFrame", 0)));
    else
        row("time to Network.Start", "not reached");
    std::string steps;
    for (const auto& st : m_Json["steps"])
        if (st.contains("seconds")) steps += (steps.empty() ? "" : ", ") + st["name"].get<std::string>() + " " +
                                             Fixed(st["seconds"].get<double>(), 3) + " s";
    row("steps", steps);
    row("peak resident memory", Fixed(s.value("peakRssKiB", 0) / 1024.0, 1) + " MiB");
    const std::string language = s.value("language", std::string());
    row("language", language.empty() ? "(none chosen)" : language);
    const std::string log = s.value("log", std::string());
    row("engine log", std::to_string(s.value("logErrors", 0)) + " error line(s)" + (log.empty() ? "" : ", in " + log));
}

bool Timeline::WriteJson(const std::string& path, std::string* error) const {
    const std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename. Writing beside the target first
        // keeps a failed write from touching an existing file at path.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << m_Json.dump(2) << '\n';
        if (!out) {
            if (error) *error = "cannot write " + tmp;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot rename " + tmp + " to " + path;
        return false;
    }
    return true;
}

}  // namespace bv::app
