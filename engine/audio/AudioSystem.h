#pragma once
// The engine's mixer on OpenAL Soft: owns the output (device, loopback or none), the voices that
// play clips, the decoded buffers of short clips and the chunked streams of long ones. Sources and
// listeners are components; once per frame, at the end of the frame, the system reads their
// settings, refills streams and (loopback) mixes exactly the frame's span of the clock, so a
// headless run hears the same samples every time.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace bv {

class AudioDecoder;
class AudioListener;
class AudioSource;

// What a voice plays with this frame; read from its source.
struct VoiceSettings {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;  // 0 = 2-D (no position), 1 = fully 3-D
    Vector3 position;        // world position of the source
    float minDistance = 1;
    float maxDistance = 500;
};

class AudioSystem final : public EngineExtension {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    // The output that a new engine's audio opens with (the player sets it from its options).
    static void SetDefaultOutput(AudioOutputOptions options);
    static const AudioOutputOptions& DefaultOutput();
    // The current engine's system (made on first use).
    static AudioSystem& Get();
    // The current engine's system if it exists; never makes one.
    static AudioSystem* Find();

    // Closes the current output (stopping every voice) and opens this one. A device or loopback
    // that cannot be opened is a warning and leaves the output at None: the game runs on silent.
    bool Open(const AudioOutputOptions& options);
    AudioBackend backend() const { return m_Options.backend; }
    const AudioOutputOptions& options() const { return m_Options; }
    int frequency() const { return m_Options.frequency; }

    // Loopback: the mix so far as interleaved stereo floats (with capture on), and its length.
    const std::vector<float>& captured() const { return m_Captured; }
    void ClearCaptured() { m_Captured.clear(); }
    int64_t renderedFrames() const { return m_Rendered; }
    // Loopback: mixes frames now, outside the frame clock (benchmarks, tools).
    void Render(int64_t frames, float* out = nullptr);

    // Voices. An id stays unique; a finished or stopped voice's id reads as not playing.
    using VoiceId = uint64_t;
    // Starts clip on a new voice for source (which supplies the settings each frame). Returns 0
    // when the clip cannot be played or no voice is free for its priority (lower = more important).
    VoiceId StartVoice(AudioSource* source, std::shared_ptr<AudioClip> clip, int priority, float volumeScale,
                       bool followsLoop, double startSeconds);
    void StopVoice(VoiceId id);
    void PauseVoice(VoiceId id, bool paused);
    bool IsVoicePlaying(VoiceId id) const;  // paused voices are not playing
    bool IsVoiceAlive(VoiceId id) const;    // playing or paused
    double VoiceTime(VoiceId id) const;     // seconds into the clip
    void SetVoiceTime(VoiceId id, double seconds);
    // Applies the source's settings at once instead of at the end of the frame.
    void RefreshVoice(VoiceId id);
    int voiceCount() const;

    // While the application is paused every voice holds where it is and the device stops; the
    // loopback clock goes on, so a file keeps its timing and takes silence for the pause.
    void SetOutputPaused(bool paused);
    bool isOutputPaused() const { return m_OutputPaused; }

    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);

    void onPhase(FramePhase phase) override;
    void onComponentDestroyed(Component* component) override;

private:
    struct Voice;
    struct Buffer {
        unsigned id = 0;
        std::weak_ptr<AudioClip> clip;
        int channels = 1;
        int64_t frames = 0;
    };

    void Close();
    bool OpenAl(const AudioOutputOptions& options);
    void MakeCurrent() const;
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    Buffer* BufferOf(const std::shared_ptr<AudioClip>& clip);
    bool StartStream(Voice& v, double startSeconds);
    void FillStream(Voice& v);
    void Apply(Voice& v);
    void ReleaseVoice(Voice& v);
    void Hold(Voice& v, bool hold);
    Voice* VoiceToReplace(int priority);
    void Update(double elapsedSeconds);
    void SweepBuffers();
    Vector3 ListenerSpace(Vector3 world) const;

    Engine& m_Engine;
    AudioOutputOptions m_Options;
    void* m_Device = nullptr;   // ALCdevice, kept opaque so users need no OpenAL headers
    void* m_Context = nullptr;  // ALCcontext
    void* m_RenderFn = nullptr;
    WavWriter m_Wav;
    std::vector<float> m_Captured;
    std::vector<float> m_Scratch;
    int64_t m_Rendered = 0;
    double m_ClockStart = 0;
    bool m_OutputPaused = false;
    int m_AppListener = 0;

    std::vector<std::unique_ptr<Voice>> m_Voices;
    uint64_t m_NextVoiceId = 1;
    std::unordered_map<uint64_t, Buffer> m_Buffers;  // by clip instance id
    std::vector<AudioListener*> m_Listeners;
    bool m_WarnedFull = false;
};

}  // namespace bv
