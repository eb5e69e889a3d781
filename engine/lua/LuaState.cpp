/*
 * Runs the Lua virtual machine for its host: creation, library setup, script loading, protected
 * calls, dotted lookups and shutdown. Chunks enter through doFile or doString and reach LuaPCall,
 * which adds a traceback to errors and hands them to the caller's string or to the shared
 * LuaVmLife. Script-side coroutine resumes pass through LuaResume, and require reaches the script
 * loader through a searcher placed in package.loaders. That searcher and the coroutine
 * replacements need the standard libraries opened first. Closing goes through LuaVmLife, because a
 * script may still be running when it is requested.
 */
#include "engine/lua/LuaState.h"

#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaClass.h"
#include "engine/lua/LuaScriptLoader.h"

namespace bv {

namespace {

// Lua calls this for an error raised outside any protected call; once it returns, Lua ends the
// process, so logging is the last thing that can be done.
int panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    Log::Exception(std::string("Lua panic: ") + (msg ? msg : "(no message)"));
    return 0;
}

using LoaderHolder = std::shared_ptr<LuaScriptLoader>;

// Runs the destructor only, dropping the VM's reference to the loader; the memory block belongs to
// Lua, which frees it.
int loaderHolderGc(lua_State* L) {
    static_cast<LoaderHolder*>(lua_touserdata(L, 1))->~LoaderHolder();
    return 0;
}

// package.loaders entry: upvalue 1 = a userdata holding the loader, so the VM keeps it as long as
// it may load (also past its LuaState, while a deferred close waits).
int searchLoader(lua_State* L) {
    auto* holder = static_cast<LoaderHolder*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* name = luaL_checkstring(L, 1);
    // The strings live in an inner block so that they are destroyed before lua_error below, which
    // may leave the function by a long jump that skips C++ destructors. Only the status is carried
    // out.
    int status = 0;
    {
        std::string path = RequireNameToPath(name);
        std::string error;
        LuaScriptLoader* loader = holder->get();
        std::optional<std::string> code = loader ? loader->readFile(path, &error) : std::nullopt;
        if (!code) {
            // A returned string tells require that this searcher found nothing; require goes on to
            // the next one and joins these texts into its final message.
            std::string text = "\n\tno script '" + path + "' (" + (loader ? error : "no loader") + ")";
            lua_pushlstring(L, text.data(), text.size());
            return 1;
        }
        std::string chunk = "@" + path;
        status = luaL_loadbuffer(L, code->data(), code->size(), chunk.c_str());
    }
    // A script that exists but does not compile raises at once, so require does not go on to a
    // later searcher and hide the syntax error.
    if (status != 0) {
        lua_pushfstring(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
        return lua_error(L);
    }
    return 1;
}

// coroutine.resume(co, ...) and the functions of coroutine.wrap, as the standard library has them,
// through LuaResume so the host always knows the running thread.
int auxResume(lua_State* L, lua_State* co, int narg) {
    // Returns the number of results now on top of L, or -1 with exactly one error value there.
    // Room is checked before each move, since lua_xmove does not grow the target stack.
    if (!lua_checkstack(co, narg + LUA_MINSTACK)) {
        lua_pushliteral(L, "too many arguments to resume");
        return -1;
    }
    // Status 0 with an empty stack means the coroutine has finished; one not yet started also has
    // status 0, but still holds its function.
    if (lua_status(co) == 0 && lua_gettop(co) == 0) {
        lua_pushliteral(L, "cannot resume dead coroutine");
        return -1;
    }
    lua_xmove(L, co, narg);
    int status = LuaResume(co, narg);
    if (status == 0 || status == LUA_YIELD) {
        int nres = lua_gettop(co);
        if (!lua_checkstack(L, nres + LUA_MINSTACK)) {
            lua_pop(co, nres);
            lua_pushliteral(L, "too many results to resume");
            return -1;
        }
        lua_xmove(co, L, nres);
        return nres;
    }
    lua_xmove(co, L, 1);  // the error
    return -1;
}

int coroutineResume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    int r = auxResume(L, co, lua_gettop(L) - 1);
    if (r < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    // Slides true beneath the results: with r = 2 the stack top is r1, r2, true, and inserting at
    // -3 gives true, r1, r2, so three values are returned.
    lua_insert(L, -(r + 1));
    return r + 1;
}

int coroutineWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    int r = auxResume(L, co, lua_gettop(L));
    if (r < 0) {
        // Text errors get the caller's position in front; error tables and other objects are
        // raised again unchanged, so scripts can still inspect them.
        if (lua_isstring(L, -1)) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        return lua_error(L);
    }
    return r;
}

int coroutineWrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    // The copy of the function moves to the new thread, leaving the thread itself on top of L. It
    // becomes upvalue 1 of the closure, which also keeps it from being collected.
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, &coroutineWrapped, 1);
    return 1;
}

}  // namespace

std::string LuaDescribeFunction(lua_State* L, int idx) {
    if (!lua_isfunction(L, idx)) return "no function";
    lua_Debug ar;
    lua_pushvalue(L, idx);
    // The ">" option pops the pushed copy of the function, so the stack ends as it began.
    if (!lua_getinfo(L, ">S", &ar)) return "function";
    if (ar.what && std::string_view(ar.what) == "C") return "C function";
    return std::string("function at ") + ar.short_src + ":" + std::to_string(ar.linedefined);
}

int LuaResume(lua_State* co, int nargs) {
    LuaVmLife* life = LuaVmLife::From(co);
    if (life && life->isActive(co)) {
        // lua_resume would clear the running frame's stack before it refuses.
        lua_pop(co, nargs);
        lua_pushliteral(co, "cannot resume non-suspended coroutine");
        return LUA_ERRRUN;
    }
    LuaVmEntry entry(life, co);
    if (!entry.ok()) {
        // The arguments give way to the message, and whatever lies beneath them stays, so a
        // coroutine refused for depth can be resumed later.
        lua_pop(co, nargs);
        lua_pushstring(co, LuaDepthMessage());
        return LUA_ERRRUN;
    }
    return lua_resume(co, nargs);
}

void LuaState::replaceCoroutineResume() {
    LuaStackGuard guard(m_L);
    lua_getglobal(m_L, "coroutine");
    if (!lua_istable(m_L, -1)) return;
    lua_pushcfunction(m_L, &coroutineResume);
    lua_setfield(m_L, -2, "resume");
    lua_pushcfunction(m_L, &coroutineWrap);
    lua_setfield(m_L, -2, "wrap");
}

// Message handler for lua_pcall, run before the stack unwinds so the failing frames can still be
// listed. Strings and numbers are used directly, other values through __tostring, else by type
// name. Level 1 leaves this handler out of the trace.
int LuaTraceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}

bool LuaPCall(lua_State* L, int nargs, int nresults, std::string* error) {
    return LuaPCall(LuaVmLife::From(L), L, nargs, nresults, error);
}

bool LuaPCall(LuaVmLife* life, lua_State* L, int nargs, int nresults, std::string* error) {
    LuaVmEntry entry(life, L);
    // Index of the function: with a top of 5 and 2 arguments it is 3. Every failure leaves the top
    // at fn - 1, here 2, so callers have no results to pop, whatever nresults was.
    int fn = lua_gettop(L) - nargs;
    if (!entry.ok()) {
        lua_settop(L, fn - 1);
        if (error)
            *error = LuaDepthMessage();
        else if (life)
            life->reportError(std::string("Lua error: ") + LuaDepthMessage());
        return false;
    }
    if (life && life->tracebackRef != LUA_NOREF)
        lua_rawgeti(L, LUA_REGISTRYINDEX, life->tracebackRef);
    else
        lua_pushcfunction(L, &LuaTraceback);
    // The handler must sit below the function: it takes slot 3 and the function moves to 4.
    // Removing it after the call shifts the results down to start at 3.
    lua_insert(L, fn);
    int status = lua_pcall(L, nargs, nresults, fn);
    lua_remove(L, fn);
    if (status == 0) return true;
    std::string msg = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
    lua_pop(L, 1);
    if (error)
        *error = std::move(msg);
    else if (life)
        life->reportError("Lua error: " + msg);
    else
        Log::Error("Lua error: " + msg);
    return false;
}

LuaState::LuaState() {
    m_L = luaL_newstate();
    lua_atpanic(m_L, &panic);
    m_Life = LuaVmLife::Create(m_L);
    // Kept in the registry so that LuaPCall can fetch the handler by number instead of pushing a
    // new C function for each call.
    lua_pushcfunction(m_L, &LuaTraceback);
    m_Life->tracebackRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
    m_Binder = std::make_unique<LuaBinder>(m_L);
}

LuaState::~LuaState() { close(); }

void LuaState::close() {
    if (!m_L) return;
    lua_State* L = m_L;
    LuaVmLife* life = m_Life;
    // A shared_ptr keeps the lambda below copyable, which capturing a unique_ptr would not. The
    // members are cleared before the lambda is handed over, so a second close() returns at once.
    std::shared_ptr<LuaBinder> binder(std::move(m_Binder));
    m_L = nullptr;
    m_Life = nullptr;
    m_Loader.reset();  // the searcher keeps its own reference while the VM lives
    // Inside a script call the VM closes when the outermost call has returned; the binder goes
    // with it, since bound functions still running find it through the registry.
    life->runWhenIdle([L, life, binder]() mutable {
        // Holders of references see the VM as closed from here on, also inside finalizers.
        life->markClosed();
        // lua_close runs the remaining finalizers, so the binder is let go only afterwards, and
        // life last.
        lua_close(L);
        binder.reset();
        life->release();
    });
}

void LuaState::openStandardLibraries() {
    {
        LuaStackGuard guard(m_L);
        luaL_openlibs(m_L);
    }
    replaceCoroutineResume();
    // A loader set before the libraries were opened found no package table to enter, so its
    // searcher is installed now.
    if (m_Loader) installSearcher();
}

bool LuaState::bind(const LuaBindingSet& set) { return m_Binder->install(set); }

void LuaState::setLoader(std::shared_ptr<LuaScriptLoader> loader, bool exclusive) {
    m_Loader = std::move(loader);
    m_ExclusiveLoader = exclusive;
    installSearcher();
}

void LuaState::installSearcher() {
    bool exclusive = m_ExclusiveLoader;
    LuaStackGuard guard(m_L);
    lua_getglobal(m_L, "package");
    if (!lua_istable(m_L, -1)) return;
    lua_getfield(m_L, -1, "loaders");
    if (!lua_istable(m_L, -1)) return;
    int loaders = lua_gettop(m_L);
    int n = static_cast<int>(lua_objlen(m_L, loaders));
    // Keep package.preload first; the loader searches before (or, exclusive, instead of) files.
    lua_createtable(m_L, n + 1, 0);
    int fresh = lua_gettop(m_L);
    int k = 1;
    lua_rawgeti(m_L, loaders, 1);
    lua_rawseti(m_L, fresh, k++);
    // The holder is constructed before its metatable is attached, so __gc cannot run on raw
    // memory.
    new (lua_newuserdata(m_L, sizeof(LoaderHolder))) LoaderHolder(m_Loader);
    lua_createtable(m_L, 0, 1);
    lua_pushcfunction(m_L, &loaderHolderGc);
    lua_setfield(m_L, -2, "__gc");
    lua_setmetatable(m_L, -2);
    lua_pushcclosure(m_L, &searchLoader, 1);
    lua_rawseti(m_L, fresh, k++);
    if (!exclusive)
        for (int i = 2; i <= n; ++i) {
            lua_rawgeti(m_L, loaders, i);
            lua_rawseti(m_L, fresh, k++);
        }
    lua_setfield(m_L, -3, "loaders");
}

bool LuaState::start() {
    std::string error;
    if (m_Loader && m_Loader->hasPackage("lua")) {
        // If the file cannot be read, control falls through to the built-in startup script.
        if (auto code = m_Loader->readFile("Startup.lua", &error)) return doString(*code, "@Startup.lua");
    }
    return doString(LuaStartupScript(), "@Startup.lua");
}

bool LuaState::doString(std::string_view code, const std::string& chunkName, std::string* error) {
    LuaVmHold hold(m_Life);
    lua_State* L = this->L();
    if (!L) return false;
    // Loading only compiles; on success the chunk stays on the stack as the function LuaPCall then
    // runs with no arguments.
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0) {
        std::string msg = lua_tostring(L, -1);
        lua_pop(L, 1);
        if (error)
            *error = msg;
        else
            m_Life->reportError("Lua error: " + msg);
        return false;
    }
    return LuaPCall(m_Life, L, 0, 0, error);
}

bool LuaState::doFile(const std::string& fileName, std::string* error) {
    LuaVmHold hold(m_Life);
    std::string why;
    std::optional<std::string> code = m_Loader ? m_Loader->readFile(fileName, &why) : std::nullopt;
    if (!code) {
        std::string msg = "cannot run " + fileName + ": " + (m_Loader ? why : "no script loader");
        if (error)
            *error = msg;
        else if (m_Life)
            m_Life->reportError(msg);
        else
            Log::Error(msg);
        return false;
    }
    return doString(*code, "@" + fileName, error);
}

namespace {

int protectedGet(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// t[key] for the table at -1, replacing it. Tables with metatables are read in protected mode,
// since their __index may raise.
void getField(lua_State* L, std::string_view key) {
    // Without a metatable nothing is pushed, so the table is still at -1 and a raw read cannot
    // raise.
    if (!lua_getmetatable(L, -1)) {
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, &protectedGet);
    lua_insert(L, -2);
    lua_pushlstring(L, key.data(), key.size());
    // The call consumes function, table and key and leaves one value; on failure the message is
    // swapped for nil, so callers find one value either way.
    if (lua_pcall(L, 2, 1, 0) != 0) {
        std::string text = "Lua lookup of " + std::string(key) + ": " + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "error");
        if (LuaVmLife* life = LuaVmLife::From(L))
            life->reportError(text);
        else
            Log::Error(text);
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

}  // namespace

// Leaves exactly one value on the stack, nil when a step before the last is not a table. For
// "a.b.c" with plain globals, "a" is read directly, then the loop reads "b" and "c".
void LuaState::pushGlobal(lua_State* L, std::string_view dottedName) {
    size_t first = dottedName.find('.');
    if (lua_getmetatable(L, LUA_GLOBALSINDEX)) {
        lua_pop(L, 1);
        // Globals with a metatable go through the loop from the first name on, so that their
        // __index is honoured under protection.
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    } else {
        // The usual case: a plain globals table, read without a copy of it on the stack.
        std::string_view head = dottedName.substr(0, first);
        lua_pushlstring(L, head.data(), head.size());
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (first == std::string_view::npos) return;
        dottedName.remove_prefix(first + 1);
    }
    for (;;) {
        size_t dot = dottedName.find('.');
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        getField(L, dottedName.substr(0, dot));
        if (dot == std::string_view::npos) return;
        dottedName.remove_prefix(dot + 1);
    }
}

bool LuaState::pcall(int nargs, int nresults, std::string* error) {
    if (!m_L) return false;
    return LuaPCall(m_Life, L(), nargs, nresults, error);
}

void LuaState::collectGarbage() {
    if (lua_State* L = this->L()) lua_gc(L, LUA_GCCOLLECT, 0);
}

}  // namespace bv
