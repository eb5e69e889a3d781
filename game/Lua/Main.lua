-- Entry script of the sample game: the host runs this file, then Main(); the boot then calls
-- Network.Start(111). A later stage grows the game from here.
local Greeting = require "Common/Greeting"

Network = Network or {}

function Network.Start(code)
    -- Debugger's debug and warning levels are silent; errors are the level that reaches the log.
    Debugger.LogError("Network.Start received " .. tostring(code))
end

function Main()
    Debugger.LogError(Greeting.Text(AppConst.Version))
end
