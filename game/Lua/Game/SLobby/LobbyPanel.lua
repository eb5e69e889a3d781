-- The lobby: news in a pop-up, the way back to the login panel (the panel stack) and into
-- battle. Other parts of the sample add what they show here through Flow.AddHook("lobby", fn).
local Views = require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"

local LobbyPanel = Views.Class("LobbyPanel")
local visits = 0

function LobbyPanel:InitView()
    Flow.Bind(self, "NoticeButton", function() App.UIManager:OverPanel("NoticePopup") end)
    Flow.Bind(self, "BackButton", function() Flow.BackToLogin() end)
    Flow.Bind(self, "PlayButton", function() Flow.EnterBattle() end)
    Flow.Bind(self, "QuitButton", function() Flow.Quit() end)
end

function LobbyPanel:Refresh()
    self:SetText("Title", Flow.L("Lobby_Title"))
    self:SetText("Players", Flow.L("Lobby_Players", Flow.online or 1))
    self:SetText("NoticeButton/Label", Flow.L("Lobby_Notice"))
    self:SetText("BackButton/Label", Flow.L("Lobby_Back"))
    self:SetText("BattleLabel", Flow.L("Lobby_Battle"))
    self:SetText("QuitButton/Label", Flow.L("Lobby_Quit"))
end

function LobbyPanel:Arrived(stage, detail)
    visits = visits + 1
    self:Refresh()
    App.AnalyticsManager:Track1("lobby_enter", "visit", visits)
    -- The first visit has a tutorial step: the guide points at the News button.
    local guide = visits == 1 and function() App.UIManager:TopPanel("GuidePanel") end or nil
    Flow.Shown(self, stage, detail, guide)
    Flow.RunHooks("lobby", self)
end

function LobbyPanel:OpenView()
    self:Arrived(visits == 0 and "lobby" or "lobby-again", "scene " .. App.SceneManager:ActiveScene())
end

function LobbyPanel:ReopenView()
    self:Arrived("back-to-lobby", "scene " .. App.SceneManager:ActiveScene())
end

return LobbyPanel
