-- The login panel: guest sign-in, linking a Google account (which belongs to another player in
-- the sample's identity service, so the link clashes and the player switches to that account),
-- sharing, and the way into the lobby once signed in.
local Views = require "Game/Flow/Views"
local Flow = require "Game/Flow/Flow"

local LoginPanel = Views.Class("LoginPanel")
local log = Flow.log

function LoginPanel:InitView()
    Flow.Bind(self, "GuestButton", LoginPanel.OnGuest)
    Flow.Bind(self, "GoogleButton", LoginPanel.OnGoogle)
    Flow.Bind(self, "ShareButton", LoginPanel.OnShare)
end

function LoginPanel:Refresh()
    self:SetText("Title", Flow.L("Login_Title"))
    self:SetText("Status", self.status or Flow.L("Login_SignedOut"))
    self:SetText("GuestButton/Label", Flow.L(self.userId and "Login_Enter" or "Login_Guest"))
    self:SetText("GoogleButton/Label", Flow.L("Login_Google"))
    self:SetText("ShareButton/Label", Flow.L("Login_Share"))
end

function LoginPanel:SetStatus(text)
    self.status = text
    self:Refresh()
end

function LoginPanel:OpenView()
    self:Refresh()
    Flow.Shown(self, "login", "panel open, auth type " .. tostring(AppConst.AuthType))
    Flow.RunHooks("login", self)
    if App.AnalyticsManager then App.AnalyticsManager:Track("login_panel") end
end

function LoginPanel:ReopenView()
    self:Refresh()
    Flow.Shown(self, "back-to-login", "back from the lobby, signed in as " .. tostring(self.userId))
end

-- Guest first; once signed in the same button enters the lobby.
function LoginPanel:OnGuest()
    if self.userId then
        Flow.EnterLobby()
        return
    end
    App.AuthManager:SignInAnonymously(self, LoginPanel.OnGuestToken)
end

function LoginPanel:OnGuestToken(token)
    local auth = App.AuthManager
    local uid = auth:GetUserId()
    if (not token or not uid) and AppConst.AuthType == 0 then
        -- Test builds sign in nowhere: the device's own guest id stands in.
        uid, token = Util.GetLocalAccount(), ""
    end
    if not token or not uid then
        Flow.Fail("guest sign-in answered nothing (auth type " .. tostring(AppConst.AuthType) .. ")")
        self:SetStatus(Flow.L("Login_SignedOut"))
        return
    end
    self.userId = uid
    local analytics = App.AnalyticsManager
    analytics:SetLogin(uid)
    analytics:TrackWithStringParam("login", "method", "guest")
    self:SetStatus(Flow.L("Login_Guest_Done"))
    log("signed in as guest %s (anonymous: %s, token %d bytes)", uid, tostring(auth:IsAnonymously()), #token)
    Flow.Stage("guest", "guest " .. uid)
end

function LoginPanel:OnGoogle()
    App.AuthManager:SignInWithGoogle(self, LoginPanel.OnGoogleAnswer)
end

function LoginPanel:OnGoogleAnswer(a, b)
    if a == 10 and b then
        -- The account belongs to another player: the sample switches to it.
        log("link Google: credential already in use (clash %d); switching to that account", b)
        self:SetStatus(Flow.L("Login_Clash"))
        Flow.Stage("clash", "error 10, serial " .. tostring(b))
        App.AuthManager:SignInWithTheDuplicateCredential(b, true, self, LoginPanel.OnGoogleAnswer)
        return
    end
    if type(a) ~= "userdata" and type(a) ~= "table" then
        if AppConst.AuthType == 0 then
            self:SetStatus(Flow.L("Login_Google_Off"))
            log("link Google: test builds sign in nowhere")
        else
            Flow.Fail("link Google answered nothing")
        end
        return
    end
    local auth = App.AuthManager
    self.userId = auth:GetUserId()
    local analytics = App.AnalyticsManager
    analytics:SetLogin(self.userId)
    analytics:UpdateUserAuthProviders()
    analytics:TrackWithStringParam("link_account", "provider", a.ProviderId)
    self:SetStatus(Flow.L("Login_Linked", a.DisplayName))
    log("signed in with Google as %s (%s), user %s, anonymous: %s", a.DisplayName, a.Email, self.userId,
        tostring(auth:IsAnonymously()))
    Flow.Stage("linked", a.ProviderId .. " " .. a.DisplayName)
end

function LoginPanel:OnShare()
    App.SocialManager:ShareText("Come and fight in the Brisvane arena!", "Brisvane", "An invitation", self,
        LoginPanel.OnShared)
end

function LoginPanel:OnShared(result, target)
    log("share: %s to %s", tostring(result), tostring(target))
    App.AnalyticsManager:TrackWithStringParam("share", "result", tostring(result))
    self:SetStatus(Flow.L("Login_Shared", tostring(target)))
    Flow.Stage("shared", tostring(result) .. " " .. tostring(target))
end

return LoginPanel
