/*
 * Runs Lua chunks in a fresh interpreter per test and runs protoc and Python as child processes
 * whose answers serve as the reference. Chunks go through Run, which turns any Lua error into
 * text, and Ok makes that text a test failure. The protoc and Python helpers all go through
 * RunProcess, which exchanges data by files in one scratch folder shared by the whole test
 * process. Compiled descriptor sets are cached there too, so a schema is compiled once and then
 * loaded into each new state.
 */
#include "tests/engine/lua/pb/LuaTest.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/lua/pb/pb.h"

namespace bv::test {

namespace {

// Registers only the opener. The module is opened by the first require, and the final pop removes
// both package and preload.
void Preload(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

// Created on first use and kept until the process ends, since cached sets and process files from
// different tests share it.
TempDir& Scratch() {
    static TempDir dir("bv-pb-test");
    return dir;
}

}  // namespace

void LuaTest::SetUp() {
    L = luaL_newstate();
    luaL_openlibs(L);
    Preload(L, "pb", luaopen_pb);
    Preload(L, "pb.io", luaopen_pb_io);
    Preload(L, "pb.conv", luaopen_pb_conv);
    Preload(L, "pb.buffer", luaopen_pb_buffer);
    Preload(L, "pb.slice", luaopen_pb_slice);
    Preload(L, "protoc", luaopen_protoc);
    std::string helpers = (SourceDir() / "tests/engine/lua/pb/helpers.lua").string();
    // Defines the helpers that the chunks call, so it must follow the library and preload setup.
    ASSERT_EQ(luaL_dofile(L, helpers.c_str()), 0) << lua_tostring(L, -1);
}

void LuaTest::TearDown() {
    lua_close(L);
    L = nullptr;
}

// Installs debug.traceback below the chunk as message handler, because the stack is still intact
// only while the error is being handled. Restoring the saved top clears the handler and any error
// object on both outcomes.
std::string LuaTest::Run(const std::string& code) {
    int top = lua_gettop(L);
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_remove(L, -2);
    int handler = lua_gettop(L);
    std::string result;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != 0 || lua_pcall(L, 0, 0, handler) != 0) {
        const char* msg = lua_tostring(L, -1);
        result = msg ? msg : "(error object is not a string)";
        // An empty result means success, so an error with an empty message needs a visible text.
        if (result.empty()) result = "(empty error)";
    }
    lua_settop(L, top);
    return result;
}

void LuaTest::Ok(const std::string& code) {
    std::string err = Run(code);
    EXPECT_EQ(err, "") << "in:\n" << code;
}

// Passes the length explicitly, so binary data with NUL bytes arrives whole.
void LuaTest::SetString(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
}

std::string LuaTest::GetString(const char* name) {
    lua_getglobal(L, name);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    std::string out = s ? std::string(s, len) : std::string();
    lua_pop(L, 1);
    return out;
}

// Besides the success flag, the end position must be one past the last byte, which proves that the
// whole set was consumed.
void LuaTest::LoadSchema(const std::string& set) {
    SetString("__schema", set);
    Ok("local pb = require 'pb'; local ok, pos = pb.load(__schema)\n"
       "assert(ok, 'load failed at ' .. tostring(pos)); assert(pos == #__schema + 1)");
}

std::string ProtoDir() { return (SourceDir() / "tests/engine/lua/pb/proto").string(); }

// The key covers the import flag and the file order: t2.proto and t3.proto with imports give
// "+t2.proto,t3.proto,".
std::string DescriptorSet(const std::vector<std::string>& files, bool includeImports) {
    static std::map<std::string, std::string> cache;
    std::string key = includeImports ? "+" : "-";
    for (auto& f : files) key += f + ",";
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // The cache grows by one per compiled set, so its size gives unused names: set0.pb, set1.pb
    // and so on.
    std::string out = (Scratch() / ("set" + std::to_string(cache.size()) + ".pb")).string();
    std::vector<std::string> argv = {"protoc", "-I" + ProtoDir(), "--descriptor_set_out=" + out};
    if (includeImports) argv.push_back("--include_imports");
    for (auto& f : files) argv.push_back(f);
    std::string ignored, err;
    int rc = RunProcess(argv, "", &ignored, &err);
    EXPECT_EQ(rc, 0) << err;
    std::string bytes = ReadFile(out);
    cache[key] = bytes;
    return bytes;
}

// Using files instead of pipes means neither side can block on a full pipe while the other waits.
// The counter gives each call its own three files.
int RunProcess(const std::vector<std::string>& argv, const std::string& input, std::string* out, std::string* err) {
    static int counter = 0;
    std::string base = (Scratch() / ("proc" + std::to_string(counter++))).string();
    std::string inPath = base + ".in", outPath = base + ".out", errPath = base + ".err";
    WriteFile(inPath, input);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp fails. _exit ends the child without running the test process's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    *out = ReadFile(outPath);
    if (err) *err = ReadFile(errPath);
    // A child killed by a signal has no exit status and is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProtocEncode(const std::string& file, const std::string& type, const std::string& text) {
    std::string out, err;
    int rc = RunProcess({"protoc", "-I" + ProtoDir(), "--encode=" + type, file}, text, &out, &err);
    EXPECT_EQ(rc, 0) << err << "\nfor: " << text;
    return out;
}

std::string ProtocDecode(const std::string& file, const std::string& type, const std::string& bytes) {
    std::string out, err;
    int rc = RunProcess({"protoc", "-I" + ProtoDir(), "--decode=" + type, file}, bytes, &out, &err);
    EXPECT_EQ(rc, 0) << err << "\nfor: " << Hex(bytes);
    return out;
}

std::string ProtocDecodeRaw(const std::string& bytes) {
    std::string out, err;
    int rc = RunProcess({"protoc", "--decode_raw"}, bytes, &out, &err);
    EXPECT_EQ(rc, 0) << err;
    return out;
}

std::string PyRef(const std::string& requestJson) {
    std::string script = (SourceDir() / "tests/engine/lua/pb/pyref.py").string();
    std::string out, err;
    // NOTE: the system interpreter; a pyenv one first on PATH lacks the protobuf module.
    int rc = RunProcess({"/usr/bin/python3", script}, requestJson, &out, &err);
    EXPECT_EQ(rc, 0) << err;
    return out;
}

// Gives upper-case pairs separated by single spaces, as in "08 FF". The cast keeps bytes above 127
// from becoming negative indexes.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) s += ' ';
        s += digits[(uint8_t)bytes[i] >> 4];
        s += digits[(uint8_t)bytes[i] & 15];
    }
    return s;
}

// Pairs up hex digits and skips everything else, so "08 05" and "0805" give the same two bytes. An
// unpaired last digit is dropped.
std::string Unhex(const std::string& hex) {
    std::string out;
    int hi = -1;
    for (char c : hex) {
        int d = isdigit((unsigned char)c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (d < 0) continue;
        if (hi < 0) {
            hi = d;
        } else {
            out += (char)(hi << 4 | d);
            hi = -1;
        }
    }
    return out;
}

}  // namespace bv::test
