-- A module of a sub-folder: it travels in the script package lua_common.
local Greeting = {}

function Greeting.Text(version)
    return "Brisvane " .. tostring(version) .. ": Main started"
end

return Greeting
