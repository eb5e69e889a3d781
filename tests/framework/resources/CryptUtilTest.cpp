/*
 * Checks script encryption, its piecewise transform and the store of cipher keys. Ciphertext from
 * the Python reference is deciphered and the same text enciphered again, which ties both
 * directions to outside code. The other tests cover damaged input, calls after a transform has
 * ended, and keys that must be refused.
 */
#include <gtest/gtest.h>

#include "framework/resources/BlockTransform.h"
#include "framework/resources/CipherKeys.h"
#include "framework/resources/CryptUtil.h"
#include "framework/resources/CryptoError.h"
#include "tests/framework/resources/CipherReference.h"
#include "tests/framework/resources/TestKeys.h"

namespace bv::fw {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(CryptUtilTest, DecryptsWhatTheReferenceEncrypted) {
    test::CipherReference ref;
    // The sizes sit on and around the 16-byte block edges, where padding changes.
    for (size_t n : {0, 1, 15, 16, 17, 31, 32, 1000}) {
        std::string script(n, '\0');
        // The text has 12 characters, so the remainder never reaches its terminating null.
        for (size_t i = 0; i < n; ++i) script[i] = static_cast<char>("print('hi')\n"[i % 12]);
        auto cipher = ref.ecbEncrypt(test::kTestPassPhrase, Bytes(script));
        // PKCS#7 adds 1 to 16 bytes, never none: 15 bytes give 16, but 16 give 32.
        ASSERT_EQ(cipher.size(), (n / 16 + 1) * 16);
        EXPECT_EQ(CryptUtil::Decrypt(cipher, test::kTestPassPhrase), Bytes(script)) << n;
        // ECB uses no random start value, so equal text and key must give identical bytes.
        EXPECT_EQ(CryptUtil::Encrypt(Bytes(script), test::kTestPassPhrase), cipher) << n;
    }
}

TEST(CryptUtilTest, AWholePaddingBlockIsAnEmptyScript) {
    auto cipher = test::CipherReference().ecbEncrypt(test::kTestPassPhrase, {});
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_TRUE(CryptUtil::Decrypt(cipher, test::kTestPassPhrase).empty());
}

TEST(CryptUtilTest, BadInputFailsWithTheCiphersError) {
    auto good = test::CipherReference().ecbEncrypt(test::kTestPassPhrase, Bytes("return 42"));
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::string key;
    };
    // Nine characters fill one padded block, so this leaves 15 bytes.
    auto truncated = std::vector<uint8_t>(good.begin(), good.end() - 1);
    auto badPadding = good;
    badPadding.back() ^= 0x55;  // last block deciphers to noise, not PKCS#7
    std::vector<Case> cases = {
        {"not a multiple of 16", truncated, test::kTestPassPhrase},
        {"broken last block", badPadding, test::kTestPassPhrase},
        {"key of the wrong size", good, "short"},
        {"empty input", {}, test::kTestPassPhrase},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(CryptUtil::Decrypt(c.data, c.key), CryptoError) << c.what;
    }
}

TEST(BlockTransformTest, PiecewiseTransformEqualsWhole) {
    std::string text(100, 'q');
    auto cipher = CryptUtil::Encrypt(Bytes(text), test::kTestPassPhrase);
    auto t = BlockTransform::CreateBlockAES256Decoder(test::kTestPassPhrase);
    // The 100 characters become 112 bytes, fed as 7, 50 and 55. No piece ends on a block edge
    // except the last, so the decoder must carry bytes over: after 57 it has three whole blocks
    // and 9 bytes waiting.
    t->Transform(cipher, 0, 7);
    t->Transform(cipher, 7, 50);
    t->Transform(cipher, 57, cipher.size() - 57);
    EXPECT_EQ(t->GetTransformResult(), Bytes(text));
    // Fetching the result has closed the transform to further input.
    EXPECT_THROW(t->Transform(cipher), CryptoError) << "finished";
    EXPECT_THROW(t->Transform(cipher, cipher.size(), 1), CryptoError);
    t->Dispose();
    EXPECT_THROW(t->GetTransformResult(), CryptoError);
    EXPECT_TRUE(BlockTransform::EmptyArray.empty());
}

TEST(CipherKeysTest, AcceptsOnlyTwo32CharacterPrintableKeys) {
    // The keys are shared by the whole process, so the test clears them at both ends.
    ClearCipherKeys();
    EXPECT_FALSE(HasCipherKeys());
    EXPECT_THROW(GetCipherKeys(), std::logic_error);
    const std::string secret = "x1234567890123456789012345678901";
    struct Case {
        std::string pass, salt;
    };
    // The cases are a pass phrase too short, a salt prefix of 33 characters, and a pass phrase of
    // the right length that ends in an unprintable newline.
    for (const Case& c : {Case{"short", test::kTestSaltPrefix}, Case{test::kTestPassPhrase, secret + "2"},
                          Case{std::string(31, 'a') + "\n", test::kTestSaltPrefix}}) {
        try {
            SetCipherKeys({c.pass, c.salt});
            FAIL() << "accepted " << c.pass.size() << "/" << c.salt.size();
        } catch (const std::invalid_argument& e) {
            // The search has force in the second case, the one whose rejected value contains this
            // text.
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << "secrets stay out of messages";
        }
    }
    SetCipherKeys({test::kTestPassPhrase, test::kTestSaltPrefix});
    EXPECT_EQ(GetCipherKeys().passPhrase, test::kTestPassPhrase);
    EXPECT_EQ(GetCipherKeys().saltPrefix, test::kTestSaltPrefix);
    ClearCipherKeys();
    EXPECT_FALSE(HasCipherKeys());
}

}  // namespace
}  // namespace bv::fw
