#pragma once
// Splits the URLs that web requests accept into their source: the network (http, https), a plain
// file (file://) or an entry of a zip package (jar:file://PACKAGE!/ENTRY, the Android app package).
#include <string>

namespace bv {

enum class WebUrlKind { Invalid, Network, File, Jar };

struct WebUrl {
    WebUrlKind kind = WebUrlKind::Invalid;
    std::string path;   // File: the file path; Jar: the zip file path
    std::string entry;  // Jar: the entry name inside the zip
    std::string error;  // Invalid: why

    // URLs are built by concatenating directories, so file paths are taken literally (no %-decoding).
    static WebUrl Parse(const std::string& url);
};

}  // namespace bv
