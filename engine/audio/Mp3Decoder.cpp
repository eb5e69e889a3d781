// MP3 through libmpg123 over the clip's bytes in memory, decoded straight to float.
#include <string>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/MemoryReader.h"

namespace bv {

namespace {

// Open does all the setup and throws AudioError on failure; after that, seek and readFrames share
// the position kept inside the libmpg123 handle.
class Mp3Decoder final : public AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> Open(std::shared_ptr<const std::vector<uint8_t>> bytes) {
        MemoryReader::InitMpg123();
        // The decoder is owned from here on, so any throw below runs the destructor, which frees
        // whatever handle exists by then.
        std::unique_ptr<Mp3Decoder> d(new Mp3Decoder(std::move(bytes)));
        int err = MPG123_OK;
        d->m_Handle = mpg123_new(nullptr, &err);
        if (!d->m_Handle) throw AudioError(std::string("MP3: ") + mpg123_plain_strerror(err));
        mpg123_handle* mh = d->m_Handle;
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
        // The callbacks must be in place before the handle is opened, because opening takes
        // m_Reader as their argument. libmpg123 keeps that pointer, so the decoder has to stay at
        // one address.
        if (mpg123_replace_reader_handle(mh, MemoryReader::Mp3Read, MemoryReader::Mp3Seek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mh, &d->m_Reader) != MPG123_OK)
            throw AudioError(std::string("MP3: ") + mpg123_strerror(mh));
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0)
            throw AudioError("MP3: no audio frames");
        // One output format for the whole stream, whatever later frames say.
        mpg123_format_none(mh);
        // readFrames sizes its frames as one float per source channel, so this format must agree
        // with m_SourceChannels.
        mpg123_format(mh, rate, channels, MPG123_ENC_FLOAT_32);
        d->m_SourceChannels = channels;
        d->m_Frequency = static_cast<int>(rate);
        return d;
    }
    ~Mp3Decoder() override {
        if (m_Handle) {
            mpg123_close(m_Handle);
            mpg123_delete(m_Handle);
        }
    }

    bool seek(int64_t frame) override { return frame >= 0 && mpg123_seek(m_Handle, off_t(frame), SEEK_SET) >= 0; }

protected:
    // Works in bytes, as mpg123_read does, and returns whole frames: in stereo a frame is 8 bytes,
    // so want 100 asks for 800 bytes, and 400 received gives 50. A short count means the stream
    // ended or failed.
    int64_t readFrames(float* out, int64_t want) override {
        const size_t frameBytes = sizeof(float) * m_SourceChannels;
        size_t wantBytes = size_t(want) * frameBytes, doneBytes = 0;
        int retries = 0;
        while (doneBytes < wantBytes) {
            size_t got = 0;
            int r = mpg123_read(m_Handle, reinterpret_cast<unsigned char*>(out) + doneBytes, wantBytes - doneBytes, &got);
            // Added before the status is checked, since a call that reports something other than
            // OK may still have delivered bytes.
            doneBytes += got;
            // A format notice is not an error, so the read is tried again, but at most seven times
            // per call so that the loop must end.
            if (r == MPG123_NEW_FORMAT && ++retries < 8) continue;
            if (r != MPG123_OK || got == 0) break;
        }
        return int64_t(doneBytes / frameBytes);
    }

private:
    // The base gets 1 and 1 only until Open stores the stream's real channel count and rate.
    explicit Mp3Decoder(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : AudioDecoder(1, 1), m_Bytes(std::move(bytes)), m_Reader{*m_Bytes} {}

    // Must stay declared before m_Reader, which is initialised from the vector this points to.
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
    MemoryReader m_Reader;
    mpg123_handle* m_Handle = nullptr;
};

}  // namespace

std::unique_ptr<AudioDecoder> OpenMp3Decoder(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    return Mp3Decoder::Open(std::move(bytes));
}

}  // namespace bv
