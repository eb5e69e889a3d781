/*
 * Reads the display flags, switches drawing on and saves chosen frames as PNG files. ParseOption
 * fills the options one flag at a time; Start opens the window if asked, enables the pipeline and
 * registers onFrame as a frame listener. onFrame then compares the frame number with the requested
 * shots and the interval, and missedShots reports requests beyond the last frame seen. The
 * listener holds a raw pointer to this object, so the destructor has to take it off the pipeline.
 */
#include "engine/render/gles/PlayerDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gles/RenderPipeline.h"
#include "engine/render/gles/Window.h"

namespace bv {

namespace {

// Accepts 1 to 1000000000; empty text, 0 and 30x are refused and out stays as it was. The upper
// limit also catches the clamped result strtol gives on overflow and keeps the cast to int in
// range.
bool ParseFrame(const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v <= 0 || v > 1000000000L) return false;
    out = int(v);
    return true;
}

}  // namespace

const char* PlayerDisplay::Usage() {
    return "[--window] [--no-draw] [--screenshot FRAME:FILE.png]... [--screenshot-every N DIR]";
}

// On success i rests on the last argument used, so the caller's loop still has to step on:
// --screenshot at 4 leaves i at 5, --screenshot-every at 4 leaves it at 6.
int PlayerDisplay::ParseOption(const std::vector<std::string>& args, size_t& i, DisplayOptions& o, std::string* error) {
    const std::string& a = args[i];
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    if (a == "--window") {
        o.window = true;
        return 1;
    }
    if (a == "--no-draw") {
        o.draw = false;
        return 1;
    }
    if (a == "--screenshot") {
        if (i + 1 >= args.size()) return fail("--screenshot needs FRAME:FILE.png");
        const std::string& v = args[++i];
        size_t colon = v.find(':');
        int frame = 0;
        if (colon == std::string::npos || !ParseFrame(v.substr(0, colon), frame) || colon + 1 >= v.size())
            return fail("--screenshot needs FRAME:FILE.png, e.g. 30:boot.png");
        o.shots.push_back({frame, v.substr(colon + 1)});
        return 1;
    }
    if (a == "--screenshot-every") {
        if (i + 2 >= args.size() || !ParseFrame(args[i + 1], o.every) || args[i + 2].empty())
            return fail("--screenshot-every needs N DIR, e.g. 30 shots");
        o.everyDir = args[i + 2];
        i += 2;
        return 1;
    }
    return 0;
}

std::unique_ptr<PlayerDisplay> PlayerDisplay::Start(const DisplayOptions& options, std::string* error) {
    std::unique_ptr<PlayerDisplay> d(new PlayerDisplay());
    d->m_Options = options;
    if (!options.draw) {
        if (!options.shots.empty() || options.every > 0) {
            if (error) *error = "screenshots need drawing; drop --no-draw";
            return nullptr;
        }
        return d;
    }
    // The window comes before the pipeline, since Enable takes the device that exists by then and
    // makes a headless one if there is none.
    if (options.window) {
        d->m_Window = Window::Open(error);
        if (!d->m_Window) return nullptr;
    }
    std::string why;
    d->m_Pipeline = RenderPipeline::Enable(&why);
    if (!d->m_Pipeline) {
        // Nothing to show or save: the run goes on undrawn rather than not at all.
        if (!options.window && options.shots.empty() && options.every == 0) {
            Log::Warning("brisvane: drawing is off: " + why);
            return d;
        }
        if (error) *error = why;
        return nullptr;
    }
    if (!options.everyDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.everyDir, ec);
        if (ec) {
            if (error) *error = "cannot make the screenshot folder " + options.everyDir + ": " + ec.message();
            return nullptr;
        }
    }
    PlayerDisplay* self = d.get();
    d->m_Listener = d->m_Pipeline->addFrameListener([self](RenderPipeline& p) { self->onFrame(p); });
    return d;
}

PlayerDisplay::~PlayerDisplay() {
    // The pointers are compared before use: if the engine has gone or changed, m_Pipeline may no
    // longer exist and must not be touched.
    if (m_Pipeline && RenderPipeline::Active() == m_Pipeline) m_Pipeline->removeFrameListener(m_Listener);
}

void PlayerDisplay::onFrame(RenderPipeline& pipeline) {
    int frame = pipeline.lastFrame().frame;
    m_LastFrame = frame;
    std::vector<std::string> paths;
    for (const auto& [at, path] : m_Options.shots)
        if (at == frame) paths.push_back(path);
    if (m_Options.every > 0 && frame % m_Options.every == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        paths.push_back((std::filesystem::path(m_Options.everyDir) / name).string());
    }
    if (paths.empty()) return;
    // One capture and one encoding serve all paths of this frame; with 30:a.png and an interval of
    // 10, frame 30 is written twice.
    auto screen = pipeline.CaptureScreen();
    std::vector<uint8_t> png = screen ? screen->EncodeToPNG() : std::vector<uint8_t>{};
    for (const std::string& path : paths) {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        FILE* f = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
        // fclose writes out what is still buffered and can fail, so its result counts; it stands
        // first so that the file is closed even after a short write.
        if (f) ok = std::fclose(f) == 0 && ok;
        if (ok) {
            ++m_Written;
            std::printf("screenshot: frame %d -> %s\n", frame, path.c_str());
        } else {
            Log::Error("screenshot: frame " + std::to_string(frame) + " could not be written to " + path);
        }
    }
}

// A shot whose frame was reached but could not be written is not listed.
std::vector<int> PlayerDisplay::missedShots() const {
    std::vector<int> out;
    for (const auto& [at, path] : m_Options.shots)
        if (at > m_LastFrame) out.push_back(at);
    return out;
}

}  // namespace bv
