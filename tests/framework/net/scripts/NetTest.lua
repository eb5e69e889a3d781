-- The Network table as the network tests see it: every call the framework makes is noted as a
-- line in `calls`, payloads quoted so zero bytes show.
calls = {}
local function note(fmt, ...) calls[#calls + 1] = string.format(fmt, ...) end

Network = {}
function Network.Start(...) note("Start(%d args)", select("#", ...)) end
function Network.Unload() note("Unload") end
function Network.OnConnect(id)
    note("OnConnect %d", id)
    if onConnect then onConnect(id) end
end
function Network.OnException(id) note("OnException %d", id) end
function Network.OnDisconnect(id) note("OnDisconnect %d", id) end
function Network.OnConnectError(id) note("OnConnectError %d", id) end
function Network.OnMessageDispatch(id, rpc, payload)
    note("OnMessageDispatch %d %d %s %q", id, rpc, type(payload), payload)
    lastPayload = payload
    if onMessage then onMessage(id, rpc, payload) end
end
function Network.Custom(a, b) note("Custom %s %s", tostring(a), tostring(b)) end

function callsText() return table.concat(calls, "\n") end
