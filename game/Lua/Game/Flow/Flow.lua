-- The sample game's flow: login, lobby, battle and back. Panels are registered with the UI
-- manager and their views are script objects (Game/Flow/Views); scene changes are covered by the
-- captured screen. Every stage the player reaches is announced as a "[lua] stage N name ..."
-- line and, when the game was opened to record itself, pictured (Util.CaptureScreenshot).
-- Opened by the link "...?autoplay=1" the game presses its own buttons, as a tester would.
local Flow = { panels = {}, stages = {}, autoplay = false, record = false, hooks = {} }

local function log(fmt, ...) print("[lua] " .. string.format(fmt, ...)) end
Flow.log = log

-- Panels: (module, name, layer). The lobby's pop-up lies over the lobby, which stays visible.
local PANELS = {
    {"SLogin", "LoginPanel", UILayerType.NormalLayer},
    {"SLobby", "LobbyPanel", UILayerType.NormalLayer},
    {"SLobby", "NoticePopup", UILayerType.OverLayer},
    {"SLobby", "GuidePanel", UILayerType.TopLayer},
    {"SBattle", "BattlePanel", UILayerType.NormalLayer},
}

-- A localized text with {0}, {1}, ... filled in.
function Flow.L(key, ...)
    local args = {...}
    local text = Localization.Get(key) or key
    return (text:gsub("{(%d)}", function(i)
        local v = args[tonumber(i) + 1]
        return v ~= nil and tostring(v) or ""
    end))
end

-- Each stage reached leaves a marker object "Global/Stages/<name>", kept across scene changes:
-- an input script waits for it ("until 20 Global/Stages/lobby") instead of guessing a pause.
local function markStage(name)
    local root = GameObject.Find("Global/Stages")
    if not root then
        local global = GameObject.Find("Global")
        if not global then return end
        root = GameObject.New("Stages")
        root.transform:SetParent(global.transform, false)
    end
    if not GameObject.Find("Global/Stages/" .. name) then
        GameObject.New(name).transform:SetParent(root.transform, false)
    end
end

function Flow.Stage(name, detail)
    Flow.stages[#Flow.stages + 1] = name
    local n = #Flow.stages
    log("stage %d %s at %.2f s (frame %d): %s", n, name, Time.time, Time.frameCount, detail or "")
    if Flow.record then Util.CaptureScreenshot(string.format("%02d-%s", n, name)) end
    markStage(name)
end

-- A step that went wrong: logged as a failed check; the demo counts these.
function Flow.Fail(what)
    log("check failed: %s", what)
    -- Playing itself, the game stops at the first failure: nothing after it would mean much.
    if Flow.autoplay and not Flow.failed then
        Flow.failed = true
        Application.Quit(1)
    end
end

-- Hooks other parts of the sample add: Flow.hooks.lobby / .battle lists of function(panel).
-- A hook may return a function that says when its part is on the screen: the stage (and its
-- picture) waits for it.
function Flow.AddHook(stage, fn)
    Flow.hooks[stage] = Flow.hooks[stage] or {}
    table.insert(Flow.hooks[stage], fn)
end

local waiting = {}

function Flow.RunHooks(stage, panel)
    for _, fn in ipairs(Flow.hooks[stage] or {}) do
        local ok, result = pcall(fn, panel)
        if not ok then Flow.Fail(stage .. " hook: " .. tostring(result)) end
        if ok and type(result) == "function" then waiting[#waiting + 1] = { stage = stage, ready = result } end
    end
end

-- Game seconds a hook's part may take to show before the stage goes on without it.
local HOOK_SECONDS = 5

local function waitForHooks()
    local pending = waiting
    waiting = {}
    local deadline = Time.time + HOOK_SECONDS
    for _, w in ipairs(pending) do
        while true do
            local ok, ready = pcall(w.ready)
            if not ok then
                Flow.Fail(w.stage .. " hook: " .. tostring(ready))
                break
            end
            if ready then break end
            if Time.time >= deadline then
                Flow.Fail(w.stage .. " hook: not on the screen after " .. HOOK_SECONDS .. " s")
                break
            end
            FrameTask.WaitNextFrame()
        end
    end
end

-- Buttons: a view binds a handler to a child; a click (or the autoplay) presses it.
function Flow.Bind(view, path, handler)
    view.buttons = view.buttons or {}
    view.buttons[path] = handler
    local go = view:Find(path)
    local button = go and Flow.ButtonOf and Flow.ButtonOf(go)
    if button then Flow.OnClick(button, function() Flow.Press(view.className, path) end) end
end

function Flow.Press(viewName, path)
    local view = Flow.panels[viewName]
    local handler = view and view.buttons and view.buttons[path]
    if not handler then
        Flow.Fail("no button " .. viewName .. "/" .. path)
        return
    end
    log("press %s/%s", viewName, path)
    if App.SoundManager then App.SoundManager:PlaySoundClip("click", "wav") end
    handler(view)
end

-- Scene changes: capture what is on the screen, show it over everything, load the scene with
-- its progress written on the cover, then run thenFn once SceneLoader.<name> ran. The cover goes
-- when the next panel has opened (Flow.Uncover).
local pendingScene = {}
local coverText

local function setCoverText(text)
    coverText = coverText or GameObject.Find("UI/SceneCanvas/Progress")
    local label = coverText and coverText:GetComponent("Text")
    if label then label.text = text end
end

function Flow.Go(sceneName, thenFn)
    local sm = App.SceneManager
    pendingScene[sceneName] = thenFn
    sm:BuildScreenTexture(Flow, function()
        sm:ShowSceneTexture()
        coverText = nil
        setCoverText(Flow.L("Scene_Loading", sceneName, 0))
        sm:LoadSceneAsyncLua(sceneName, Flow, function(_, name, progress)
            if progress < 0 then
                Flow.Fail("scene " .. name .. " did not load")
                sm:HideSceneTexture()
                return
            end
            log("loading scene %s: %d%%", name, math.floor(progress * 100 + 0.5))
            setCoverText(Flow.L("Scene_Loading", name, math.floor(progress * 100 + 0.5)))
            -- The battle's loading screen is the last picture of the lobby, covered, with its progress.
            if name == "Battle" and progress > 0.85 and progress < 1 then
                Flow.Stage("battle-loading", string.format("the cover is up, %d%%", math.floor(progress * 100 + 0.5)))
            end
        end)
    end)
end

function Flow.SceneIn(name)
    log("scene %s is in (active: %s)", name, App.SceneManager:ActiveScene())
    local thenFn = pendingScene[name]
    pendingScene[name] = nil
    if thenFn then thenFn() end
end

function Flow.Uncover()
    App.SceneManager:HideSceneTexture()
end

SceneLoader = SceneLoader or {}
function SceneLoader.Login() Flow.SceneIn("Login") end
function SceneLoader.Lobby() Flow.SceneIn("Lobby") end
function SceneLoader.Battle() Flow.SceneIn("Battle") end

-- A view reports that it is on the screen: the cover goes and the flow may go on.
function Flow.Shown(view, stage, detail, after)
    Flow.panels[view.className] = view
    -- A panel applies its visibility in its next frame (a reopened one is still transparent now):
    -- the cover stays until then, and the stage's picture shows the panel.
    FrameTask.Start(function()
        FrameTask.WaitFrames(2)
        Flow.Uncover()
        waitForHooks()
        if stage then Flow.Stage(stage, detail) end
        if after then after() end
    end)
end

-- The ways between the screens. Going back is the panel stack's: BackPanel closes the top panel
-- and reopens the one under it.
function Flow.EnterLobby()
    Flow.Go("Lobby", function() App.UIManager:OpenPanel("LobbyPanel") end)
end

function Flow.BackToLogin()
    Flow.Go("Login", function() App.UIManager:BackPanel() end)
end

function Flow.EnterBattle()
    Flow.Go("Battle", function() App.UIManager:OpenPanel("BattlePanel") end)
end

function Flow.BackToLobby()
    Flow.Go("Lobby", function() App.UIManager:BackPanel() end)
end

-- In battle the game joins the battle room and says so; the server's echo of it to the room
-- is the stage "battle-server".
local GameClient = require "Game/Net/GameClient"
local battlePanel
GameClient.Listen("RPC_ROOM_MESSAGE", function(m)
    if m.room ~= "battle" or not battlePanel then return end
    local panel = battlePanel
    battlePanel = nil
    panel:ServerSaid(m.nickname .. ": " .. m.text)
    Flow.Stage("battle-server", string.format("room %s, %s says %q", m.room, m.nickname, m.text))
end)
GameClient.Listen("RPC_ROOM_STATE", function(m)
    Flow.online = #(m.members or {})
end)

function Flow.BattleNetwork(panel)
    battlePanel = panel
    local joined = GameClient.Send("RPC_JOIN_ROOM", "game.JoinRoom", { room = "battle" })
    if not joined then
        battlePanel = nil
        Flow.Stage("battle-server", "offline: no game server connection")
        return
    end
    GameClient.Send("RPC_ROOM_SAY", "game.RoomSay", { text = "attack!" })
end

-- The autoplay: presses the buttons a player would, waiting for each stage first.
local function waitStage(name, seconds)
    local deadline = Time.time + (seconds or 20)
    while Time.time < deadline do
        for _, s in ipairs(Flow.stages) do
            if s == name then return true end
        end
        FrameTask.WaitNextFrame()
    end
    Flow.Fail("stage " .. name .. " not reached")
    return false
end
Flow.WaitStage = waitStage

local SCRIPT = {
    {"login", "LoginPanel", "GuestButton"},
    {"guest", "LoginPanel", "GoogleButton"},
    {"linked", "LoginPanel", "ShareButton"},
    {"shared", "LoginPanel", "GuestButton"},
    {"lobby", nil, nil},
    {"guide", "GuidePanel", "Hand"},
    {"popup", "NoticePopup", "Dialog/Card/CloseButton"},
    {"popup-closed", "LobbyPanel", "BackButton"},
    {"back-to-login", "LoginPanel", "GuestButton"},
    {"lobby-again", "LobbyPanel", "PlayButton"},
    {"battle-server", "BattlePanel", "LanguageButton"},
    {"language", "BattlePanel", "BackButton"},
}

local function autoplay()
    for _, step in ipairs(SCRIPT) do
        if not waitStage(step[1]) then return end
        FrameTask.WaitSeconds(0.5)
        if step[2] then Flow.Press(step[2], step[3]) end
    end
    if not waitStage("back-to-lobby") then return end
    FrameTask.WaitSeconds(0.5)
    Flow.Press("LobbyPanel", "QuitButton")
end

function Flow.Quit()
    Flow.Stage("quit", string.format("%d stages", #Flow.stages))
    -- The last picture is written at the end of this frame; the quit follows a frame later.
    FrameTask.Start(function()
        FrameTask.WaitFrames(2)
        Application.Quit(0)
    end)
end

-- How the game was opened: the link's query asks for autoplay and recording.
local function readLink()
    local social = App.SocialManager
    if not social then return end
    local play, rec = social:GetAppOpenAttribution("autoplay"), social:GetAppOpenAttribution("record")
    if rec == "1" then Flow.record = true end
    if play == "1" and not Flow.autoplay then
        Flow.autoplay = true
        log("autoplay: the game presses its own buttons")
        FrameTask.Start(autoplay)
    end
end

function Flow.Start()
    local ui = App.UIManager
    for _, p in ipairs(PANELS) do ui:RegisterPanel(p[1], p[2], p[3], false) end
    readLink()
    if App.AnalyticsManager then App.AnalyticsManager:SetOnDeepLinkCallback(Flow, function() readLink() end) end
    local update = App.UpdateManager
    Flow.Stage("boot", string.format("content %s, language %s", tostring(update and update:CurBundleVersion()),
        tostring(Localization.language)))
    Flow.Go("Login", function()
        local boot = GameObject.Find("UI/BootCanvas/UpdatePanel")
        if boot then boot:SetActive(false) end
        ui:OpenPanel("LoginPanel")
    end)
end

return Flow
