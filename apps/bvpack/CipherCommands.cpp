/*
 * Lists the contents of packages and converts packages and scripts between their plain and
 * enciphered forms. A package is recognised as plain by its first four bytes, and this test picks
 * the way it is read, refuses a conversion in the wrong direction and checks a deciphered result.
 * The conversions take the whole input into memory, transform it and write the output last, so an
 * error in the keys or the input leaves the output path alone. Failures found here are thrown as
 * ToolError.
 */
#include "apps/bvpack/CipherCommands.h"

#include <cstdio>
#include <cstring>

#include "apps/bvpack/CommandLine.h"
#include "apps/bvpack/GameTree.h"
#include "apps/bvpack/PackKeys.h"
#include "apps/bvpack/ToolError.h"
#include "engine/content/PackageFormat.h"
#include "engine/content/PackageReader.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/FileStream.h"
#include "engine/io/MemoryStream.h"
#include "framework/resources/CABStream.h"
#include "framework/resources/CryptUtil.h"

namespace bv::pack {

namespace fs = std::filesystem;

namespace {

// Takes a four-byte head or a whole file alike. Fewer than four bytes count as not plain.
bool IsPlainPackage(const std::vector<uint8_t>& head) {
    return head.size() >= 4 && std::memcmp(head.data(), package_format::kMagic, 4) == 0;
}

std::vector<uint8_t> Head(const std::string& file) {
    auto stream = FileStream::OpenRead(file);
    std::vector<uint8_t> head(4);
    // Shrinks the buffer to what was read, so a shorter file is not padded with zeros.
    head.resize(stream->Read(head.data(), 0, head.size()));
    return head;
}

void WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    AtomicFileWriter writer;
    if (!writer.open(path) || !writer.write(reinterpret_cast<const char*>(bytes.data()), bytes.size()) || !writer.commit())
        throw ToolError(path + ": cannot be written: " + writer.error());
}

// The package cipher is its own inverse (counter mode).
std::vector<uint8_t> Transform(std::vector<uint8_t> bytes, const PackKeys& keys, const std::string& name) {
    auto memory = std::make_unique<MemoryStream>();
    // The cipher stream takes ownership of the memory stream, so this pointer is valid only while
    // cab lives; the result is copied out before cab is destroyed.
    MemoryStream* sink = memory.get();
    fw::CABStream cab(std::move(memory), keys.passPhrase, fw::CABStream::PackageSalt(keys.saltPrefix, name));
    cab.Write(bytes.data(), 0, bytes.size());
    return sink->ToArray();
}

const char* CompressionName(Compression c) { return c == Compression::Zstd ? "zstd" : "none"; }

}  // namespace

int CipherCommands::Inspect(const std::vector<std::string>& argv) {
    CommandLine args(argv, {"--name", "--key", "--salt-prefix", "--settings"});
    args.expectPositional(1, "bvpack inspect PACKAGE [--name NAME] [--key K --salt-prefix S | --settings FILE]");
    const std::string& file = args.positional()[0];
    std::vector<uint8_t> head;
    try {
        head = Head(file);
    } catch (const IoError& e) {
        throw ToolError(e.what());
    }
    // The name goes into the salt, so a renamed enciphered package needs --name with its former
    // name. The default drops the folder: "out/ui.pkg" gives "ui.pkg".
    std::string name = args.value("--name").value_or(fs::path(file).filename().string());
    std::shared_ptr<Stream> stream(FileStream::OpenRead(file));
    bool enciphered = !IsPlainPackage(head);
    if (enciphered) {
        PackKeys keys = PackKeys::Resolve(args, nullptr);
        // With no key material at all, the file may simply not be a package, so the message says
        // that first. If only one part was given, the two calls below deal with it.
        if (keys.passPhrase.empty() && keys.saltPrefix.empty())
            throw ToolError(file + ": not a plain package; to read an enciphered one give --key and --salt-prefix (or --settings)");
        keys.requirePassPhrase();
        keys.requireSaltPrefix();
        // Replaces the raw stream with a deciphering one over a newly opened file, so the reader
        // below works the same way for both kinds.
        stream = std::make_shared<fw::CABStream>(FileStream::OpenRead(file), keys.passPhrase,
                                                 fw::CABStream::PackageSalt(keys.saltPrefix, name));
    }
    std::unique_ptr<PackageReader> reader;
    try {
        // Wrong keys or a wrong name do not fail in the cipher; they yield garbage that shows up
        // only here, which is why the message names them.
        reader = PackageReader::Open(stream);
    } catch (const PackageError& e) {
        throw ToolError(file + ": not a readable package" +
                        (enciphered ? " with these keys as '" + name + "' (wrong name or keys?)" : std::string()) + ": " +
                        e.what());
    }
    const auto& entries = reader->entries();
    std::printf("%s: %zu entr%s%s\n", file.c_str(), entries.size(), entries.size() == 1 ? "y" : "ies",
                enciphered ? (", enciphered as '" + name + "'").c_str() : "");
    // Both widths start at 4, the length of the headings NAME and TYPE, and grow to the longest
    // entry.
    size_t width = 4, typeWidth = 4;
    for (const auto& e : entries) {
        width = std::max(width, e.name.size());
        typeWidth = std::max(typeWidth, e.type.size());
    }
    std::printf("%-*s  %-*s  %10s  %10s  %s\n", int(width), "NAME", int(typeWidth), "TYPE", "STORED", "RAW", "COMPRESSION");
    for (const auto& e : entries)
        std::printf("%-*s  %-*s  %10llu  %10llu  %s\n", int(width), e.name.c_str(), int(typeWidth), e.type.c_str(),
                    (unsigned long long)e.storedSize, (unsigned long long)e.rawSize, CompressionName(e.compression));
    return 0;
}

// Both directions run the same Transform; encipher only selects the usage text and the checks
// around it.
int CipherCommands::Package(const std::vector<std::string>& argv, bool encipher) {
    const char* usage = encipher ? "bvpack encrypt-package --name PACKAGE_NAME IN OUT [--key K --salt-prefix S | --settings FILE]"
                                 : "bvpack decrypt-package --name PACKAGE_NAME IN OUT [--key K --salt-prefix S | --settings FILE]";
    CommandLine args(argv, {"--name", "--key", "--salt-prefix", "--settings"});
    args.expectPositional(2, usage);
    auto name = args.value("--name");
    // The name is part of the salt; guessing it from the file name would silently give garbage.
    if (!name || name->empty()) throw ToolError("--name PACKAGE_NAME is required (the name is part of the key)");
    PackKeys keys = PackKeys::Resolve(args, nullptr);
    keys.requirePassPhrase();
    keys.requireSaltPrefix();
    const std::string& in = args.positional()[0];
    auto bytes = ReadWholeFile(in);
    // As the cipher undoes itself, a second run over an enciphered package with the same keys and
    // name would turn it back into a plain one. This test stops that.
    if (encipher && !IsPlainPackage(bytes)) throw ToolError(in + ": not a plain package (already enciphered?)");
    if (!encipher && IsPlainPackage(bytes)) throw ToolError(in + ": already a plain package");
    auto result = Transform(std::move(bytes), keys, *name);
    // Checks the result before the write, since a wrong name or key raises no error in Transform.
    if (!encipher && !IsPlainPackage(result))
        throw ToolError(in + ": deciphered as '" + *name + "' it is not a package (wrong name or keys?); nothing written");
    WriteAtomically(args.positional()[1], result);
    return 0;
}

// Scripts need only the pass phrase: no package name or salt prefix enters here. Unlike packages
// they have separate calls for each direction, and there is no test of the leading bytes, so a bad
// input is noticed only if the call throws.
int CipherCommands::Script(const std::vector<std::string>& argv, bool encipher) {
    const char* usage = encipher ? "bvpack encrypt-script IN OUT [--key K | --settings FILE]"
                                 : "bvpack decrypt-script IN OUT [--key K | --settings FILE]";
    CommandLine args(argv, {"--key", "--settings"});
    args.expectPositional(2, usage);
    PackKeys keys = PackKeys::Resolve(args, nullptr);
    keys.requirePassPhrase();
    const std::string& in = args.positional()[0];
    auto bytes = ReadWholeFile(in);
    std::vector<uint8_t> result;
    try {
        result = encipher ? fw::CryptUtil::Encrypt(bytes, keys.passPhrase) : fw::CryptUtil::Decrypt(bytes, keys.passPhrase);
    } catch (const std::exception& e) {
        // Adds the file and the likely cause to whatever the cipher call reported.
        throw ToolError(in + ": cannot be " + (encipher ? "enciphered" : "deciphered (wrong key, or not an enciphered script?)") +
                        ": " + e.what());
    }
    WriteAtomically(args.positional()[1], result);
    return 0;
}

}  // namespace bv::pack
