-- Touches for the sample game's panels through LuaEvent: a tap on any object with a raycast-target
-- graphic (a button's image) calls the handler, a press held half a second calls the long-press
-- handler instead. Flow.ButtonOf / Flow.OnClick can be these two functions.
local EventsDemo = {}

local function name(go) return go and go.name or "?" end

-- The object that takes the taps: the object itself (LuaEvent needs no Button component).
function EventsDemo.ButtonOf(go)
    return go
end

-- fn() on every tap of go; binding again replaces the handler.
function EventsDemo.OnClick(go, fn)
    LuaEvent.GetEvent(go):BindClick(EventsDemo, function(_, obj)
        print("[lua] events: click " .. name(obj))
        fn(obj)
    end)
end

-- fn(eventData) once per press held 0.5 s or longer; that release is not a tap.
function EventsDemo.OnLongClick(go, fn)
    LuaEvent.GetEvent(go):BindLongClick(EventsDemo, function(_, obj, e)
        print("[lua] events: long press " .. name(obj) .. " by pointer " .. e.pointerId)
        fn(e)
    end)
end

-- Stops both.
function EventsDemo.Unbind(go)
    local e = LuaEvent.GetEvent(go)
    e:RemoveClick()
    e:RemoveLongClick()
end

return EventsDemo
