-- The battle's panel: what the game server says about the fight, a language switch, and the way
-- back to the lobby. Other parts of the sample add effects through Flow.AddHook("battle", fn).
local Views = require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"

local BattlePanel = Views.Class("BattlePanel")

function BattlePanel:InitView()
    Flow.Bind(self, "LanguageButton", BattlePanel.OnLanguage)
    Flow.Bind(self, "BackButton", function() Flow.BackToLobby() end)
end

function BattlePanel:Refresh()
    self:SetText("Title", Flow.L("Battle_Title"))
    self:SetText("Status", Flow.L("Battle_Ready"))
    self:SetText("Server", Flow.L("Battle_Server", self.server or "-"))
    self:SetText("LanguageButton/Label", Flow.L("Battle_Language"))
    self:SetText("BackButton/Label", Flow.L("Battle_Back"))
end

function BattlePanel:OpenView()
    self.server = nil
    self:Refresh()
    App.AnalyticsManager:Track1("battle_start", "level", 1)
    Flow.RunHooks("battle", self)
    Flow.Shown(self, "battle", "scene " .. App.SceneManager:ActiveScene(), function() Flow.BattleNetwork(self) end)
end

function BattlePanel:ServerSaid(text)
    self.server = text
    self:Refresh()
end

-- Switches between English and Indonesian; every text on the screen is read again.
function BattlePanel:OnLanguage()
    local before = Localization.language
    local after = before == "English" and "Indonesian" or "English"
    Localization.SwitchLanguage(after)
    self:Refresh()
    App.AnalyticsManager:TrackWithStringParam("language", "to", after)
    Flow.Stage("language", before .. " -> " .. Localization.language .. ": " .. Flow.L("Battle_Title"))
end

return BattlePanel
