#pragma once
// Compiles .proto text to a binary FileDescriptorSet with the official parser (libprotoc),
// for the Lua "protoc" module. Files are looked up in memory first, then on the search
// paths; the well-known google/protobuf files come from libprotobuf itself.
#include <map>
#include <string>
#include <vector>

namespace bv::protoc {

class ProtoCompiler {
public:
    // Text nested deeper than this (braces, brackets, parentheses, angle brackets) is refused
    // before the parser sees it.
    static constexpr int kMaxNesting = 100;

    struct Result {
        bool ok = false;
        std::string set;        // FileDescriptorSet bytes
        std::string file;       // FileDescriptorProto bytes of the requested file
        std::string error;      // "file:line:col: message" lines
    };

    void setPaths(std::vector<std::string> paths) { m_Paths = std::move(paths); }
    void setIncludeImports(bool on) { m_IncludeImports = on; }
    // Unknown imports and types become placeholders instead of errors.
    void setAllowUnknown(bool on) { m_AllowUnknown = on; }
    // Source text for `name`, used instead of a file on the paths.
    void addSource(const std::string& name, std::string text) { m_Sources[name] = std::move(text); }

    Result compile(const std::string& name);

private:
    std::vector<std::string> m_Paths;
    std::map<std::string, std::string> m_Sources;
    bool m_IncludeImports = false;
    bool m_AllowUnknown = false;
};

}  // namespace bv::protoc
