// sha256.h: SHA-256 (FIPS 180-4), in one call or fed piece by piece, and its
// digest as lower-case hex. Plain C++ with no library beneath it, so that the
// native programs and the page hash alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

// The running state of one hash: Sha256Begin, any number of Sha256Add, Sha256End.
struct Sha256Context {
    uint32_t state[8];
    uint64_t length; // bytes added so far
    uint8_t block[64];
    size_t filled; // bytes of `block` in use
};

void Sha256Begin(Sha256Context* context);
void Sha256Add(Sha256Context* context, const uint8_t* data, size_t size);
// The digest of everything added; the context must be begun again before reuse.
Sha256Digest Sha256End(Sha256Context* context);

Sha256Digest Sha256(const uint8_t* data, size_t size);
// 64 lower-case hex digits.
std::string Sha256Hex(const Sha256Digest& digest);
