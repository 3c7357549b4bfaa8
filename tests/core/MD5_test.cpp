/*
 * Checks the MD5 functions: GetMD5 in one call against the standard's reference inputs, its
 * handling of a null pointer or a negative length, and the MD5Init, MD5Update, MD5Final sequence
 * fed in two pieces against the one-call digest. Hex writes the 16 digest bytes as 32 lowercase
 * hex digits, so a failure prints in readable form.
 */
#include "engine/core/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t digest[16]) {
    std::string s;
    char two[3];
    for (int i = 0; i < 16; ++i) {
        // sizeof two is 3, which holds the two digits and the terminator that snprintf always
        // writes.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        s += two;
    }
    return s;
}

std::string DigestOf(const std::string& text) {
    uint8_t digest[16];
    // The size is cast because GetMD5 takes a signed 32-bit length.
    qel::GetMD5(text.data(), static_cast<int32_t>(text.size()), digest);
    return Hex(digest);
}

TEST(MD5Test, TestSuiteOfTheStandard) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(DigestOf(c.input), c.digest) << '"' << c.input << '"';
}

TEST(MD5Test, NullOrNegativeInputHashesAsEmpty) {
    uint8_t digest[16];
    // A null pointer with a positive length and a negative length both give the digest of empty
    // input, the same as the first reference case.
    qel::GetMD5(nullptr, 10, digest);
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
    qel::GetMD5("abc", -1, digest);
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

// Feeding in pieces must give the one-shot digest, whatever the split: this crosses every
// position of the 64-byte buffer and both padding cases (one or two final blocks).
TEST(MD5Test, PiecewiseUpdateMatchesOneShot) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    // Up to 55 bytes, the padding and the length fit in the last block; from 56 to 63 they need a
    // second block. 119 and 120 repeat that boundary one block later, and 64, 65 and 300 cross
    // whole-block edges.
    for (uint32_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 300u}) {
        uint8_t whole[16];
        qel::GetMD5(data.data(), static_cast<int32_t>(length), whole);
        // The split runs from 0 to the length itself, so an empty first update and an empty second
        // update are both covered.
        for (uint32_t split = 0; split <= length; ++split) {
            qel::MD5Context context;
            qel::MD5Init(&context);
            qel::MD5Update(&context, data.data(), split);
            qel::MD5Update(&context, data.data() + split, length - split);
            uint8_t parts[16];
            qel::MD5Final(parts, &context);
            ASSERT_EQ(Hex(parts), Hex(whole)) << length << " split at " << split;
        }
    }
}

}  // namespace
