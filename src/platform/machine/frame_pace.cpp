// frame_pace.cpp: the frame pace and RAYWALK_FPS (frame_pace.h).
#include "platform/machine/frame_pace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

// Spaces frames by computing each one's due time from the start of its run. FramePaceWait compares
// that time with now, counts the frame and returns the delay, leaving the sleeping to its caller.
// The rate comes from a setting's text or from FramePaceSetRate.
uint32_t framesPerSecond = kFramePaceDefault;
PaceClock::time_point paceOrigin;
uint64_t pacedFrames = 0; // frames shown since paceOrigin
bool paceStarted = false;

PaceClock::time_point FrameDeadline(uint64_t frame) {
    // Multiplying before dividing keeps rounding from adding up: at 35 a second, frame 1 is due at
    // 28571428 ns and frame 35 at exactly one second. The rate must not be 0 here; FramePaceWait
    // returns before that.
    return paceOrigin +
           std::chrono::nanoseconds(static_cast<int64_t>(frame * 1000000000ull / framesPerSecond));
}

} // namespace

uint32_t FramePaceRate() {
    return framesPerSecond;
}

void FramePaceSetRate(uint32_t rate) {
    framesPerSecond = rate;
    paceStarted = false;
}

void FramePaceRestart() {
    paceStarted = false;
}

std::chrono::nanoseconds FramePaceWait(PaceClock::time_point now) {
    if (framesPerSecond == 0) {
        return std::chrono::nanoseconds(0);
    }
    std::chrono::nanoseconds wait(0);
    // With frame 1 due at about 28.6 ms, a call after about 57.1 ms starts a new run.
    if (!paceStarted || now > FrameDeadline(pacedFrames + 1)) {
        paceOrigin = now;
        pacedFrames = 0;
        paceStarted = true;
    } else if (FrameDeadline(pacedFrames) > now) {
        wait = FrameDeadline(pacedFrames) - now;
    }
    // The frame starting a run counts as frame 0, so the next is due one period later.
    ++pacedFrames;
    return wait;
}

bool FramePaceFromEnv() {
    const char* text = std::getenv("RAYWALK_FPS");
    const std::string value = text != nullptr ? text : "";
    return FramePaceFromText(text != nullptr ? &value : nullptr);
}

bool FramePaceFromText(const std::string* text) {
    if (text == nullptr) {
        framesPerSecond = kFramePaceDefault;
        return true;
    }
    uint32_t value = 0;
    bool ok = !text->empty();
    for (size_t i = 0; ok && i < text->size(); ++i) {
        const char c = (*text)[i];
        // Checking the value before it grows keeps it at 10009 or less, so long digit strings
        // can't wrap.
        ok = c >= '0' && c <= '9' && value <= kFramePaceMax;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    // The last digit is checked only here: 1001 passes the loop.
    if (!ok || value > kFramePaceMax) {
        std::fprintf(stderr,
                     "%s: RAYWALK_FPS must be a number of frames per second from 0 to %u "
                     "(0: as fast as possible), not '%s'\n",
                     programName, kFramePaceMax, PrintableText(*text).c_str());
        return false;
    }
    framesPerSecond = value;
    return true;
}

bool FramePaceAndHeapFromEnv(uint32_t* heapCapacity) {
    // Both calls finish before the && below, which would otherwise skip the second one's message.
    const bool paceOk = FramePaceFromEnv();
    const bool heapOk = FarHeapCapacityFromEnv(heapCapacity);
    return paceOk && heapOk;
}

bool FramePaceAndHeapFromText(const std::string* fps, const std::string* heap,
                              uint32_t* heapCapacity) {
    const bool paceOk = FramePaceFromText(fps);
    const bool heapOk = FarHeapCapacityFromText(heap, heapCapacity);
    return paceOk && heapOk;
}
