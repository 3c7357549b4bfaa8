#pragma once
// The MD5 message digest: the incremental context operations and a one-shot digest of a buffer.
// The game names each message of its story by the digest of the message's UTF-16LE text.
#include <cstdint>

namespace qel {

struct MD5Context {
    uint32_t state[4];   // the chaining words A, B, C, D
    uint32_t count[2];   // the message length in bits, low word first
    uint8_t buffer[64];  // input not yet consumed by a full block
};

void MD5Init(MD5Context* context);
// Feeds COUNT bytes; DATA may be null only when COUNT is 0.
void MD5Update(MD5Context* context, const void* data, uint32_t count);
// Pads, writes the 16 digest bytes (A to D, each little-endian) and wipes the context.
void MD5Final(uint8_t digest[16], MD5Context* context);
// One 64-byte block step on the chaining words.
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

// The digest of one buffer. A null buffer or a count below 1 hashes as the empty buffer. Each call
// uses a context of its own, so it is safe on any thread.
void GetMD5(const void* data, int32_t count, uint8_t digest[16]);

}  // namespace qel
