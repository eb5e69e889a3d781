#pragma once
// What a boot looked like, as a person and a test want to see it: the boot steps with their wall
// times, the update/unpack/load progress (a redrawn bar on a terminal, plain lines otherwise), the
// panel's localized step and tip texts, the scripts' printed lines, and a summary. The same
// record is written as JSON for --timeline.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bv::app {

class Timeline {
public:
    // barOutput: redraw one progress line in place (stdout is a terminal).
    // err receives the engine log lines (stderr; the same stream as out in tests).
    Timeline(std::FILE* out, bool barOutput, std::FILE* err = stderr);

    double Now() const;
    void SetFrameSource(const int* frameCount) { m_Frame = frameCount; }

    void Info(const std::string& key, nlohmann::json value);
    void Note(const std::string& line);
    // A boot state was entered; the previous one ends here.
    void Step(const std::string& name);
    void Progress(float progress, const std::string& file, int step);
    // The progress panel's text of a kind ("step", "tip", "version") changed to text.
    void PanelText(const std::string& kind, const std::string& text);
    void ScriptLine(const std::string& line);
    // An engine log line on the terminal: the progress bar is cleared first and drawn again
    // after it, so the two never share a line. May come from any thread.
    void EngineLine(const std::string& line);
    // The update did not install file (failed, or discarded for its checksum): the phase does
    // not count it as done.
    void FileFailed(const std::string& file, int step);
    void Pause(bool paused, bool afterFirstFrame);
    // Closes the open step and phase; summary is stored as given and printed.
    void Finish(nlohmann::json summary);

    const nlohmann::json& json() const { return m_Json; }
    bool WriteJson(const std::string& path, std::string* error) const;

    static const char* StepName(int step);

private:
    struct Phase {
        int step = 0;
        double start = 0;
        double lastProgress = 0;
        std::vector<std::string> files;
        std::vector<std::string> failed;
        std::string lastFile;
        double lastShown = -1;
    };
    void EndPhase();
    void ClearBar();
    void DrawBar();
    void Line(const std::string& text);
    int frame() const { return m_Frame ? *m_Frame : 0; }

    // Terminal output comes from the main thread and from engine log lines of any thread.
    std::recursive_mutex m_Mutex;
    std::FILE* m_Out;
    std::FILE* m_Err;
    bool m_Bar;
    bool m_BarShown = false;
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
    const int* m_Frame = nullptr;
    nlohmann::json m_Json = nlohmann::json::object();
    std::string m_OpenStep;
    double m_OpenStepStart = 0;
    bool m_PhaseOpen = false;
    Phase m_Phase;
};

}  // namespace bv::app
