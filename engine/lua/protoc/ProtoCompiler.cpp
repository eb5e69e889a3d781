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

class SearchTree : public gp::compiler::SourceTree {
public:
    SearchTree(const std::map<std::string, std::string>& sources, const std::vector<std::string>& paths)
        : m_Sources(sources), m_Paths(paths) {}

    gp::io::ZeroCopyInputStream* Open(const std::string& filename) override {
        if (auto it = m_Sources.find(filename); it != m_Sources.end())
            return new gp::io::ArrayInputStream(it->second.data(), (int)it->second.size());
        for (const std::string& dir : m_Paths) {
            std::string path = dir.empty() ? filename : dir + "/" + filename;
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            std::ostringstream ss;
            ss << in.rdbuf();
            std::string& kept = m_Read[filename];
            kept = ss.str();
            return new gp::io::ArrayInputStream(kept.data(), (int)kept.size());
        }
        m_LastError = "File not found.";
        return nullptr;
    }
    std::string GetLastErrorMessage() override { return m_LastError; }

private:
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
    if (!seen.insert(fd).second) return;
    for (int i = 0; i < fd->dependency_count(); ++i) AddWithImports(fd->dependency(i), seen, set);
    gp::FileDescriptorProto* out = set.add_file();
    fd->CopyTo(out);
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
    gp::MergedDescriptorDatabase merged(&sourceDb, &builtinDb);
    gp::DescriptorPool pool(&merged, &errors);
    if (m_AllowUnknown) pool.AllowUnknownDependencies();
    const gp::FileDescriptor* fd = pool.FindFileByName(name);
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
    set.file(set.file_size() - 1).SerializeToString(&result.file);
    result.ok = true;
    return result;
}

}  // namespace bv::protoc
