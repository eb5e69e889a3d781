-- Every call form of the host and every bound call that returns an engine object, checked from
-- wherever it runs: the main chunk, frame tasks and plain coroutines.
Probe = { marks = 0 }
function Probe.Add(a, b) return a + b end
function Probe.Mark(tag) Probe.marks = Probe.marks + 1 Probe.lastMark = tag end
function Probe.Tag() return "7" end

local objects, nextHandle = {}, 0
function InitializeClassHandle(className, value)
    if className ~= "Thing" then return 0 end
    nextHandle = nextHandle + 1
    objects[nextHandle] = { value = value, Get = function(self, extra) return self.value + (extra or 0) end }
    return nextHandle
end
function CallHandleFunction(handle, name, ...)
    local obj = objects[handle]
    return obj[name](obj, ...)
end

local function check(cond, what, where)
    if not cond then error(what .. " went wrong in " .. where, 2) end
end

-- One round of every form; raises naming the first that gave a wrong value.
function CheckCallForms(where)
    local lm = App.LuaManager
    check(Binding.ClassName(lm) == "LuaManager", "App.LuaManager", where)
    check(lm:CallFunction("Probe.Add", 2, 3) == 5, "CallFunction", where)
    local h = lm:InitializeLuaObject("Thing", 40)
    check(type(h) == "number" and h > 0, "InitializeLuaObject", where)
    check(lm:CallObjectFunction(h, "Get", 2) == 42, "CallObjectFunction", where)
    objects[h] = nil
    local marks = Probe.marks
    Util.CallMethod("Probe", "Mark", where)
    check(Probe.marks == marks + 1 and Probe.lastMark == where, "Util.CallMethod", where)
    check(HostProbe.Call(where) == "5,42,7," .. where, "the host's C++ call forms", where)

    local global = GameObject.Find("Global")
    check(global ~= nil and global.name == "Global", "GameObject.Find", where)
    local go = GameObject.New("Made in " .. where)
    check(go.name == "Made in " .. where, "GameObject.New", where)
    check(go:GetComponent("Transform") == go.transform and go.transform.gameObject == go, "GetComponent", where)
    Object.DestroyImmediate(go)
    local prefab = App.ResourceManager:LoadPrefabSyncLua("ResourcesDynamic/Config/Thing.prefab")
    check(prefab ~= nil and Binding.ClassName(prefab) == "ObjectTemplate", "LoadPrefabSyncLua", where)
    check(App.Instance == App.Instance, "App.Instance", where)
end

coroutineResults = {}
local rounds = 300

CheckCallForms("main chunk")

FrameTask.Start(function()
    for i = 1, rounds do
        CheckCallForms("frame task")
        if i % 100 == 0 then FrameTask.WaitNextFrame() end
    end
    coroutineResults.task = true
end)

local co = coroutine.create(function()
    for i = 1, rounds do
        CheckCallForms("coroutine")
        if i % 100 == 0 then coroutine.yield(i) end
    end
    return "done"
end)
local steps = {}
while coroutine.status(co) ~= "dead" do
    local ok, v = coroutine.resume(co)
    assert(ok, v)
    steps[#steps + 1] = tostring(v)
end
coroutineResults.resume = table.concat(steps, ",")

local wrapped = coroutine.wrap(function()
    for i = 1, rounds do CheckCallForms("wrapped coroutine") end
    return "wrapped done"
end)
coroutineResults.wrap = wrapped()

-- A frame task inside a plain coroutine inside a frame task.
FrameTask.Start(function()
    local inner = coroutine.wrap(function()
        FrameTask.Start(function()
            for i = 1, rounds do CheckCallForms("nested task") end
            coroutineResults.nested = true
        end)
    end)
    inner()
end)
