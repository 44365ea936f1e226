// watch.h: the rules of watching a played walk that the window (raywalk
// --play) and the page share: how far a jump goes, the speeds and what each
// does to the frame pace, which frames a jump may ask for, and the title (the
// window's, the page's document's) that says what is shown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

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

// The title of a walk watched, after "raywalk: ": the frame shown of the
// walk's last, paused or playing at its speed, and the keys that work.
inline std::string WatchTitle(uint64_t frame, uint64_t last, bool paused, int speed) {
    return "frame " + std::to_string(frame) + " of " + std::to_string(last) + ", " +
           (paused ? "paused" : std::string("playing ") + WatchSpeedText(speed)) +
           " (Space, . , PgUp PgDn Home End [ ] T)";
}

// The title of a walk taken over at `frame`, before what becomes of its recording.
inline std::string WatchLiveTitle(uint64_t frame) {
    return "live from frame " + std::to_string(frame);
}

// Whether the title follows frame `frame`: playing, every seventh frame (a
// window's title costs the window manager a round trip); paused, every one.
inline bool WatchTitleDue(uint64_t frame, bool paused) {
    return paused || frame % 7 == 0;
}
