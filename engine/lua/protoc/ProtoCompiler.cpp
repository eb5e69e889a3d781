/*
 * Turns a .proto name into serialized descriptors by letting a descriptor pool pull in files on
 * demand. Looking up the name in compile() makes the pool query a merged database, which opens the
 * file and then its imports through SearchTree, where the text is scanned for nesting before the
 * parser gets it. Parse errors and link errors both gather in one Collector. The finished
 * descriptor is copied out, alone or behind its imports, with the requested file last.
 */
#include "engine/lua/protoc/ProtoCompiler.h"

#include <google/protobuf/compiler/importer.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <fstream>
#include <set>
#include <sstream>

namespace bv::protoc {

namespace gp = google::protobuf;

namespace {

// The parser recurses once per nesting level of braces, brackets, parentheses and angle brackets
// (and so does the descriptor builder per nested message): deep enough input overflows the C
// stack. Scanned first, outside strings and comments; the limit is pb's.
std::string NestingError(const std::string& text) {
    // All bracket kinds share one counter and are not matched against each other, so "([{" counts
    // as 3.
    int depth = 0, line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            // Steps back so that the outer loop lands on the newline and counts it.
            --i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') ++line;
            ++i;
        } else if (c == '"' || c == '\'') {
            // Only the same quote character closes the string, and a backslash skips the character
            // after it, so an escaped quote does not.
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '{' || c == '[' || c == '(' || c == '<') {
            // With 100 brackets open, the next one is refused; exactly 100 pass.
            if (++depth > ProtoCompiler::kMaxNesting)
                return "nesting deeper than " + std::to_string(ProtoCompiler::kMaxNesting) + " levels at line " +
                       std::to_string(line);
        } else if (c == '}' || c == ']' || c == ')' || c == '>') {
            // Stops at 0 so that stray closers earn no credit: "}}{" ends at depth 1, not -1.
            if (depth > 0) --depth;
        }
    }
    return {};
}

class SearchTree : public gp::compiler::SourceTree {
public:
    SearchTree(const std::map<std::string, std::string>& sources, const std::vector<std::string>& paths)
        : m_Sources(sources), m_Paths(paths) {}

    // A null return signals failure, with the reason in m_LastError. The first directory that has
    // the file decides, even if its text is then refused for nesting.
    gp::io::ZeroCopyInputStream* Open(const std::string& filename) override {
        if (auto it = m_Sources.find(filename); it != m_Sources.end()) return checked(it->second);
        for (const std::string& dir : m_Paths) {
            std::string path = dir.empty() ? filename : dir + "/" + filename;
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            std::ostringstream ss;
            ss << in.rdbuf();
            // The stream handed out does not copy its text, so the text is kept here. Map nodes do
            // not move, so reading further files leaves earlier texts in place.
            std::string& kept = m_Read[filename];
            kept = ss.str();
            return checked(kept);
        }
        m_LastError = "File not found.";
        return nullptr;
    }
    std::string GetLastErrorMessage() override { return m_LastError; }

private:
    gp::io::ZeroCopyInputStream* checked(const std::string& text) {
        m_LastError = NestingError(text);
        if (!m_LastError.empty()) return nullptr;
        return new gp::io::ArrayInputStream(text.data(), (int)text.size());
    }

    const std::map<std::string, std::string>& m_Sources;
    const std::vector<std::string>& m_Paths;
    std::map<std::string, std::string> m_Read;
    std::string m_LastError;
};

class Collector : public gp::compiler::MultiFileErrorCollector, public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& file, int line, int column, const std::string& message) override {
        m_Text << file << ":" << (line + 1) << ":" << (column + 1) << ": " << message << "\n";
    }
    void AddError(const std::string& file, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        m_Text << file << ": " << element << ": " << message << "\n";
    }
    std::string text() const { return m_Text.str(); }

private:
    std::ostringstream m_Text;
};

void AddWithImports(const gp::FileDescriptor* fd, std::set<const gp::FileDescriptor*>& seen,
                    gp::FileDescriptorSet& set) {
    // Imports are added before the file that needs them, and each file once. If a imports b and c,
    // which both import d, the order is d, b, c, a.
    if (!seen.insert(fd).second) return;
    for (int i = 0; i < fd->dependency_count(); ++i) AddWithImports(fd->dependency(i), seen, set);
    gp::FileDescriptorProto* out = set.add_file();
    fd->CopyTo(out);
    // CopyTo leaves out the JSON names, so they are added separately.
    fd->CopyJsonNameTo(out);
}

}  // namespace

ProtoCompiler::Result ProtoCompiler::compile(const std::string& name) {
    Result result;
    SearchTree tree(m_Sources, m_Paths);
    Collector errors;
    gp::compiler::SourceTreeDescriptorDatabase sourceDb(&tree);
    sourceDb.RecordErrorsTo(&errors);
    gp::DescriptorPoolDatabase builtinDb(*gp::DescriptorPool::generated_pool());
    // The first database wins, so a source with the name of a built-in file replaces it.
    gp::MergedDescriptorDatabase merged(&sourceDb, &builtinDb);
    gp::DescriptorPool pool(&merged, &errors);
    // Has to be set before the lookup, because that is when the files are built.
    if (m_AllowUnknown) pool.AllowUnknownDependencies();
    const gp::FileDescriptor* fd = pool.FindFileByName(name);
    // Only a null result means failure. The collector can hold a "File not found." for a built-in
    // file that the source tree lacked and builtinDb then supplied.
    if (!fd) {
        result.error = errors.text();
        if (result.error.empty()) result.error = name + ": File not found.";
        return result;
    }
    gp::FileDescriptorSet set;
    if (m_IncludeImports) {
        std::set<const gp::FileDescriptor*> seen;
        AddWithImports(fd, seen, set);
    } else {
        gp::FileDescriptorProto* out = set.add_file();
        fd->CopyTo(out);
        fd->CopyJsonNameTo(out);
    }
    set.SerializeToString(&result.set);
    // The requested file is last in both branches, as AddWithImports appends it after its imports.
    set.file(set.file_size() - 1).SerializeToString(&result.file);
    result.ok = true;
    return result;
}

}  // namespace bv::protoc
