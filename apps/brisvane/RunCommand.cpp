// brisvane run APP [OPTION]...: boots an app package from its start scene until the scripts run,
// or, without a start scene (or with --update-only), runs only the boot's content update.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/brisvane/Command.h"
#include "apps/brisvane/Player.h"

namespace bv::app {

namespace {

// Shown in three places: the command list through kRun, the --help output and the message of a
// usage error. The later lines are indented by six spaces to stand under APP in the command list,
// where the two leading spaces, "run" and a space take six columns.
constexpr const char* kUsage =
    "APP [--data-root DIR] [--frames N | --seconds S] [--realtime] [--screen WxH] [--set NAME=VALUE]... [--log FILE]\n"
    "      [--timeline FILE] [--scene NAME] [--update-only] [--device-language NAME] [--pause-at N|start]...\n"
    "      [--audio device|none|FILE.wav] [--play-seconds S] [--deep-link URL] [--input FILE]\n"
    "      [--window] [--no-draw] [--screenshot FRAME:FILE.png]... [--screenshot-every N DIR]";

// Printed only by --help, below kUsage. Neither text drives the parser, so a new option needs a
// branch in runPlayer or in PlayerDisplay::ParseOption as well as its lines here and in kUsage.
constexpr const char* kHelp =
    "Boots APP (an app package built by bvpack) headless: its start scene assets/Scenes/<scene>.unity\n"
    "with the \"Global\" object and Main, until Main ran and Network.Start(111) returned. Without a\n"
    "start scene (or with --update-only) it runs only the content update.\n"
    "\n"
    "  --data-root DIR        the writable data root (default: a new brisvane-data-XXXXXX here)\n"
    "  --frames N | --seconds S   stop after N frames / S seconds (default 6000 frames)\n"
    "  --realtime             the real clock instead of the simulated one\n"
    "  --screen WxH           the emulated screen (default 1080x1920)\n"
    "  --set NAME=VALUE       override a build setting (UpdateServer, DebugUpdateServer, ...) or a\n"
    "                         Main field of the start scene (m_BundleMode, m_LoadingTipCount, ...)\n"
    "  --log FILE             the engine log goes to FILE (a new file each run), not the terminal\n"
    "  --timeline FILE        the boot's steps, progress, texts and summary as JSON\n"
    "  --scene NAME           another start scene (default Start)\n"
    "  --device-language NAME the emulated device language (default English)\n"
    "  --pause-at N|start     pause and resume before frame N, or once the scripts run\n"
    "  --audio device|none|FILE.wav   the sound output (FILE.wav: mixed into a file)\n"
    "  --play-seconds S       keep the game running S wall-clock seconds after Network.Start\n"
    "  --deep-link URL        the app was opened by this link (an app-open attribution, docs/services.md)\n"
    "  --input FILE           play a recorded input script (taps, drags, keys, text; docs/input.md)\n"
    "                         once the scripts run, and keep running until it is done\n"
    "  --window, --no-draw, --screenshot FRAME:FILE.png, --screenshot-every N DIR   drawing; with\n"
    "                         --window the game runs in real time until the window is closed\n"
    "                         (exit 0) or for --play-seconds S\n"
    "\n"
    "Exit status: 0 Main ran and Network.Start returned; 2 cannot start; 3 the boot did not reach\n"
    "the scripts in time; 4 Main.lua missing; 5 Main.lua failed to load; 6 no Main; 7 Main()\n"
    "raised; 8 wrong cipher keys?; 9 no Network.Start; 10 Network.Start raised; 11 quit before\n"
    "Network.Start; 12 Main not on \"Global\" or a second Main; else the app's own quit code.\n"
    "The cause is printed on stderr (also with --log). See docs/boot.md.\n";

// Accepts 1 to 1000000000 with nothing after the digits; out keeps its old value on failure.
// strtol stops at the first character it cannot use, so "12x" leaves end at the x and is refused.
// A number too large for long comes back as the limit of long and fails the range test, which also
// keeps the cast to int in range.
bool ParseInt(const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v <= 0 || v > 1000000000L) return false;
    out = static_cast<int>(v);
    return true;
}

// Same contract as ParseInt, for a fraction such as "2.5". The test is !(v > 0) rather than v <= 0
// because strtod also reads "nan", for which both comparisons are false; "inf" fails the upper
// bound.
bool ParseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v > 0) || v > 1e9) return false;
    out = v;
    return true;
}

// Returns the exit status so that a parse branch can report and leave in one statement.
int Usage(const std::string& why) {
    std::fprintf(stderr, "brisvane run: %s\nusage: brisvane run %s\n", why.c_str(), kUsage);
    return kUsageError;
}

// Reads the arguments from left to right, then checks those that depend on each other, and only
// then builds the Player. The first bad argument ends the command. An option repeated here
// overwrites its earlier value, except --set and --pause-at, whose values are collected in the
// order given.
int runPlayer(const std::vector<std::string>& args) {
    PlayerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i past it, so the loop does not see it
        // again. The value is taken as it is, even with leading dashes. At the end of the list it
        // returns false and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Leaves before the check for an app package, so help works without one.
        if (a == "-h" || a == "--help") {
            std::printf("usage: brisvane run %s\n\n%s", kUsage, kHelp);
            return 0;
        }
        if (a == "--realtime") {
            options.realtime = true;
        } else if (a == "--data-root") {
            // An empty value, such as an unset shell variable in quotes, is refused like a missing
            // one; the other file and name options do the same.
            if (!value(options.dataRoot) || options.dataRoot.empty()) return Usage("--data-root needs a directory");
        } else if (a == "--frames") {
            int n = 0;
            if (!value(v) || !ParseInt(v, n)) return Usage("--frames needs a positive whole number");
            options.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseSeconds(v, s)) return Usage("--seconds needs a positive number");
            options.seconds = s;
        } else if (a == "--screen") {
            auto x = v.npos;
            // The conditions depend on their order: value fills v, find sets x, then both halves
            // are parsed. For "1080x1920" x is 4, which gives 1080 and 1920; "1080x1920x2" fails
            // because its second half does not end after the digits.
            if (!value(v) || (x = v.find('x')) == v.npos || !ParseInt(v.substr(0, x), options.screenWidth) ||
                !ParseInt(v.substr(x + 1), options.screenHeight))
                return Usage("--screen needs WIDTHxHEIGHT, e.g. 1080x1920");
        } else if (a == "--set") {
            auto eq = v.npos;
            // Splits at the first =, so "A=b=c" gives the name A and the value "b=c". The value
            // may be empty, the name may not.
            if (!value(v) || (eq = v.find('=')) == v.npos || eq == 0) return Usage("--set needs NAME=VALUE");
            options.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--timeline") {
            if (!value(options.timelineFile) || options.timelineFile.empty()) return Usage("--timeline needs a file");
        } else if (a == "--scene") {
            if (!value(options.scene) || options.scene.empty()) return Usage("--scene needs a scene name");
            // Keeps an explicit --scene apart from the default, which the name alone cannot show
            // when both are equal.
            options.sceneGiven = true;
        } else if (a == "--update-only") {
            options.updateOnly = true;
        } else if (a == "--device-language") {
            if (!value(options.deviceLanguage) || options.deviceLanguage.empty())
                return Usage("--device-language needs a language name, e.g. English");
        } else if (a == "--pause-at") {
            int n = 0;
            if (!value(v)) return Usage("--pause-at needs a frame number or 'start'");
            // The list holds -1 for "start". Zero has its own test because ParseInt refuses it,
            // and n is then still 0.
            if (v == "start") n = -1;
            else if (v != "0" && !ParseInt(v, n)) return Usage("--pause-at needs a frame number or 'start'");
            options.pauseAt.push_back(n);
        } else if (a == "--audio") {
            // The length test comes before substr, whose start would wrap around for a text
            // shorter than the suffix. It also asks for a character before the suffix: "a.wav"
            // passes, ".wav" does not.
            if (!value(options.audio) || options.audio.empty() ||
                (options.audio != "device" && options.audio != "none" &&
                 (options.audio.size() < 5 || options.audio.substr(options.audio.size() - 4) != ".wav")))
                return Usage("--audio needs device, none or a .wav file");
        } else if (a == "--play-seconds") {
            if (!value(v) || !ParseSeconds(v, options.playSeconds)) return Usage("--play-seconds needs a positive number");
        } else if (a == "--deep-link") {
            if (!value(options.deepLink) || options.deepLink.empty()) return Usage("--deep-link needs a URL");
        } else if (a == "--input") {
            if (!value(options.inputFile) || options.inputFile.empty()) return Usage("--input needs an input script file");
        } else if (a == "--log") {
            if (!value(options.logFile) || options.logFile.empty()) return Usage("--log needs a file");
        } else if (int taken = PlayerDisplay::ParseOption(args, i, options.display, &v); taken != 0) {
            // A result of 0 hands the argument on to the branches below; a negative one is a usage
            // error whose text is in v.
            if (taken < 0) return Usage(v);
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else if (options.appPackage.empty()) {
            options.appPackage = a;
        } else {
            return Usage("more than one app package given");
        }
    }
    if (options.appPackage.empty()) return Usage("no app package given");
    // Relies on both fields being zero until their option is given. The parsers refuse 0, so a
    // given limit cannot look like an absent one.
    if (options.frames && options.seconds) return Usage("give --frames or --seconds, not both");
    // A window is for a person: the game runs on the real clock until the window is closed.
    if (options.display.window) {
        options.realtime = true;
        // An explicit --play-seconds still limits a windowed run. Otherwise 1e9 seconds, over 31
        // years, stands for no limit.
        if (options.playSeconds <= 0) options.playSeconds = 1e9;
    }
    Player player(std::move(options));
    return player.Run();
}

// Built during static initialization, before main looks up the command by its name. Nothing refers
// to kRun itself; it exists for what its constructor does.
const CommandRegistration kRun({"run", kUsage,
                                "Run an app package: boot its start scene until Network.Start (else only the content update);\n"
                                "      exits 0 only when Main ran and Network.Start returned, else a status per cause (--help).",
                                &runPlayer});

}  // namespace

}  // namespace bv::app
