/*
 * Turns raw file bytes into a clip together with the stream properties read from them. FromBytes
 * picks a format from the leading bytes, hands a view of them to the matching reader, and only
 * then moves the bytes into the new clip, so a failed read leaves no half-built object. The WAV
 * reader walks the chunks itself, while the Ogg and MP3 readers let vorbisfile and mpg123 pull the
 * bytes through a MemoryReader. Failures the readers detect are thrown as AudioError, to which
 * FromBytes adds the clip's name.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/MemoryReader.h"

namespace bv {

namespace {

// Little-endian read. The top byte is widened to unsigned first, because shifting an int of 128 or
// more by 24 would reach the sign bit; bytes 44 AC 00 00 give 44100.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool StartsWith(std::span<const uint8_t> b, const char* magic, size_t at = 0) {
    size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<uint8_t> bytes, AudioFormat format, Properties props)
    : Object(std::move(name)),
      m_Data(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))),
      m_Format(format),
      m_Channels(props.channels),
      m_Frequency(props.frequency),
      m_Samples(props.samples) {
    // Needs the members set above, since length() divides samples by frequency. The test is
    // strict: 441000 frames at 44100 Hz are exactly 10 seconds and stay unstreamed.
    m_Streamed = length() > kStreamFromSeconds;
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<uint8_t> bytes) {
    std::span<const uint8_t> b(bytes);
    AudioFormat format;
    Properties props;
    try {
        if (StartsWith(b, "RIFF") && StartsWith(b, "WAVE", 8)) {
            format = AudioFormat::Wav;
            props = ReadWav(b);
        } else if (StartsWith(b, "OggS")) {
            format = AudioFormat::OggVorbis;
            props = ReadOggVorbis(b);
        } else if (StartsWith(b, "ID3") || (b.size() >= 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0)) {
            // An MP3 opens with an ID3 tag or directly with a frame, whose first eleven bits are
            // set: FF FB passes because FB & E0 is E0.
            format = AudioFormat::Mp3;
            props = ReadMp3(b);
        } else {
            throw AudioError("not WAV, Ogg Vorbis or MP3 data");
        }
    } catch (const AudioError& e) {
        throw AudioError("audio clip '" + name + "': " + e.what());
    }
    // The view b must not be used past this point, as its vector is moved away. The constructor is
    // private, so std::make_shared could not reach it.
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(bytes), format, props));
}

AudioClip::Properties AudioClip::ReadWav(std::span<const uint8_t> b) {
    WavLayout w = ReadWavLayout(b);
    return {w.channels, w.frequency, static_cast<int64_t>(w.dataBytes / w.blockAlign)};
}

WavLayout AudioClip::ReadWavLayout(std::span<const uint8_t> b) {
    if (b.size() < 12 || !StartsWith(b, "RIFF") || !StartsWith(b, "WAVE", 8)) throw AudioError("WAV: not a RIFF/WAVE file");
    WavLayout w;
    bool haveFormat = false;
    size_t pos = 12;
    // NOTE: every step is checked against the end: an odd last chunk may lack its pad byte, and
    // a size may point past the file.
    while (pos <= b.size() && b.size() - pos >= 8) {
        const uint8_t* chunk = b.data() + pos;
        uint32_t size = U32(chunk + 4);
        size_t body = pos + 8;
        size_t available = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) throw AudioError("WAV: truncated format chunk");
            w.formatTag = U16(chunk + 8);
            w.channels = U16(chunk + 10);
            // Capped at 2^30 so the unsigned value fits an int.
            w.frequency = static_cast<int>(std::min<uint32_t>(U32(chunk + 12), 1u << 30));
            w.blockAlign = U16(chunk + 20);
            w.bitsPerSample = U16(chunk + 22);
            if (w.formatTag == 0xfffe) {
                // Extensible: the real format is the first two bytes of the sub-format GUID.
                if (size < 40 || available < 40) throw AudioError("WAV: truncated extensible format chunk");
                w.formatTag = U16(chunk + 8 + 24);
            }
            bool pcm = w.formatTag == 1 && (w.bitsPerSample == 8 || w.bitsPerSample == 16 || w.bitsPerSample == 24 ||
                                            w.bitsPerSample == 32);
            bool fp = w.formatTag == 3 && (w.bitsPerSample == 32 || w.bitsPerSample == 64);
            if (!pcm && !fp) {
                throw AudioError("WAV: unsupported sample format " + std::to_string(w.formatTag) + " with " +
                                 std::to_string(w.bitsPerSample) + " bits");
            }
            // Ties the frame size to the other fields: 2 channels of 24 bits need 6 bytes. It also
            // rules out a zero blockAlign, by which later code divides.
            if (w.channels == 0 || w.frequency <= 0 || w.blockAlign != w.channels * w.bitsPerSample / 8)
                throw AudioError("WAV: bad format chunk");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw AudioError("WAV: data chunk before the format chunk");
            // NOTE: streamed WAVs leave the size at its maximum; count what is really there.
            size_t bytes = std::min<size_t>(size, available);
            w.dataOffset = body;
            // Drops a partial last frame: 1003 bytes with 4-byte frames count as 1000.
            w.dataBytes = bytes - bytes % w.blockAlign;
            return w;
        }
        if (size > available) break;
        // Chunks are padded to an even length, so a body of 5 bytes at 20 leads to 26. This can
        // land one past the end, which is why the loop tests pos before subtracting it from the
        // unsigned size.
        pos = body + size + (size & 1);
    }
    throw AudioError(haveFormat ? "WAV: no data chunk" : "WAV: no format chunk");
}

AudioClip::Properties AudioClip::ReadOggVorbis(std::span<const uint8_t> b) {
    MemoryReader reader{b};
    ov_callbacks callbacks = MemoryReader::OggCallbacks();
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) throw AudioError("Ogg: not a Vorbis stream");
    Properties props;
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (info) {
        props.channels = info->channels;
        props.frequency = static_cast<int>(info->rate);
    }
    // info points into vf, so its fields are copied before this call; clearing ahead of the checks
    // releases the decoder on the throwing paths too.
    ov_clear(&vf);
    if (!info || props.channels <= 0 || props.frequency <= 0) throw AudioError("Ogg: bad stream header");
    if (total < 0) throw AudioError("Ogg: cannot determine the stream length");
    props.samples = total;
    return props;
}

AudioClip::Properties AudioClip::ReadMp3(std::span<const uint8_t> b) {
    MemoryReader::InitMpg123();
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) throw AudioError(std::string("MP3: ") + mpg123_plain_strerror(err));
    // Frees the handle on each way out, including the throws below.
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    MemoryReader reader{b};
    if (mpg123_replace_reader_handle(mh, MemoryReader::Mp3Read, MemoryReader::Mp3Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &reader) != MPG123_OK) {
        throw AudioError(std::string("MP3: ") + mpg123_strerror(mh));
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) throw AudioError("MP3: no audio frames");
    // Scans the whole stream so that mpg123_length returns a counted length rather than an
    // estimate.
    if (mpg123_scan(mh) != MPG123_OK) throw AudioError(std::string("MP3: ") + mpg123_strerror(mh));
    off_t total = mpg123_length(mh);
    if (total <= 0 || rate <= 0 || channels <= 0) throw AudioError("MP3: no audio frames");
    return {channels, static_cast<int>(rate), static_cast<int64_t>(total)};
}

}  // namespace bv
