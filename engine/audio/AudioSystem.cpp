/*
 * Plays clips as voices through OpenAL, mixing to a device or into memory, and falls back to a
 * plain clock when there is no output. StartVoice creates a voice from a cached whole-clip buffer
 * or from a decoder stream; Update then runs at each EndOfFrame, copies settings from the sources,
 * refills streams, renders the loopback mix and removes what ended. ReleaseVoice only marks a
 * voice as finished, and Update or Close erases it, so loops over m_Voices may release as they go.
 * OpenAL calls need this system's context, hence MakeCurrent at the entry points.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace bv {

namespace {

// Four chunks of 8192 frames queue about 0.68 seconds of a 48000 Hz stream at normal pitch,
// roughly how late an update may come before the sound runs dry.
constexpr int kStreamBuffers = 4;
constexpr int64_t kStreamChunkFrames = 8192;
// Loopback mixes a frame in pieces no longer than one stream chunk, refilling in between, so a
// long frame never starves a stream.
constexpr int64_t kRenderPieceFrames = 2048;

AudioOutputOptions& DefaultOptions() {
    static AudioOutputOptions options;
    return options;
}

// One system per engine, registered by the constructor. Find reads this map instead of asking the
// engine for its extension, so a lookup yields null when there is none.
std::map<Engine*, AudioSystem*>& Systems() {
    static std::map<Engine*, AudioSystem*> systems;
    return systems;
}

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

ALenum FormatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32; }

}  // namespace

std::string_view ToString(AudioBackend backend) {
    switch (backend) {
        case AudioBackend::None: return "none";
        case AudioBackend::Device: return "device";
        case AudioBackend::Loopback: return "loopback";
    }
    return "none";
}

// One playing sound. al stays 0 without an output, and virtualTime then carries the position;
// decoder, buffers and the queue are used by streams alone. paused and held are separate reasons
// for silence, and the voice sounds only when both are false.
struct AudioSystem::Voice {
    VoiceId id = 0;
    AudioSource* owner = nullptr;  // compared only; the handle says whether it is alive
    Handle<AudioSource> source;
    std::shared_ptr<AudioClip> clip;
    unsigned al = 0;
    int priority = 128;
    float volumeScale = 1;
    bool followsLoop = true;
    bool paused = false;
    bool held = false;  // stopped while the application is paused; paused stays the script's own
    bool finished = false;
    VoiceSettings settings;
    // Streams: buffers in the queue with the clip frame each starts at.
    std::unique_ptr<AudioDecoder> decoder;
    unsigned buffers[kStreamBuffers] = {};
    std::deque<std::pair<unsigned, int64_t>> queued;
    std::vector<unsigned> freeBuffers;
    int64_t decodeFrame = 0;  // clip frame the decoder reads next
    bool streamEnded = false;
    // No output: where playback would be.
    double virtualTime = 0;
};

AudioSystem::AudioSystem(Engine& engine) : m_Engine(engine) {
    Systems()[&engine] = this;
    Open(DefaultOptions());
    m_AppListener = engine.addApplicationListener([this](bool paused) { SetOutputPaused(paused); }, {});
}

AudioSystem::~AudioSystem() {
    m_Engine.removeApplicationListener(m_AppListener);
    Close();
    Systems().erase(&m_Engine);
}

void AudioSystem::SetDefaultOutput(AudioOutputOptions options) { DefaultOptions() = std::move(options); }
const AudioOutputOptions& AudioSystem::DefaultOutput() { return DefaultOptions(); }

AudioSystem& AudioSystem::Get() { return Engine::current()->extension<AudioSystem>(); }

AudioSystem* AudioSystem::Find() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    auto it = Systems().find(e);
    return it == Systems().end() ? nullptr : it->second;
}

// Can switch output at run time, which ends the running sounds. A failed OpenAl may leave a device
// or context behind, so Close runs again before falling back to None. A WAV file that cannot be
// opened is only logged, and the call still returns true.
bool AudioSystem::Open(const AudioOutputOptions& options) {
    Close();
    m_Options = options;
    m_Options.frequency = std::clamp(m_Options.frequency, 8000, 192000);
    m_Options.maxVoices = std::max(1, m_Options.maxVoices);
    // The loopback mix is measured from here, so time before opening is not rendered as a backlog.
    m_ClockStart = m_Engine.time().unscaledTime;
    m_Rendered = 0;
    if (m_Options.backend == AudioBackend::None) return true;
    if (!OpenAl(m_Options)) {
        Close();
        m_Options.backend = AudioBackend::None;
        return false;
    }
    if (m_Options.backend == AudioBackend::Loopback && !m_Options.wavPath.empty() &&
        !m_Wav.Open(m_Options.wavPath, 2, m_Options.frequency)) {
        Log::Warning("audio: cannot write the mix to " + m_Wav.error());
    }
    return true;
}

bool AudioSystem::OpenAl(const AudioOutputOptions& o) {
    if (o.backend == AudioBackend::Device) {
        m_Device = alcOpenDevice(nullptr);
        if (!m_Device) {
            Log::Warning("audio: no audio device could be opened; the game runs without sound");
            return false;
        }
        ALCint attrs[] = {ALC_FREQUENCY, o.frequency, 0};
        m_Context = alcCreateContext(Dev(m_Device), attrs);
    } else {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_RenderFn = alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
        m_Device = open ? open(nullptr) : nullptr;
        if (!m_Device || !m_RenderFn) {
            Log::Warning("audio: the off-line mixer (ALC_SOFT_loopback) is not available; the game runs without sound");
            return false;
        }
        // Plain stereo float: no head-related filtering, no limiter, so mixes can be checked sample by sample.
        ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, o.frequency, ALC_HRTF_SOFT, ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
        m_Context = alcCreateContext(Dev(m_Device), attrs);
    }
    if (!m_Context) {
        Log::Warning("audio: cannot create a mixing context; the game runs without sound");
        return false;
    }
    alcMakeContextCurrent(Ctx(m_Context));
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    if (!alIsExtensionPresent("AL_EXT_FLOAT32")) {
        Log::Warning("audio: the mixer lacks float buffers; the game runs without sound");
        return false;
    }
    return true;
}

// The current context is shared by the whole process, so another engine's system may have switched
// it since the last call.
void AudioSystem::MakeCurrent() const {
    if (m_Context && alcGetCurrentContext() != Ctx(m_Context)) alcMakeContextCurrent(Ctx(m_Context));
}

// The order matters: voices let go of their sources before the buffers are deleted, and the
// context goes before its device. The null checks let it run on a partly opened or already closed
// system.
void AudioSystem::Close() {
    MakeCurrent();
    for (auto& v : m_Voices) ReleaseVoice(*v);
    m_Voices.clear();
    if (m_Context) {
        for (auto& [key, b] : m_Buffers) alDeleteBuffers(1, &b.id);
    }
    m_Buffers.clear();
    if (m_Context) {
        if (alcGetCurrentContext() == Ctx(m_Context)) alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(m_Context));
        m_Context = nullptr;
    }
    if (m_Device) {
        alcCloseDevice(Dev(m_Device));
        m_Device = nullptr;
    }
    m_RenderFn = nullptr;
    m_Wav.Close();
}

// A finished voice counts as gone even while it waits in m_Voices to be erased; id 0 stands for no
// voice.
AudioSystem::Voice* AudioSystem::Find(VoiceId id) {
    if (id == 0) return nullptr;
    for (auto& v : m_Voices)
        if (v->id == id) return v->finished ? nullptr : v.get();
    return nullptr;
}
const AudioSystem::Voice* AudioSystem::Find(VoiceId id) const { return const_cast<AudioSystem*>(this)->Find(id); }

int AudioSystem::voiceCount() const {
    int n = 0;
    for (auto& v : m_Voices) n += v->finished ? 0 : 1;
    return n;
}

// Decodes a clip whole on first use and returns the cached buffer afterwards. Failures are logged
// and not cached, so the next start tries again.
AudioSystem::Buffer* AudioSystem::BufferOf(const std::shared_ptr<AudioClip>& clip) {
    uint64_t key = uint64_t(uint32_t(clip->GetInstanceID()));
    if (auto it = m_Buffers.find(key); it != m_Buffers.end()) return &it->second;
    std::vector<float> pcm;
    int channels = 1;
    try {
        auto decoder = AudioDecoder::Open(*clip);
        // The decoder's count, not the clip's: a 6-channel clip arrives here as 2 interleaved
        // channels.
        channels = decoder->channels();
        pcm = AudioDecoder::DecodeAll(*clip);
    } catch (const AudioError& e) {
        Log::Error(std::string("audio: ") + e.what());
        return nullptr;
    }
    if (pcm.empty()) {
        Log::Warning("audio: clip '" + clip->name() + "' holds no samples");
        return nullptr;
    }
    Buffer b;
    // A weak reference, so the cache does not keep the clip alive; SweepBuffers drops the entry
    // once it expires.
    b.clip = clip;
    b.channels = channels;
    b.frames = int64_t(pcm.size()) / channels;
    if (m_Context) {
        alGenBuffers(1, &b.id);
        alBufferData(b.id, FormatOf(channels), pcm.data(), ALsizei(pcm.size() * sizeof(float)), clip->frequency());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b.id);
            Log::Error("audio: the mixer refused clip '" + clip->name() + "'");
            return nullptr;
        }
    }
    return &m_Buffers.emplace(key, b).first->second;
}

// Larger numbers matter less. For a new sound of priority 128 among voices of 64, 128 and 200, the
// 200 gives way; among 64 and 100 none does and null is returned. An equal priority may be
// replaced.
AudioSystem::Voice* AudioSystem::VoiceToReplace(int priority) {
    Voice* victim = nullptr;
    for (auto& v : m_Voices) {
        if (v->finished || v->priority < priority) continue;
        if (!victim || v->priority > victim->priority) victim = v.get();  // ties: the oldest stays first
    }
    return victim;
}

// Returns 0 for a missing clip or source, a full mixer without a voice to replace, or a clip that
// cannot be decoded. The new voice joins m_Voices only once it is set up, so a failing path must
// release what it made. A replaced voice is gone even if the new one then fails.
AudioSystem::VoiceId AudioSystem::StartVoice(AudioSource* source, std::shared_ptr<AudioClip> clip, int priority,
                                             float volumeScale, bool followsLoop, double startSeconds) {
    if (!clip || !source) return 0;
    MakeCurrent();
    if (voiceCount() >= m_Options.maxVoices) {
        Voice* victim = VoiceToReplace(priority);
        if (!victim) {
            if (!m_WarnedFull)
                Log::Warning("audio: all " + std::to_string(m_Options.maxVoices) + " voices are busy with more important sounds; '" +
                             clip->name() + "' is not played");
            m_WarnedFull = true;
            return 0;
        }
        ReleaseVoice(*victim);
    }
    auto v = std::make_unique<Voice>();
    v->id = m_NextVoiceId++;
    v->owner = source;
    v->source = Handle<AudioSource>(source);
    v->clip = clip;
    v->priority = priority;
    v->volumeScale = volumeScale;
    v->followsLoop = followsLoop;
    // Taken now so the first mixed samples already have the right gain and position, ahead of the
    // next Update.
    v->settings = source->voiceSettings();
    double length = clip->length();
    startSeconds = std::clamp(startSeconds, 0.0, std::max(0.0, length));
    if (m_Options.backend == AudioBackend::None) {
        v->virtualTime = startSeconds;
    } else if (clip->isStreamed()) {
        alGenSources(1, &v->al);
        if (!StartStream(*v, startSeconds)) {
            ReleaseVoice(*v);
            return 0;
        }
    } else {
        Buffer* b = BufferOf(clip);
        if (!b) return 0;
        alGenSources(1, &v->al);
        alSourcei(v->al, AL_BUFFER, ALint(b->id));
        // The last valid offset is frames - 1: in a one-second clip at 44100 Hz, a start of 1.0
        // gives 44100 and is lowered to 44099.
        alSourcei(v->al, AL_SAMPLE_OFFSET, ALint(std::min<int64_t>(int64_t(startSeconds * clip->frequency()), b->frames - 1)));
    }
    if (v->al) {
        Apply(*v);
        alSourcePlay(v->al);
    }
    // A sound started while the application is paused waits for the resume with the others.
    if (m_OutputPaused) Hold(*v, true);
    VoiceId id = v->id;
    m_Voices.push_back(std::move(v));
    return id;
}

bool AudioSystem::StartStream(Voice& v, double startSeconds) {
    try {
        v.decoder = AudioDecoder::Open(*v.clip);
    } catch (const AudioError& e) {
        Log::Error(std::string("audio: ") + e.what());
        return false;
    }
    v.decodeFrame = int64_t(startSeconds * v.decoder->frequency());
    if (v.decodeFrame > 0 && !v.decoder->seek(v.decodeFrame)) v.decodeFrame = 0;
    alGenBuffers(kStreamBuffers, v.buffers);
    v.freeBuffers.assign(v.buffers, v.buffers + kStreamBuffers);
    FillStream(v);
    if (v.queued.empty()) {
        Log::Warning("audio: clip '" + v.clip->name() + "' holds no samples");
        return false;
    }
    return true;
}

// Recycles the buffers the mixer has used up, then decodes into free ones until none is left or
// the stream ends. Update and Render call it repeatedly to keep the queue from emptying.
void AudioSystem::FillStream(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.al, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !v.queued.empty()) {
        unsigned b = v.queued.front().first;
        alSourceUnqueueBuffers(v.al, 1, &b);
        v.queued.pop_front();
        v.freeBuffers.push_back(b);
    }
    const int channels = v.decoder->channels();
    while (!v.streamEnded && !v.freeBuffers.empty()) {
        m_Scratch.resize(size_t(kStreamChunkFrames) * channels);
        // start labels the buffer for VoiceTime and is not reset at a loop seam. Looping a
        // 441000-frame clip from frame 440000 puts 1000 closing frames and 7192 opening ones in
        // one chunk.
        int64_t start = v.decodeFrame, filled = 0;
        while (filled < kStreamChunkFrames) {
            int64_t n = v.decoder->read(m_Scratch.data() + filled * channels, kStreamChunkFrames - filled);
            filled += n;
            v.decodeFrame += n;
            if (n > 0) continue;
            // The end: a looping stream goes on from its first frame within the same chunk, so
            // there is no gap at the seam.
            bool loop = v.followsLoop && v.settings.loop && v.decodeFrame > 0;
            // Requiring decodeFrame above 0 keeps a stream that yields nothing from looping here
            // forever.
            if (loop && v.decoder->seek(0)) {
                v.decodeFrame = 0;
                continue;
            }
            v.streamEnded = true;
            break;
        }
        if (filled == 0) break;
        unsigned b = v.freeBuffers.back();
        v.freeBuffers.pop_back();
        alBufferData(b, FormatOf(channels), m_Scratch.data(), ALsizei(filled * channels * sizeof(float)), v.decoder->frequency());
        alSourceQueueBuffers(v.al, 1, &b);
        v.queued.emplace_back(b, start);
    }
}

void AudioSystem::Apply(Voice& v) {
    if (!v.al) return;
    const VoiceSettings& s = v.settings;
    alSourcef(v.al, AL_GAIN, std::max(0.0f, s.gain * v.volumeScale));
    alSourcef(v.al, AL_PITCH, std::clamp(s.pitch, 0.01f, 4.0f));
    // Streams loop inside FillStream; AL_LOOPING on them would repeat the queued buffers instead.
    if (!v.clip->isStreamed()) alSourcei(v.al, AL_LOOPING, v.followsLoop && s.loop ? AL_TRUE : AL_FALSE);
    // Positions are given relative to the listener; the blend pulls a source towards the
    // listener's head, where it is neither panned nor attenuated.
    float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    // With a blend of 0.5 a source 10 units away is heard from 5 units in the same direction; 0
    // puts it on the listener.
    Vector3 rel = ListenerSpace(s.position) * blend;
    alSourcei(v.al, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.al, AL_POSITION, rel.x, rel.y, -rel.z);  // the engine looks down +Z, the mixer down -Z
    alSourcef(v.al, AL_REFERENCE_DISTANCE, std::max(0.0f, s.minDistance));
    alSourcef(v.al, AL_MAX_DISTANCE, std::max(s.minDistance, s.maxDistance));
    alSourcef(v.al, AL_ROLLOFF_FACTOR, blend > 0 ? 1.0f : 0.0f);
    // Direct channels bypass panning, so the two sides of a 2-D stereo clip go straight to left
    // and right.
    alSourcei(v.al, AL_DIRECT_CHANNELS_SOFT, blend == 0 ? AL_TRUE : AL_FALSE);
}

// Searches from the newest listener back, skipping disabled ones. The inverse rotation turns the
// world offset into the listener's own axes; with no listener the world position itself serves, as
// if heard from the origin.
Vector3 AudioSystem::ListenerSpace(Vector3 world) const {
    for (auto it = m_Listeners.rbegin(); it != m_Listeners.rend(); ++it) {
        AudioListener* l = *it;
        if (!l->isActiveAndEnabled()) continue;
        Transform* t = l->transform();
        return Quaternion::Inverse(t->rotation()) * (world - t->position());
    }
    return world;
}

// Repeated calls do nothing, as finished guards them. The source is stopped and deleted first
// because OpenAL does not delete buffers still attached to one. A shared whole-clip buffer is left
// in m_Buffers.
void AudioSystem::ReleaseVoice(Voice& v) {
    if (v.finished) return;
    v.finished = true;
    if (v.al) {
        MakeCurrent();
        alSourceStop(v.al);
        alSourcei(v.al, AL_BUFFER, 0);
        alDeleteSources(1, &v.al);
        v.al = 0;
    }
    if (v.buffers[0]) alDeleteBuffers(kStreamBuffers, v.buffers);
    std::fill(std::begin(v.buffers), std::end(v.buffers), 0u);
    v.decoder.reset();
    v.clip.reset();
}

void AudioSystem::StopVoice(VoiceId id) {
    if (Voice* v = Find(id)) ReleaseVoice(*v);
}

// Playing a paused source resumes where it stopped. Unpausing a held voice only records the
// change, and Hold starts it on resume.
void AudioSystem::PauseVoice(VoiceId id, bool paused) {
    Voice* v = Find(id);
    if (!v || v->paused == paused) return;
    v->paused = paused;
    if (!v->al) return;
    MakeCurrent();
    if (paused) alSourcePause(v->al);
    else if (!v->held) alSourcePlay(v->al);
}

// The application's counterpart to PauseVoice. A voice paused by script stays silent on resume,
// since only held changes.
void AudioSystem::Hold(Voice& v, bool hold) {
    if (v.finished || v.held == hold) return;
    v.held = hold;
    if (!v.al || v.paused) return;
    if (hold) alSourcePause(v.al);
    else alSourcePlay(v.al);
}

void AudioSystem::SetOutputPaused(bool paused) {
    if (m_OutputPaused == paused) return;
    m_OutputPaused = paused;
    MakeCurrent();
    for (auto& v : m_Voices) Hold(*v, paused);
    // The device itself stops too, so a paused game costs no mixing; without the extension the
    // held voices alone keep it silent.
    if (m_Options.backend == AudioBackend::Device && m_Device &&
        alcIsExtensionPresent(Dev(m_Device), "ALC_SOFT_pause_device")) {
        auto fn = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
            alcGetProcAddress(Dev(m_Device), paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
        if (fn) fn(Dev(m_Device));  // both take the device and return nothing
    }
}

bool AudioSystem::IsVoiceAlive(VoiceId id) const { return Find(id) != nullptr; }
// Ignores held, so an application pause does not look to scripts like their own pause.
bool AudioSystem::IsVoicePlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v && !v->paused;
}

double AudioSystem::VoiceTime(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return 0;
    if (!v->al) return v->virtualTime;
    MakeCurrent();
    ALint offset = 0;
    alGetSourcei(v->al, AL_SAMPLE_OFFSET, &offset);
    int64_t frame = offset;
    // A stream's offset counts from the front of its queue, so the front buffer's start frame is
    // added. After a loop seam, 440000 + 3000 is taken modulo 441000 and reads as frame 2000.
    if (v->clip->isStreamed()) frame += v->queued.empty() ? v->decodeFrame : v->queued.front().second;
    int64_t total = v->clip->samples();
    if (total > 0) frame %= total;
    return double(frame) / v->clip->frequency();
}

void AudioSystem::SetVoiceTime(VoiceId id, double seconds) {
    Voice* v = Find(id);
    if (!v) return;
    seconds = std::clamp(seconds, 0.0, double(v->clip->length()));
    if (!v->al) {
        v->virtualTime = seconds;
        return;
    }
    MakeCurrent();
    if (!v->clip->isStreamed()) {
        int64_t last = std::max<int64_t>(0, v->clip->samples() - 1);
        alSourcei(v->al, AL_SAMPLE_OFFSET, ALint(std::min<int64_t>(int64_t(seconds * v->clip->frequency()), last)));
        return;
    }
    // A stream starts over from the new place.
    alSourceStop(v->al);
    // Detaching with buffer 0 empties the queue at once and needs a stopped source; all four
    // buffers are then free to refill.
    alSourcei(v->al, AL_BUFFER, 0);
    v->queued.clear();
    v->freeBuffers.assign(v->buffers, v->buffers + kStreamBuffers);
    v->streamEnded = false;
    v->decodeFrame = int64_t(seconds * v->decoder->frequency());
    if (!v->decoder->seek(v->decodeFrame)) v->decodeFrame = 0, v->decoder->seek(0);
    FillStream(*v);
    if (!v->paused && !v->held) alSourcePlay(v->al);
}

void AudioSystem::RefreshVoice(VoiceId id) {
    Voice* v = Find(id);
    if (!v || !v->source) return;
    v->settings = v->source->voiceSettings();
    MakeCurrent();
    Apply(*v);
}

void AudioSystem::AddListener(AudioListener* listener) {
    // Removing first moves a re-enabled listener to the end, where ListenerSpace looks first, and
    // prevents duplicates.
    RemoveListener(listener);
    m_Listeners.push_back(listener);
}
void AudioSystem::RemoveListener(AudioListener* listener) { std::erase(m_Listeners, listener); }

// Voices are matched by owner address and only marked here, not erased. A listener must leave the
// list now, because m_Listeners holds raw pointers that ListenerSpace follows.
void AudioSystem::onComponentDestroyed(Component* component) {
    for (auto& v : m_Voices)
        if (v->owner == component) ReleaseVoice(*v);
    if (auto* l = dynamic_cast<AudioListener*>(component)) RemoveListener(l);
}

void AudioSystem::onPhase(FramePhase phase) {
    if (phase != FramePhase::EndOfFrame) return;
    Update(m_Engine.time().unscaledDeltaTime);
}

void AudioSystem::Update(double elapsed) {
    MakeCurrent();
    for (auto& v : m_Voices) {
        if (v->finished) continue;
        if (!v->source) {
            ReleaseVoice(*v);
            continue;
        }
        v->settings = v->source->voiceSettings();
        if (!v->al) {
            // No output: playback is only a clock.
            if (v->paused || v->held) continue;
            // At pitch 2 a 0.05 second frame advances 0.1. In a 2-second loop, 1.95 becomes 2.05
            // and wraps to 0.05, keeping the overshoot.
            v->virtualTime += elapsed * std::clamp(v->settings.pitch, 0.01f, 4.0f);
            double length = v->clip->length();
            if (v->virtualTime < length) continue;
            if (v->followsLoop && v->settings.loop && length > 0) v->virtualTime = std::fmod(v->virtualTime, length);
            else ReleaseVoice(*v);
            continue;
        }
        Apply(*v);
        if (v->clip->isStreamed()) FillStream(*v);
    }
    if (m_Options.backend == AudioBackend::Loopback) {
        // Derived from total time and not from elapsed, so rounding does not add up. At 48000 Hz,
        // a 1/60 second frame asks for 800 frames; frames already drawn by direct Render calls
        // count towards the target.
        int64_t target = std::llround((m_Engine.time().unscaledTime - m_ClockStart) * m_Options.frequency);
        if (target > m_Rendered) Render(target - m_Rendered);
    }
    // Voices that ran out.
    for (auto& v : m_Voices) {
        // Paused and held voices are not AL_PLAYING either and must not be mistaken for ended
        // ones.
        if (v->finished || !v->al || v->paused || v->held) continue;
        ALint state = 0;
        alGetSourcei(v->al, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) continue;
        if (v->clip->isStreamed() && !v->streamEnded) {
            alSourcePlay(v->al);  // an underrun (a long stall): go on
            continue;
        }
        ReleaseVoice(*v);
    }
    std::erase_if(m_Voices, [](const std::unique_ptr<Voice>& v) { return v->finished; });
    if (m_Engine.time().frameCount % 64 == 0) SweepBuffers();
}

// Mixes into out, the capture buffer or a scratch piece, in that order of preference; out must
// hold two floats per frame. Does nothing unless the backend is loopback. A request of 4800 frames
// runs as 2048, 2048 and 704, with streams refilled between pieces.
void AudioSystem::Render(int64_t frames, float* out) {
    if (m_Options.backend != AudioBackend::Loopback || !m_RenderFn) return;
    MakeCurrent();
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_RenderFn);
    std::vector<float> piece;
    while (frames > 0) {
        int64_t n = std::min(frames, kRenderPieceFrames);
        float* dst;
        if (out) {
            dst = out;
            out += n * 2;
        } else if (m_Options.capture) {
            m_Captured.resize(m_Captured.size() + size_t(n) * 2);
            dst = m_Captured.data() + m_Captured.size() - size_t(n) * 2;
        } else {
            piece.resize(size_t(n) * 2);
            dst = piece.data();
        }
        render(Dev(m_Device), dst, ALCsizei(n));
        m_Wav.Write(dst, n);
        m_Rendered += n;
        frames -= n;
        if (frames > 0)
            for (auto& v : m_Voices)
                if (!v->finished && v->al && v->clip->isStreamed()) FillStream(*v);
    }
}

// A playing voice holds its clip, so an expired reference means no voice is using the buffer;
// ReleaseVoice deletes the source before it lets the clip go.
void AudioSystem::SweepBuffers() {
    for (auto it = m_Buffers.begin(); it != m_Buffers.end();) {
        if (it->second.clip.expired()) {
            if (m_Context) alDeleteBuffers(1, &it->second.id);
            it = m_Buffers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bv
