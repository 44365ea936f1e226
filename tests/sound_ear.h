// sound_ear.h: an ear for the walk's sound (common/sound.h), for the tests:
// what it holds is found from the samples alone. The stream is cut into
// bursts at silences; a burst's side is told by the share of its loudness in
// the left channel, its pitch by counting its zero crossings; a cue that
// begins with a frame is told by the loudness of its pitch in the frame's
// first samples (a Goertzel filter through a Hann window).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ear {

constexpr double kRate = 48000.0;

// One sound between two silences.
struct Burst {
    size_t start = 0; // sample frames from the stream's start
    size_t length = 0;
    double leftShare = 0.5; // of the loudness, in the left channel
    double hertz = 0.0;
};

// The bursts of `stream` (left and right interleaved) from sample frame
// `from`; a silence is at least `gap` sample frames of zeros in both channels.
// A burst still sounding at the end is left out.
inline std::vector<Burst> Bursts(const std::vector<int16_t>& stream, size_t from, size_t gap = 48) {
    std::vector<Burst> bursts;
    const size_t frames = stream.size() / 2;
    size_t at = from;
    while (at < frames) {
        while (at < frames && stream[2 * at] == 0 && stream[2 * at + 1] == 0) {
            ++at;
        }
        if (at >= frames) {
            break;
        }
        const size_t start = at;
        size_t lastSound = at;
        double left = 0;
        double right = 0;
        int crossings = 0;
        size_t firstCrossing = 0;
        size_t lastCrossing = 0;
        int sign = 0;
        for (; at < frames && at - lastSound < gap; ++at) {
            const int l = stream[2 * at];
            const int r = stream[2 * at + 1];
            if (l == 0 && r == 0) {
                continue;
            }
            lastSound = at;
            left += std::abs(l);
            right += std::abs(r);
            const int mono = l + r;
            const int now = mono > 0 ? 1 : (mono < 0 ? -1 : 0);
            if (now != 0 && sign != 0 && now != sign) {
                if (crossings == 0) {
                    firstCrossing = at;
                }
                lastCrossing = at;
                ++crossings;
            }
            if (now != 0) {
                sign = now;
            }
        }
        if (at >= frames && at - lastSound < gap) {
            break; // still sounding
        }
        Burst burst;
        burst.start = start;
        burst.length = lastSound + 1 - start;
        burst.leftShare = left + right > 0 ? left / (left + right) : 0.5;
        burst.hertz =
            crossings > 1 && lastCrossing > firstCrossing
                ? (crossings - 1) / 2.0 * kRate / static_cast<double>(lastCrossing - firstCrossing)
                : 0.0;
        bursts.push_back(burst);
    }
    return bursts;
}

// The amplitude of `hertz` in `count` sample frames of the stream from
// `from`: channel 0 left, 1 right, 2 both.
inline double Loudness(const std::vector<int16_t>& stream, size_t from, size_t count, int channel,
                       double hertz) {
    const double w = 2.0 * M_PI * hertz / kRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0;
    double s2 = 0;
    size_t n = 0;
    const size_t end = std::min(from + count, stream.size() / 2);
    for (size_t i = from; i < end; ++i, ++n) {
        // A Hann window: little of a tone far off the pitch leaks in.
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i - from) /
                                                   static_cast<double>(end - from));
        const double x = window * (channel == 2 ? stream[2 * i] + stream[2 * i + 1]
                                                : stream[2 * i + static_cast<size_t>(channel)]);
        const double s = x + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    if (n == 0) {
        return 0.0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 4.0 * std::sqrt(power > 0 ? power : 0) / static_cast<double>(n);
}

// The walls' directions by their side, far left first (-1: not a wall's
// tone: a pip on one side alone).
inline int Direction(const Burst& burst) {
    constexpr double kShares[5] = {256.0 / 296, 216.0 / 336, 0.5, 120.0 / 336, 40.0 / 296};
    if (burst.leftShare > 0.97 || burst.leftShare < 0.03) {
        return -1;
    }
    int best = 0;
    for (int i = 1; i < 5; ++i) {
        if (std::fabs(burst.leftShare - kShares[i]) < std::fabs(burst.leftShare - kShares[best])) {
            best = i;
        }
    }
    return best;
}

} // namespace ear
