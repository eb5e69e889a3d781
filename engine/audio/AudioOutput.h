#pragma once
// Where the mix goes: the machine's audio device, an off-line mixer stepped by the frame clock
// (written to a WAV file and/or kept in memory), or nowhere.
#include <string>
#include <string_view>

namespace bv {

enum class AudioBackend { None, Device, Loopback };
std::string_view ToString(AudioBackend backend);

struct AudioOutputOptions {
    AudioBackend backend = AudioBackend::None;
    std::string wavPath;  // loopback: the mix as 16-bit stereo PCM; empty = no file
    bool capture = false; // loopback: keep the mix in memory as float frames
    int frequency = 48000;
    int maxVoices = 64;   // sounds playing at once; more are refused or take a less important voice
};

}  // namespace bv
