// Exports of the networking subsystem: NetworkManager's script operations, ByteBuffer and
// Converter. Byte arguments take a Lua string or a ByteArray; received bytes arrive as strings.
#include <memory>
#include <optional>
#include <string>

#include "engine/lua/LuaByteArray.h"
#include "engine/lua/LuaClass.h"
#include "framework/net/ByteBuffer.h"
#include "framework/net/Converter.h"
#include "framework/net/NetworkManager.h"
#include "framework/scripting/FrameworkLuaBindings.h"
#include "framework/scripting/LuaCallback.h"
#include "framework/scripting/LuaStaticMembers.h"

namespace bv::fw {

namespace {

// manager:CallMethod(func, ...): Util.CallMethod("Network", func, ...).
int callMethod(lua_State* L) {
    // Calling with '.' instead of ':' puts func at index 1. The check has to come first because
    // index 1 is overwritten further down.
    if (!LuaIsClass(L, 1, TagOf<NetworkManager>()))
        return luaL_error(L, "NetworkManager.CallMethod: expected NetworkManager as self, got %s (call methods with ':')",
                          luaL_typename(L, 1));
    // Numbers pass as well, since Lua converts them to strings in place.
    luaL_checkstring(L, 2);
    lua_getglobal(L, "Util");
    // If Util is missing, the nil stays on top of the stack and fails the function check that
    // follows, so both cases share one error message.
    if (lua_istable(L, -1)) lua_getfield(L, -1, "CallMethod");
    if (!lua_isfunction(L, -1)) return luaL_error(L, "NetworkManager.CallMethod: Util.CallMethod is not installed");
    // Rearranges the stack in place, so any number of arguments passes through untouched. For
    // manager:CallMethod("Foo", 7) it holds self, "Foo", 7, Util, function. The replace pops the
    // function into slot 1, and the settop then drops Util, leaving function, "Foo", 7.
    lua_replace(L, 1);  // function where self was
    lua_settop(L, lua_gettop(L) - 1);
    lua_pushliteral(L, "Network");
    lua_insert(L, 2);   // function, "Network", func, args...
    // In the example four values are on the stack, so three are arguments: "Network", "Foo" and 7.
    // Results are discarded, and a script error passes through to the caller because the call is
    // unprotected.
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

// Members bind directly where their C++ signature suits scripts; lambdas step in where an argument
// is optional or needs converting. A memberDoc describes the member registered just before it, so
// the two must be moved together.
void addNetworkManager(LuaBindingSet& set) {
    set.addClass<NetworkManager>("NetworkManager")
        .base<Manager>()
        .doc("The game-server connections by netId and JSON posts; events reach the Network script table each frame.")
        .method<&NetworkManager::Connect>("Connect", {"netId", "host", "port"})
        .memberDoc("Connects netId's client; Network.OnConnect or Network.OnConnectError follows.")
        .method<&NetworkManager::Close>("Close", {"netId"})
        .memberDoc("Closes netId's connection; later sends do nothing and report nothing.")
        .method<[](NetworkManager& m, int netId, int rpc, std::optional<LuaBytes> data) {
            // Omitted data is sent as an empty payload, so a message that consists of its rpc
            // number alone needs no third argument.
            return m.SendData(netId, rpc, data ? data->data : std::string());
        }>("SendData", {"netId", "rpc", "data"})
        .memberDoc("One compressed frame; false when nothing was sent (not connected, or too large).")
        .method<[](NetworkManager& m, const std::string& url, const std::string& json, std::optional<LuaRef> self,
                   std::optional<LuaRef> func) { m.HttpPostCall(url, json, ScriptCallback(self, func)); }>(
            "HttpPostCall", {"url", "json", "self", "func"})
        .memberDoc("POSTs json; func(self, body) or func(body) with the response text (empty on a transport failure).")
        .function<[](int netId, int eventId, int rpc, std::optional<LuaBytes> data) {
            // The optional is the lambda's own parameter, so its bytes can be moved into the
            // event. AddEvent is static, hence function and no manager argument.
            NetworkManager::AddEvent(netId, eventId, rpc, data ? std::move(data->data) : std::string());
        }>("AddEvent", {"netId", "eventId", "rpc", "data"})
        .memberDoc("Queues an event as if a connection had produced it; it is dispatched next frame.")
        .raw("CallMethod", &callMethod, true, {"string", "any..."}, "", {"func", "..."})
        .memberDoc("Network[func](...) through Util.CallMethod.")
        .method<&NetworkManager::OnInit>("OnInit")
        .memberDoc("Calls Network.Start() with no arguments.")
        .method<&NetworkManager::Unload>("Unload")
        .memberDoc("Calls Network.Unload().");
}

// The wrappers settle which script type the bytes become: results wrapped in LuaBytes arrive as
// Lua strings, while ReadBuffer hands out a ByteArray. Names and docs given here are what scripts
// see, so changing a name breaks the scripts that use it.
void addByteBuffer(LuaBindingSet& set) {
    set.addClass<ByteBuffer>("ByteBuffer")
        .doc("Message bodies: a writer (New()) or a reader over bytes (New(bytes)). Integers little-endian, "
             "floats and doubles big-endian.")
        .function<[](std::optional<LuaBytes> data) {
            // Presence of the argument picks the mode, not its length: New("") makes a reader with
            // nothing to read, New() a writer. The optional type is spelled out so that both
            // branches of the conditional agree.
            return std::make_shared<ByteBuffer>(data ? std::optional<std::string>(std::move(data->data)) : std::nullopt);
        }>("New", {"data"})
        .memberDoc("A reader over data (string or ByteArray), or a writer without it.")
        .method<&ByteBuffer::WriteByte>("WriteByte", {"v"})
        .method<&ByteBuffer::WriteShort>("WriteShort", {"v"})
        .method<&ByteBuffer::WriteInt>("WriteInt", {"v"})
        .method<&ByteBuffer::WriteLong>("WriteLong", {"v"})
        .method<&ByteBuffer::WriteFloat>("WriteFloat", {"v"})
        .method<&ByteBuffer::WriteDouble>("WriteDouble", {"v"})
        .method<[](ByteBuffer& b, std::string_view v) { b.WriteString(v); }>("WriteString", {"v"})
        .memberDoc("A 16-bit byte count, then the bytes; at most 65535 bytes.")
        .method<[](ByteBuffer& b, const LuaBytes& v) { b.WriteBytes(v.data); }>("WriteBytes", {"v"})
        .method<[](ByteBuffer& b, const LuaBytes& v) { b.WriteBuffer(v.data); }>("WriteBuffer", {"v"})
        .method<&ByteBuffer::ReadByte>("ReadByte")
        .method<&ByteBuffer::ReadShort>("ReadShort")
        .method<&ByteBuffer::ReadInt>("ReadInt")
        .method<&ByteBuffer::ReadLong>("ReadLong")
        .method<&ByteBuffer::ReadFloat>("ReadFloat")
        .method<&ByteBuffer::ReadDouble>("ReadDouble")
        .method<[](ByteBuffer& b) { return LuaBytes{b.ReadString()}; }>("ReadString")
        .method<[](ByteBuffer& b) { return LuaBytes{b.ReadBytes()}; }>("ReadBytes")
        .memberDoc("The counted bytes as a string; fewer when the data ends first.")
        .method<[](ByteBuffer& b) { return LuaByteArray(b.ReadBuffer()); }>("ReadBuffer")
        .memberDoc("The counted bytes as a ByteArray.")
        .method<[](ByteBuffer& b) { return LuaBytes{b.ToBytes()}; }>("ToBytes")
        .memberDoc("A copy of everything written.")
        .method<&ByteBuffer::Flush>("Flush")
        .method<&ByteBuffer::Close>("Close")
        .memberDoc("Forgets the stream; the buffer cannot be used afterwards.");
}

// The swap works on 16-bit values: on a little-endian machine GetBigEndian turns 0x1234 into
// 0x3412, and applying it again restores 0x1234.
void addConverter(LuaBindingSet& set) {
    KeepStaticMembers(set.addClass<Converter>("Converter"))
        .doc("16-bit byte-order helpers of the socket framing.")
        .function<&Converter::GetBigEndian>("GetBigEndian", {"value"})
        .memberDoc("The value with its bytes swapped on a little-endian machine.")
        .function<&Converter::swapByteOrder>("swapByteOrder", {"value"});
}

}  // namespace

const LuaBindingSet& NetLuaBindings() {
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid. The language guarantees that concurrent first calls wait for a single build.
    static const LuaBindingSet set = [] {
        // Base classes take their names from the sets that declare them: those are built first.
        CoreLuaBindings();
        LuaBindingSet s;
        addNetworkManager(s);
        addByteBuffer(s);
        addConverter(s);
        return s;
    }();
    return set;
}

}  // namespace bv::fw
