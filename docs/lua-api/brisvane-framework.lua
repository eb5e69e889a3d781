---@meta
-- Lua API of the Brisvane native layer, generated from the binding lists; do not edit.

---A scene object: a named node with a transform and components.
---@class GameObject : Object
---@field transform any read-only
---@field activeSelf boolean read-only
---@field activeInHierarchy boolean read-only
---@field layer integer
---@field tag string
GameObject = {}

---@param name string?
---@return GameObject
function GameObject.New(name) end

---@param nameOrPath string
---@return GameObject
function GameObject.Find(nameOrPath) end

---@param value boolean
function GameObject:SetActive(value) end

---@param type string
function GameObject:GetComponent(type) end

---@class Component : Object
---@field gameObject GameObject read-only
---@field transform any read-only
Component = {}

---@param type string
---@return Component
function Component:GetComponent(type) end

---@class Behaviour : Component
---@field enabled boolean
---@field isActiveAndEnabled boolean read-only
Behaviour = {}

---@class Transform : Component
---@field localPosition Vector3
---@field localRotation Quaternion
---@field localEulerAngles Vector3
---@field localScale Vector3
---@field position Vector3
---@field rotation Quaternion
---@field eulerAngles Vector3
---@field lossyScale Vector3 read-only
---@field parent Transform
---@field childCount integer read-only
---@field root Transform read-only
Transform = {}

---@param parent Transform
---@param worldPositionStays boolean?
---@return boolean
function Transform:SetParent(parent, worldPositionStays) end

---@param index integer
---@return Transform
function Transform:GetChild(index) end

---@param path string
---@return Transform
function Transform:Find(path) end

---@return integer
function Transform:GetSiblingIndex() end

---@param index integer
function Transform:SetSiblingIndex(index) end

function Transform:SetAsFirstSibling() end

function Transform:SetAsLastSibling() end

---@param parent Transform
---@return boolean
function Transform:IsChildOf(parent) end

function Transform:DetachChildren() end

---@param point Vector3
---@return Vector3
function Transform:TransformPoint(point) end

---@param point Vector3
---@return Vector3
function Transform:InverseTransformPoint(point) end

---@param delta Vector3
---@param worldSpace boolean?
function Transform:Translate(delta, worldSpace) end

---@param eulerAngles Vector3
---@param worldSpace boolean?
function Transform:Rotate(eulerAngles, worldSpace) end

---@param target Vector3
function Transform:LookAt(target) end

---@class RectTransform : Transform
---@field anchorMin Vector2
---@field anchorMax Vector2
---@field pivot Vector2
---@field anchoredPosition Vector2
---@field anchoredPosition3D Vector3
---@field sizeDelta Vector2
---@field offsetMin Vector2
---@field offsetMax Vector2
---@field rect Rect read-only
RectTransform = {}

---@param axis integer
---@param size number
function RectTransform:SetSizeWithCurrentAnchors(axis, size) end

---@class Time
---@field deltaTime number static; read-only
---@field unscaledDeltaTime number static; read-only
---@field smoothDeltaTime number static; read-only
---@field time number static; read-only
---@field unscaledTime number static; read-only
---@field realtimeSinceStartup number static; read-only
---@field timeSinceLevelLoad number static; read-only
---@field fixedDeltaTime number static
---@field timeScale number static
---@field frameCount integer static; read-only
Time = {}

---@class Screen
---@field width integer static; read-only
---@field height integer static; read-only
---@field dpi number static; read-only
---@field sleepTimeout integer static
Screen = {}

---@param width integer
---@param height integer
function Screen.SetResolution(width, height) end

---@class Application
---@field dataPath string static; read-only
---@field persistentDataPath string static; read-only
---@field streamingAssetsPath string static; read-only
---@field platform string static; read-only
---@field isMobilePlatform boolean static; read-only
---@field isEditor boolean static; read-only
---@field isPlaying boolean static; read-only
---@field targetFrameRate integer static
Application = {}

---@param exitCode integer?
function Application.Quit(exitCode) end

---@class PlayerPrefs
PlayerPrefs = {}

---@param key string
---@param value string
function PlayerPrefs.SetString(key, value) end

---@param key string
---@param value integer
function PlayerPrefs.SetInt(key, value) end

---@param key string
---@param value number
function PlayerPrefs.SetFloat(key, value) end

---@param key string
---@param defaultValue string?
---@return string
function PlayerPrefs.GetString(key, defaultValue) end

---@param key string
---@param defaultValue integer?
---@return integer
function PlayerPrefs.GetInt(key, defaultValue) end

---@param key string
---@param defaultValue number?
---@return number
function PlayerPrefs.GetFloat(key, defaultValue) end

---@param key string
---@return boolean
function PlayerPrefs.HasKey(key) end

---@param key string
function PlayerPrefs.DeleteKey(key) end

function PlayerPrefs.DeleteAll() end

---@return boolean
function PlayerPrefs.Save() end

---@class Canvas : Behaviour
---@field renderMode integer
---@field sortingOrder integer
---@field overrideSorting boolean
---@field sortingLayerName string
---@field scaleFactor number
---@field planeDistance number
---@field isRootCanvas boolean read-only
---@field rootCanvas Canvas read-only
Canvas = {}

---@class Graphic : Behaviour
---@field color Color
---@field raycastTarget boolean
---@field canvas Canvas read-only
---@field rectTransform RectTransform read-only
Graphic = {}

function Graphic:SetAllDirty() end

---@class Image : Graphic
---@field fillAmount number
---@field fillClockwise boolean
---@field fillOrigin integer
---@field preserveAspect boolean
---@field type integer
Image = {}

function Image:SetNativeSize() end

---@class Text : Graphic
---@field text string
---@field font string
---@field fontSize integer
---@field supportRichText boolean
---@field lineSpacing number
---@field preferredWidth number read-only
---@field preferredHeight number read-only
---@field fontStyle integer 0 Normal, 1 Bold, 2 Italic, 3 BoldAndItalic.
---@field alignment integer 0 UpperLeft to 8 LowerRight, row by row.
---@field horizontalOverflow integer 0 Wrap, 1 Overflow.
---@field verticalOverflow integer 0 Truncate, 1 Overflow.
---@field resizeTextForBestFit boolean
---@field resizeTextMinSize integer
---@field resizeTextMaxSize integer
---@field fontSizeUsedForBestFit integer read-only
---@field lineCount integer read-only
Text = {}

---A selectable's tints per state and their fade (a copy: change it, then assign it to colors).
---@class ColorBlock
---@field normalColor Color
---@field highlightedColor Color
---@field pressedColor Color
---@field selectedColor Color
---@field disabledColor Color
---@field colorMultiplier number 1..5, multiplies every tint.
---@field fadeDuration number Seconds of unscaled time a change of state fades over.
ColorBlock = {}

---@return ColorBlock
function ColorBlock.New() end

---@class Selectable : Behaviour
---@field interactable boolean
---@field transition SelectableTransition
---@field colors ColorBlock
---@field targetGraphic Graphic
---@field navigation SelectableNavigationMode
---@field selectOnUp Selectable Explicit navigation's target above (also selectOnDown, selectOnLeft, selectOnRight).
---@field selectOnDown Selectable
---@field selectOnLeft Selectable
---@field selectOnRight Selectable
---@field currentSelectionState integer 0 Normal, 1 Highlighted, 2 Pressed, 3 Selected, 4 Disabled. (read-only)
Selectable = {}

---@return boolean
function Selectable:IsInteractable() end

---Where the up arrow would take the selection from here, or nil.
---@return Selectable
function Selectable:FindSelectableOnUp() end

---@return Selectable
function Selectable:FindSelectableOnDown() end

---@return Selectable
function Selectable:FindSelectableOnLeft() end

---@return Selectable
function Selectable:FindSelectableOnRight() end

function Selectable:Select() end

---@class Slider : Selectable
---@field minValue number
---@field maxValue number
---@field wholeNumbers boolean
---@field value number
---@field normalizedValue number
Slider = {}

---@param value number
function Slider:SetValueWithoutNotify(value) end

---func(self, value) on every change made by the player or through value; returns the id.
---@param self any?
---@param func any?
---@return integer
function Slider:AddValueChangedListener(self, func) end

---@param id integer
---@return boolean
function Slider:RemoveValueChangedListener(id) end

---How a selectable shows its state (Selectable.Transition).
---@enum SelectableTransition
SelectableTransition = {
    None = 0,
    ColorTint = 1,
}

---Where arrow keys take the selection from a control (Selectable.NavigationMode).
---@enum SelectableNavigationMode
SelectableNavigationMode = {
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
}

---@type SelectableTransition
Selectable.Transition = SelectableTransition

---@type SelectableNavigationMode
Selectable.NavigationMode = SelectableNavigationMode

---@class Texture2D : Object
---@field width integer read-only
---@field height integer read-only
---@field wrapMode TextureWrapMode Clamp unless the texture's import settings or a script say otherwise; reads U, sets both axes.
---@field wrapModeU TextureWrapMode
---@field wrapModeV TextureWrapMode
Texture2D = {}

---@class Material : Object
---@field shaderName string
---@field color Color
---@field mainTextureOffset Vector2
---@field mainTextureScale Vector2
Material = {}

---@param name string
---@param value number
function Material:SetFloat(name, value) end

---@param name string
---@return number
function Material:GetFloat(name) end

---@param name string
---@param color Color
function Material:SetColor(name, color) end

---@param name string
---@return Color
function Material:GetColor(name) end

---@param name string
---@param vector Vector4
function Material:SetVector(name, vector) end

---@param name string
---@return Vector4
function Material:GetVector(name) end

---@param name string
---@param values number[]
function Material:SetFloatArray(name, values) end

---@param name string
---@return number[]
function Material:GetFloatArray(name) end

---@param name string
---@return boolean
function Material:HasProperty(name) end

---A texture cameras draw into (Camera.targetTexture) and raw images or materials show.
---@class RenderTexture : Texture2D
---@field depth integer read-only
RenderTexture = {}

---depth: 0 (colour only), 16 or 24 (with stencil; the default).
---@param width integer
---@param height integer
---@param depth integer?
---@return RenderTexture
function RenderTexture.New(width, height, depth) end

---@param width integer
---@param height integer
function RenderTexture:Resize(width, height) end

---A camera; Camera.main is the first enabled one tagged MainCamera.
---@class Camera : Behaviour
---@field main Camera static; read-only
---@field orthographic boolean
---@field orthographicSize number
---@field fieldOfView number
---@field nearClipPlane number
---@field farClipPlane number
---@field depth number
---@field cullingMask integer
---@field backgroundColor Color
---@field pixelWidth integer read-only
---@field pixelHeight integer read-only
---@field targetTexture RenderTexture Drawn into instead of the screen when set (nil draws to the screen).
Camera = {}

---@param position Vector3
---@return Vector3
function Camera:WorldToScreenPoint(position) end

---@param position Vector3
---@return Vector3
function Camera:ScreenToWorldPoint(position) end

---@param position Vector3
---@return Vector3
function Camera:WorldToViewportPoint(position) end

---@param position Vector3
---@return Vector3
function Camera:ViewportToWorldPoint(position) end

---Draws its object into the scene. material is the renderer's own copy (made on first use); sharedMaterial is the asset every user of it shares.
---@class Renderer : Behaviour
---@field material Material
---@field sharedMaterial Material
---@field materials Material[]
---@field sharedMaterials Material[]
---@field sortingLayerID integer
---@field sortingOrder integer
Renderer = {}

---@class MeshRenderer : Renderer
---@field isPartOfStaticBatch boolean read-only
MeshRenderer = {}

---@class SpriteRenderer : Renderer
---@field color Color
---@field flipX boolean
---@field flipY boolean
SpriteRenderer = {}

---Clips its children to the object's graphic.
---@class Mask : Behaviour
---@field showMaskGraphic boolean
---@field graphic Graphic read-only
Mask = {}

---@return boolean
function Mask:MaskEnabled() end

---How a texture reads outside 0..1 (Texture2D.wrapMode).
---@enum TextureWrapMode
TextureWrapMode = {
    Repeat = 0,
    Clamp = 1,
    Mirror = 2,
}

---@class Manager : Behaviour
---@field Ready boolean read-only
Manager = {}

---The registry of the long-lived managers; App.<Name> is the manager registered under Name.
---@class App
---@field Instance App static; read-only
---@field reportPath string static
---@field LuaManager Manager static; read-only
---@field ObjectPoolManager Manager static; read-only
---@field ResourceManager Manager static; read-only
---@field UIManager Manager static; read-only
---@field SceneManager Manager static; read-only
---@field ThreadManager Manager static; read-only
---@field NetworkManager Manager static; read-only
---@field UpdateManager Manager static; read-only
---@field AtlasManager Manager static; read-only
---@field SoundManager Manager static; read-only
---@field NEffectManager Manager static; read-only
---@field AnalyticsManager Manager static; read-only
---@field HelpshiftManager Manager static; read-only
---@field JPushManager Manager static; read-only
---@field AuthManager Manager static; read-only
---@field SocialManager Manager static; read-only
App = {}

---@param typeName string
---@param obj Object
function App:AddManager(typeName, obj) end

---@param typeName string
---@return Manager
function App:GetManager(typeName) end

---@param typeName string
function App:RemoveManager(typeName) end

---@return boolean
function App:IsAllManagerReady() end

---Build constants and run-time switches.
---@class AppConst
---@field Version string static; read-only
---@field BundleVersion integer static; read-only
---@field HomePageUrl string static; read-only
---@field DynamicLinkPrefix string static; read-only
---@field AppsFlyerDevKey string static; read-only
---@field AppsFlyerAppID string static; read-only
---@field AppsFlyerInviteOneLinkID string static; read-only
---@field AccountType_Test integer static; read-only
---@field AccountType_Firebase integer static; read-only
---@field GoogleOAuthClientId string static; read-only
---@field AppName string static; read-only
---@field LuaTempDir string static; read-only
---@field ExtName string static; read-only
---@field AssetDir string static; read-only
---@field DynamicDir string static; read-only
---@field UIBaseDir string static; read-only
---@field LanguageDir string static; read-only
---@field AppStartInviteCodeKey string static; read-only
---@field UpdatedDir string static; read-only
---@field IndexFileName string static; read-only
---@field TempIndexFileName string static; read-only
---@field AtlasRoot string static; read-only
---@field SoundsRoot string static; read-only
---@field EffectsRoot string static; read-only
---@field EffectPackRoot string static; read-only
---@field TweenPackRoot string static; read-only
---@field EffectConfigFile string static; read-only
---@field ShaderRoot string static; read-only
---@field UIMaterialRoot string static; read-only
---@field InGameScene string static; read-only
---@field DebugAppId string static; read-only
---@field GlobalAppId string static; read-only
---@field DebugUpdateServer string static; read-only
---@field GlobalUpdateServer string static; read-only
---@field LuaGameUIRoot string static; read-only
---@field StartStep_Update integer static; read-only
---@field StartStep_Unpack integer static; read-only
---@field StartStep_Load integer static; read-only
---@field ExitCode_FileIndexError integer static; read-only
---@field BundleMode boolean static
---@field LocalBundleMode boolean static
---@field LuaByteMode boolean static
---@field UseDynamicAtlas boolean static
---@field LoginMode boolean static
---@field Guide boolean static
---@field LandScapeMode boolean static
---@field ShowBeAttackText boolean static
---@field LocalServer boolean static
---@field EnableExitBattle boolean static
---@field LuaDebugEnable boolean static
---@field EncryptMode BundleEncryptMode static
---@field AuthType AuthTypeEnum static
---@field TestInviteCode string? static
---@field UpdateServer string static
---@field IsDebug boolean static
---@field Platform string static
---@field IsEditor boolean static
---@field UpdateProgress number static; read-only
---@field UnpackProgress number static; read-only
---@field UpdateSpeed number static; read-only
---@field ChangeTipDeltaTime number static; read-only
---@field InitTipKey string static; read-only
---@field TipCount integer static
---@field VersionCode integer static; read-only
---@field CurrentBundleVersion integer static; read-only
---@field FrameworkRoot string static; read-only
AppConst = {}

---@return AuthTypeEnum
function AppConst.GetAuthType() end

---Shared helpers: paths, hashing, time stamps, numbers and bits, text, scene objects.
---@class Util
---@field DataPath string static; read-only
---@field UpdatePath string static; read-only
---@field UpdatePathWWW string static; read-only
---@field ScreenshotPath string static; read-only
---@field luaPaths string[] static; read-only
---@field NetAvailable boolean static; read-only
---@field IsWifi boolean static; read-only
Util = {}

---@param obj GameObject
---@return Material
function Util.GetRendererMaterial(obj) end

---@param obj GameObject
---@param material Material
function Util.SetRendererMaterial(obj, material) end

---@param obj GameObject
---@param materials Material[]
function Util.SetRendererMaterials(obj, materials) end

---@param obj GameObject
---@param index integer
---@param scaleOffset Vector4
function Util.SetLightMap(obj, index, scaleOffset) end

---@return boolean
---@overload fun(name: string): boolean
function Util.CaptureScreenshot() end

---@return string
function Util.AppContentPath() end

---@return string
function Util.AppContentPathWWW() end

---@return string
function Util.GetDataPathWWW() end

---@param file string
---@return string
function Util.GetFileBundleName(file) end

---@param s string
---@return string
function Util.md5(s) end

---@param path string
---@return string
function Util.md5file(path) end

---@param uid string
---@return string
function Util.Uid(uid) end

---@return integer
function Util.GetTime() end

---@param date string
---@return integer
---@overload fun(year: integer, month: integer, day: integer, hours: integer, minutes: integer, seconds: integer, timeZone: number): integer
function Util.GetTimestampOf(date) end

---@param timestamp integer
---@param timeZone number
---@return integer
function Util.GetTheDayLeftSeconds(timestamp, timeZone) end

---@param start integer
---@param end integer
---@return integer
function Util.DaysBetween(start, end) end

---@param o number
---@return integer
---@overload fun(o: string): integer
---@overload fun(o: boolean?): integer
function Util.Int(o) end

---@param o number
---@return integer
---@overload fun(o: string): integer
---@overload fun(o: boolean?): integer
function Util.Long(o) end

---@param o number
---@return number
---@overload fun(o: string): number
---@overload fun(o: boolean?): number
function Util.Float(o) end

---@param a integer
---@param b integer
---@return integer
function Util.BitAnd(a, b) end

---@param a integer
---@param b integer
---@return integer
function Util.BitOr(a, b) end

---@param a integer
---@param b integer
---@return integer
function Util.BitXor(a, b) end

---@param a integer
---@return integer
function Util.BitNot(a) end

---@param a integer
---@param b integer
---@return boolean
function Util.BitTest(a, b) end

---@param a integer
---@param index integer
---@return boolean
function Util.CheckBitIndex(a, index) end

---@param a integer
---@param index integer
---@return integer
function Util.SetBitIndex(a, index) end

---@param text string
---@return string
function Util.Base64Encode(text) end

---@param base64 string
---@return string
function Util.Base64Decode(base64) end

---@param text string
---@return string
function Util.UrlEncode(text) end

---@param text string
---@return string
function Util.UrlDecode(text) end

---@param arg1 string
---@return table<string, string>
function Util.GetUrlQueryParams(arg1) end

---@param path string
---@param contents string
function Util.WriteText(path, contents) end

---@param path string
---@return string
function Util.GetFileText(path) end

---@param code string
---@return Color
function Util.GetColorFromHtmlCode(code) end

---@param color Color
---@return string
function Util.GetColorHtmlCodeFromColor(color) end

---@return string
function Util.GetPlatform() end

---@return string
function Util.GetChannel() end

---@return integer
function Util.CheckEnvironment() end

---@return integer
function Util.CheckRuntimeFile() end

---@param obj GameObject
---@param path string
---@return GameObject
function Util.Child(obj, path) end

---@param obj GameObject
---@param path string
---@return GameObject
function Util.Peer(obj, path) end

---@param transform Transform
function Util.ClearChild(transform) end

---@param parent Transform
---@param name string
---@return GameObject
function Util.FindChild(parent, name) end

---@param obj GameObject
---@param name string
---@return GameObject
function Util.FindChildRecursively(obj, name) end

---@param obj GameObject
---@param name string
---@return GameObject
function Util.GetSceneObjectByName(obj, name) end

---@param arg1 Object?
---@return boolean
function Util.IsNull(arg1) end

---@param dir Vector3
---@return Quaternion
function Util.GetQuaternion(dir) end

---@param rt RectTransform
---@return Vector2
function Util.GetRectTransformSize(rt) end

---@param rt RectTransform
---@param size Vector2
function Util.SetRectTransformSize(rt, size) end

---@param rt RectTransform
---@param screenPoint Vector2
---@param cam Camera
---@return Vector3
function Util.ScreenPointToWorldPointInRectangle(rt, screenPoint, cam) end

---@param rt RectTransform
---@param screenPoint Vector2
---@param cam Camera
---@return Vector2
function Util.ScreenPointToLocalPointInRectangle(rt, screenPoint, cam) end

---@param transform Transform
---@param cam Camera
---@return Vector2
function Util.UITransPosToScreenPos(transform, cam) end

---@param cam Camera
---@param screenPos Vector3
---@return Vector3
function Util.ScreenPosToWorldPos(cam, screenPos) end

---@param appUri string
---@param browserUrl string
function Util.OpenAppPage(appUri, browserUrl) end

function Util.QuitGame() end

---Logging: only LogError writes (with the time of day).
---@class Debugger
Debugger = {}

---@param arg1 any
function Debugger.LogDebug(arg1) end

---@param arg1 any
function Debugger.LogWarning(arg1) end

---@param arg1 any
function Debugger.LogError(arg1) end

---Test or production environment (AppConst.AuthTypeEnum).
---@enum AuthTypeEnum
AuthTypeEnum = {
    Test = 0,
    Global = 1,
}

---What is enciphered (AppConst.BundleEncryptMode).
---@enum BundleEncryptMode
BundleEncryptMode = {
    None = 0,
    EncryptLua = 1,
    EncryptAll = 2,
}

---@type AuthTypeEnum
AppConst.AuthTypeEnum = AuthTypeEnum
---@type BundleEncryptMode
AppConst.BundleEncryptMode = BundleEncryptMode

---@class TextAsset : Object
---@field text string read-only
---@field bytes ByteArray read-only
TextAsset = {}

---A loaded object template (prefab); Instantiate makes a scene object of it.
---@class ObjectTemplate : Object
ObjectTemplate = {}

---@param parent Transform
---@return GameObject
function ObjectTemplate:Instantiate(parent) end

---@class Shader : Object
Shader = {}

---@class Sprite : Object
---@field rect Rect read-only
---@field texture Texture2D read-only
Sprite = {}

---@class ResourceManager : Manager
---@field IsBackgroundDownloadFinish boolean
ResourceManager = {}

---@param manifestName string
---@param initOK any?
function ResourceManager:Init(manifestName, initOK) end

---@return string[]
function ResourceManager:GetAllAssetBundleList() end

---@param abName string
---@return string
function ResourceManager:GetBundleHash(abName) end

---@param assetPath string
---@param self any?
---@param func any?
function ResourceManager:LoadPrefabLua(assetPath, self, func) end

---@param assetPath string
---@param self any?
---@param func any?
function ResourceManager:LoadMaterialLua(assetPath, self, func) end

---@param assetPath string
---@return ObjectTemplate
function ResourceManager:LoadPrefabSyncLua(assetPath) end

---@param assetPath string
---@return Material
function ResourceManager:LoadMaterialSyncLua(assetPath) end

---@param assetPath string
---@return Texture2D
function ResourceManager:LoadTextureSyncLua(assetPath) end

---@param assetPath string
---@return Shader
function ResourceManager:LoadShaderSyncLua(assetPath) end

---@param assetPath string
---@return ByteArray?
function ResourceManager:LoadBytesSyncLua(assetPath) end

---@param assetPath string
---@return string?
function ResourceManager:LoadStringSyncLua(assetPath) end

---The names matching the pattern, appended to needLoadAbs (returned; a new table when nil).
---@param abNameMatch string
---@param needLoadAbs string[]?
---@return string[]
function ResourceManager:GetNeedLoadAbs(abNameMatch, needLoadAbs) end

---@param abNameMatch string
---@param call any?
function ResourceManager:LoadAssetBundlePrev(abNameMatch, call) end

---@param assetName string
---@param isThorough boolean?
function ResourceManager:UnloadAsset(assetName, isThorough) end

---@param assetName string
---@param isThorough boolean?
function ResourceManager:UnloadAssetBundle(assetName, isThorough) end

function ResourceManager:UnloadCleanAssetBundle() end

---@class AtlasManager : Manager
AtlasManager = {}

---@param atlasName string
---@param spriteName string
---@return Sprite
function AtlasManager:GetSprite(atlasName, spriteName) end

---@param atlasName string
---@param spriteName string
---@return Texture2D
function AtlasManager:GetTexture(atlasName, spriteName) end

---@class ObjectPoolManager : Manager
ObjectPoolManager = {}

function ObjectPoolManager:InitObjectPool() end

function ObjectPoolManager:ReleaseObjectPool() end

---@param name string
---@return boolean
function ObjectPoolManager:HasRegisted(name) end

---@param name string
---@return boolean
function ObjectPoolManager:ReadyInstantiate(name) end

---@param name string
---@param resourcePath string
---@param min integer
---@param max integer
---@param cleanDuration number
function ObjectPoolManager:RegisteObject(name, resourcePath, min, max, cleanDuration) end

---@param name string
---@param self any?
---@param callback any?
function ObjectPoolManager:InstantiateLua(name, self, callback) end

---The hand-out task behind InstantiateLua: callback(instance); FrameTask.WaitFor the result to wait for its end.
---@param name string
---@param callback any?
---@return AsyncOperation
function ObjectPoolManager:OnInstantiate(name, callback) end

---@param name string
---@return GameObject
function ObjectPoolManager:InstantiateSync(name) end

---@param name string
---@param instanceObject GameObject
function ObjectPoolManager:Release(name, instanceObject) end

function ObjectPoolManager:StartAutoClean() end

function ObjectPoolManager:StopAutoClean() end

---The text table of the chosen language.
---@class Localization
---@field language string static
---@field knownLanguages string[] static; read-only
---@field dictionary table<string, string[]> static
---@field SystemLanguage string static; read-only
---@field IsForcedUpdateByBundle boolean static
---@field loadFunction fun(path: string): string? static
---@field localizationHasBeenSet boolean static; read-only
---@field mOldDictionary table<string, string> static; read-only
Localization = {}

---@param key string
---@param defaultText string?
---@return string
function Localization.Get(key, defaultText) end

---@param key string
---@return string
---@overload fun(key: string, parameters: string[]): string
function Localization.Format(key) end

---@param key string
---@return boolean
function Localization.Exists(key) end

function Localization.LoadLanguage() end

---@param lan string
function Localization.SwitchLanguage(lan) end

---@param type LanguageType
---@return string?
function Localization.GetLanguageName(type) end

---@return string
function Localization.GetCurrentLanguageCode() end

---@return LanguageType
function Localization.GetCurrentLanguageType() end

---@return string
function Localization.GetDefaultlanguage() end

---@return boolean
function Localization.IsChineseSimple() end

---@param lan string
---@param rebootFunction function
function Localization.CheatSwitchLanguage(lan, rebootFunction) end

---@param asset TextAsset
function Localization.Load(asset) end

---@param languageName string
---@param bytes string|ByteArray
function Localization.Set(languageName, bytes) end

function Localization.LoadLanguageConfig() end

---@param path string
---@return string|ByteArray?
function Localization.TestLoadFunction(path) end

---Picks a font per language for the texts that name it as their CustomFont.
---@class UIFont : Behaviour
---@field DefaultFont string
UIFont = {}

---@return string
function UIFont:GetFont() end

---@param type LanguageType
---@return string?
function UIFont:GetLanguageFont(type) end

---The font of one language in Fonts (nil removes it).
---@param type LanguageType
---@param font string?
function UIFont:SetLanguageFont(type, font) end

---A text showing the localized text of KeyString; follows language switches while enabled.
---@class LocalizationText : Text
---@field KeyString string
---@field IsOpenLocalize boolean
---@field CustomFont UIFont
---@field text string
LocalizationText = {}

function LocalizationText:OnLocalize() end

function LocalizationText:OnLocalizeFont() end

---Languages of the text tables (Localization.LanguageType).
---@enum LanguageType
LanguageType = {
    ChineseSimplified = 0,
    ChineseTraditional = 1,
    English = 2,
    Indonesian = 3,
}

---@type LanguageType
Localization.LanguageType = LanguageType

---@class UpdateManager : Manager
---@field IsCompleted boolean read-only
UpdateManager = {}

---@return integer
function UpdateManager:CurBundleVersion() end

---@param name string
---@return boolean
function UpdateManager:IsUpdatedAsset(name) end

---@param name string
---@return string?
function UpdateManager:GetAssetHash(name) end

---@return string[]?
function UpdateManager:GetAllLuaAbNames() end

---@param filename string
---@return string
function UpdateManager:GetDownloadUrl(filename) end

---@return boolean
function UpdateManager:IsUpdating() end

---The Lua host (App.LuaManager).
---@class LuaManager : Manager
LuaManager = {}

---@param filename string
---@return boolean
function LuaManager:DoFile(filename) end

function LuaManager:LuaGC() end

---Calls a global function by dotted name with at most five arguments; its first result.
---@param arg1 string
---@param arg2 any...
---@return any
function LuaManager:CallFunction(arg1, arg2) end

---CallHandleFunction(handle, name, ...) with at most three arguments of the object's own.
---@param arg1 integer
---@param arg2 string
---@param arg3 any...
---@return any
function LuaManager:CallObjectFunction(arg1, arg2, arg3) end

---InitializeClassHandle(className, ...): the new script object's handle, 0 when none.
---@param arg1 string
---@param arg2 any...
---@return integer
function LuaManager:InitializeLuaObject(arg1, arg2) end

---Calls module.func(...) through the Lua host (at most five arguments); returns nothing.
---@param module string
---@param func string
---@param ... any
function Util.CallMethod(module, func, ...) end

---One linked sign-in provider of the current user.
---@class UserInfo
---@field DisplayName string
---@field Email string
---@field PhotoUrl string
---@field ProviderId string
---@field UserId string
UserInfo = {}

---@return UserInfo
function UserInfo.New() end

---Sign-in: guests, Google and Facebook links, duplicate accounts. Answers arrive at the next frame.
---@class AuthManager : Manager
---@field ErrorDuplicateUser integer
---@field GoogleAuthProviderId string read-only
---@field FacebookAuthProviderId string read-only
AuthManager = {}

---@return string?
function AuthManager:GetUserId() end

---@return boolean
function AuthManager:IsAnonymously() end

---@return string[]
function AuthManager:GetProviderIdList() end

---@return UserInfo[]?
function AuthManager:GetProviders() end

---@param providerId string
---@return UserInfo?
function AuthManager:GetProvider(providerId) end

---@param table any?
---@param func any?
---@param forceRefresh boolean?
function AuthManager:GetToken(table, func, forceRefresh) end

---@param table any?
---@param func any?
function AuthManager:SignInAnonymously(table, func) end

---@param table any?
---@param func any?
function AuthManager:SignInWithGoogle(table, func) end

---@param table any?
---@param func any?
function AuthManager:SignInWithFacebook(table, func) end

---@param sn integer
---@param signIn boolean
---@param table any?
---@param func any?
function AuthManager:SignInWithTheDuplicateCredential(sn, signIn, table, func) end

---@param providerId string
---@param table any?
---@param func any?
function AuthManager:UnlinkProvider(providerId, table, func) end

---Analytics fanned out to four services; under AuthType Test calls only log.
---@class AnalyticsManager : Manager
AnalyticsManager = {}

---@param userId string
function AnalyticsManager:SetLogin(userId) end

function AnalyticsManager:SetLogout() end

---@param arg1 string
---@param arg2 any
function AnalyticsManager:SetUserInfo(arg1, arg2) end

---@param key string
---@param value boolean
function AnalyticsManager:SetUserBoolValue(key, value) end

---@param key string
---@param value integer
function AnalyticsManager:SetUserIntValue(key, value) end

---@param key string
---@param value boolean
function AnalyticsManager:SetUserStringValue(key, value) end

---@param key string
---@param value string[]
function AnalyticsManager:SetUserStringListValue(key, value) end

function AnalyticsManager:UpdateUserAuthProviders() end

function AnalyticsManager:ClearUserAuthProviders() end

---@param level integer
function AnalyticsManager:SetUserLevel(level) end

---@param server string
function AnalyticsManager:SetServer(server) end

---@param orderId string
---@param productId string
function AnalyticsManager:ChargeRequest(orderId, productId) end

---@param orderId string
---@param productId string
function AnalyticsManager:ChargeSuccess(orderId, productId) end

---@param orderId string
---@param productId string
function AnalyticsManager:ChargeFail(orderId, productId) end

function AnalyticsManager:Uninitialize() end

---Track(event), Track(event, key, int), two or five (key, int) pairs.
---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track(arg1, arg2) end

---@param eventName string
---@param key string
---@param value string
function AnalyticsManager:TrackWithStringParam(eventName, key, value) end

---@param arg1 string
---@param arg2 string
---@param arg3 any
function AnalyticsManager:Track1(arg1, arg2, arg3) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track2(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track3(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track4(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track5(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track6(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track7(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track8(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track9(arg1, arg2) end

---@param arg1 string
---@param arg2 any...
function AnalyticsManager:Track10(arg1, arg2) end

---@param eventName string
function AnalyticsManager:TrackOnce(eventName) end

---@param eventName string
function AnalyticsManager:TrackBegin(eventName) end

---@param arg1 string
---@param arg2 any
function AnalyticsManager:AddTrackEventParam(arg1, arg2) end

---@param arg1 string
---@param arg2 integer
function AnalyticsManager:AddTrackEventIntParam(arg1, arg2) end

---@param arg1 string
---@param arg2 string
function AnalyticsManager:AddTrackEventStringParam(arg1, arg2) end

---@param arg1 string
---@param arg2 boolean
function AnalyticsManager:AddTrackEventBoolParam(arg1, arg2) end

---@param arg1 string
---@param arg2 string[]
function AnalyticsManager:AddTrackEventStringListParam(arg1, arg2) end

---@param eventName string
function AnalyticsManager:TrackEnd(eventName) end

---@param table any?
---@param func any?
function AnalyticsManager:SetOnDeepLinkCallback(table, func) end

---@param conversionData string
function AnalyticsManager:onConversionDataSuccess(conversionData) end

---@param error string
function AnalyticsManager:onConversionDataFail(error) end

---@param attributionData string
function AnalyticsManager:onAppOpenAttribution(attributionData) end

---@param error string
function AnalyticsManager:onAppOpenAttributionFailure(error) end

---@param link string
function AnalyticsManager:onInviteLinkGenerated(link) end

---@param error string
function AnalyticsManager:onInviteLinkGeneratedFailure(error) end

---@param link string
function AnalyticsManager:onOpenStoreLinkGenerated(link) end

---Shares texts through the share sheet and keeps app-open attribution values.
---@class SocialManager : Manager
---@field AppStartInviteCode string? read-only
SocialManager = {}

---@param text string
---@param title string?
---@param subject string?
---@param table any?
---@param func any?
function SocialManager:ShareText(text, title, subject, table, func) end

---@param key string
---@return string?
function SocialManager:GetAppOpenAttribution(key) end

---@param key string
---@param value string
function SocialManager:SetAppOpenAttribution(key, value) end

---@param arg1 table<string, any>
function SocialManager:UpdateAppOpenAttribution(arg1) end

---@param key string
function SocialManager:RemoveAppOpenAttribution(key) end

function SocialManager:ClearAppStartInviteCode() end

---@class HelpshiftManager : Manager
HelpshiftManager = {}

---@class JPushManager : Manager
JPushManager = {}

---The guest account id kept on the device (made and stored when none is); nil when the store cannot be read.
---@return string|nil
function Util.GetLocalAccount() end
---@param id string
function Util.SetLocalAccount(id) end
function Util.ClearLocalAccount() end

---@class AudioClip : Object
---@field length number read-only
---@field channels integer read-only
---@field frequency integer read-only
---@field samples integer read-only
AudioClip = {}

---Plays a clip on a scene object; one-shots play beside it.
---@class AudioSource : Behaviour
---@field clip AudioClip
---@field isPlaying boolean read-only
---@field time number
---@field loop boolean
---@field volume number
---@field pitch number
---@field mute boolean
---@field priority integer
---@field spatialBlend number
---@field minDistance number
---@field maxDistance number
---@field playOnAwake boolean
AudioSource = {}

function AudioSource:Play() end

function AudioSource:Stop() end

function AudioSource:Pause() end

function AudioSource:UnPause() end

---@param clip AudioClip
---@param volumeScale number?
function AudioSource:PlayOneShot(clip, volumeScale) end

---@class AudioListener : Behaviour
AudioListener = {}

---Music, one-shot effects, pack sounds and named sources (App.SoundManager).
---@class SoundManager : Manager
---@field AudioSwitchCode integer read-only
---@field BackSoundKey string read-only
SoundManager = {}

---@param abName string
---@param type string?
---@overload fun(self: SoundManager, abName: string, delayTime: number, type: string?)
---@overload fun(self: SoundManager, abName: string, point: Vector3, type: string?)
function SoundManager:PlaySoundClip(abName, type) end

---@param abName string
---@param type string?
---@param isLoop boolean?
function SoundManager:PlayBackSound(abName, type, isLoop) end

function SoundManager:StopBackSound() end

---code: binary digits, "11" music and effects, "10" music only, "01" effects only, "00" none.
---@param code string
function SoundManager:SetSoundSwitch(code) end

---@param currentMusic string
function SoundManager:SwitchMusic(currentMusic) end

function SoundManager:SwitchSoundClip() end

---audioAttrs: a list of {AudioName, AudioType = "mp3", DelayTime = 0, MaxNum = 999}.
---@param audioAttrs any
function SoundManager:RegisterAudioAttrList(audioAttrs) end

---packAudio: {audioSourceObj = GameObject, audioAttrs = {...}}.
---@param packAudio any
function SoundManager:RegisterPackAudio(packAudio) end

---@param name string
---@param audio AudioSource
---@overload fun(self: SoundManager, name: string, abName: string, type: string, gameObject: GameObject, isPlay: boolean?): AudioSource
function SoundManager:RegisteAudioSource(name, audio) end

---@param name string
---@return AudioSource
function SoundManager:FindAudioByName(name) end

---@param name string
function SoundManager:PlayAudioByName(name) end

---@param name string
function SoundManager:StopAudioByName(name) end

---@param name string
function SoundManager:ResumeAudioByName(name) end

---@param name string
function SoundManager:RemoveAudioByName(name) end

function SoundManager:StopAllAudio() end

function SoundManager:PauseAllAudio() end

function SoundManager:ResumeAllAudio() end

function SoundManager:RemoveAllAudio() end

---@param abName string
---@param type string
---@return AudioClip
function SoundManager:GetAudioClip(abName, type) end

---func(clip, key) is called once the clip arrived (clip nil when it is missing).
---@param abName string
---@param type string
---@param self any?
---@param func any?
---@overload fun(self: SoundManager, key: string, func: any)
function SoundManager:LoadAudioSource(abName, type, self, func) end

function SoundManager:ReleaseAudio() end

---The game-server connections by netId and JSON posts; events reach the Network script table each frame.
---@class NetworkManager : Manager
NetworkManager = {}

---Connects netId's client; Network.OnConnect or Network.OnConnectError follows.
---@param netId integer
---@param host string
---@param port integer
function NetworkManager:Connect(netId, host, port) end

---Closes netId's connection; later sends do nothing and report nothing.
---@param netId integer
function NetworkManager:Close(netId) end

---One compressed frame; false when nothing was sent (not connected, or too large).
---@param netId integer
---@param rpc integer
---@param data string|ByteArray?
---@return boolean
function NetworkManager:SendData(netId, rpc, data) end

---POSTs json; func(self, body) or func(body) with the response text (empty on a transport failure).
---@param url string
---@param json string
---@param self any?
---@param func any?
function NetworkManager:HttpPostCall(url, json, self, func) end

---Queues an event as if a connection had produced it; it is dispatched next frame.
---@param netId integer
---@param eventId integer
---@param rpc integer
---@param data string|ByteArray?
function NetworkManager.AddEvent(netId, eventId, rpc, data) end

---Network[func](...) through Util.CallMethod.
---@param func string
---@param ... any...
function NetworkManager:CallMethod(func, ...) end

---Calls Network.Start() with no arguments.
function NetworkManager:OnInit() end

---Calls Network.Unload().
function NetworkManager:Unload() end

---Message bodies: a writer (New()) or a reader over bytes (New(bytes)). Integers little-endian, floats and doubles big-endian.
---@class ByteBuffer
ByteBuffer = {}

---A reader over data (string or ByteArray), or a writer without it.
---@param data string|ByteArray?
---@return ByteBuffer
function ByteBuffer.New(data) end

---@param v integer
function ByteBuffer:WriteByte(v) end

---@param v integer
function ByteBuffer:WriteShort(v) end

---@param v integer
function ByteBuffer:WriteInt(v) end

---@param v integer
function ByteBuffer:WriteLong(v) end

---@param v number
function ByteBuffer:WriteFloat(v) end

---@param v number
function ByteBuffer:WriteDouble(v) end

---A 16-bit byte count, then the bytes; at most 65535 bytes.
---@param v string
function ByteBuffer:WriteString(v) end

---@param v string|ByteArray
function ByteBuffer:WriteBytes(v) end

---@param v string|ByteArray
function ByteBuffer:WriteBuffer(v) end

---@return integer
function ByteBuffer:ReadByte() end

---@return integer
function ByteBuffer:ReadShort() end

---@return integer
function ByteBuffer:ReadInt() end

---@return integer
function ByteBuffer:ReadLong() end

---@return number
function ByteBuffer:ReadFloat() end

---@return number
function ByteBuffer:ReadDouble() end

---@return string|ByteArray
function ByteBuffer:ReadString() end

---The counted bytes as a string; fewer when the data ends first.
---@return string|ByteArray
function ByteBuffer:ReadBytes() end

---The counted bytes as a ByteArray.
---@return ByteArray
function ByteBuffer:ReadBuffer() end

---A copy of everything written.
---@return string|ByteArray
function ByteBuffer:ToBytes() end

function ByteBuffer:Flush() end

---Forgets the stream; the buffer cannot be used afterwards.
function ByteBuffer:Close() end

---16-bit byte-order helpers of the socket framing.
---@class Converter
Converter = {}

---The value with its bytes swapped on a little-endian machine.
---@param value integer
---@return integer
function Converter.GetBigEndian(value) end

---@param value integer
---@return integer
function Converter.swapByteOrder(value) end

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

---@class TweenTextureOffset : TweenBase
---@field from Vector2
---@field to Vector2
---@field renderer Renderer Its own material's main texture offset is written; nothing without a renderer.
TweenTextureOffset = {}

---The guide mask's hole radius; Restart reads the holes from the material and tweens them.
---@class TweenGuideShader : TweenBase
---@field from number
---@field to number
TweenGuideShader = {}

function TweenGuideShader:Restart() end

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

---The blur radius (screen pixels) every camera's filter shares; 0 draws the picture unchanged.
---@class CameraBlur : Behaviour
---@field blurRadius number static
---@field iterations integer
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

---@class Animation : Behaviour
---@field isPlaying boolean read-only
Animation = {}

---@param name string
---@return boolean
function Animation:Play(name) end

---@param name string
---@param fadeLength number?
---@return boolean
function Animation:CrossFade(name, fadeLength) end

---@overload fun(self: Animation, name: string)
function Animation:Stop() end

---@param name string
---@return boolean
function Animation:IsPlaying(name) end

---@param name string
---@return number
function Animation:GetNormalizedTime(name) end

---@param name string
---@param speed number
function Animation:SetSpeed(name, speed) end

---@return integer
function Animation:GetClipCount() end

function Animation:Sample() end

---@class CharacterPlayer : Behaviour
---@field m_Animation Animation
---@field autoHitted boolean
CharacterPlayer = {}

---@param object GameObject
---@return CharacterPlayer
function CharacterPlayer.GetPlayer(object) end

---@param name string
---@param wrapMode integer
function CharacterPlayer:Play(name, wrapMode) end

---@param name string
function CharacterPlayer:PlayOnce(name) end

---@param name string
function CharacterPlayer:PlayLoop(name) end

function CharacterPlayer:Stop() end

---@param table any?
---@param func any?
function CharacterPlayer:SetOnComplete(table, func) end

function CharacterPlayer:RemoveOnComplete() end

---@class AnimationPlayer : Behaviour
AnimationPlayer = {}

---@param object GameObject
---@return CharacterPlayer
function AnimationPlayer.GetPlayer(object) end

---@param name string
---@param wrapMode integer
function AnimationPlayer:Play(name, wrapMode) end

---@param name string
function AnimationPlayer:PlayOnce(name) end

---@param name string
function AnimationPlayer:PlayLoop(name) end

---@param name string
function AnimationPlayer:PlayOnceAndStop(name) end

---@param name string
---@return number
function AnimationPlayer:GetAniLength(name) end

---@param name string
---@return boolean
function AnimationPlayer:HasAni(name) end

---@param speed number
function AnimationPlayer:SetSpeed(speed) end

function AnimationPlayer:Stop() end

function AnimationPlayer:Pause() end

function AnimationPlayer:Continue() end

---@param table any?
---@param func any?
function AnimationPlayer:SetOnComplete(table, func) end

function AnimationPlayer:RemoveOnComplete() end

---@class ImageSpriteAnimation : Behaviour
---@field Duration number
---@field AutoPlay boolean
---@field Loop boolean
---@field LoopBeginIndex integer
---@field Delay number
---@field FrameCount integer read-only
---@field IsPlaying boolean read-only
---@field sprite Sprite
ImageSpriteAnimation = {}

---@param sprite Sprite
function ImageSpriteAnimation:AddSpriteFrame(sprite) end

function ImageSpriteAnimation:ClearSpriteFrames() end

function ImageSpriteAnimation:Play() end

function ImageSpriteAnimation:Pause() end

function ImageSpriteAnimation:Stop() end

function ImageSpriteAnimation:Restart() end

---@class UISpriteFrameAnimation : Behaviour
---@field FPS number
---@field IsPlaying boolean
---@field Foward boolean
---@field AutoPlay boolean
---@field Loop boolean
---@field AdaptiveSize boolean
---@field FrameCount integer read-only
UISpriteFrameAnimation = {}

function UISpriteFrameAnimation:Play() end

function UISpriteFrameAnimation:PlayReverse() end

function UISpriteFrameAnimation:Pause() end

function UISpriteFrameAnimation:Resume() end

function UISpriteFrameAnimation:Stop() end

function UISpriteFrameAnimation:Rewind() end

---@param index integer
function UISpriteFrameAnimation:SetSprite(index) end

---@param sprite Sprite
function UISpriteFrameAnimation:AddSprite(sprite) end

function UISpriteFrameAnimation:ClearSpriteFrames() end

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

---@enum WrapMode
WrapMode = {
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
}

---Scene changes with progress, the SceneLoader.<name> hook, and the screen picture that covers a change.
---@class NSceneManager : Manager
---@field ScreenRect Rect read-only
---@field ScreenTexture Texture2D read-only
---@field loadingScene string read-only
NSceneManager = {}

---@return string
function NSceneManager:ActiveScene() end

---callback(self, name, progress) on each change of progress; -1 when the scene cannot be loaded.
---@param sceneName string
---@param self any?
---@param callback any?
---@overload fun(self: NSceneManager, sceneName: string, resourceName: string, self: any?, callback: any?)
function NSceneManager:LoadSceneAsyncLua(sceneName, self, callback) end

---@param self any?
---@param callback any?
function NSceneManager:BuildScreenTexture(self, callback) end

function NSceneManager:ShowSceneTexture() end

function NSceneManager:ShowBlurSceneTexture() end

function NSceneManager:HideSceneTexture() end

---Full-screen panels: registration, open/close, back stack, floating panels, sorting orders.
---@class UIManager : Manager
---@field UICamera Camera read-only
---@field UIRoot GameObject read-only
---@field UIPanelSpacing integer static
---@field UIFloatSpacing integer static
---@field UILayerLevelBaseSpacing integer[] static
---@field DefaultScreenWidth integer static
---@field DefaultScreenHeight integer static
---@field ScreenFixedK number static
UIManager = {}

---@param module string
---@param name string
---@param layerType UILayerType
---@param canRepeat boolean?
function UIManager:RegisterPanel(module, name, layerType, canRepeat) end

---@param name string
---@param intent any?
function UIManager:OpenPanel(name, intent) end

---@param name string
---@param intent any?
function UIManager:OverPanel(name, intent) end

---@param name string
---@param intent any?
function UIManager:FloatPanel(name, intent) end

---@param name string
---@param intent any?
function UIManager:TopPanel(name, intent) end

---@param name string
---@param intent any?
function UIManager:FixedPanel(name, intent) end

---@param panelName string
---@param removeAll boolean?
function UIManager:ClosePanel(panelName, removeAll) end

function UIManager:BackPanel() end

---@param name string
function UIManager:BackPanelTo(name) end

---@param panelName string
---@param intent any?
function UIManager:TopFloatLayer(panelName, intent) end

---@param panelName string
function UIManager:BackFloatLayer(panelName) end

---@param name string
---@return boolean
function UIManager:IsPanelOpen(name) end

---@param type UILayerType
---@return string
function UIManager:TopPanelName(type) end

---@param panel string
---@return string
function UIManager:GetPanelResourceName(panel) end

function UIManager:SortPanelLayer() end

function UIManager:ReleaseAllPanel() end

function UIManager:BindUIControl() end

---A script-driven piece of UI; its script object lives at Game/<moduleName>/<viewName>.
---@class View : Behaviour
---@field parentView View
---@field moduleName string
---@field viewName string
---@field handle integer read-only
---@field isInited boolean read-only
---@field isProcessing boolean read-only
View = {}

function View:UpdateSortLayer() end

---@class Panel : View
---@field isVisible boolean read-only
Panel = {}

function Panel:ReopenView() end

function Panel:OnCloseViewEnd() end

function Panel:OnDestroyViewEnd() end

---@class Widget : View
Widget = {}

function Widget:Init() end

function Widget:Open() end

function Widget:Close() end

function Widget:Destroy() end

function Widget:OnCloseViewEnd() end

---@class UILayer : Behaviour
---@field relativeOrder integer
---@field autoSet boolean
---@field followUILayer boolean
---@field currentOrder integer read-only
UILayer = {}

---@param baseOrder integer
function UILayer:SetOrder(baseOrder) end

function UILayer:SetOrderDefault() end

---@class EffectSortOrder : Behaviour
---@field relativeOrder integer
---@field layer integer
---@field autoSet boolean
---@field followUILayer boolean
---@field scale Vector3
---@field currentOrder integer read-only
EffectSortOrder = {}

---@param order integer
function EffectSortOrder:SetOrder(order) end

function EffectSortOrder:SetOrderDefault() end

---Layer types of panel registrations (UIManager.RegisterPanel).
---@enum UILayerType
UILayerType = {
    NormalLayer = 0,
    OverLayer = 1,
    FloatLayer = 2,
    TopLayer = 3,
    FixedLayer = 4,
}

---Sorting levels of the layer types.
---@enum UILayerLevel
UILayerLevel = {
    Level0 = 0,
    Level1 = 1,
    Level2 = 2,
}

---A particle emitter simulated on the CPU; its renderer is the ParticleSystemRenderer on the same object.
---@class ParticleSystem : Behaviour
---@field isPlaying boolean read-only
---@field isPaused boolean read-only
---@field isStopped boolean read-only
---@field isEmitting boolean read-only
---@field particleCount integer read-only
---@field time number
---@field duration number
---@field loop boolean
---@field prewarm boolean
---@field startDelay number
---@field startLifetime number
---@field startSpeed number
---@field startSize number
---@field startRotation number
---@field startColor Color
---@field gravityModifier number
---@field simulationSpeed number
---@field simulationSpace ParticleSystemSimulationSpace
---@field useUnscaledTime boolean
---@field playOnAwake boolean
---@field maxParticles integer
---@field emissionEnabled boolean
---@field emissionRate number Particles per second.
---@field randomSeed integer
ParticleSystem = {}

---@param withChildren boolean?
function ParticleSystem:Play(withChildren) end

---StopEmitting (the default) lets live particles finish; StopEmittingAndClear removes them.
---@param withChildren boolean?
---@param stopBehavior ParticleSystemStopBehavior
function ParticleSystem:Stop(withChildren, stopBehavior) end

---@param withChildren boolean?
function ParticleSystem:Pause(withChildren) end

---@param withChildren boolean?
function ParticleSystem:Clear(withChildren) end

---Fast-forwards t seconds (from a fresh play unless restart is false) and pauses there.
---@param t number
---@param withChildren boolean?
---@param restart boolean?
function ParticleSystem:Simulate(t, withChildren, restart) end

---@param count integer
function ParticleSystem:Emit(count) end

---@param withChildren boolean?
---@return boolean
function ParticleSystem:IsAlive(withChildren) end

---@class ParticleSystemRenderer : Renderer
---@field sortMode ParticleSystemSortMode
ParticleSystemRenderer = {}

---A camera-facing strip through points, with widths and colours along its length.
---@class LineRenderer : Renderer
---@field positionCount integer
---@field useWorldSpace boolean
---@field loop boolean
---@field startWidth number
---@field endWidth number
---@field widthMultiplier number
---@field startColor Color
---@field endColor Color
---@field textureMode LineTextureMode
LineRenderer = {}

---@param index integer
---@param position Vector3
function LineRenderer:SetPosition(index, position) end

---@param index integer
---@return Vector3
function LineRenderer:GetPosition(index) end

---@param positions Vector3[]
function LineRenderer:SetPositions(positions) end

---A fading strip behind its moving object; points live `time` seconds.
---@class TrailRenderer : Renderer
---@field time number
---@field minVertexDistance number
---@field emitting boolean
---@field positionCount integer read-only
---@field startWidth number
---@field endWidth number
---@field startColor Color
---@field endColor Color
TrailRenderer = {}

function TrailRenderer:Clear() end

---What Stop does with live particles.
---@enum ParticleSystemStopBehavior
ParticleSystemStopBehavior = {
    StopEmittingAndClear = 0,
    StopEmitting = 1,
}

---Where particles live once emitted.
---@enum ParticleSystemSimulationSpace
ParticleSystemSimulationSpace = {
    Local = 0,
    World = 1,
}

---Draw order of a particle system's quads.
---@enum ParticleSystemSortMode
ParticleSystemSortMode = {
    None = 0,
    Distance = 1,
    OldestInFront = 2,
    YoungestInFront = 3,
}

---How a line lays its texture along itself.
---@enum LineTextureMode
LineTextureMode = {
    Stretch = 0,
    Tile = 1,
}

---One pointer's gesture as a handler saw it (a copy). Positions in screen pixels, (0, 0) bottom-left. pointerId, position, delta, pressPosition and scrollDelta can be set, to hand a made-up gesture to a handler.
---@class PointerEventData
---@field pointerId integer -1, -2, -3 the mouse buttons; touches count from 0.
---@field position Vector2
---@field delta Vector2
---@field pressPosition Vector2
---@field scrollDelta Vector2
---@field clickTime number read-only
---@field clickCount integer read-only
---@field eligibleForClick boolean read-only
---@field dragging boolean read-only
---@field useDragThreshold boolean read-only
---@field button integer 0 left, 1 right, 2 middle. (read-only)
---@field pointerEnter GameObject read-only
---@field pointerPress GameObject read-only
---@field lastPress GameObject read-only
---@field rawPointerPress GameObject read-only
---@field pointerDrag GameObject read-only
---@field pointerCurrentRaycastObject GameObject read-only
---@field enterEventCamera Camera read-only
---@field pressEventCamera Camera read-only
---@field used boolean read-only
PointerEventData = {}

---@return PointerEventData
function PointerEventData.New() end

function PointerEventData:Use() end

---@return boolean
function PointerEventData:IsPointerMoving() end

---@return boolean
function PointerEventData:IsScrolling() end

---The UI's event system: the selected object and the drag threshold.
---@class EventSystem
---@field currentSelectedGameObject GameObject static; read-only
---@field firstSelectedGameObject GameObject static
---@field pixelDragThreshold integer static
EventSystem = {}

---@param obj GameObject
function EventSystem.SetSelectedGameObject(obj) end

---@param pointerId integer?
---@return boolean
function EventSystem.IsPointerOverGameObject(pointerId) end

---Reports clicks (and Submit while selected) while active and interactable.
---@class Button : Selectable
Button = {}

---func(self) on every click; returns the id for RemoveClickListener.
---@param self any?
---@param func any?
---@return integer
function Button:AddClickListener(self, func) end

---@param id integer
---@return boolean
function Button:RemoveClickListener(id) end

function Button:Select() end

---At most one of its toggles on; without allowSwitchOff the last one on stays on.
---@class ToggleGroup : Behaviour
---@field allowSwitchOff boolean
ToggleGroup = {}

---@return boolean
function ToggleGroup:AnyTogglesOn() end

---@return []
function ToggleGroup:ActiveToggles() end

function ToggleGroup:SetAllTogglesOff() end

---An on/off control; a click or Submit flips it.
---@class Toggle : Selectable
---@field isOn boolean
---@field group ToggleGroup
Toggle = {}

---@param value boolean
function Toggle:SetIsOnWithoutNotify(value) end

---func(self, isOn) on every change through isOn or a click; returns the id.
---@param self any?
---@param func any?
---@return integer
function Toggle:AddValueChangedListener(self, func) end

---@param id integer
---@return boolean
function Toggle:RemoveValueChangedListener(id) end

---Calls the listeners of its entries for each UI event kind.
---@class EventTrigger : Behaviour
---@field entryCount integer read-only
EventTrigger = {}

---@param type EventTriggerType
---@return boolean
function EventTrigger:HasEntry(type) end

---A new entry of that kind calling func(self, eventData); eventData is nil for selection kinds.
---@param type EventTriggerType
---@param self any?
---@param func any?
function EventTrigger:AddListener(type, self, func) end

---One binding of a LuaEvent.
---@class LuaEventCall
---@field obj GameObject read-only
---@field eventSuper any read-only
---@field self any read-only
---@field call any read-only
---@field customEventType CustomEventType read-only
---@field lastTime number read-only
---@field longClickTime number read-only
---@field longClicked boolean read-only
LuaEventCall = {}

---Script bindings for the touches of its object: click, long click, pointer, drag and text changes.
---@class LuaEvent : Behaviour
---@field mEvent EventTrigger read-only
---@field mButton Button read-only
---@field mInputField any read-only
---@field mClick LuaEventCall read-only
---@field mValueChanged LuaEventCall read-only
---@field mBeginDrag LuaEventCall read-only
---@field mDrag LuaEventCall read-only
---@field mEndDrag LuaEventCall read-only
---@field mPointerDown LuaEventCall read-only
---@field mPointerExit LuaEventCall read-only
---@field mLongClick LuaEventCall read-only
---@field customEventTypeBinded LuaEventCall[] Custom kind -> binding: customEventTypeBinded[CustomEventType.LongClick]. (read-only)
LuaEvent = {}

---The object's LuaEvent, added when missing.
---@param obj GameObject
---@return LuaEvent
function LuaEvent.GetEvent(obj) end

---func(self, obj) on a click; replaces the click binding.
---@param self any?
---@param func any?
function LuaEvent:BindClick(self, func) end

function LuaEvent:RemoveClick() end

---func(self, obj, text) on every change of the object's input field.
---@param self any?
---@param func any?
function LuaEvent:BindValueChanged(self, func) end

function LuaEvent:RemoveValueChanged() end

---func(self, obj, eventData) when a drag begins.
---@param self any?
---@param func any?
function LuaEvent:BindBeginDrag(self, func) end

function LuaEvent:RemoveBeginDrag() end

---func(self, obj, eventData) on every drag move.
---@param self any?
---@param func any?
function LuaEvent:BindDrag(self, func) end

function LuaEvent:RemoveDrag() end

---func(self, obj, eventData) when a drag ends.
---@param self any?
---@param func any?
function LuaEvent:BindEndDrag(self, func) end

function LuaEvent:RemoveEndDrag() end

---func(self, obj, eventData) on a press.
---@param self any?
---@param func any?
function LuaEvent:BindPointerDown(self, func) end

function LuaEvent:RemovePointerDown() end

---func(self, obj, eventData) when the pointer leaves.
---@param self any?
---@param func any?
function LuaEvent:BindPointerExit(self, func) end

function LuaEvent:RemovePointerExit() end

---func(self, obj, eventData) once per press held 0.5 s or longer; that release is no click.
---@param self any?
---@param func any?
function LuaEvent:BindLongClick(self, func) end

function LuaEvent:RemoveLongClick() end

---Runs the click binding as if the object had been clicked.
function LuaEvent:OnClick() end

---Controls that hear the events an EventDispatcher forwards.
---@class EventReciever : Behaviour
---@field m_EventTrigger EventTrigger
---@field m_Button Button
---@field m_InputField any
---@field m_ScrollRect any
---@field m_ScrollBar any
---@field m_Slider Slider
---@field m_Toggle Toggle
---@field m_ChangeDragEvent Behaviour
EventReciever = {}

---Forwards one event (EventTriggerType number) to each present target; returns how many heard it.
---@param type integer
---@param eventData PointerEventData
---@return integer
function EventReciever:PassEvent(type, eventData) end

---Forwards the pointer events of its object to its receivers, in order.
---@class EventDispatcher : Behaviour
---@field m_EventRecievers EventReciever[]
---@field mEvent EventTrigger read-only
EventDispatcher = {}

---UI event kinds, numbered as event-trigger entries and EventReciever.PassEvent take them.
---@enum EventTriggerType
EventTriggerType = {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
}

---Custom binding kinds of LuaEvent (only the long click).
---@enum CustomEventType
CustomEventType = {
    None = 0,
    LongClick = 1,
}

---The sizes a UI object asks of its layout group (negative: no say), or out of the layout.
---@class LayoutElement : Behaviour
---@field ignoreLayout boolean
---@field minWidth number
---@field minHeight number
---@field preferredWidth number
---@field preferredHeight number
---@field flexibleWidth number
---@field flexibleHeight number
---@field layoutPriority integer
LayoutElement = {}

---Places and sizes the children of its object; padding is (left, right, top, bottom).
---@class LayoutGroup : Behaviour
---@field padding Vector4
---@field childAlignment TextAnchor
---@field minWidth number read-only
---@field preferredWidth number read-only
---@field flexibleWidth number read-only
---@field minHeight number read-only
---@field preferredHeight number read-only
---@field flexibleHeight number read-only
LayoutGroup = {}

---@class HorizontalOrVerticalLayoutGroup : LayoutGroup
---@field spacing number
---@field childForceExpandWidth boolean
---@field childForceExpandHeight boolean
---@field childControlWidth boolean
---@field childControlHeight boolean
---@field reverseArrangement boolean
HorizontalOrVerticalLayoutGroup = {}

---Children in a row.
---@class HorizontalLayoutGroup : HorizontalOrVerticalLayoutGroup
HorizontalLayoutGroup = {}

---Children in a column.
---@class VerticalLayoutGroup : HorizontalOrVerticalLayoutGroup
VerticalLayoutGroup = {}

---Children in equal cells, from startCorner along startAxis.
---@class GridLayoutGroup : LayoutGroup
---@field cellSize Vector2
---@field spacing Vector2
---@field startCorner GridLayoutCorner
---@field startAxis GridLayoutAxis
---@field constraint GridLayoutConstraint
---@field constraintCount integer
GridLayoutGroup = {}

---Sizes its own rectangle to the min or preferred size of its object, per axis.
---@class ContentSizeFitter : Behaviour
---@field horizontalFit ContentSizeFitMode
---@field verticalFit ContentSizeFitMode
ContentSizeFitter = {}

---The layout pass: marked trees are laid out once per frame before drawing.
---@class LayoutRebuilder
LayoutRebuilder = {}

---@param rect RectTransform
function LayoutRebuilder.MarkLayoutForRebuild(rect) end

---@param rect RectTransform
function LayoutRebuilder.ForceRebuildLayoutImmediate(rect) end

---@class LayoutUtility
LayoutUtility = {}

---@param rect RectTransform
---@param axis integer
---@return number
function LayoutUtility.GetMinSize(rect, axis) end

---@param rect RectTransform
---@param axis integer
---@return number
function LayoutUtility.GetPreferredSize(rect, axis) end

---@param rect RectTransform
---@param axis integer
---@return number
function LayoutUtility.GetFlexibleSize(rect, axis) end

---A handle on a track: value 0..1, size 0..1, numberOfSteps > 1 snaps.
---@class Scrollbar : Selectable
---@field handleRect RectTransform
---@field direction ScrollbarDirection
---@field value number
---@field size number
---@field numberOfSteps integer
Scrollbar = {}

---@param value number
function Scrollbar:SetValueWithoutNotify(value) end

---func(self, value) on every change; returns the id for RemoveValueChangedListener.
---@param self any?
---@param func any?
---@return integer
function Scrollbar:AddValueChangedListener(self, func) end

---@param id integer
---@return boolean
function Scrollbar:RemoveValueChangedListener(id) end

---A viewport onto content the player drags and scrolls; normalizedPosition (0,0) is bottom-left.
---@class ScrollRect : Behaviour
---@field content RectTransform
---@field viewport RectTransform
---@field horizontal boolean
---@field vertical boolean
---@field movementType ScrollRectMovementType
---@field elasticity number
---@field inertia boolean
---@field decelerationRate number
---@field scrollSensitivity number
---@field horizontalScrollbar Scrollbar
---@field verticalScrollbar Scrollbar
---@field horizontalScrollbarVisibility ScrollbarVisibility
---@field verticalScrollbarVisibility ScrollbarVisibility
---@field velocity Vector2
---@field normalizedPosition Vector2
---@field horizontalNormalizedPosition number
---@field verticalNormalizedPosition number
---@field isDragging boolean read-only
ScrollRect = {}

function ScrollRect:StopMovement() end

---func(self, normalizedPosition) when the content moved; returns the listener's id.
---@param self any?
---@param func any?
---@return integer
function ScrollRect:AddValueChangedListener(self, func) end

---@param id integer
---@return boolean
function ScrollRect:RemoveValueChangedListener(id) end

---A text box the player types into; content types restrict and mask what is typed.
---@class InputField : Selectable
---@field text string
---@field textComponent Text
---@field placeholder Graphic
---@field characterLimit integer
---@field contentType InputFieldContentType
---@field lineType InputFieldLineType
---@field multiLine boolean read-only
---@field readOnly boolean
---@field isFocused boolean read-only
---@field caretPosition integer
---@field selectionAnchorPosition integer
---@field selectionFocusPosition integer
---@field caretBlinkRate number
---@field selectionColor Color
---@field caretColor Color
InputField = {}

---@param text string
function InputField:SetTextWithoutNotify(text) end

function InputField:ActivateInputField() end

function InputField:DeactivateInputField() end

---func(self, text) on every edit; returns the listener's id.
---@param self any?
---@param func any?
---@return integer
function InputField:AddValueChangedListener(self, func) end

---@param id integer
---@return boolean
function InputField:RemoveValueChangedListener(id) end

---func(self, text) once editing ends (Return, Escape, focus lost).
---@param self any?
---@param func any?
---@return integer
function InputField:AddEndEditListener(self, func) end

---@param id integer
---@return boolean
function InputField:RemoveEndEditListener(id) end

---func(self, text) when Return submits the text.
---@param self any?
---@param func any?
---@return integer
function InputField:AddSubmitListener(self, func) end

---@param id integer
---@return boolean
function InputField:RemoveSubmitListener(id) end

---Where text or children sit in a rectangle.
---@enum TextAnchor
TextAnchor = {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
}

---How content may leave its viewport (ScrollRect.MovementType).
---@enum ScrollRectMovementType
ScrollRectMovementType = {
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
}

---Whether a linked scrollbar hides while all fits.
---@enum ScrollbarVisibility
ScrollbarVisibility = {
    Permanent = 0,
    AutoHide = 1,
}

---The way a scrollbar's value grows (Scrollbar.Direction).
---@enum ScrollbarDirection
ScrollbarDirection = {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
}

---What an input field takes (InputField.ContentType).
---@enum InputFieldContentType
InputFieldContentType = {
    Standard = 0,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
}

---One line or several (InputField.LineType).
---@enum InputFieldLineType
InputFieldLineType = {
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
}

---Where a grid starts (GridLayoutGroup.Corner).
---@enum GridLayoutCorner
GridLayoutCorner = {
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
}

---Which way a grid fills first (GridLayoutGroup.Axis).
---@enum GridLayoutAxis
GridLayoutAxis = {
    Horizontal = 0,
    Vertical = 1,
}

---Free, or fixed columns or rows (GridLayoutGroup.Constraint).
---@enum GridLayoutConstraint
GridLayoutConstraint = {
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
}

---What a fitter sizes to (ContentSizeFitter.FitMode).
---@enum ContentSizeFitMode
ContentSizeFitMode = {
    Unconstrained = 0,
    MinSize = 1,
    PreferredSize = 2,
}

---@type ScrollRectMovementType
ScrollRect.MovementType = ScrollRectMovementType

---@type ScrollbarVisibility
ScrollRect.ScrollbarVisibility = ScrollbarVisibility

---@type ScrollbarDirection
Scrollbar.Direction = ScrollbarDirection

---@type InputFieldContentType
InputField.ContentType = InputFieldContentType

---@type InputFieldLineType
InputField.LineType = InputFieldLineType

---@type GridLayoutCorner
GridLayoutGroup.Corner = GridLayoutCorner

---@type GridLayoutAxis
GridLayoutGroup.Axis = GridLayoutAxis

---@type GridLayoutConstraint
GridLayoutGroup.Constraint = GridLayoutConstraint

---@type ContentSizeFitMode
ContentSizeFitter.FitMode = ContentSizeFitMode

---Insets its container on screens wider than the reference, and on very tall ones by the padding shares.
---@class FullScreenAdapter : View
---@field rectTransform RectTransform
---@field FullScreenTopPaddingP number static
---@field FullScreenBottomPaddingP number static
FullScreenAdapter = {}

function FullScreenAdapter:UpdateContainer() end

---(left, right, top, bottom) in reference pixels.
---@return Vector4
function FullScreenAdapter:GetScreenPadding() end

---@return boolean
function FullScreenAdapter:IsFullScreen() end

---Makes the canvas scaler on its object match height on wide screens and width on tall ones.
---@class FullScreenScaler : Behaviour
---@field CanvasWidth integer
---@field CanvasHeight integer
FullScreenScaler = {}

---@return boolean
function FullScreenScaler:IsMatchHeight() end

---Closes the pop-up on a touch outside it, unless the touch lands on a pass object below.
---@class FullScreenTouchClose : Behaviour
---@field touchArea Graphic
---@field dragProxyTarget GameObject read-only
FullScreenTouchClose = {}

---@param object GameObject
function FullScreenTouchClose:AddPassEventObject(object) end

---@param object GameObject
function FullScreenTouchClose:RemvoePassEventObject(object) end

function FullScreenTouchClose:ClearPassEventObjects() end

---@param eventData PointerEventData
---@return GameObject
function FullScreenTouchClose:FindProxyTarget(eventData) end

---@param eventData PointerEventData
function FullScreenTouchClose:OnPointerDown(eventData) end

---@param eventData PointerEventData
function FullScreenTouchClose:OnPointerUp(eventData) end

---@param eventData PointerEventData
function FullScreenTouchClose:OnPointerClick(eventData) end

---@param eventData PointerEventData
function FullScreenTouchClose:OnBeginDrag(eventData) end

---@param eventData PointerEventData
function FullScreenTouchClose:OnDrag(eventData) end

---@param eventData PointerEventData
function FullScreenTouchClose:OnEndDrag(eventData) end

---The tutorial panel: forwards taps on one object to a control, reports screen taps to the scripts.
---@class UIGuidePanel : Panel
---@field isListen boolean read-only
UIGuidePanel = {}

---@param disObj GameObject
---@param recObj GameObject
function UIGuidePanel:AddDispatcherAndReciever(disObj, recObj) end

---Calls the global SendListenScreenClickName() after every released tap until stopped.
function UIGuidePanel:StartListenScreenClick() end

function UIGuidePanel:StopListenScreenClick() end

---Keyed colours, sprites, whole numbers and font names set on the template.
---@class UIConfigure : Behaviour
UIConfigure = {}

---@param key string
---@return Color
---@overload fun(self: UIConfigure, key: string, defaultColor: Color): Color
function UIConfigure:GetColor(key) end

---@param key string
---@return Sprite
---@overload fun(self: UIConfigure, key: string, defaultSprite: Sprite): Sprite
function UIConfigure:GetSprite(key) end

---@param key string
---@return integer
---@overload fun(self: UIConfigure, key: string, defaultValue: integer): integer
function UIConfigure:GetInt(key) end

---@param key string
---@return string?
---@overload fun(self: UIConfigure, key: string, defaultValue: string?): string?
function UIConfigure:GetFont(key) end

---@param key string
---@param value Color?
function UIConfigure:SetColor(key, value) end

---@param key string
---@param value Sprite
function UIConfigure:SetSprite(key, value) end

---@param key string
---@param value integer?
function UIConfigure:SetInt(key, value) end

---@param key string
---@param value string?
function UIConfigure:SetFont(key, value) end

---A list that keeps only the viewport's rows plus three alive and reuses them as it scrolls; its script draws rows with DrawCell(rowHandle, index).
---@class ListView : Widget
---@field dataSize integer read-only
---@field realDataSize integer read-only
---@field visibleCellCount integer read-only
---@field idleCellCount integer read-only
---@field m_MediatorAlias string
---@field m_CellSize number
---@field m_CellSpacing number
---@field m_GridItemMode boolean
---@field m_ExpandMode boolean
---@field m_CellItemCount integer
---@field m_StartPadding number
---@field m_EndPadding number
---@field m_DefaultSiblingIndex integer
---@field m_Orientation ListViewOrientation
ListView = {}

---@param num integer
function ListView:SetDataSize(num) end

function ListView:NotifyDataSetChanged() end

---@param index integer
function ListView:ScrollTo(index) end

---Connect to the scroll area's value-changed event.
---@param pos Vector2
function ListView:OnScrollChanged(pos) end

---@param index integer
---@return GameObject
function ListView:GetCellObject(index) end

---@param cellIndex integer
---@param index integer
function ListView:SetSiblingIndex(cellIndex, index) end

---@param index integer
function ListView:SetLastSiblingIndex(index) end

---@param defaultIndex integer
function ListView:SetDefaultSiblingIndex(defaultIndex) end

function ListView:ResetStatus() end

---@param forceUpdateCells boolean?
function ListView:UpdateList(forceUpdateCells) end

---A reused row of a ListView; index is the data row it shows (-1 while idle).
---@class ListCellView : Widget
---@field m_MediatorAlias string
---@field index integer
---@field itemCount integer read-only
---@field itemMode boolean read-only
---@field listView ListView read-only
ListCellView = {}

---@param listHandle integer
---@param index integer
function ListCellView:DrawCell(listHandle, index) end

---An item of a grid-mode list row.
---@class ListCellItemView : Widget
---@field m_MediatorAlias string
ListCellItemView = {}

---@param listHandle integer
---@param index integer
function ListCellItemView:DrawCell(listHandle, index) end

---Greys the graphics of its object and descendants with the shared grey material.
---@class UIGray : Behaviour
---@field IsGray boolean
UIGray = {}

---Grey while the button on its object is not interactable.
---@class ButtonDisableGray : UIGray
ButtonDisableGray = {}

---Counts TotalSeconds down to 0 once a second into the text on its object.
---@class CountDownFormatTime : Behaviour
---@field TotalSeconds integer
---@field FormatType FormatTypeEnum
---@field Format string
---@field LessOneDayFormat string
CountDownFormatTime = {}

function CountDownFormatTime:StartCountDown() end

function CountDownFormatTime:StopCountDown() end

---@class PriorityVisibleItem : Behaviour
---@field Group any
PriorityVisibleItem = {}

---Shows only the first of its items whose object is active.
---@class PriorityVisibleGroup : Behaviour
PriorityVisibleGroup = {}

function PriorityVisibleGroup:UpdateVisible() end

---A five-axis radar chart; each axis is drawn at its percentage of the way to its end point.
---@class Radar : Graphic
---@field Percents number[]
---@field MaxPoints RectTransform[] The centre first, then one end point per axis.
Radar = {}

---@param index integer
---@param value number
function Radar:SetPercent(index, value) end

function Radar:Refresh() end

---The recycling scroll view's item: one shared script callback draws every item.
---@class DynamicScrollViewItem : Behaviour
DynamicScrollViewItem = {}

---callback(super, item, index) for every item the scroll view shows; replaces the earlier one.
---@param super any?
---@param callback any?
function DynamicScrollViewItem.SetOnUpdateItemCallback(super, callback) end

function DynamicScrollViewItem.RemoveOnUpdateItemCallback() end

---@param index integer
function DynamicScrollViewItem:onUpdateItem(index) end

---The passport level item of a recycling scroll view.
---@class PassportLevelItem : Behaviour
PassportLevelItem = {}

---callback(super, item, index) for every item the scroll view shows; replaces the earlier one.
---@param super any?
---@param callback any?
function PassportLevelItem.SetOnUpdateItemCallback(super, callback) end

function PassportLevelItem.RemoveOnUpdateItemCallback() end

---@param index integer
function PassportLevelItem:onUpdateItem(index) end

---@class Collider : Behaviour
---@field boundsCenter Vector3 read-only
---@field boundsSize Vector3 read-only
---@field isTrigger boolean
Collider = {}

---@class BoxCollider : Collider
---@field center Vector3
---@field size Vector3
BoxCollider = {}

---@class SphereCollider : Collider
---@field center Vector3
---@field radius number
SphereCollider = {}

---Keeps a HUD over the screen projection of the collider on its object.
---@class ColliderHudContainer : Behaviour
---@field HudRoot RectTransform
---@field WorldCamera Camera
---@field UICamera Camera
ColliderHudContainer = {}

function ColliderHudContainer:SwapTopAndBottom() end

---@return boolean
function ColliderHudContainer:IsSwap() end

function ColliderHudContainer:ResetSwap() end

---Keeps a UI rectangle over this object's projection by the main camera.
---@class FollowWorldObject : Behaviour
---@field UICamera Camera
---@field UIRectTrans RectTransform
---@field ParentRectTransform RectTransform
---@field offset Vector2
---@field UILinkRectTransList RectTransform[] read-only
FollowWorldObject = {}

---@param rect RectTransform
function FollowWorldObject:AddUILinkRectTransform(rect) end

function FollowWorldObject:Reset() end

---Renders one pooled model with its own camera into a texture shown on this object.
---@class ModelView : Behaviour
---@field model GameObject read-only
ModelView = {}

---@param path string
function ModelView:SetModelPath(path) end

---@param path string
---@param model GameObject
function ModelView:SetModel(path, model) end

function ModelView:ClearModel() end

---An invisible UI hit area.
---@class Touchable : Graphic
Touchable = {}

---An invisible hit area shaped like a ground rectangle of Size seen by MainCamera.
---@class Touchable3DGrid : Graphic
---@field MainCamera Camera
---@field TouchTransform Transform
---@field Size Vector2
Touchable3DGrid = {}

---@param screenPoint Vector2
---@param camera Camera
---@return boolean
function Touchable3DGrid:Raycast(screenPoint, camera) end

---@param screenPoint Vector2
---@return boolean
function Touchable3DGrid:CheckPoint(screenPoint) end

---Calls SendIntroGameObjInfo(introPointType, introObj) one frame after it starts.
---@class IntroInfoSender : Behaviour
---@field introPointType IntroPoint
IntroInfoSender = {}

---A scroll view that keeps objects only for the items in sight; their item components hear onUpdateItem.
---@class RecyclingScrollView : Behaviour
---@field totalCount integer read-only
---@field shownCount integer read-only
RecyclingScrollView = {}

---@param count integer
function RecyclingScrollView:SetTotalCount(count) end

function RecyclingScrollView:RefreshAll() end

---@param index integer
function RecyclingScrollView:ScrollToIndex(index) end

---@param index integer
---@return GameObject
function RecyclingScrollView:GetItemObject(index) end

---A page of a FragmentScroll.
---@class Fragment : Widget
---@field fatherScroll any read-only
---@field continer GameObject read-only
---@field contextContainer RectTransform read-only
Fragment = {}

function Fragment:HiddenView() end

function Fragment:Hide() end

function Fragment:Show() end

function Fragment:PreReopenView() end

function Fragment:OpenSlider() end

function Fragment:CloseSlider() end

---A horizontal pager of fragments that snaps page by page.
---@class FragmentScroll : Widget
---@field enable boolean
---@field smoothSpeed number
---@field content GameObject
---@field curIndex integer read-only
---@field pageCount integer read-only
FragmentScroll = {}

---@param moduleName string
---@param view string
function FragmentScroll:RegisterData(moduleName, view) end

function FragmentScroll:Open() end

function FragmentScroll:UpdateFragmentSize() end

function FragmentScroll:UpdateFragment() end

---@param index integer
---@param skipTween boolean
function FragmentScroll:MoveToIndex(index, skipTween) end

---@param index integer
function FragmentScroll:RemoveFragmentAt(index) end

function FragmentScroll:RemoveFragment() end

---A drag that began elsewhere (a touch strip's BindBeginDrag) moves the pager; also OnDrag, OnEndDrag.
---@param eventData PointerEventData
function FragmentScroll:OnBeginDrag(eventData) end

---@param eventData PointerEventData
function FragmentScroll:OnDrag(eventData) end

---@param eventData PointerEventData
function FragmentScroll:OnEndDrag(eventData) end

---A strip that a drag moves and a release snaps item by item.
---@class ScrollDragOneByOne : Behaviour
ScrollDragOneByOne = {}

---@param itemCount integer
---@param width number
---@param left number
---@param right number
function ScrollDragOneByOne:Init(itemCount, width, left, right) end

function ScrollDragOneByOne:UpdatePosition() end

---@param index integer
---@param skipTween boolean
function ScrollDragOneByOne:MoveToIndex(index, skipTween) end

---Tabs from the children Tabs/Tab<n> (with Active and InActive) and Group/Content<n>.
---@class TabGroupView : Widget
---@field selected integer read-only
TabGroupView = {}

---callback(super, index) after every selection; replaces the earlier one.
---@param super any?
---@param callback any?
function TabGroupView:BindTabChanged(super, callback) end

---@param index integer
function TabGroupView:ChangeIndex(index) end

---@param index integer
function TabGroupView:OnTabClick(index) end

---@param index integer
function TabGroupView:ActiveTab(index) end

function TabGroupView:ResetTabs() end

---@return boolean
function TabGroupView:InitTabs() end

---A card table of four-cell rows; its script draws every cell with DrawCell(cellHandle, card, cells).
---@class PVPTableView : Widget
---@field rowCount integer read-only
PVPTableView = {}

---@param dataCount integer
function PVPTableView:SetData(dataCount) end

---@param dataCount integer
function PVPTableView:ResetData(dataCount) end

function PVPTableView:ShowCard() end

function PVPTableView:CloseTable() end

---A button with a label per state, a click sound and a press animation.
---@class NButton : Selectable
---@field audioName string
---@field animationClip string
---@field isPress boolean read-only
NButton = {}

---callback(super) on every click.
---@param super any?
---@param callback any?
function NButton:AddClick(super, callback) end

---Turns model about the vertical axis under a horizontal drag, one degree a pixel.
---@class ModelYaw : Behaviour
---@field model Transform
ModelYaw = {}

function ModelYaw:ResetRotation() end

---@param dx number
function ModelYaw:Turn(dx) end

---An invisible area that runs OnClick when clicked.
---@class Clickable : Graphic
---@field OnClick boolean Set a function (nil clears); reading tells nothing.
Clickable = {}

---The scroll axis of a ListView.
---@enum ListViewOrientation
ListViewOrientation = {
    Vertical = 0,
    Horizontal = 1,
}

---How CountDownFormatTime writes the seconds left.
---@enum FormatTypeEnum
FormatTypeEnum = {
    All_Sec = 0,
    Day_Hour_Min_Sec = 1,
    Hour_Min_Sec = 2,
}

---Tutorial points an IntroInfoSender reports.
---@enum IntroPoint
IntroPoint = {
    m_RankListBtn = 1,
    m_Close = 2,
    PVEAIBtn = 3,
}

---@type FormatTypeEnum
CountDownFormatTime.FormatTypeEnum = FormatTypeEnum

---@type IntroPoint
IntroInfoSender.IntroPoint = IntroPoint

---One visual effect as data: particle objects with delays and placement, sounds and owner tweens.
---@class EffectPack : Object
---@field LifeTime number
---@field IsLoop boolean
---@field IsFadeOut boolean
---@field IsPlaySync boolean
---@field ReleaseTime number
---@field AttributeCount integer read-only
---@field AudioCount integer read-only
---@field TweenCount integer read-only
EffectPack = {}

function EffectPack:SortByDelayTime() end

---0-based; "" past the end.
---@param index integer
---@return string
function EffectPack:GetBoneName(index) end

---One pooled particle object during one play.
---@class Effect
---@field EffectObject GameObject read-only
---@field m_refObject GameObject read-only
---@field m_anchor GameObject read-only
---@field m_scaleChange number read-only
---@field m_speedChange number read-only
---@field m_layer integer read-only
Effect = {}

---One play of a pack: its effects in attribute order.
---@class EffectList
---@field Effects Effect[] read-only
---@field IsLoading boolean read-only
---@field EffectPack EffectPack read-only
---@field DestroyTime number read-only
---@field OnlyLoad boolean read-only
---@field LoadCount integer read-only
EffectList = {}

---Set: ignored below -998.
---@class EffectPlayer : Behaviour
---@field EffectPackName string
---@field EffectPack EffectPack
---@field EffectList EffectList
---@field PlayedTime number
---@field IsPlaying boolean read-only
---@field IsOnce boolean
---@field IsLocal boolean
---@field OnlyNAttachRotate boolean
---@field IsObjectNeedDestroy boolean
---@field Offset Vector3
---@field LineEffectFrom Transform
---@field LineEffectTo Transform
---@field Scale number
---@field PlaybackSpeed number
---@field Layer integer
---@field SortOrder integer
---@field Rotation Quaternion
---@field LocalRotation Quaternion
EffectPlayer = {}

---listener(player), or (table, func) for func(table, player); called at each play's first start.
---@param listener any?
---@param func any?
function EffectPlayer:AddOnStart(listener, func) end

---@param listener any?
---@param func any?
function EffectPlayer:AddOnStop(listener, func) end

---The index-th Particle (0-based) under the first effect's object gets the atlas sprite.
---@param index integer
---@param atlasName string
---@param spriteName string
function EffectPlayer:SetParticleTexture(index, atlasName, spriteName) end

---@param self any?
---@param call any?
---@param name string
function EffectPlayer:SetClipOnComplete(self, call, name) end

---@param name string
function EffectPlayer:RemoveClipOnComplete(name) end

---Effect packs, their players and pools, the line templates (App.NEffectManager).
---@class NEffectManager : Manager
---@field ScreenFixedK number static; read-only
---@field m_effectPlayers EffectPlayer[] read-only
NEffectManager = {}

---Starts the creation and return tasks; call once.
function NEffectManager:Init() end

---@param name string
---@return EffectPack
function NEffectManager:LoadEffectPackSync(name) end

---A new player for pack name on refObject (disabled: enable it to play); callback(self, player) at its first start.
---@param refObject GameObject
---@param name string
---@param self any?
---@param callback any?
---@return EffectPlayer
---@overload fun(self: NEffectManager, position: Vector3, rotation: Quaternion, name: string, self: any?, callback: any?): EffectPlayer
function NEffectManager:LoadEffect(refObject, name, self, callback) end

---@param refObject GameObject
---@param effectPack EffectPack
---@return EffectPlayer
function NEffectManager:CreatEffect(refObject, effectPack) end

---@param position Vector3
---@param rotation Quaternion
---@param effectPack EffectPack
---@return EffectPlayer
function NEffectManager:CreateEffect(position, rotation, effectPack) end

---Warms count objects of every attribute of the pack; call(self) once per object that loads.
---@param name string
---@param count integer
---@param self any?
---@param call any?
---@return EffectList
function NEffectManager:PreLoadEffectsObjs(name, count, self, call) end

---@param effectList EffectList
function NEffectManager:StopEffects(effectList) end

---@param name string
---@return GameObject
function NEffectManager:CreateObject(name) end

---Destroys it 5 seconds later, if it is active and the manager enabled.
---@param gameObject GameObject
function NEffectManager:DestroyObject(gameObject) end

---@param refObject GameObject
---@return EffectPlayer[]
---@overload fun(self: NEffectManager, refObject: GameObject, packName: string): EffectPlayer[]
function NEffectManager:GetEffectPlayers(refObject) end

function NEffectManager:InitLine() end

---colorName with its underscores: "_orange_" selects line_orange_top and line_orange_bottom.
---@param from Vector3
---@param tos Vector3[]
---@param colorName string
---@param gs number[]?
function NEffectManager:CreateLineEffects(from, tos, colorName, gs) end

---m_effectPlayers[name]: the scripts' own table of players.
---@param name string
---@return EffectPlayer
function NEffectManager:GetPlayer(name) end

---@param name string
---@param player EffectPlayer
function NEffectManager:SetPlayer(name, player) end

---@class LineEffect : Behaviour
---@field duration number
---@field endTime number
---@field shotTime number
---@field from Vector3
---@field to Vector3
---@field g number
---@field startWidth number
---@field endWidth number
---@field PointCount integer read-only
LineEffect = {}

function LineEffect:InitLine() end

function LineEffect:CalPathPosition() end

---@param distance number
---@return number
function LineEffect.GetGByDistance(distance) end

---@param from Vector3
---@param to Vector3
---@return number
function LineEffect.CalDistance(from, to) end

function LineEffect:OnReset() end

---@class UVChainLightning : Behaviour
---@field detail number
---@field displacement number
---@field target Transform
---@field start Transform
---@field yOffset number
---@field isBerzier boolean
---@field berzierPointOffset Vector3
---@field berzierSample integer
---@field PointCount integer read-only
UVChainLightning = {}

---@class Particle : Behaviour
Particle = {}

---@param atlasName string
---@param spriteName string
function Particle:SetParticleTexture(atlasName, spriteName) end

---@class Attacher : Behaviour
---@field IsFixedTranslate boolean
---@field IsFixedRotation boolean
---@field IsFixedScale boolean
Attacher = {}

---Shakes its object: count jolts, duration apart, shrinking to nothing, after delay.
---@class CameraQuake : Behaviour
---@field IsQuake boolean
---@field size number
---@field sizex number
---@field sizey number
---@field sizez number
---@field count integer
---@field delay number
---@field duration number
---@field originPos Vector3
---@field isQuake boolean
---@field countTimer integer
---@field durationTimer number
---@field delayTimer number
CameraQuake = {}

function CameraQuake:Play() end

function CameraQuake:Stop() end

---@class ControlTimeScale : Behaviour
ControlTimeScale = {}

---Sets the game's time scale (negative is taken as 0).
---@param timeSpeed number
function ControlTimeScale:ControlTimeSpeed(timeSpeed) end

---Set: eases toward it, at most MaxDuration seconds for a full change.
---@class AlphaModifier : Behaviour
---@field Alpha number
---@field MaxDuration number
AlphaModifier = {}

---@param alpha number
function AlphaModifier:ForcedSet(alpha) end

---A particle effect following an owner; switches itself off when done.
---@class GameEffect : Behaviour
---@field isAuto boolean
GameEffect = {}

function GameEffect:Init() end

function GameEffect:Play() end

function GameEffect:Stop() end

function GameEffect:Die() end

---@param isLoop boolean
function GameEffect:SetLoop(isLoop) end

---@param owner GameObject
function GameEffect:SetOwner(owner) end

---@param name string
function GameEffect:SetGroup(name) end

---@param time number
function GameEffect:SetTime(time) end

function GameEffect:ResetTime() end

---@param offset Vector3
function GameEffect:SetEffectOffset(offset) end

---@param rate number
function GameEffect:SetRate(rate) end

----1 when a system under it loops; else the longest delay plus lifetime or duration; 0 when none.
---@param transform Transform
---@return number
function GameEffect.ParticleSystemLength(transform) end

---Gives the cameras under its object one screen-sized texture on their way to the screen.
---@class CameraPostEffectController : Behaviour
---@field mRenderTexture Texture2D read-only
CameraPostEffectController = {}

---A camera's picture through the controller's texture to the screen, with bloom when applyBloom is set.
---@class CameraPostEffectRenderer : Behaviour
---@field threshold number
---@field intensity number
---@field blurSize number
---@field blurIterations integer
---@field applyBloom boolean
CameraPostEffectRenderer = {}

---@param renderTexture Texture2D
function CameraPostEffectRenderer:SetRenderTexture(renderTexture) end

---Draws source with bloom to the screen.
---@param source Texture2D
function CameraPostEffectRenderer:ApplyBloom(source) end

---Draws one frame with its image's material, then a still of that frame's screen.
---@class SnapshotBlurImage : Behaviour
SnapshotBlurImage = {}

