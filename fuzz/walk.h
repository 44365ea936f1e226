// walk.h: the walk that map_fuzzer takes through every map it accepts, and
// that the regression test replays with raywalk-replay.
//
// One command a pass from the start (96, 96), angle 0: walking and turning
// keys held for stretches whose keys and lengths come from the input's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kFuzzWalkPasses = 240;

inline uint32_t FuzzWalkSeed(const uint8_t* data, size_t size) {
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        seed = (seed ^ data[i]) * 16777619u;
    }
    return seed;
}

// The scan code dispatched in each pass of the walk.
inline void FuzzWalkCommands(uint32_t seed, uint8_t (&commands)[kFuzzWalkPasses]) {
    static constexpr uint8_t kKeys[] = {0x48, 0x48, 0x48, 0x50, 0x4B, 0x4D};
    uint32_t state = seed;
    uint8_t key = kKeys[0];
    int left = 0;
    for (uint8_t& command : commands) {
        if (left == 0) {
            state = state * 1664525u + 1013904223u;
            key = kKeys[(state >> 24) % sizeof kKeys];
            left = 1 + static_cast<int>((state >> 8) % 40);
        }
        --left;
        command = key;
    }
}
