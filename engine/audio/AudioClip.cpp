#include "engine/audio/AudioClip.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <mutex>

namespace bv {

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool StartsWith(std::span<const uint8_t> b, const char* magic, size_t at = 0) {
    size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

// Read position over bytes in memory, shared by the Vorbis and mpg123 callbacks.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t pos = 0;

    size_t read(void* out, size_t n) {
        n = std::min(n, bytes.size() - pos);
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    int64_t seek(int64_t offset, int whence) {
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(pos) : int64_t(bytes.size());
        int64_t target = base + offset;
        if (target < 0 || target > int64_t(bytes.size())) return -1;
        pos = static_cast<size_t>(target);
        return target;
    }
};

size_t OggRead(void* ptr, size_t size, size_t nmemb, void* source) {
    if (size == 0) return 0;
    return static_cast<MemoryReader*>(source)->read(ptr, size * nmemb) / size;
}
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    return static_cast<MemoryReader*>(source)->seek(offset, whence) < 0 ? -1 : 0;
}
long OggTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

mpg123_ssize_t Mp3Read(void* handle, void* buf, size_t count) {
    return static_cast<mpg123_ssize_t>(static_cast<MemoryReader*>(handle)->read(buf, count));
}
off_t Mp3Seek(void* handle, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<MemoryReader*>(handle)->seek(offset, whence));
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<uint8_t> bytes, AudioFormat format, Properties props)
    : Object(std::move(name)),
      m_Data(std::move(bytes)),
      m_Format(format),
      m_Channels(props.channels),
      m_Frequency(props.frequency),
      m_Samples(props.samples) {}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<uint8_t> bytes) {
    std::span<const uint8_t> b(bytes);
    AudioFormat format;
    Properties props;
    if (StartsWith(b, "RIFF") && StartsWith(b, "WAVE", 8)) {
        format = AudioFormat::Wav;
        props = ReadWav(b);
    } else if (StartsWith(b, "OggS")) {
        format = AudioFormat::OggVorbis;
        props = ReadOggVorbis(b);
    } else if (StartsWith(b, "ID3") || (b.size() >= 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0)) {
        format = AudioFormat::Mp3;
        props = ReadMp3(b);
    } else {
        throw AudioError("audio clip '" + name + "': not WAV, Ogg Vorbis or MP3 data");
    }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(bytes), format, props));
}

AudioClip::Properties AudioClip::ReadWav(std::span<const uint8_t> b) {
    if (b.size() < 12 || !StartsWith(b, "RIFF") || !StartsWith(b, "WAVE", 8)) throw AudioError("WAV: not a RIFF/WAVE file");
    Properties props;
    uint32_t blockAlign = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (b.size() - pos >= 8) {
        const uint8_t* chunk = b.data() + pos;
        uint32_t size = U32(chunk + 4);
        size_t body = pos + 8;
        size_t available = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) throw AudioError("WAV: truncated format chunk");
            uint16_t tag = U16(chunk + 8);
            if (tag != 1 && tag != 3 && tag != 0xfffe) throw AudioError("WAV: unsupported sample format " + std::to_string(tag));
            props.channels = U16(chunk + 10);
            props.frequency = static_cast<int>(U32(chunk + 12));
            blockAlign = U16(chunk + 20);
            if (props.channels == 0 || props.frequency <= 0 || blockAlign == 0) throw AudioError("WAV: bad format chunk");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) throw AudioError("WAV: data chunk before the format chunk");
            // NOTE: streamed WAVs leave the size at its maximum; count what is really there.
            size_t bytes = std::min<size_t>(size, available);
            props.samples = static_cast<int64_t>(bytes / blockAlign);
            return props;
        }
        if (size > available) break;
        pos = body + size + (size & 1);
    }
    throw AudioError(haveFormat ? "WAV: no data chunk" : "WAV: no format chunk");
}

AudioClip::Properties AudioClip::ReadOggVorbis(std::span<const uint8_t> b) {
    MemoryReader reader{b};
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) throw AudioError("Ogg: not a Vorbis stream");
    Properties props;
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (info) {
        props.channels = info->channels;
        props.frequency = static_cast<int>(info->rate);
    }
    ov_clear(&vf);
    if (!info || props.channels <= 0 || props.frequency <= 0) throw AudioError("Ogg: bad stream header");
    if (total < 0) throw AudioError("Ogg: cannot determine the stream length");
    props.samples = total;
    return props;
}

AudioClip::Properties AudioClip::ReadMp3(std::span<const uint8_t> b) {
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) throw AudioError(std::string("MP3: ") + mpg123_plain_strerror(err));
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    MemoryReader reader{b};
    if (mpg123_replace_reader_handle(mh, Mp3Read, Mp3Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &reader) != MPG123_OK) {
        throw AudioError(std::string("MP3: ") + mpg123_strerror(mh));
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) throw AudioError("MP3: no audio frames");
    if (mpg123_scan(mh) != MPG123_OK) throw AudioError(std::string("MP3: ") + mpg123_strerror(mh));
    off_t total = mpg123_length(mh);
    if (total <= 0 || rate <= 0 || channels <= 0) throw AudioError("MP3: no audio frames");
    return {channels, static_cast<int>(rate), static_cast<int64_t>(total)};
}

}  // namespace bv
