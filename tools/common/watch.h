// watch.h: the rules of watching a played walk that the window (raywalk
// --play) and the page share: how far a jump goes, the speeds and what each
// does to the frame pace, and which frames a jump may ask for.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/frame_pace.h"

inline constexpr uint64_t kNoFrame = UINT64_MAX;
inline constexpr uint64_t kJump = 35; // frames a PgDn or PgUp goes: a second
inline constexpr int kSlowest = -2;   // x1/4
inline constexpr int kFastest = 3;    // x8

// A speed (kSlowest..kFastest, a power of 2) as the title and the page show it.
inline const char* WatchSpeedText(int speed) {
    static const char* const kSpeeds[] = {"x1/4", "x1/2", "x1", "x2", "x4", "x8"};
    return kSpeeds[std::clamp(speed, kSlowest, kFastest) - kSlowest];
}

// The frame pace's rate at a speed: the walk's rate doubled or halved (rounded,
// at least 1); an unpaced walk (0) stays unpaced.
inline uint32_t WatchRate(uint32_t baseRate, int speed) {
    if (baseRate == 0) {
        return 0;
    }
    speed = std::clamp(speed, kSlowest, kFastest);
    const uint64_t rate =
        speed >= 0 ? uint64_t{baseRate} << speed : (baseRate + (1u << -speed) / 2) >> -speed;
    return static_cast<uint32_t>(std::clamp<uint64_t>(rate, 1, kFramePaceMax));
}

// The frame a jump to `frame` lands on: within 0..last.
inline uint64_t WatchFrame(int64_t frame, uint64_t last) {
    return static_cast<uint64_t>(std::clamp<int64_t>(frame, 0, static_cast<int64_t>(last)));
}
