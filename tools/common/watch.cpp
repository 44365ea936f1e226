// watch.cpp: the machine of watching a played walk (watch.h).
#include "common/watch.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "common/keyscript.h"
#include "common/sound.h"
#include "common/verdict.h"
#include "main/checkpoint.h"

WatchState watch;

namespace {

// What was asked for on the way to a frame, in order.
struct Waiting {
    int command;
    uint64_t frame;
};
std::deque<Waiting> waiting;

// The walk's state after frame `frame`, before the keys of its pass: the
// engine's in a slot of its own, so that letting one go moves no state.
struct Checkpoint {
    uint64_t frame;
    size_t typed; // the key script's lines typed
    size_t slot;  // in states
};
// What a checkpoint keeps: the engine's state, and the programs' own that go
// on from frame to frame (the sound's stream, the running hash of the frames).
struct KeptState {
    EngineState engine;
    SoundState sound;
    std::string framesHash;
};
std::vector<Checkpoint> checkpoints; // by frame
std::vector<KeptState> states;       // grown up to kCheckpointsMax
std::vector<size_t> freeSlots;

void ClearCheckpoints() {
    checkpoints.clear();
    freeSlots.clear();
    for (size_t i = states.size(); i > 0; --i) {
        freeSlots.push_back(i - 1);
    }
}

// The first checkpoint after frame FRAME (or the end).
std::vector<Checkpoint>::iterator After(uint64_t frame) {
    return std::upper_bound(checkpoints.begin(), checkpoints.end(), frame,
                            [](uint64_t f, const Checkpoint& c) { return f < c.frame; });
}

// Of the checkpoints between the first and the last, the one to let go: where
// its neighbours stand closest together for their distance from FRAME.
size_t LeastNeeded(uint64_t frame) {
    size_t victim = 1;
    double least = 0.0;
    for (size_t i = 1; i + 1 < checkpoints.size(); ++i) {
        const uint64_t at = checkpoints[i].frame;
        const double gap = static_cast<double>(checkpoints[i + 1].frame - checkpoints[i - 1].frame);
        const double away = static_cast<double>(at > frame ? at - frame : frame - at) +
                            static_cast<double>(watch.checkpointEvery);
        if (i == 1 || gap / away < least) {
            least = gap / away;
            victim = i;
        }
    }
    return victim;
}

// After frame FRAME, shown or unseen: a checkpoint where one is due. Not at
// frame 0: the program goes on from the first frame otherwise than from the
// others.
void KeepCheckpoint(uint64_t frame) {
    if (watch.checkpointEvery == 0 || frame == 0 || frame % watch.checkpointEvery != 0) {
        return;
    }
    auto at = After(frame);
    if (at != checkpoints.begin() && std::prev(at)->frame == frame) {
        return; // the walk was here before: the same state
    }
    if (checkpoints.size() >= kCheckpointsMax) {
        const auto victim = checkpoints.begin() + static_cast<std::ptrdiff_t>(LeastNeeded(frame));
        freeSlots.push_back(victim->slot);
        checkpoints.erase(victim);
        at = After(frame);
    }
    if (freeSlots.empty()) {
        states.reserve(kCheckpointsMax); // once: the slots never move
        freeSlots.push_back(states.size());
        states.emplace_back();
    }
    const size_t slot = freeSlots.back();
    freeSlots.pop_back();
    SaveEngineState(&states[slot].engine);
    SaveSoundState(&states[slot].sound);
    states[slot].framesHash = FramesHashNow();
    checkpoints.insert(at, Checkpoint{frame, KeyScriptTyped(), slot});
}

void JumpTo(int64_t frame) {
    watch.wanted = WatchFrameOf(frame, watch.last);
}

// A command done at the frame shown (the screenshot is the side's).
bool Apply(int command, uint64_t frame) {
    const auto at = static_cast<int64_t>(watch.shown);
    switch (command) {
    case kWatchPause:
        watch.paused = !watch.paused;
        break;
    case kWatchForward:
        watch.paused = true;
        JumpTo(at + 1);
        break;
    case kWatchBack:
        watch.paused = true;
        JumpTo(at - 1);
        break;
    case kWatchJumpOn:
        JumpTo(at + static_cast<int64_t>(kJump));
        break;
    case kWatchJumpBack:
        JumpTo(at - static_cast<int64_t>(kJump));
        break;
    case kWatchFirst:
        watch.paused = true;
        JumpTo(0);
        break;
    case kWatchLast:
        watch.paused = true;
        JumpTo(static_cast<int64_t>(watch.last));
        break;
    case kWatchFaster:
        WatchSetSpeed(watch.speed + 1);
        break;
    case kWatchSlower:
        WatchSetSpeed(watch.speed - 1);
        break;
    case kWatchTakeOver:
        watch.takeOver = true;
        break;
    case kWatchSeek:
        JumpTo(static_cast<int64_t>(frame));
        break;
    default:
        return false;
    }
    // A jump to the frame on screen asks for nothing.
    if (watch.wanted == watch.shown) {
        watch.wanted = kNoFrame;
    }
    return true;
}

} // namespace

void WatchSetSpeed(int speed) {
    watch.speed = std::clamp(speed, kSlowest, kFastest);
    if (watch.baseRate != 0) { // unpaced stays unpaced
        FramePaceSetRate(WatchRate(watch.baseRate, watch.speed));
    }
}

void WatchBegin(uint64_t last, uint64_t from, bool paused) {
    watch.on = true;
    watch.last = last;
    watch.shown = 0;
    watch.baseRate = FramePaceRate();
    watch.target = from;
    watch.wanted = kNoFrame;
    watch.silent = from != kNoFrame;
    watch.paused = from != kNoFrame && paused;
    watch.takeOver = false;
    watch.tookOver = false;
    waiting.clear();
    ClearCheckpoints();
    WatchSetSpeed(watch.speed);
}

void WatchRunAgain(uint64_t from) {
    watch.shown = 0;
    watch.target = from;
    watch.wanted = kNoFrame;
    watch.silent = true;
    WatchSetSpeed(watch.speed);
}

bool WatchGoing() {
    return watch.target != kNoFrame || watch.wanted != kNoFrame;
}

int WatchCommand(int command, uint64_t frame) {
    if (!watch.on || watch.tookOver || command < 0 || command >= kWatchCommandCount ||
        (command == kWatchSeek && frame > watch.last)) {
        return kWatchNotHeard;
    }
    if (command == kWatchStop) {
        if (!WatchGoing() || watch.takeOver) {
            return kWatchNotHeard;
        }
        waiting.clear();
        watch.paused = true;
        watch.wanted = kNoFrame;
        if (watch.target != kNoFrame && watch.target > watch.shown + 1) {
            watch.target = watch.shown + 1;
        }
        return kWatchChanged;
    }
    if (WatchGoing() || watch.takeOver) {
        if (watch.takeOver) {
            return kWatchNotHeard; // the walk is to be handed over: nothing more is watched
        }
        if (command == kWatchSeek && !waiting.empty() && waiting.back().command == kWatchSeek) {
            waiting.back().frame = frame; // the timeline dragged on the way: where it was let go
        } else if (waiting.size() < kWatchWaitingMax) {
            waiting.push_back({command, frame});
        }
        return kWatchKept;
    }
    if (command == kWatchScreenshot) {
        return kWatchShootNow;
    }
    Apply(command, frame);
    return kWatchChanged;
}

int WatchAfterFrame(uint64_t frame) {
    watch.shown = frame;
    KeepCheckpoint(frame);
    if (watch.target != kNoFrame) {
        if (frame < watch.target) {
            return kWatchOnTheWay;
        }
        watch.target = kNoFrame;
        if (watch.silent) {
            watch.silent = false;
            return kWatchArrived;
        }
    }
    return kWatchShown;
}

int WatchNext() {
    for (;;) {
        if (watch.wanted != kNoFrame) {
            const uint64_t wanted = watch.wanted;
            watch.wanted = kNoFrame;
            if (wanted == watch.shown) {
                continue; // asked for as the walk came to it
            }
            watch.target = wanted;
            const uint64_t from = WatchCheckpointBefore(wanted);
            if (from != kNoFrame && (wanted < watch.shown || from > watch.shown)) {
                // Put back at the checkpoint, unseen from there.
                const Checkpoint& checkpoint = *std::prev(After(from));
                RestoreEngineState(states[checkpoint.slot].engine);
                RestoreSoundState(states[checkpoint.slot].sound);
                PutBackFramesHash(states[checkpoint.slot].framesHash);
                SetKeyScriptTyped(checkpoint.typed);
                watch.shown = from;
                watch.silent = true;
                return kWatchGoOn;
            }
            if (wanted < watch.shown) {
                watch.silent = true;
                return kWatchRunAgain;
            }
            watch.silent = wanted > watch.shown + 1;
            return kWatchGoOn;
        }
        if (watch.takeOver) {
            watch.takeOver = false;
            watch.tookOver = true;
            waiting.clear();
            return kWatchTakeOn;
        }
        if (waiting.empty()) {
            return watch.paused ? kWatchHold : kWatchGoOn;
        }
        const Waiting next = waiting.front();
        waiting.pop_front();
        if (next.command == kWatchScreenshot) {
            return kWatchShot;
        }
        Apply(next.command, next.frame);
    }
}

bool WatchProgressDue(uint64_t frame) {
    static uint64_t target = kNoFrame;
    static uint64_t at = 0;
    static std::chrono::steady_clock::time_point next;
    if (frame % 256 != 0) { // the clock read now and then
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    constexpr auto kTenth = std::chrono::milliseconds(100);
    if (watch.target != target || frame < at) { // a way begun
        target = watch.target;
        next = now + kTenth;
    }
    at = frame;
    if (now < next) {
        return false;
    }
    next = now + kTenth;
    return true;
}

void WatchReset() {
    watch = WatchState{};
    waiting.clear();
    ClearCheckpoints();
}

size_t WatchCheckpoints() {
    return checkpoints.size();
}

uint64_t WatchCheckpointBefore(uint64_t frame) {
    const auto at = After(frame == 0 ? 0 : frame - 1);
    return at == checkpoints.begin() ? kNoFrame : std::prev(at)->frame;
}
