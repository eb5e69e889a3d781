/*
 * Sorts a URL by its prefix into network, file or jar, ignoring case, and extracts the path and
 * archive entry that local reads need. Failures come back as a WebUrl with its error text set, not
 * as exceptions. A network result carries only its kind.
 */
#include "engine/io/WebUrl.h"

#include <algorithm>
#include <cctype>

#include "engine/io/ZipArchive.h"

namespace bv {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    // Must come first, since std::equal would otherwise read past the end of a shorter text.
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// "file://" + path, "file:///" + path and "file://localhost/" + path all name the same file.
std::string FilePathOf(const std::string& rest) {
    std::string path = rest;
    // Removes 9 of the 10 characters matched, keeping the slash that starts the path.
    if (StartsWithNoCase(path, "localhost/")) path.erase(0, 9);
    if (path.size() > 1 && path[0] == '/') {
        size_t firstNonSlash = path.find_first_not_of('/');
        if (firstNonSlash == std::string::npos) return "/";
        // Leaves one leading slash: in "///data/x" the first other character is at 3, so two are
        // erased, giving "/data/x".
        path.erase(0, firstNonSlash - 1);
    }
    return path;
}

WebUrl Invalid(std::string why) {
    WebUrl url;
    url.error = std::move(why);
    return url;
}

}  // namespace

WebUrl WebUrl::Parse(const std::string& url) {
    if (url.empty()) return Invalid("Empty URL");
    // C calls given the path would stop at the NUL and open a different, shorter name.
    if (url.find('\0') != std::string::npos) return Invalid("URL contains a NUL character");
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) {
        WebUrl out;
        out.kind = WebUrlKind::Network;
        return out;
    }
    if (StartsWithNoCase(url, "file://")) {
        WebUrl out;
        out.kind = WebUrlKind::File;
        out.path = FilePathOf(url.substr(7));
        if (out.path.empty()) return Invalid("File URL without a path: " + url);
        return out;
    }
    if (StartsWithNoCase(url, "jar:file://")) {
        std::string rest = url.substr(11);
        // The first "!/" splits, so "/a.zip!/b!/c" gives the package "/a.zip" and the entry
        // "b!/c".
        size_t bang = rest.find("!/");
        if (bang == std::string::npos) return Invalid("Jar URL without '!/': " + url);
        WebUrl out;
        out.kind = WebUrlKind::Jar;
        out.path = FilePathOf(rest.substr(0, bang));
        out.entry = rest.substr(bang + 2);
        if (out.path.empty()) return Invalid("Jar URL without a package path: " + url);
        if (!ZipArchive::IsSafeEntryName(out.entry)) return Invalid("Jar URL with a bad entry name: " + url);
        return out;
    }
    return Invalid("Unsupported URL scheme: " + url);
}

}  // namespace bv
