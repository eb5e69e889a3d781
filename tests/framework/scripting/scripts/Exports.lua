-- The framework classes as scripts see them.
local function fails(fn, text)
    local ok, msg = pcall(fn)
    assert(not ok, "expected an error containing " .. text)
    assert(tostring(msg):find(text, 1, true), "error was: " .. tostring(msg))
end

-- App and its manager properties (the registered entries, as their own classes).
assert(App.LuaManager ~= nil and Binding.ClassName(App.LuaManager) == "LuaManager", "App.LuaManager")
assert(Binding.ClassName(App.ResourceManager) == "ResourceManager", "App.ResourceManager")
assert(App.LuaManager.Ready and App.ResourceManager.Ready, "Manager.Ready")
assert(App.UIManager == nil, "unregistered manager is nil")
assert(App.Instance:IsAllManagerReady(), "IsAllManagerReady")
assert(App.Instance:GetManager("LuaManager") == App.LuaManager, "GetManager")
fails(function() App.LuaManager.Ready = false end, "read-only")
App.reportPath = "reports"
assert(App.reportPath == "reports", "reportPath writable")

-- AppConst: constants, read-only values, writable switches, enums.
assert(AppConst.Version == "0.5.0" and AppConst.VersionCode == 50 and AppConst.BundleVersion == 41, "constants")
assert(AppConst.ExtName == ".unity3d" and AppConst.ExitCode_FileIndexError == -1000, "constants")
assert(math.abs(AppConst.UnpackProgress - 0.7) < 1e-6, "UnpackProgress")
fails(function() AppConst.UpdateProgress = 1 end, "UpdateProgress")
for _, name in ipairs({ "Version", "BundleVersion", "AppName", "ExtName", "ExitCode_FileIndexError", "VersionCode",
                        "HomePageUrl", "StartStep_Load" }) do
    local before = AppConst[name]
    fails(function() AppConst[name] = "x" end, "AppConst." .. name .. " is read-only")
    assert(AppConst[name] == before and rawget(AppConst, name) == nil, name .. " unchanged")
end
assert(AppConst.BundleMode == false)
AppConst.BundleMode = true
assert(AppConst.BundleMode == true, "writable switch")
assert(AppConst.EncryptMode == BundleEncryptMode.None and AppConst.BundleEncryptMode.EncryptLua == 1, "enum")
AppConst.AuthType = "Global"
assert(AppConst.GetAuthType() == AppConst.AuthTypeEnum.Global, "enum by name")
fails(function() AppConst.EncryptMode = 7 end, "BundleEncryptMode")
assert(AppConst.TestInviteCode == nil)
AppConst.TestInviteCode = "abc"
assert(AppConst.TestInviteCode == "abc")
AppConst.TestInviteCode = nil
assert(AppConst.TestInviteCode == nil, "TestInviteCode back to null")

-- Util and Debugger.
assert(Util.md5("") == "d41d8cd98f00b204e9800998ecf8427e", "md5")
assert(Util.GetFileBundleName("A/B/c.png") == "a_b.unity3d", "GetFileBundleName")
fails(function() Util.GetFileBundleName("nodir") end, "GetFileBundleName")
assert(Util.Int(2.5) == 2 and Util.Int("7") == 7 and Util.CheckBitIndex(1, 1), "numbers")
-- Any value converts: nil is 0, booleans 1 and 0.
for _, f in ipairs({ "Int", "Long", "Float" }) do
    assert(Util[f](nil) == 0 and Util[f](true) == 1 and Util[f](false) == 0, f .. " of nil and booleans")
end
assert(math.abs(Util.Float(2.125) - 2.12) < 1e-6 and Util.Long("12") == 12, "Float and Long")
fails(function() Util.Int({}) end, "Util.Int")
assert(Util.GetTimestampOf("2024-03-01T14:34:56+02:00") == 1709296496, "ISO 8601 with an offset")
local q = Util.GetUrlQueryParams("x://h?a=1&b=two")
assert(q.a == "1" and q.b == "two", "GetUrlQueryParams")
fails(function() Util.GetUrlQueryParams("x://h?a=1&a=2") end, "GetUrlQueryParams")
Debugger.LogDebug("not shown")
Debugger.LogWarning("not shown either")
Debugger.LogError({})
Debugger.LogError("from the exports script")

-- Engine types.
local go = GameObject.New("ScriptMade")
local child = GameObject.New("Child")
child.transform:SetParent(go.transform)
assert(go.transform.childCount == 1 and go.transform:GetChild(0).gameObject == child, "transform tree")
assert(Util.FindChild(go.transform, "Child") == child, "Util.FindChild")
go.transform.localPosition = Vector3.New(1, 2, 3)
assert(go.transform.localPosition.y == 2, "localPosition")
child:SetActive(false)
assert(not child.activeSelf and go.activeInHierarchy, "SetActive")
assert(go:GetComponent("Transform") == go.transform, "GetComponent by name")
assert(Time.frameCount >= 0 and Screen.width > 0 and type(Application.platform) == "string", "Time, Screen, Application")

-- Coordinate helpers, with no camera (an overlay canvas) and on a plain transform.
local p = Util.ScreenPosToWorldPos(nil, Vector3.New(1, 2, 3))
assert(p.x == 1 and p.y == 2 and p.z == 0, "ScreenPosToWorldPos")
assert(Util.UITransPosToScreenPos(go.transform, nil).x == 1, "UITransPosToScreenPos")
assert(Util.ScreenPointToLocalPointInRectangle(nil, Vector2.New(1, 1), nil).x == 0, "ScreenPointToLocalPointInRectangle")
assert(Util.ScreenPointToWorldPointInRectangle(nil, Vector2.New(1, 1), Camera.main).z == 0, "ScreenPointToWorldPointInRectangle")
fails(function() Util.ScreenPosToWorldPos(go, Vector3.New()) end, "expected Camera")
Util.OpenAppPage("app://page", "https://example.invalid/page")
assert(type(Util.QuitGame) == "function", "QuitGame")

-- A destroyed object: a clear error, and IsNull says so.
local childTransform = child.transform
Object.DestroyImmediate(child)
fails(function() Util.ClearChild(childTransform) end, "destroyed")
assert(Util.IsNull(child) and child:IsNull(), "IsNull on destroyed")
fails(function() child:SetActive(true) end, "destroyed")
fails(function() return child.transform end, "destroyed")
Object.DestroyImmediate(go)

-- Localization.
assert(type(Localization.Get("no such key", "fallback")) == "string", "Localization.Get")
assert(Localization.Exists("no such key") == false, "Localization.Exists")
Localization.Set("English", "Title,Hello\\nthere\nBye,See you")
assert(Localization.Get("Title") == "Hello\nthere" and Localization.language == "English", "Localization.Set")
assert(Localization.mOldDictionary.Bye == "See you", "mOldDictionary")
local rebooted = false
Localization.CheatSwitchLanguage("English", function() rebooted = true end)
assert(rebooted and Time.timeScale == 1, "CheatSwitchLanguage runs the reboot function")
Localization.CheatSwitchLanguage("English", nil)
Localization.dictionary = { KEY = { "English", "Indonesian" }, Greeting = { "Hi", "Halo" } }
assert(Localization.localizationHasBeenSet and Localization.dictionary.Greeting[2] == "Halo", "dictionary")
fails(function() Localization.dictionary = { Greeting = "Hi" } end, "Localization.dictionary")
Localization.dictionary = nil
assert(next(Localization.dictionary) == nil and not Localization.localizationHasBeenSet, "dictionary cleared")
assert(type(Localization.SystemLanguage) == "string", "SystemLanguage")
Localization.IsForcedUpdateByBundle = true
assert(Localization.IsForcedUpdateByBundle, "IsForcedUpdateByBundle")
Localization.IsForcedUpdateByBundle = false
local reads = {}
Localization.loadFunction = function(path) reads[#reads + 1] = path return nil end
assert(Localization.loadFunction("x") == nil and reads[1] == "x", "loadFunction")
Localization.loadFunction = nil
assert(Localization.loadFunction == nil, "loadFunction cleared")
assert(Localization.LanguageType.Indonesian == 3, "LanguageType")
assert(LocalizationText ~= nil and UIFont ~= nil and Binding.ClassName(LocalizationText) == nil, "component classes")

-- The host's own calls from scripts.
Probe = { Add = function(a, b) return a + b end }
assert(App.LuaManager:CallFunction("Probe.Add", 2, 3) == 5, "CallFunction")
assert(App.LuaManager:CallFunction("Probe.Add", 1, 2, 3, 4, 5, 6) == nil, "six arguments call nothing")
fails(function() App.LuaManager.CallFunction("Probe.Add") end, "LuaManager")
exportsDone = true
