// sha256.cpp: SHA-256 as FIPS 180-4 gives it, on 32-bit unsigned words.
#include "common/sha256.h"

namespace {

// Computes SHA-256 over bytes given at once or in pieces. Sha256Begin sets the starting state,
// Sha256Add runs Compress on each full 64-byte block and keeps the remainder in the context, and
// Sha256End pads that remainder and reads the digest out of the state. Between calls fewer than 64
// bytes are waiting, which both the buffering and the padding rely on. Sums of 32-bit words are
// meant to wrap.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be 1 to 31, as 0 would shift left by the full 32 bits, which is undefined. Rotr(1, 1) is
// 0x80000000.
uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

void Compress(uint32_t* state, const uint8_t* block) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        // Bytes are joined high byte first, whatever the machine's own order. They are widened to
        // unsigned before the shift, because a plain uint8_t would become a signed int and 24
        // places could reach its sign bit.
        w[t] = (uint32_t{block[4 * t]} << 24) | (uint32_t{block[4 * t + 1]} << 16) |
               (uint32_t{block[4 * t + 2]} << 8) | uint32_t{block[4 * t + 3]};
    }
    // Each later word depends on words up to 16 places back, so they must be made in rising order.
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t t1 =
            h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[t] + w[t];
        const uint32_t t2 =
            (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move along one place, from the last to the first, so that each is read
        // before it is overwritten; e must take d before d takes c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the state from before the block, not put in its place, which chains
    // the blocks together.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

void Sha256Begin(Sha256Context* context) {
    for (int i = 0; i < 8; ++i) {
        context->state[i] = kStart[i];
    }
    context->length = 0;
    context->filled = 0;
}

void Sha256Add(Sha256Context* context, const uint8_t* data, size_t size) {
    context->length += size;
    while (size > 0) {
        // With nothing waiting, whole blocks are hashed straight from the caller's data without a
        // copy. With 60 bytes waiting and 100 added, 4 complete the block, 64 go this way and 32
        // are kept.
        if (context->filled == 0 && size >= 64) {
            Compress(context->state, data);
            data += 64;
            size -= 64;
            continue;
        }
        const size_t take = size < 64 - context->filled ? size : 64 - context->filled;
        for (size_t i = 0; i < take; ++i) {
            context->block[context->filled + i] = data[i];
        }
        context->filled += take;
        data += take;
        size -= take;
        if (context->filled == 64) {
            Compress(context->state, context->block);
            context->filled = 0;
        }
    }
}

Sha256Digest Sha256End(Sha256Context* context) {
    // Taken before the padding, because Sha256Add counts the padding bytes in length too.
    const uint64_t bits = context->length * 8u;
    const uint8_t one = 0x80;
    const uint8_t zero = 0;
    Sha256Add(context, &one, 1);
    // Leaves exactly 8 bytes for the length. A 3-byte message gets 0x80 and 52 zeros; a 60-byte
    // one gets 0x80 and 3 zeros to end its block, then 56 zeros in another.
    while (context->filled != 56) {
        Sha256Add(context, &zero, 1);
    }
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) {
        tail[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    }
    // These 8 bytes fill the block, so the last Compress has run before the state is read.
    Sha256Add(context, tail, 8);
    Sha256Digest digest{};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) {
            // High byte first again: state[0] gives digest bytes 0 to 3, its top byte being byte
            // 0.
            digest[4 * i + k] = static_cast<uint8_t>(context->state[i] >> (24 - 8 * k));
        }
    }
    return digest;
}

Sha256Digest Sha256(const uint8_t* data, size_t size) {
    Sha256Context context;
    Sha256Begin(&context);
    Sha256Add(&context, data, size);
    return Sha256End(&context);
}

std::string Sha256Hex(const Sha256Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (uint8_t byte : digest) {
        // The high half comes first: 0x3f gives "3", then "f".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 15]);
    }
    return hex;
}
