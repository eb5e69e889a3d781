// Ogg Vorbis through libvorbisfile over the clip's bytes in memory.
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/MemoryReader.h"

namespace bv {

namespace {

// Open parses the headers and fixes the output layout; seek and readFrames then move the one
// position held in m_File, whose callbacks read through m_Reader.
class VorbisDecoder final : public AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> Open(std::shared_ptr<const std::vector<uint8_t>> bytes) {
        std::unique_ptr<VorbisDecoder> d(new VorbisDecoder(std::move(bytes)));
        if (ov_open_callbacks(&d->m_Reader, &d->m_File, nullptr, 0, MemoryReader::OggCallbacks()) != 0)
            throw AudioError("Ogg: not a Vorbis stream");
        // Set only once opening has worked, so the destructor clears m_File when the header check
        // below throws but leaves it alone when the open itself failed.
        d->m_Open = true;
        vorbis_info* info = ov_info(&d->m_File, -1);
        if (!info || info->channels <= 0 || info->rate <= 0) throw AudioError("Ogg: bad stream header");
        d->m_SourceChannels = info->channels;
        d->m_Frequency = static_cast<int>(info->rate);
        return d;
    }
    ~VorbisDecoder() override {
        if (m_Open) ov_clear(&m_File);
    }

    // Negative frames are refused here; otherwise the library's zero for success becomes true.
    bool seek(int64_t frame) override { return frame >= 0 && ov_pcm_seek(&m_File, frame) == 0; }

protected:
    // libvorbisfile hands out one array per channel, usually fewer frames than asked for, so this
    // loops and interleaves until want is met or the stream ends.
    int64_t readFrames(float* out, int64_t want) override {
        int64_t done = 0;
        int holes = 0;
        while (done < want) {
            float** pcm = nullptr;
            int section = 0;
            long n = ov_read_float(&m_File, &pcm, int(std::min<int64_t>(want - done, 4096)), &section);
            // Seven holes are skipped per call; the eighth falls through to the check below and
            // ends the read with what is done so far.
            if (n == OV_HOLE && ++holes < 8) continue;  // a lost page: skip it
            if (n <= 0) break;
            // NOTE: chained streams may change the channel count; keep the first stream's layout.
            int channels = std::min(ov_info(&m_File, -1)->channels, m_SourceChannels);
            for (long i = 0; i < n; ++i) {
                // In stereo, with done at 100 and i at 5, the frame starts at out + 210.
                float* frame = out + (done + i) * m_SourceChannels;
                // Channels the current section lacks are filled with silence, so a mono section in
                // a stereo stream sounds only on the first channel.
                for (int c = 0; c < m_SourceChannels; ++c) frame[c] = c < channels ? pcm[c][i] : 0.0f;
            }
            done += n;
        }
        return done;
    }

private:
    explicit VorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : AudioDecoder(1, 1), m_Bytes(std::move(bytes)), m_Reader{*m_Bytes} {}

    // Shares ownership of the encoded bytes and must be declared before m_Reader, which views
    // them.
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
    MemoryReader m_Reader;
    OggVorbis_File m_File{};
    bool m_Open = false;
};

}  // namespace

std::unique_ptr<AudioDecoder> OpenVorbisDecoder(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    return VorbisDecoder::Open(std::move(bytes));
}

}  // namespace bv
