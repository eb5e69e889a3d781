-- SoundManager as a script sees it. Sounds are in the package of ResourcesDynamic/ArtRes/Sounds.
local sm = App.SoundManager
assert(sm, "App.SoundManager")

local function fails(pattern, f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, "expected an error matching " .. pattern)
    assert(tostring(err):find(pattern, 1, true), tostring(err))
end

-- Switches.
sm:SetSoundSwitch("01")
assert(sm.AudioSwitchCode == 1, sm.AudioSwitchCode)
sm:SwitchMusic("lobby")
assert(sm.AudioSwitchCode == 3)
assert(sm.BackSoundKey == "lobby.mp3", sm.BackSoundKey)
sm:StopBackSound()
assert(sm.BackSoundKey == "")
sm:SwitchSoundClip()
assert(sm.AudioSwitchCode == 2)
sm:SwitchSoundClip()

-- Clips.
local clip = sm:GetAudioClip("click", "wav")
assert(clip and math.abs(clip.length - 0.1) < 1e-6 and clip.channels == 1 and clip.frequency == 48000, "click.wav")
assert(sm:GetAudioClip("nope", "wav") == nil)

-- Every form of an effect.
sm:PlaySoundClip("click", "wav")
sm:PlaySoundClip("click", 0.1, "wav")
sm:PlaySoundClip("click", Vector3.New(1, 0, 0), "wav")
sm:PlayBackSound("lobby", "wav", false)
assert(sm.BackSoundKey == "lobby.wav")

-- Pack sounds as tables; wrong ones are errors before anything is queued.
sm:RegisterAudioAttrList({{AudioName = "click", AudioType = "wav", DelayTime = 0.05, MaxNum = 1}, {AudioName = "click", AudioType = "wav"}})
fails("audioAttrs[1].AudioName is missing", sm.RegisterAudioAttrList, sm, {{AudioType = "wav"}})
fails("audioAttrs[2].MaxNum must be a number", sm.RegisterAudioAttrList, sm, {{AudioName = "a"}, {AudioName = "b", MaxNum = "2"}})
fails("must be a list of pack sounds", sm.RegisterAudioAttrList, sm, "click")
fails("audioAttrs[1] must be a table", sm.RegisterAudioAttrList, sm, {"click"})
local hero = GameObject.New("hero")
sm:RegisterPackAudio({audioSourceObj = hero, audioAttrs = {{AudioName = "click", AudioType = "wav"}}})
fails("audioSourceObj must be a GameObject", sm.RegisterPackAudio, sm, {audioSourceObj = 5, audioAttrs = {}})

-- Named sources.
local jukebox = GameObject.New("jukebox")
local src = sm:RegisteAudioSource("juke", "click", "wav", jukebox, false)
assert(src and src.clip and src.clip.length > 0, "registered with its clip")
assert(not src.isPlaying)
assert(sm:FindAudioByName("juke") == src)
assert(sm:FindAudioByName("nobody") == nil)
src.volume = 0.5
src.loop = true
assert(src.volume == 0.5 and src.loop)
sm:PlayAudioByName("juke")
assert(src.isPlaying)
sm:PauseAllAudio()
assert(not src.isPlaying)
sm:ResumeAllAudio()
assert(src.isPlaying)
sm:RegisteAudioSource("other", jukebox:GetComponent("AudioSource"))
sm:RemoveAllAudio()
assert(sm:FindAudioByName("juke") == nil)

-- Asynchronous loads call back with the clip and its key.
loaded = {}
local owner = {}
sm:LoadAudioSource("click", "wav", owner, function(self, c, key)
    assert(self == owner)
    loaded[#loaded + 1] = key .. ":" .. tostring(c ~= nil)
end)
sm:LoadAudioSource("missing.wav", function(c, key) loaded[#loaded + 1] = key .. ":" .. tostring(c ~= nil) end)
fails("needs a function", sm.LoadAudioSource, sm, "click", "wav", owner)
soundDone = true
