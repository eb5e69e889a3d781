-- The sample's sound at boot: lobby music, the music switch turned off and on again as the
-- settings panel would, a click, and the two sounds of the hit effect pack (HitPack.asset).
local SoundDemo = {}

-- The sounds of ResourcesDynamic/ArtRes/EffectsConfig/EffectPacks/HitPack.asset, as the effect manager hands them on.
SoundDemo.HitPack = {
    {AudioName = "hit", AudioType = "wav", DelayTime = 0.2, MaxNum = 2},
    {AudioName = "whoosh", AudioType = "wav", DelayTime = 0.5, MaxNum = 1},
}

function SoundDemo.Start(sm, log)
    sm:SetSoundSwitch("11")
    sm:PlayBackSound("lobby")
    sm:SwitchMusic("lobby")
    log("sound: music switched off, code %d", sm.AudioSwitchCode)
    sm:SwitchMusic("lobby")
    log("sound: music switched on, code %d, playing %s", sm.AudioSwitchCode, sm.BackSoundKey)
    sm:PlaySoundClip("click", "wav")
    sm:RegisterAudioAttrList(SoundDemo.HitPack)
end

return SoundDemo
