-- A tutorial step over the lobby (UIGuidePanel on the Top layer): the screen is dimmed but for a
-- highlight over the lobby's News button. The highlight's taps go on to that button (the guide's
-- dispatcher and the button's receiver), and the guide listens for the tap on the screen that
-- ends it (SendListenScreenClickName).
local Views = require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"

local GuidePanel = Views.Class("GuidePanel")
local current

function GuidePanel:InitView()
    -- Playing itself the game presses handlers, not the screen: "Hand" then does what its tap
    -- does, the News button's click and the screen tap the guide listens for.
    self.buttons = {
        Hand = function()
            Flow.Press("LobbyPanel", "NoticeButton")
            SendListenScreenClickName()
        end,
    }
end

function GuidePanel:OpenView()
    self:SetText("Tip", Flow.L("Guide_News"))
    local guide = self.gameObject:GetComponent("UIGuidePanel")
    local news = GameObject.Find("UI/LobbyPanel/NoticeButton")
    if not guide or not news then
        Flow.Fail("guide: no guide panel or no News button to point at")
        return
    end
    guide:AddDispatcherAndReciever(self:Find("Hand"), news)
    guide:StartListenScreenClick()
    current = self
    Flow.Shown(self, "guide", "pointing at " .. news.name .. ", listening: " .. tostring(guide.isListen))
end

-- The guide's screen-tap report: the step is done and the guide goes.
function SendListenScreenClickName()
    local view = current
    if not view then return end
    current = nil
    local guide = view.gameObject:GetComponent("UIGuidePanel")
    if guide then guide:StopListenScreenClick() end
    Flow.log("guide: screen tapped, the guide closes")
    App.UIManager:ClosePanel("GuidePanel", false)
end

return GuidePanel
