// Directory and URL rules, package names and the text files of Util.
#include "framework/core/Util.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "engine/core/EngineTypes.h"
#include "framework/core/AppConst.h"

namespace bv::fw {

namespace fs = std::filesystem;

std::vector<std::string> Util::luaPaths;

namespace {

// Guards the cached update paths and their flag below, which are filled and cleared together.
std::mutex g_PathMutex;
bool g_PathsCached = false;
std::string g_UpdatePath;
std::string g_UpdatePathWWW;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// substr clamps to the length of s, so an s shorter than the prefix compares unequal instead of
// throwing.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool IsMacEditor() { return Application::isEditor() && StartsWith(Application::platform(), "OSX"); }
bool IsWindows() { return StartsWith(Application::platform(), "Windows"); }
bool IsIos() {
    auto p = Application::platform();
    return p == "IPhonePlayer" || p == "iOS";
}
bool IsConsole() {
    static const char* const kConsoles[] = {"PS4", "PS5", "XboxOne", "Switch", "GameCoreXboxSeries",
                                            "GameCoreXboxOne"};
    auto p = Application::platform();
    return std::any_of(std::begin(kConsoles), std::end(kConsoles), [&](const char* c) { return p == c; });
}

// The data path's parent directory, with its trailing slash.
std::string DataPathParent() {
    std::string data = Application::dataPath();
    auto slash = data.find_last_of('/');
    // "/work/game/Assets" gives "/work/game/". A path without a slash gives an empty string, which
    // makes the paths built on it relative.
    return slash == std::string::npos ? std::string() : data.substr(0, slash + 1);
}

// The engine's read-only package directory, without a trailing slash.
std::string PackageDirectory() {
    std::string dir = Application::streamingAssetsPath();
    return dir.empty() ? Application::dataPath() + "/StreamingAssets" : dir;
}

// "file:///" before a path that is already absolute would give four slashes.
std::string TripleSlashUrl(const std::string& path) {
    return (StartsWith(path, "/") ? "file://" : "file:///") + path;
}

std::string AppNameLower() { return Lower(std::string(AppConst::AppName)); }

}  // namespace

// The writable data folder, named after the lower-cased application name and ending in a slash.
// The mobile test comes first, and desktops that match no rule share the mobile layout.
std::string Util::DataPath() {
    const std::string name = AppNameLower() + "/";
    if (Application::isMobilePlatform()) return Application::persistentDataPath() + "/" + name;
    if (IsMacEditor()) return DataPathParent() + name;
    // NOTE: the "c:/" root only means something on Windows; other desktops use the writable root.
    if (IsWindows()) return "c:/" + name;
    return Application::persistentDataPath() + "/" + name;
}

// Works out the update folder and its URL on the first call and returns copies from then on. A
// later change of platform, persistent path or UpdatedDir has no effect until ResetPathCache is
// called.
std::string Util::UpdatePath() {
    std::lock_guard lock(g_PathMutex);
    if (!g_PathsCached) {
        if (Application::isMobilePlatform()) {
            g_UpdatePath = Application::persistentDataPath() + "/" + Lower(std::string(AppConst::UpdatedDir)) + "/";
        } else if (IsMacEditor()) {
            g_UpdatePath = DataPathParent() + "brisvane/" + "assets" + "/";
        } else if (IsWindows()) {
            g_UpdatePath = std::string("c:/brisvane/") + "assets" + "/";
        } else {
            g_UpdatePath = Application::persistentDataPath() + "/brisvane/" + "assets" + "/";
        }
        g_UpdatePathWWW = "file://" + g_UpdatePath;
        g_PathsCached = true;
    }
    return g_UpdatePath;
}

std::string Util::UpdatePathWWW() {
    // Called for its side effect of filling the cache. It must finish before the lock is taken
    // here, because std::mutex cannot be locked twice by one thread.
    UpdatePath();
    std::lock_guard lock(g_PathMutex);
    return g_UpdatePathWWW;
}

void Util::ResetPathCache() {
    std::lock_guard lock(g_PathMutex);
    g_PathsCached = false;
    g_UpdatePath.clear();
    g_UpdatePathWWW.clear();
}

std::string Util::AppContentPath() {
    // Packaged Android assets sit inside the application archive, so even this plain path variant
    // is a jar URL and cannot be opened as an ordinary file.
    if (Application::platform() == "Android") return "jar:file://" + Application::dataPath() + "!/assets/";
    if (IsIos()) return Application::dataPath() + "/Raw/";
    return PackageDirectory() + "/";
}

std::string Util::AppContentPathWWW() {
    if (Application::platform() == "Android") return "jar:file://" + Application::dataPath() + "!/assets/";
    if (IsIos()) return TripleSlashUrl(Application::dataPath() + "/Raw/");
    return "file://" + PackageDirectory() + "/";
}

// The order of the tests decides: LocalBundleMode wins everywhere and reads from the package, then
// the editor and after it mobile and console builds read the writable DataPath, and whatever
// remains reads from the package directory.
std::string Util::GetDataPathWWW() {
    if (AppConst::LocalBundleMode) return AppContentPathWWW();
    if (Application::isEditor()) return "file://" + DataPath();
    if (Application::isMobilePlatform() || IsConsole()) return TripleSlashUrl(DataPath());
    return "file://" + PackageDirectory() + "/";
}

std::string Util::ScreenshotPath() { return Application::dataPath() + "/Screenshot.png"; }

// Derives a bundle name from the directory of a file. "Assets/UI/Main.prefab" loses its last part,
// becomes "assets_ui" and gets the lower-cased ExtName. A last part without a dot counts as a
// directory, so "Assets/UI" gives the same name.
std::string Util::GetFileBundleName(std::string_view file) {
    auto slash = file.find_last_of("/\\");
    if (slash == std::string_view::npos) {
        throw std::invalid_argument("GetFileBundleName: \"" + std::string(file) + "\" has no directory");
    }
    std::string name(file);
    if (file.substr(slash + 1).find('.') != std::string_view::npos) name.resize(slash);
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    // Reached by input such as "/a.txt" or "/", where nothing is left once the file part and the
    // trailing separators are gone.
    if (name.empty()) {
        throw std::invalid_argument("GetFileBundleName: \"" + std::string(file) + "\" names no directory");
    }
    std::replace(name.begin(), name.end(), '/', '_');
    std::replace(name.begin(), name.end(), '\\', '_');
    name = Lower(name);
    const std::string ext = Lower(std::string(AppConst::ExtName));
    // A name that already ends in the extension keeps it once; the length test comes first so that
    // the subtraction cannot wrap around.
    if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) name += ext;
    return name;
}

// Appends contents to a file under the Temp folder beside the data path, creating parent folders
// as needed. Each check ends in a throw from reject, so later lines can rely on the earlier ones:
// path.front() needs the path to be non-empty.
void Util::WriteText(std::string_view path, std::string_view contents) {
    // Scripts name the file, so it must stay inside the Temp folder.
    auto reject = [&](const char* why) {
        throw std::invalid_argument("WriteText: \"" + std::string(path) + "\" " + why);
    };
    if (path.empty()) reject("is empty");
    if (path.find('\0') != std::string_view::npos) reject("contains a NUL character");
    if (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) reject("is absolute");
    std::string_view rest = path;
    // Looks at one path part at a time, with either slash as separator. "logs/../x" is refused at
    // its second part, while a name such as "a..b" passes because only a part that is exactly ".."
    // counts.
    while (!rest.empty()) {
        auto sep = rest.find_first_of("/\\");
        if (rest.substr(0, sep) == "..") reject("leaves the Temp folder");
        rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
    }
    // Normalizing resolves the ".." as text: a data path of "/g/Assets" gives "/g/Temp/", whether
    // or not Assets exists on disk.
    fs::path target = fs::path(Application::dataPath() + "/../Temp/").lexically_normal() / fs::path(path);
    std::error_code ec;
    // An error here is not reported on its own; if the folder is missing, opening the file fails
    // and the check below throws.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::app);
    if (out) out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) {
        throw std::runtime_error("WriteText: cannot write \"" + target.string() + "\": " + std::strerror(errno));
    }
}

std::string Util::GetFileText(const std::string& path) {
    std::error_code ec;
    // Tested first because some platforms let a directory be opened as a stream, and the failure
    // would then show up only on reading, if at all.
    if (fs::is_directory(path, ec)) throw std::runtime_error("GetFileText: \"" + path + "\" is a directory");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file is not an error: copying nothing sets the fail flag on text, not on in, so the
    // result is "".
    if (!in || in.bad()) {
        throw std::runtime_error("GetFileText: cannot read \"" + path + "\": " + std::strerror(errno));
    }
    return text.str();
}

// Returns 0 when the runtime files are in place and -1 when the editor's package directory or its
// index file is missing. Outside the editor nothing is checked. The error_code overloads turn a
// failed lookup into -1 instead of an exception.
int Util::CheckRuntimeFile() {
    if (!Application::isEditor()) return 0;
    std::error_code ec;
    fs::path dir = PackageDirectory();
    if (!fs::is_directory(dir, ec) || !fs::is_regular_file(dir / std::string(AppConst::IndexFileName), ec)) {
        return -1;
    }
    // NOTE: the bindings are compiled in, so there are no generated binding sources to miss (-2).
    return 0;
}

std::string Util::GetPlatform() { return Application::platform(); }

}  // namespace bv::fw
