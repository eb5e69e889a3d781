// Writes the audio fuzz seeds into the folder given: small good files of each format and the
// crafted WAVs whose chunk walks once ran past the end.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/audio/AudioFixtures.h"

namespace {

// The stream is a temporary, so the file is flushed and closed at the end of the statement. An
// existing seed of the same name is replaced.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Puts the 12-byte header in front of the chunks. Its four length bytes stay zero whatever
// follows.
std::vector<uint8_t> Riff(std::vector<uint8_t> chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> fmt = {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1f, 0, 0,
                                      0x80, 0x3e, 0, 0, 2, 0, 16, 0};
    // Works on a copy of fmt, so each seed starts from the same valid chunk and differs just in
    // its tail.
    auto withFmt = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> c = fmt;
        c.insert(c.end(), tail.begin(), tail.end());
        return Riff(c);
    };
    // 12 header bytes, 24 of fmt and 9 of tail give the 45 in the name. The last chunk holds a
    // single byte with no padding after it.
    Write(dir / "odd-last-chunk-45.wav", withFmt({'L', 'I', 'S', 'T', 1, 0, 0, 0, 'x'}));
    // The declared length is far larger than the two bytes that follow.
    Write(dir / "chunk-past-end.wav", withFmt({'j', 'u', 'n', 'k', 0xff, 0xff, 0xff, 0x7f, 1, 2}));
    Write(dir / "data-too-long.wav", withFmt({'d', 'a', 't', 'a', 0xff, 0xff, 0xff, 0xff, 1, 2, 3}));
    Write(dir / "mono16.wav", bv::test::MakeWav({1, 8000, 16, 64, 1, true}));
    Write(dir / "stereo8.wav", bv::test::MakeWav({2, 11025, 8, 32, 1, false}));
    Write(dir / "float.wav", bv::test::MakeWav({1, 8000, 32, 16, 3, false}));
    Write(dir / "six.wav", bv::test::MakeWav({6, 8000, 24, 8, 1, false}));
    Write(dir / "tone.ogg", bv::test::MakeOgg(1, 8000, 800));
    Write(dir / "tone.mp3", bv::test::MakeMp3(1, 44100, 1152));
    return 0;
}
