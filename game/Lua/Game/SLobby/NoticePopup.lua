-- The lobby's news pop-up: opened over the lobby, which stays visible under it. "OK" closes it,
-- and so does a tap anywhere outside its card (FullScreenTouchClose on "Dialog" switches the
-- dialog off; the view then closes the panel).
local Views = require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"

local NoticePopup = Views.Class("NoticePopup")

function NoticePopup:InitView()
    Flow.Bind(self, "Dialog/Card/CloseButton", function()
        self.closedBy = "OK"
        App.UIManager:ClosePanel("NoticePopup", false)
    end)
end

-- Watches the dialog while the pop-up is open: switched off by a tap outside, it closes the panel.
function NoticePopup:WatchDialog(dialog)
    local opened = self.opened
    FrameTask.Start(function()
        while self.opened == opened do
            if not dialog.activeSelf then
                self.closedBy = "a tap outside the card"
                Flow.log("popup: closed by a tap outside the card")
                App.UIManager:ClosePanel("NoticePopup", false)
                return
            end
            FrameTask.WaitNextFrame()
        end
    end)
end

function NoticePopup:OpenView()
    self.opened = (self.opened or 0) + 1
    self.closedBy = nil
    local dialog = self:Find("Dialog")
    dialog:SetActive(true)  -- a tap outside switched it off the last time
    self:SetText("Dialog/Card/Title", Flow.L("Notice_Title"))
    self:SetText("Dialog/Card/Body", Flow.L("Notice_Body"))
    self:SetText("Dialog/Card/CloseButton/Label", "OK")
    self:WatchDialog(dialog)
    local lobbyOpen = App.UIManager:IsPanelOpen("LobbyPanel")
    Flow.Shown(self, "popup", "over the lobby (lobby still open: " .. tostring(lobbyOpen) .. ")")
end

function NoticePopup:CloseView()
    self.opened = (self.opened or 0) + 1
    Flow.Stage("popup-closed", "by " .. tostring(self.closedBy or "the panel stack") .. ", top normal panel " ..
        App.UIManager:TopPanelName(UILayerType.NormalLayer))
end

return NoticePopup
