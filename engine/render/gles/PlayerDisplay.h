#pragma once
// What the player shows and saves: drawing on (headless by default, or in a window), frame
// screenshots (--screenshot FRAME:FILE.png, repeatable) and a screenshot every N frames into a
// folder (--screenshot-every N DIR). The player hands its arguments here and keeps the result
// alive for the run.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bv {

class RenderPipeline;
class Window;

struct DisplayOptions {
    bool draw = true;
    bool window = false;
    std::vector<std::pair<int, std::string>> shots;
    int every = 0;
    std::string everyDir;
};

class PlayerDisplay {
public:
    // The options this understands, for the player's usage line.
    static const char* Usage();
    // Looks at args[i]: 0 when it is not a display option, 1 when it was taken (i moved past its
    // values), -1 with *error for a bad value.
    static int ParseOption(const std::vector<std::string>& args, size_t& i, DisplayOptions& options, std::string* error);

    // Turns drawing on for the current engine. Null with *error when a window was asked for and
    // cannot open, or drawing cannot start; without drawing it returns an object that does nothing.
    static std::unique_ptr<PlayerDisplay> Start(const DisplayOptions& options, std::string* error);
    ~PlayerDisplay();

    // Frames that were asked for but never drawn (the run ended first), for a closing message.
    std::vector<int> missedShots() const;
    int shotsWritten() const { return m_Written; }

private:
    PlayerDisplay() = default;
    void onFrame(RenderPipeline& pipeline);

    DisplayOptions m_Options;
    RenderPipeline* m_Pipeline = nullptr;
    int m_Listener = 0;
    int m_Written = 0;
    int m_LastFrame = 0;
    std::unique_ptr<Window> m_Window;
};

}  // namespace bv
