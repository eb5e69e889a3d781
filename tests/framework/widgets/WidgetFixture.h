#pragma once
// The Lua host with script objects that record what the widgets ask of them: every InitView with
// its alias, every DrawCell with the drawing object's handle and the index. Objects of class
// "Broken" fail to be made (handle 0). UI objects are built from code with the widget types
// registered, so clones of rows keep their components.
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/physics/PhysicsComponentTypes.h"
#include "engine/ui/UiComponentTypes.h"
#include "framework/ui/PanelComponentTypes.h"
#include "framework/widgets/UIGray.h"
#include "framework/widgets/WidgetComponentTypes.h"
#include "tests/framework/scripting/ScriptingFixture.h"

namespace bv::fw::test {

inline const char* kRecordingViews = R"lua(
draws, calls = {}, {}
local objects, nextHandle = {}, 0
local View = {}
View.__index = function(self, name)
    return function(obj, ...)
        if name == "DrawCell" then
            local h, i = ...
            draws[#draws + 1] = i .. "@" .. h
        else
            local a = {...}
            local extra = ""
            if name == "InitView" and type(a[2]) == "string" then extra = "(" .. a[2] .. ")" end
            if name == "InitView" and type(a[2]) == "number" then extra = "(" .. a[2] .. "," .. tostring(a[3]) .. ")" end
            if name ~= "InitView" and #a > 0 then extra = "(" .. tostring(a[1]) .. ")" end
            calls[#calls + 1] = obj.name .. "." .. name .. extra
        end
    end
end
function InitializeClassHandle(className)
    if className == "Broken" then return 0 end
    nextHandle = nextHandle + 1
    objects[nextHandle] = setmetatable({ name = className }, View)
    return nextHandle
end
function CallHandleFunction(handle, name, ...)
    local obj = objects[handle]
    return obj[name](obj, ...)
end
for _, n in ipairs({"List", "Row", "Item", "Broken", "Tabs", "Pager", "PageA", "PageB", "PageC", "PageD", "PageE",
                    "Table", "CellList", "Cell"}) do
    package.preload["Game/Test/" .. n] = function() return true end
end
function TakeDraws() local d = table.concat(draws, " ") draws = {} return d end
function TakeCalls() local c = table.concat(calls, " ") calls = {} return c end
)lua";

class WidgetTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        RegisterUiComponents(ComponentRegistry::Default());
        RegisterPanelComponents(ComponentRegistry::Default());
        RegisterWidgetComponents(ComponentRegistry::Default());
        RegisterPhysicsComponents(ComponentRegistry::Default());
        WriteContent();
        WriteTestScriptsPackage({{"Views.lua.bytes", kRecordingViews}});
        ASSERT_TRUE(StartLua());
        ASSERT_EQ(Run("require 'Views'"), "");
    }
    void TearDown() override {
        UIGray::_grayMaterial.reset();  // loaded once per process otherwise
        ScriptingTest::TearDown();
    }
    // Packages the test needs besides the scripts, written before the resource manager starts.
    virtual void WriteContent() {}
    std::string Draws() {
        EXPECT_EQ(Run("d = TakeDraws()"), "");
        return Global("d");
    }
    std::string Calls() {
        EXPECT_EQ(Run("c = TakeCalls()"), "");
        return Global("c");
    }
    // Only the indices of Draws(), in order.
    std::vector<int> DrawnIndices() {
        std::vector<int> out;
        std::istringstream in(Draws());
        std::string item;
        while (in >> item) out.push_back(std::stoi(item.substr(0, item.find('@'))));
        return out;
    }
    // A UI object under parent: anchored at the parent's top-left, pivot top-left.
    static GameObject* TopLeft(const std::string& name, Transform* parent, Vector2 size) {
        auto* go = GameObject::CreateUI(name, parent);
        auto* rt = go->rectTransform();
        rt->setAnchorMin({0, 1});
        rt->setAnchorMax({0, 1});
        rt->setPivot({0, 1});
        rt->setSizeDelta(size);
        return go;
    }
};

}  // namespace bv::fw::test
