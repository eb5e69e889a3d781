-- Entry script of the sample game: the host runs this file, then Main(); the boot then calls
-- Network.Start(111). Lines starting with "[lua]" are what the player's output and tests read.
local Greeting = require "Common/Greeting"
local ContentInfo = require "Game/Boot/ContentInfo"
local SoundDemo = require "Common/SoundDemo"
local MotionDemo = require "Common/MotionDemo"
local WidgetsDemo = require "Common/WidgetsDemo"
local LobbyWatch = require "Game/SLobby/LobbyWatch"
-- The script objects behind the panels (InitializeClassHandle, CallHandleFunction) and the flow.
require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"
-- Taps on the panels' buttons reach the flow through the event bridge.
local EventsDemo = require "Common/EventsDemo"
Flow.ButtonOf, Flow.OnClick = EventsDemo.ButtonOf, EventsDemo.OnClick

local function log(fmt, ...)
    print("[lua] " .. string.format(fmt, ...))
end

-- The script side of networking: the framework calls these by name (Network.Start at boot, the
-- socket events later). Each logs what it receives.
Network = Network or {}
local starts = 0

function Network.Start(code)
    starts = starts + 1
    log("Network.Start(%s) call %d", tostring(code), starts)
    -- The boot is done: the login scene comes next.
    if starts == 1 and App.UIManager and App.SceneManager then Flow.Start() end
end

function Network.Unload() log("Network.Unload()") end
function Network.OnConnect(netId) log("Network.OnConnect(%s)", tostring(netId)) end
function Network.OnException(netId) log("Network.OnException(%s)", tostring(netId)) end
function Network.OnDisconnect(netId) log("Network.OnDisconnect(%s)", tostring(netId)) end
function Network.OnConnectError(netId) log("Network.OnConnectError(%s)", tostring(netId)) end

function Network.OnMessageDispatch(netId, rpc, payload)
    local size = type(payload) == "string" and #payload or -1
    log("Network.OnMessageDispatch(%s, %s, %d bytes)", tostring(netId), tostring(rpc), size)
end

-- The game server connection (Game/Net/GameClient): connects after Network.Start when the content
-- names a server, logs in with pb and logs what arrives.
require("Game/Net/GameClient").Install(Network, ContentInfo.gameServer, log)

-- The language the sample switches to on its first run; later runs keep the stored choice.
local SWITCH_TO = "Indonesian"

local function switchLanguage()
    local before = Localization.language
    -- LoadLanguage moves table reads into the content packages, where the binding offers it.
    local ok, loadLanguage = pcall(function() return Localization.LoadLanguage end)
    if ok and loadLanguage then loadLanguage() end
    if before ~= SWITCH_TO then Localization.SwitchLanguage(SWITCH_TO) end
    -- Lobby_Title exists only in the packaged tables; Only_In_English only in English.
    log("language %s -> %s: Loading_Resources=%q Only_In_English=%q Lobby_Title=%q", before, Localization.language,
        Localization.Get("Loading_Resources"), Localization.Get("Only_In_English"), Localization.Get("Lobby_Title"))
end

-- What the boot left loaded: a template, a text asset and a runtime-atlas sprite.
local function showContent(rm, atlas)
    local prefab = rm:LoadPrefabSyncLua("ResourcesDynamic/UIRes/SLogin/LoginPanel.prefab")
    log("LoginPanel template %s", prefab and "loaded" or "missing")
    local text = rm:LoadStringSyncLua("ResourcesDynamic/Language/English.bytes")
    log("English table from the Language package: %d bytes", text and #text or -1)
    if atlas then
        log("sprite Icons/coin.png %s", atlas:GetSprite("Icons", "coin.png") and "ready" or "missing")
        -- The loose image behind the packed sprite, from the Icons folder's own package.
        log("texture Icons/gem.png %s", atlas:GetTexture("Icons", "gem.png") and "loaded" or "missing")
    end
end

function Main()
    -- A healthy boot logs no errors: the engine log's error lines are for what went wrong.
    log("%s", Greeting.Text(AppConst.Version))
    log("Main: %s", ContentInfo.label)
    if App.ResourceManager then showContent(App.ResourceManager, App.AtlasManager) end
    if Localization then switchLanguage() end
    if App.SoundManager then SoundDemo.Start(App.SoundManager, log) end
    -- The fighters' beam, sparks and aura, then the hit pack, the lightning and the bloom
    -- (Common/EffectsDemo); the battle's stage waits until the hit is on the screen.
    Flow.AddHook("battle", function() return require("Game/SBattle/BattleFx").Start(log) end)
    -- The lobby's motion (Common/MotionDemo) on the lobby panel, each time it shows.
    if TweenPlayer then MotionDemo.Install(Flow, log) end
    -- The lobby's widgets (Common/WidgetsDemo): rank list, pager, tabs, cards, radar, hero preview.
    WidgetsDemo.Install(Flow, log)
    -- The name field at login and the room list in the lobby (Common/ControlsDemo).
    require("Game/Flow/Controls").Install(Flow, log)
    -- The lobby's stages wait until the widgets are complete (Game/SLobby/LobbyWatch).
    Flow.AddHook("lobby", function() return LobbyWatch.Ready() end)
end

-- Per frame, beside what other modules chained on: the hero preview takes its model when it came.
local previousUpdate = Update
function Update(deltaTime, unscaledDeltaTime)
    if previousUpdate then previousUpdate(deltaTime, unscaledDeltaTime) end
    WidgetsDemo.Update()
    LobbyWatch.Update(log)
end

function OnApplicationPause(paused)
    log("OnApplicationPause(%s)", tostring(paused))
end

function OnApplicationQuit()
    log("OnApplicationQuit()")
end
