// watch.h: watching a played walk, the one machine of the window (raywalk
// --play) and the page: what each control asks for (WatchCommand), where the
// walk is on its way to a frame asked for, what a side does after each frame
// (WatchAfterFrame, WatchNext), how far a jump goes, the speeds and what each
// does to the frame pace, and the title (the window's, the page's
// document's) that says what is shown. Each side keeps only its own: the
// window its keys, screenshots and the recording of a walk taken over; the
// page its hold, its runs again and its watch bar.
//
// Every frame shown is the walk's own: going forward the walk runs the frames
// between unseen and unpaced; going back (or far forward, past frames it has
// been at) it is put back at the nearest checkpoint before the frame asked
// for (main/checkpoint.h: the engine's state, and the key script's place),
// or, before the first checkpoint, runs again from its start, and runs from
// there the same way. Checkpoints are kept every kCheckpointEvery frames as
// the walk runs, seen or unseen, at most kCheckpointsMax of them: when there
// are more, one is let go where they stand closest together for their
// distance from the frame the walk is at, so that they stay a few hundred
// frames apart near it and thin out away from it. What is asked for on the
// way waits for the frame the walk is going to, in the order it was asked for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/machine/frame_pace.h"

inline constexpr uint64_t kNoFrame = UINT64_MAX;
inline constexpr uint64_t kJump = 35;             // frames a PgDn or PgUp goes: a second
inline constexpr int kSlowest = -2;               // x1/4
inline constexpr int kFastest = 3;                // x8
inline constexpr uint64_t kCheckpointEvery = 256; // frames
inline constexpr size_t kCheckpointsMax = 1024;   // of about 3 KB each: about 3 MiB

// The controls (the page's numbers for them are these: web/watch.js).
enum WatchCommand {
    kWatchPause,      // pause / play on
    kWatchForward,    // one frame forward (and pause)
    kWatchBack,       // one frame back (and pause)
    kWatchJumpOn,     // kJump frames forward
    kWatchJumpBack,   // kJump frames back
    kWatchFirst,      // the first frame (and pause)
    kWatchLast,       // the last frame (and pause)
    kWatchFaster,     // twice the speed, up to kFastest
    kWatchSlower,     // half the speed, down to kSlowest
    kWatchTakeOver,   // the walk goes on live
    kWatchSeek,       // the frame given (the timeline)
    kWatchScreenshot, // of the frame shown, once the walk is there (the window's)
    kWatchStop,       // on the way to a frame: stop, paused on the next frame (the page's)
};
inline constexpr int kWatchCommandCount = kWatchStop + 1;

// The walk watched. `last` is the last frame the walk shows before its quit
// is taken: End goes there and pauses, and playing on from it ends the walk.
struct WatchState {
    bool on = false;
    uint64_t last = 0;
    uint64_t shown = 0;         // the frame on screen
    uint64_t target = kNoFrame; // on the way to this frame
    uint64_t wanted = kNoFrame; // asked for, done after the frame shown
    bool silent = false;        // the frames on the way are run unseen
    bool paused = false;
    int speed = 0;         // kSlowest..kFastest, a power of 2
    uint32_t baseRate = 0; // the walk's own frame rate (0: unpaced)
    bool takeOver = false; // asked for, done after the frame shown
    bool tookOver = false;
    uint64_t checkpointEvery = kCheckpointEvery; // 0: none (tests set others)
};
extern WatchState watch;

// Starts watching a walk whose last frame is LAST at the frame pace's rate,
// playing from its start or, with FROM, unseen up to FROM and PAUSED there
// or not. Nothing waits.
void WatchBegin(uint64_t last, uint64_t from, bool paused);

// The walk runs again from its start, unseen up to FROM (what WatchNext
// asked for with kWatchRunAgain); what waits still waits.
void WatchRunAgain(uint64_t from);

// Whether the walk is on its way to a frame asked for (or one is asked for).
bool WatchGoing();

// A control, with FRAME for kWatchSeek: what came of it. On the way to a
// frame it is kept (at most kWatchWaitingMax, the timeline's seeks one
// after the other as the last of them) and done by WatchNext once the walk
// is there; but kWatchStop, heard only then, stops the way at once: what
// waited is let go, and the walk pauses on the frame after the one it got to.
enum WatchHeard {
    kWatchNotHeard, // not watching, taken over, no command, a seek out of 0..last
    kWatchChanged,  // done: the title and the bar say so
    kWatchKept,     // waits for the frame the walk is going to
    kWatchShootNow, // kWatchScreenshot: the frame on screen is the one asked for
};
inline constexpr size_t kWatchWaitingMax = 256;
int WatchCommand(int command, uint64_t frame);

// What becomes of frame FRAME, just shown.
enum WatchFrame {
    kWatchOnTheWay, // unseen, on the way: type the next pass's keys at once
    kWatchArrived,  // the frame the walk went to unseen: show it, restart the pace
    kWatchShown,    // a frame shown: WatchNext says what follows it
};
int WatchAfterFrame(uint64_t frame);

// What follows the frame shown, asked after WatchAfterFrame's kWatchArrived
// or kWatchShown and again after kWatchHold and kWatchShot.
enum WatchNextStep {
    kWatchGoOn,     // type the keys of pass watch.shown and go on (unseen, to watch.target,
                    // when watch.silent): the frame shown, or the checkpoint the walk was put
                    // back at
    kWatchHold,     // paused: stay on the frame, take the controls, ask again
    kWatchRunAgain, // back: run the walk again from its start unseen up to watch.target
    kWatchShot,     // a screenshot of the frame shown, then ask again
    kWatchTakeOn,   // take the walk over (watch.tookOver is set)
};
int WatchNext();

// Clears the state, nothing waiting, no checkpoint. Called by tests.
void WatchReset();

// The checkpoints kept, and the frame of the one a jump to FRAME would be put
// back at (kNoFrame: none, the walk would run again from its start).
size_t WatchCheckpoints();
uint64_t WatchCheckpointBefore(uint64_t frame);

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

// The speed of the walk watched, and the frame pace at it. Called by
// WatchCommand, and by the page for a run again at the speed it had.
void WatchSetSpeed(int speed);

// The frame a jump to `frame` lands on: within 0..last.
inline uint64_t WatchFrameOf(int64_t frame, uint64_t last) {
    return static_cast<uint64_t>(std::clamp<int64_t>(frame, 0, static_cast<int64_t>(last)));
}

// The title of a walk watched, after "raywalk: ": the frame shown of the
// walk's last, paused or playing at its speed, and the keys that work.
inline std::string WatchTitle(uint64_t frame, uint64_t last, bool paused, int speed) {
    return "frame " + std::to_string(frame) + " of " + std::to_string(last) + ", " +
           (paused ? "paused" : std::string("playing ") + WatchSpeedText(speed)) +
           " (Space, . , PgUp PgDn Home End [ ] T)";
}

// Whether to say how far the walk has got at FRAME, on the way (unseen) to
// watch.target: about ten times a second, once the way has lasted a tenth
// of a second (a short jump says nothing).
bool WatchProgressDue(uint64_t frame);

// The title while the walk runs unseen to frame TARGET, at FRAME so far.
inline std::string WatchGoingTitle(uint64_t frame, uint64_t target) {
    return "going to frame " + std::to_string(target) + ": at " + std::to_string(frame) +
           " (Esc stops)";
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
