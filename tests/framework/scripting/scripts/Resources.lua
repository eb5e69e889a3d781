-- ResourceManager's script operations on real packages (written by the C++ side).
local function fails(fn, text)
    local ok, msg = pcall(fn)
    assert(not ok and tostring(msg):find(text, 1, true), "error was: " .. tostring(msg))
end
local rm = App.ResourceManager
assert(rm:LoadStringSyncLua("ResourcesDynamic/Config/hello.txt") == "hello from a package", "LoadStringSyncLua")
local bytes = rm:LoadBytesSyncLua("ResourcesDynamic/Config/hello.txt")
assert(bytes.Length == 20 and bytes:ToString() == "hello from a package", "LoadBytesSyncLua")
assert(rm:LoadStringSyncLua("ResourcesDynamic/Config/missing.txt") == nil, "missing asset is nil")
local given = { "kept" }
local list = rm:GetNeedLoadAbs("resourcesdynamic_*", given)
assert(list == given, "GetNeedLoadAbs appends to the table it is given")
assert(#list == 3 and list[1] == "kept" and list[2] == "resourcesdynamic_config.unity3d", "GetNeedLoadAbs")
assert(#rm:GetNeedLoadAbs("resourcesdynamic_*") == 2, "GetNeedLoadAbs without a table")
fails(function() rm:GetNeedLoadAbs("x", 5) end, "table expected")
fails(function() rm.GetNeedLoadAbs("x") end, "bad self")
progress = {}
rm:LoadAssetBundlePrev("resourcesdynamic_more*", function(i, n, name) progress[#progress + 1] = i .. "/" .. n .. " " .. name end)
fails(function() rm:LoadPrefabLua("ResourcesDynamic/Config/x.prefab", 5, function() end) end, "table or nil")
rm.IsBackgroundDownloadFinish = true
assert(rm.IsBackgroundDownloadFinish, "IsBackgroundDownloadFinish")

-- Asynchronous loads: func(self, asset) only when both are given; a missing asset arrives as nil.
loaded = {}
local Owner = { tag = "owner" }
rm:LoadMaterialLua("ResourcesDynamic/Config/gray.mat", Owner, function(self, mat) loaded[#loaded + 1] = self.tag .. ":" .. mat.name end)
rm:LoadMaterialLua("ResourcesDynamic/Config/gray.mat", nil, function() loaded[#loaded + 1] = "called without a table" end)
rm:LoadMaterialLua("ResourcesDynamic/Config/nothere.mat", Owner, function(self, mat) loaded[#loaded + 1] = "missing:" .. tostring(mat) end)
rm:LoadPrefabLua("ResourcesDynamic/Config/Thing.prefab", Owner, function(self, prefab)
    local go = prefab:Instantiate(nil)
    loaded[#loaded + 1] = "prefab:" .. go.name
    Object.DestroyImmediate(go)
end)

-- Pools hand instances to scripts through InstantiateLua.
instances = {}
local pool = App.ObjectPoolManager
FrameTask.Start(function()
    pool:InitObjectPool()
    pool:RegisteObject("thing", "ResourcesDynamic/Config/Thing.prefab", 0, 5, 0)
    FrameTask.WaitUntil(function() return pool:ReadyInstantiate("thing") end)
    pool:InstantiateLua("thing", Owner, function(self, go)
        instances[#instances + 1] = self.tag .. ":" .. go.name
        pool:Release("thing", go)
    end)
    -- The task behind it, waited on.
    FrameTask.WaitFor(pool:OnInstantiate("thing", function(go)
        instances[#instances + 1] = "task:" .. go.name
        pool:Release("thing", go)
    end))
    instances[#instances + 1] = "waited"
    FrameTask.WaitFor(pool:OnInstantiate("not registered", function() instances[#instances + 1] = "never" end))
    instances[#instances + 1] = "unregistered ends"
end)

-- Localized texts and fonts from content, as scripts reach them.
Localization.Set("English", "Title,Hello")
local label = rm:LoadPrefabSyncLua("ResourcesDynamic/Config/Label.prefab"):Instantiate(nil)
local text = label:GetComponent("LocalizationText")
assert(Binding.ClassName(text) == "LocalizationText", "LocalizationText is bound")
assert(text.KeyString == "Title" and text.text == "Hello" and text.IsOpenLocalize, "LocalizationText fields")
assert(Binding.ClassName(text.CustomFont) == "UIFont" and text.CustomFont:GetFont() == "Sans", "UIFont")
assert(text.font == "Sans", "the custom font is used")
text.text = "changed"
text:OnLocalize()
assert(text.text == "Hello", "OnLocalize shows the key's text again")
text.CustomFont:SetLanguageFont(LanguageType.English, "Serif")
text:OnLocalizeFont()
assert(text.font == "Serif", "OnLocalizeFont")
Object.DestroyImmediate(label)
