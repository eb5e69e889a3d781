---@meta
-- Lua API of the Brisvane native layer, generated from the binding lists; do not edit.

---@class TweenBase : Behaviour
---@field playOnEnable boolean
---@field easeType integer
---@field duration number
---@field delay number
---@field loop integer
---@field loopType integer
---@field tweenPosition number read-only
---@field isPlaying boolean read-only
TweenBase = {}

function TweenBase:Play() end

function TweenBase:Pause() end

function TweenBase:Restart() end

function TweenBase:TogglePause() end

function TweenBase:PlayBackwards() end

---@param table any?
---@param func any?
function TweenBase:SetOnComplete(table, func) end

function TweenBase:RemoveOnComplete() end

---@param type integer
function TweenBase:SetLoopType(type) end

---@class TweenPosition : TweenBase
---@field from Vector3
---@field to Vector3
---@field isGlobal boolean
TweenPosition = {}

---@class TweenRotation : TweenBase
---@field from Vector3
---@field to Vector3
TweenRotation = {}

---@class TweenScale : TweenBase
---@field from Vector3
---@field to Vector3
TweenScale = {}

---@class TweenJump : TweenBase
---@field from Vector3
---@field to Vector3
---@field height number
---@field isGlobal boolean
TweenJump = {}

---@class TweenHumanRun : TweenBase
---@field from Vector3
---@field to Vector3
---@field legLength number
---@field stepAngle number
---@field stepDuration number
---@field rotAngle number
---@field rotDuration number
TweenHumanRun = {}

---Setting it moves the object there at once.
---@class TweenBulletStraightPosition : TweenBase
---@field from Vector3
---@field to Vector3
---@field autoRatate boolean
---@field isGlobal boolean
TweenBulletStraightPosition = {}

---@class TweenBulletParabolicPosition : Behaviour
---@field isGlobal boolean
---@field playOnEnable boolean
---@field from Vector3
---@field to Vector3
---@field g number
---@field autoRatate boolean
---@field duration number
TweenBulletParabolicPosition = {}

function TweenBulletParabolicPosition:Restart() end

function TweenBulletParabolicPosition:Pause() end

---@param table any?
---@param func any?
function TweenBulletParabolicPosition:SetOnComplete(table, func) end

function TweenBulletParabolicPosition:RemoveOnComplete() end

---@class UITweenColor : TweenBase
---@field m_Image Image
---@field m_Text Text
---@field from Color
---@field to Color
UITweenColor = {}

---@class UITweenFade : TweenBase
---@field from number
---@field to number
---@field canvasGroup any
UITweenFade = {}

---@class UITweenNumberChange : TweenBase
---@field m_Text Text
---@field from number
---@field to number
UITweenNumberChange = {}

---Called with the new whole number each time the shown number changes.
---@param table any?
---@param func any?
function UITweenNumberChange:SetOnStepComplete(table, func) end

function UITweenNumberChange:RemoveOnStepComplete() end

---@class UITweenTextNumber : TweenBase
---@field m_Text Text
---@field format string
---@field from number
---@field to number
UITweenTextNumber = {}

---@class UITweenProgressBar : TweenBase
---@field from number
---@field to number
---@field image Image
---@field slider Slider
UITweenProgressBar = {}

---The blur radius every camera's filter shares.
---@class CameraBlur : Behaviour
---@field blurRadius number static
CameraBlur = {}

---@class UITweenBlur : TweenBase
---@field CameraBlur CameraBlur
---@field from number
---@field to number
UITweenBlur = {}

---@class UITweenPosition : TweenPosition
---@field m_Transform RectTransform
UITweenPosition = {}

---@class UITweenRotation : TweenRotation
---@field m_Transform RectTransform
UITweenRotation = {}

---@class UITweenScale : TweenScale
---@field m_Transform RectTransform
UITweenScale = {}

---@class UITweenSequence : TweenBase
---@field m_Transform RectTransform
---@field from Vector3
---@field tos Vector3[]
UITweenSequence = {}

---Appends a move to each point in turn, each over duration seconds.
---@param tos Vector3[]
---@param duration number
function UITweenSequence:AddSequences(tos, duration) end

function UITweenSequence:ClearSequence() end

---@class TweenPack : Object
---@field Count integer read-only
TweenPack = {}

---@return string[]
function TweenPack:GetNames() end

function TweenPack:SortByDelayTime() end

---@class Tween
---@field Owner GameObject
---@field isLast boolean
---@field isNeedFrom boolean
Tween = {}

---@return Tween
function Tween.New() end

---@param ease integer
function Tween:SetEaseType(ease) end

---@param seconds number
function Tween:SetDuration(seconds) end

---@param seconds number
function Tween:SetDelayTime(seconds) end

---@param count integer
function Tween:SetLoop(count) end

---@param type integer
function Tween:SetLoopType(type) end

---@param type TweenType
---@overload fun(self: Tween, type: integer)
function Tween:SetTweenType(type) end

---@param vector Vector3
function Tween:SetTo(vector) end

---@param alpha number
function Tween:SetFade(alpha) end

---@param color Color
function Tween:SetColor(color) end

---@param text string
function Tween:SetToText(text) end

---@param vector Vector3
function Tween:SetPosFrom(vector) end

---@param alpha number
function Tween:SetFadeFrom(alpha) end

---@param color Color
function Tween:SetColorFrom(color) end

---@param table any?
---@param func any?
function Tween:SetOnComplete(table, func) end

function Tween:RemoveOnComplete() end

function Tween:Play() end

function Tween:Pause() end

function Tween:Resume() end

function Tween:Stop() end

---@param delegate any?
function Tween:SetTweenPackCompleteDelegate(delegate) end

---@class TweenPlayer : Behaviour
---@field m_TweenPack TweenPack
---@field TweenPack TweenPack
---@field playOnAwake boolean
TweenPlayer = {}

---@param packName string
---@param isAuto boolean
function TweenPlayer:SetTweenPack(packName, isAuto) end

---@param clipName string
---@param isCover boolean
function TweenPlayer:PlayOne(clipName, isCover) end

---@param clipName string
---@param duration number
---@return Tween
function TweenPlayer:AddClip(clipName, duration) end

---@param clipName string
---@return Tween
function TweenPlayer:GetClipTween(clipName) end

function TweenPlayer:StartPlay() end

function TweenPlayer:Pause() end

function TweenPlayer:Resume() end

---The whole pack's completion; needs a pack.
---@param table any?
---@param func any?
function TweenPlayer:SetOnComplete(table, func) end

---@param table any?
---@param func any?
function TweenPlayer:RemoveOnComplete(table, func) end

---@param table any?
---@param func any?
---@param name string
function TweenPlayer:SetClipOnComplete(table, func, name) end

---@param name string
function TweenPlayer:RemoveClipOnComplete(name) end

function TweenPlayer:ClearAll() end

---@enum TweenType
TweenType = {
    None = 0,
    Position = 1,
    Rotation = 2,
    BlendableScale = 3,
    Color = 4,
    Fade = 5,
    UIPosition = 6,
    UIColor = 7,
    UIFade = 8,
    LocalPosition = 9,
    LocalRotation = 10,
    LocalScale = 11,
    UIText = 12,
}

---@enum Ease
Ease = {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
    INTERNAL_Zero = 36,
    INTERNAL_Custom = 37,
}

---@enum LoopType
LoopType = {
    Restart = 0,
    Yoyo = 1,
    Incremental = 2,
}

