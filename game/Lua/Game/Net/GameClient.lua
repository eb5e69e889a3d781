-- The sample game's connection to its game server: connects after Network.Start, logs in as a
-- guest with pb-encoded messages, joins the lobby room, says hello, echoes once and logs every
-- message it receives. Install wraps the Network functions Main.lua defines, keeping their own work.
local GameClient = {}

local NET_ID = 1
local ACCOUNT = "demo"

local log = function(...) end
local pb, schemaError
local rpc = {}      -- name -> id
local rpcName = {}  -- id -> name

-- Message type of each rpc the server sends.
local replyType = {
    RPC_LOGIN_REPLY = "game.LoginReply",
    RPC_ECHO_REPLY = "game.Echo",
    RPC_ROOM_STATE = "game.RoomState",
    RPC_ROOM_MESSAGE = "game.RoomMessage",
    RPC_PUSH = "game.Push",
    RPC_ERROR = "game.Error",
}

local function loadSchema()
    if pb or schemaError then return pb ~= nil end
    local ok, err = pcall(function()
        local protoc = require "protoc"
        local loaded = require "pb"
        protoc:load(require "Game/Net/GameProto", "game.proto")
        pb = loaded
    end)
    if not ok then
        schemaError = tostring(err)
        log("game server schema not loaded: %s", schemaError)
        return false
    end
    for _, name in ipairs({"RPC_LOGIN", "RPC_LOGIN_REPLY", "RPC_ECHO", "RPC_ECHO_REPLY", "RPC_JOIN_ROOM",
                           "RPC_ROOM_STATE", "RPC_ROOM_SAY", "RPC_ROOM_MESSAGE", "RPC_PUSH", "RPC_ERROR"}) do
        local id = pb.enum("game.Rpc", name)
        rpc[name] = id
        rpcName[id] = name
    end
    return true
end

local function send(name, messageType, message)
    local bytes = pb.encode(messageType, message)
    local sent = App.NetworkManager:SendData(NET_ID, rpc[name], bytes)
    log("sent %s (%d bytes)%s", name, #bytes, sent and "" or ": not sent")
end

local handlers = {}
local listeners = {}  -- rpc name -> functions

function handlers.RPC_LOGIN_REPLY(m)
    if not m.ok then
        log("login refused: %s", m.error)
        return
    end
    log("logged in as %s (player %d), pushes every %d ms", m.nickname, m.player_id, m.push_millis)
    GameClient.loggedIn = true
    send("RPC_JOIN_ROOM", "game.JoinRoom", { room = "lobby" })
    send("RPC_ROOM_SAY", "game.RoomSay", { text = "hello from Lua" })
    send("RPC_ECHO", "game.Echo", { seq = 1, data = string.rep("echo ", 4) })
end

function handlers.RPC_ECHO_REPLY(m) log("echo %d back: %q", m.seq, m.data) end

function handlers.RPC_ROOM_STATE(m)
    local names = {}
    for _, member in ipairs(m.members or {}) do names[#names + 1] = member.nickname end
    log("room %s: %s", m.room, table.concat(names, ", "))
end

function handlers.RPC_ROOM_MESSAGE(m) log("room %s: %s says %q", m.room, m.nickname, m.text) end
function handlers.RPC_PUSH(m) log("push %d: %s, %d online", m.seq, m.text, m.online) end
function handlers.RPC_ERROR(m) log("server error on rpc %d: %s", m.rpc, m.message) end

function GameClient.Connect(server)
    if not server then
        log("no game server configured")
        return
    end
    if not loadSchema() then return end
    log("connecting to the game server at %s:%d", server.host, server.port)
    App.NetworkManager:Connect(NET_ID, server.host, server.port)
end

function GameClient.OnConnect(netId)
    if netId ~= NET_ID then return end
    send("RPC_LOGIN", "game.LoginRequest", { account = ACCOUNT, device = "brisvane", version = 1 })
end

function GameClient.OnMessageDispatch(netId, id, payload)
    if netId ~= NET_ID or not pb then return end
    local name = rpcName[id]
    local messageType = name and replyType[name]
    if not messageType then
        log("message %d not known (%d bytes)", id, #payload)
        return
    end
    local ok, message = pcall(pb.decode, messageType, payload)
    if not ok then
        log("%s does not decode: %s", name, tostring(message))
        return
    end
    handlers[name](message)
    for _, fn in ipairs(listeners[name] or {}) do fn(message) end
end

-- Other parts of the game hear a reply by its rpc name, and send once logged in (false before).
function GameClient.Listen(name, fn)
    listeners[name] = listeners[name] or {}
    table.insert(listeners[name], fn)
end

function GameClient.Send(name, messageType, message)
    if not pb or not GameClient.loggedIn then return false end
    send(name, messageType, message)
    return true
end

-- Network.Start connects to server; OnConnect and OnMessageDispatch go on to the client after
-- Main's own handlers. logFn(fmt, ...) writes the "[lua]" lines.
function GameClient.Install(network, server, logFn)
    log = logFn or log
    local start, onConnect, onMessage = network.Start, network.OnConnect, network.OnMessageDispatch
    network.Start = function(...)
        if start then start(...) end
        GameClient.Connect(server)
    end
    network.OnConnect = function(netId)
        if onConnect then onConnect(netId) end
        GameClient.OnConnect(netId)
    end
    network.OnMessageDispatch = function(netId, id, payload)
        if onMessage then onMessage(netId, id, payload) end
        GameClient.OnMessageDispatch(netId, id, payload)
    end
end

return GameClient
