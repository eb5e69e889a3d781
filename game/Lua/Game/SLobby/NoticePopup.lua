-- The lobby's news pop-up: opened over the lobby, which stays visible under it.
local Views = require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"

local NoticePopup = Views.Class("NoticePopup")

function NoticePopup:InitView()
    Flow.Bind(self, "Card/CloseButton", function() App.UIManager:ClosePanel("NoticePopup", false) end)
end

function NoticePopup:OpenView()
    self:SetText("Card/Title", Flow.L("Notice_Title"))
    self:SetText("Card/Body", Flow.L("Notice_Body"))
    self:SetText("Card/CloseButton/Label", "OK")
    local lobbyOpen = App.UIManager:IsPanelOpen("LobbyPanel")
    Flow.Shown(self, "popup", "over the lobby (lobby still open: " .. tostring(lobbyOpen) .. ")")
end

function NoticePopup:CloseView()
    Flow.Stage("popup-closed", "top normal panel " .. App.UIManager:TopPanelName(UILayerType.NormalLayer))
end

return NoticePopup
