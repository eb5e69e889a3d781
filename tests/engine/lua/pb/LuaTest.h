#pragma once
// A plain Lua state with the pb modules in package.preload, and the reference tools
// (Debian's protoc and python3-protobuf) that the conformance tests compare against.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "tests/support/TempDir.h"

namespace bv::test {

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a chunk; returns "" or the error message.
    std::string Run(const std::string& code);
    // Runs a chunk and expects it to succeed.
    void Ok(const std::string& code);
    void SetString(const char* name, const std::string& bytes);
    std::string GetString(const char* name);
    // Loads a descriptor set into the current pb state (fails the test on error).
    void LoadSchema(const std::string& set);

    lua_State* L = nullptr;
};

// The test's .proto folder and descriptor sets compiled from it by protoc.
std::string ProtoDir();
std::string DescriptorSet(const std::vector<std::string>& files, bool includeImports = true);

// Runs argv with `input` on stdin; stdout into *out. Returns the exit status.
int RunProcess(const std::vector<std::string>& argv, const std::string& input, std::string* out,
               std::string* err = nullptr);

// protoc --encode / --decode / --decode_raw against a file of the proto folder.
std::string ProtocEncode(const std::string& file, const std::string& type, const std::string& text);
std::string ProtocDecode(const std::string& file, const std::string& type, const std::string& bytes);
std::string ProtocDecodeRaw(const std::string& bytes);

// Runs tests/engine/lua/pb/pyref.py with a JSON request; returns its JSON answer text.
std::string PyRef(const std::string& requestJson);

std::string Hex(const std::string& bytes);
std::string Unhex(const std::string& hex);

}  // namespace bv::test
