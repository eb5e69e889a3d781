-- Script objects behind the panels: the framework requires "Game/<module>/<view>", then asks
-- InitializeClassHandle for an object of that class and calls its functions by handle. A view
-- module defines its class with Views.Class(name) and returns it.
local Views = { classes = {}, objects = {} }

local nextHandle = 0

local Base = {}
Base.__index = Base

-- The lifecycle steps a view does not define do nothing.
for _, step in ipairs({"InitView", "_OpenView", "OpenView", "_ReopenView", "ReopenView", "_CloseView",
                       "CloseView", "DestroyView", "HiddenView", "PreReopenView"}) do
    Base[step] = function() end
end

-- The framework calls InitView(gameObject, handle) first: every view keeps both.
function Base:Bind(gameObject, handle)
    self.gameObject = gameObject
    self.handle = handle
end

-- The component of type on the child at path ("Status", "Card/Title").
function Base:Find(path, componentType)
    local t = self.gameObject and self.gameObject.transform:Find(path)
    if not t then return nil end
    return componentType and t.gameObject:GetComponent(componentType) or t.gameObject
end

function Base:SetText(path, text)
    local label = self:Find(path, "Text")
    if label then label.text = text end
end

function Views.Class(name)
    local class = setmetatable({ className = name }, { __index = Base })
    class.__index = class
    Views.classes[name] = class
    return class
end

function Views.Get(handle) return Views.objects[handle] end

function InitializeClassHandle(className, ...)
    local class = Views.classes[className]
    if not class then
        print("[lua] no view class " .. tostring(className))
        return 0
    end
    nextHandle = nextHandle + 1
    local object = setmetatable({}, class)
    Views.objects[nextHandle] = object
    if object.New then object:New(...) end
    return nextHandle
end

function CallHandleFunction(handle, name, ...)
    local object = Views.objects[handle]
    if not object then return nil end
    local fn = object[name]
    if name == "InitView" then object:Bind(...) end
    if name == "DestroyView" then Views.objects[handle] = nil end
    if fn then return fn(object, ...) end
end

return Views
