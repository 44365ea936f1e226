// watch.cpp: the machine of watching a played walk (watch.h).
#include "common/watch.h"

#include <deque>

WatchState watch;

namespace {

// What was asked for on the way to a frame, in order.
struct Waiting {
    int command;
    uint64_t frame;
};
std::deque<Waiting> waiting;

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
    if (!watch.on || watch.tookOver || command < 0 || command >= kWatchCommands ||
        (command == kWatchSeek && frame > watch.last)) {
        return kWatchNotHeard;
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

void WatchReset() {
    watch = WatchState{};
    waiting.clear();
}
