// watch_test.cpp: the machine of watching a played walk (common/watch.h),
// driven as the window and the page drive it, without either: steps, jumps
// and the timeline within the walk's frames, the speeds' bounds, End on the
// last frame, what is asked for on the way, a take-over; and, on the engine
// run in-process on the headless backend, going back and forth by its
// checkpoints: every frame shown the frame a run from the start shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/keyscript.h"
#include "common/sound.h"
#include "common/verdict.h"
#include "common/watch.h"
#include "main/driver.h"
#include "main/reset_all.h"
#include "platform/machine/frame_pace.h"
#include "platform/platform.h"
#include "support.h"

namespace {

constexpr uint64_t kLast = 150; // the walk's last frame

// What a side saw driving the walk until it held (or ended, or was taken over).
struct Drive {
    uint64_t at = 0;             // the frame shown at the end
    std::vector<uint64_t> seen;  // the frames shown, in order
    int runsAgain = 0;           // runs of the walk again from its start
    std::vector<uint64_t> shots; // the frames screenshots were taken of
    bool ended = false;          // played on past the last frame: the quit taken
    bool tookOver = false;
};

// Drives the walk as the window's frame hook does, from frame FRAME just
// shown (or run unseen), until the machine holds.
Drive DriveFrom(uint64_t frame) {
    Drive drive;
    for (uint64_t f = frame;;) {
        const int after = WatchAfterFrame(f);
        if (after == kWatchOnTheWay) {
            ++f;
            continue;
        }
        drive.seen.push_back(f);
        drive.at = f;
        for (bool next = true; next;) {
            switch (WatchNext()) {
            case kWatchShot:
                drive.shots.push_back(f);
                break;
            case kWatchRunAgain:
                ++drive.runsAgain;
                WatchRunAgain(watch.target);
                f = 0;
                next = false;
                break;
            case kWatchTakeOn:
                drive.tookOver = true;
                return drive;
            case kWatchHold:
                return drive;
            default: // kWatchGoOn, from watch.shown
                if (watch.shown == kLast) {
                    drive.ended = true;
                    return drive;
                }
                f = watch.shown + 1;
                next = false;
                break;
            }
        }
    }
}

class Watching : public ::testing::Test {
  protected:
    void SetUp() override {
        WatchReset();
        FramePaceSetRate(35);
        WatchBegin(kLast, 40, true); // a link's &frame=40, or --frame 40
        const Drive opened = DriveFrom(0);
        ASSERT_EQ(opened.at, 40u);
        ASSERT_EQ(opened.seen, std::vector<uint64_t>{40}) << "the frames on the way are unseen";
    }
    void TearDown() override {
        WatchReset();
        FramePaceSetRate(kFramePaceDefault);
    }
};

// Each control from frame 40, paused: the frame it leaves the walk on, seen
// without the frames between, and whether it ran the walk again.
TEST_F(Watching, EachControlLandsOnItsFrameWithinTheWalk) {
    const struct {
        int command;
        uint64_t frame; // kWatchSeek's
        uint64_t at;
        int runsAgain;
    } kCases[] = {
        {kWatchForward, 0, 41, 0},    {kWatchForward, 0, 42, 0},   {kWatchBack, 0, 41, 1},
        {kWatchJumpOn, 0, 76, 0},     {kWatchJumpBack, 0, 41, 1},  {kWatchLast, 0, kLast, 0},
        {kWatchForward, 0, kLast, 0}, {kWatchJumpOn, 0, kLast, 0}, {kWatchFirst, 0, 0, 1},
        {kWatchBack, 0, 0, 0},        {kWatchJumpBack, 0, 0, 0},   {kWatchSeek, 120, 120, 0},
        {kWatchSeek, 7, 7, 1},        {kWatchJumpOn, 0, 42, 0},
    };
    for (const auto& c : kCases) {
        const uint64_t from = watch.shown;
        ASSERT_EQ(WatchCommand(c.command, c.frame), kWatchChanged) << "command " << c.command;
        const Drive drive = DriveFrom(from);
        EXPECT_EQ(drive.at, c.at) << "command " << c.command << " from " << from;
        EXPECT_EQ(drive.runsAgain, c.runsAgain) << "command " << c.command << " from " << from;
        // The frame held on, and (a step of one forward) the one it left.
        EXPECT_EQ(drive.seen.back(), c.at);
        EXPECT_LE(drive.seen.size(), 2u) << "a jump shows no frame between";
        EXPECT_TRUE(watch.paused);
        EXPECT_FALSE(WatchGoing());
    }
    // A seek out of the walk, or no command, is not heard.
    EXPECT_EQ(WatchCommand(kWatchSeek, kLast + 1), kWatchNotHeard);
    EXPECT_EQ(WatchCommand(kWatchCommandCount, 0), kWatchNotHeard);
    EXPECT_EQ(WatchCommand(-1, 0), kWatchNotHeard);
}

// End pauses on the last frame, the quit not yet taken; playing on from it
// ends the walk.
TEST_F(Watching, EndPausesOnTheLastFrameAndPlayingOnEndsTheWalk) {
    WatchCommand(kWatchPause, 0); // playing
    ASSERT_FALSE(watch.paused);
    WatchCommand(kWatchLast, 0);
    Drive drive = DriveFrom(40);
    EXPECT_EQ(drive.at, kLast);
    EXPECT_FALSE(drive.ended);
    EXPECT_TRUE(watch.paused);
    WatchCommand(kWatchPause, 0);
    drive = DriveFrom(kLast);
    EXPECT_TRUE(drive.ended);
}

TEST_F(Watching, SpeedsStopAtTheirBoundsAndAnUnpacedWalkStaysUnpaced) {
    for (int i = 0; i < 10; ++i) {
        WatchCommand(kWatchFaster, 0);
    }
    EXPECT_EQ(watch.speed, kFastest);
    EXPECT_EQ(FramePaceRate(), 35u << kFastest);
    EXPECT_STREQ(WatchSpeedText(watch.speed), "x8");
    for (int i = 0; i < 10; ++i) {
        WatchCommand(kWatchSlower, 0);
    }
    EXPECT_EQ(watch.speed, kSlowest);
    EXPECT_EQ(FramePaceRate(), 9u); // 35 / 4, rounded
    EXPECT_STREQ(WatchSpeedText(watch.speed), "x1/4");
    EXPECT_EQ(WatchRate(1, kSlowest), 1u) << "at least one frame a second";
    EXPECT_EQ(WatchRate(kFramePaceMax, kFastest), kFramePaceMax);

    FramePaceSetRate(0);
    WatchBegin(kLast, kNoFrame, false);
    WatchCommand(kWatchFaster, 0);
    EXPECT_EQ(FramePaceRate(), 0u);
}

// Commands asked for on the way to a frame wait for it and are done in the
// order asked, a screenshot among them of the frame it was asked after; the
// timeline dragged on the way goes where it was let go.
TEST_F(Watching, WhatIsAskedForOnTheWayWaitsForTheFrameInOrder) {
    ASSERT_EQ(WatchCommand(kWatchJumpOn, 0), kWatchChanged); // to 75
    EXPECT_EQ(WatchNext(), kWatchGoOn);
    EXPECT_TRUE(watch.silent);
    EXPECT_EQ(WatchAfterFrame(41), kWatchOnTheWay);
    EXPECT_EQ(WatchCommand(kWatchScreenshot, 0), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchForward, 0), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchScreenshot, 0), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchSeek, 10), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchSeek, 100), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchScreenshot, 0), kWatchKept);
    Drive drive = DriveFrom(42);
    EXPECT_EQ(drive.shots, (std::vector<uint64_t>{75, 76, 100}));
    EXPECT_EQ(drive.at, 100u);
    EXPECT_EQ(drive.runsAgain, 0) << "the seek to 10 was let go at 100";
    // At rest, a screenshot is of the frame on screen.
    EXPECT_EQ(WatchCommand(kWatchScreenshot, 0), kWatchShootNow);

    // Kept over a run again: back to 20, then two steps forward asked on the way.
    WatchCommand(kWatchSeek, 20);
    EXPECT_EQ(WatchNext(), kWatchRunAgain);
    WatchRunAgain(watch.target);
    EXPECT_EQ(WatchCommand(kWatchForward, 0), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchForward, 0), kWatchKept);
    drive = DriveFrom(0);
    EXPECT_EQ(drive.seen, (std::vector<uint64_t>{20, 21, 22}));
}

// A step asked for while playing, between two frames, is the next frame:
// the walk holds there.
TEST_F(Watching, AStepAskedWhilePlayingHoldsOnTheNextFrame) {
    WatchCommand(kWatchPause, 0);
    EXPECT_EQ(WatchNext(), kWatchGoOn);
    EXPECT_EQ(WatchAfterFrame(41), kWatchShown);
    EXPECT_EQ(WatchNext(), kWatchGoOn);
    WatchCommand(kWatchForward, 0); // heard before frame 42
    const Drive drive = DriveFrom(42);
    EXPECT_EQ(drive.seen, std::vector<uint64_t>{42});
    EXPECT_TRUE(watch.paused);
}

// A long way stopped on the way: paused on the frame after the one reached,
// what waited let go; heard only on the way.
TEST_F(Watching, AStopOnTheWayPausesOnTheNextFrameAndLetsGoWhatWaited) {
    EXPECT_EQ(WatchCommand(kWatchStop, 0), kWatchNotHeard) << "not on the way";
    WatchCommand(kWatchPause, 0);
    WatchCommand(kWatchSeek, 140);
    EXPECT_EQ(WatchNext(), kWatchGoOn);
    EXPECT_EQ(WatchAfterFrame(60), kWatchOnTheWay);
    EXPECT_EQ(WatchCommand(kWatchJumpOn, 0), kWatchKept);
    EXPECT_EQ(WatchCommand(kWatchStop, 0), kWatchChanged);
    const Drive drive = DriveFrom(61);
    EXPECT_EQ(drive.seen, std::vector<uint64_t>{61});
    EXPECT_TRUE(watch.paused);
    EXPECT_FALSE(WatchGoing());
}

TEST_F(Watching, ATakeOverHandsTheWalkOverAndNothingIsWatchedAfter) {
    ASSERT_EQ(WatchCommand(kWatchTakeOver, 0), kWatchChanged);
    EXPECT_EQ(WatchCommand(kWatchForward, 0), kWatchNotHeard) << "asked after T";
    const Drive drive = DriveFrom(40);
    EXPECT_TRUE(drive.tookOver);
    EXPECT_TRUE(watch.tookOver);
    EXPECT_EQ(WatchCommand(kWatchPause, 0), kWatchNotHeard);
    // T asked on the way takes the walk over at the frame it goes to.
    WatchReset();
    WatchBegin(kLast, 90, true);
    EXPECT_EQ(WatchAfterFrame(3), kWatchOnTheWay);
    EXPECT_EQ(WatchCommand(kWatchTakeOver, 0), kWatchKept);
    const Drive there = DriveFrom(4);
    EXPECT_TRUE(there.tookOver);
    EXPECT_EQ(there.at, 90u);
}

// ---------------------------------------------------------------- checkpoints

size_t FrameHash() {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(vgaFrame), kScreenBytes));
}

// A control the watched run gives: at frame AT shown while playing, or (AT
// kNoFrame) when the walk holds.
struct Step {
    uint64_t at;
    int command;
    uint64_t frame; // kWatchSeek's
};

struct RunAgain {};

// The engine's walk of a script, in-process: once straight from its start,
// every frame's hash; once watched, the controls of `steps` given as a side
// gives them, every frame shown (its number and hash).
class Checkpoints : public ::testing::Test {
  protected:
    void SetUp() override {
        data_.CopyDataSet();
        home_ = std::filesystem::current_path();
        ASSERT_EQ(chdir(data_.path().c_str()), 0);
        self = this;
    }
    void TearDown() override {
        frameShownHook = nullptr;
        frameSoundHook = nullptr;
        SoundReset();
        StartFramesHash();
        self = nullptr;
        WatchReset();
        ResetKeyScript();
        std::filesystem::current_path(home_);
        PlatformInit(kFarHeapDefault);
        ResetAll();
    }

    // Runs SCRIPT straight, then watched; returns the watched run's report.
    std::string Run(const std::string& script, uint64_t every) {
        std::string error;
        EXPECT_TRUE(ParseKeyScript(script, "walk", &error)) << error;
        last_ = KeyScriptLastFrame(KeyScriptEndPass());
        Program(Straight);
        WatchReset();
        watch.checkpointEvery = every;
        FramePaceSetRate(0);
        WatchBegin(last_, kNoFrame, false);
        testing::internal::CaptureStdout();
        for (bool again = false;; again = true) {
            if (again) {
                WatchRunAgain(watch.target);
            }
            try {
                Program(Watched);
                break;
            } catch (const RunAgain&) {
                ++runsAgain_;
            }
        }
        return testing::internal::GetCapturedStdout();
    }

    static void Program(void (*hook)(uint64_t)) {
        PlatformInit(kFarHeapDefault);
        ResetAll();
        StartKeyScript(KeyScriptEndPass());
        StartFramesHash();
        SoundReset();
        frameSoundHook = Sound;
        frameShownHook = hook;
        const bool captured = hook == Straight;
        if (captured) {
            testing::internal::CaptureStdout();
        }
        RunProgram();
        if (captured) {
            self->straightReport_ = testing::internal::GetCapturedStdout();
        }
    }

    // Each frame's sound, made before the frame hook from the state the frame
    // was drawn from (as the window and the page make it).
    static void Sound(uint64_t frame) {
        SoundFrame(frame);
        self->sound_ = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(soundSamples),
                             soundSampleCount * kSoundChannels * sizeof(int16_t)));
        if (self->straightSound_.size() == frame) {
            self->straightSound_.push_back(self->sound_);
        }
    }

    static void Straight(uint64_t frame) {
        self->straight_.push_back(FrameHash());
        AddFrameToHash();
        self->straightHashes_.push_back(std::hash<std::string>{}(FramesHashNow()));
        FeedKeyScript(frame);
    }

    static void Watched(uint64_t frame) {
        Checkpoints& t = *self;
        AddFrameToHash(); // every frame, unseen or shown, as the window and the page hash them
        if (WatchAfterFrame(frame) == kWatchOnTheWay) {
            FeedKeyScript(frame);
            return;
        }
        t.seen_.push_back(frame);
        EXPECT_EQ(FrameHash(), t.straight_.at(frame)) << "frame " << frame;
        // The sound and the running hash of the frames go on as the walk's own.
        EXPECT_EQ(t.sound_, t.straightSound_.at(frame)) << "the sound of frame " << frame;
        EXPECT_EQ(std::hash<std::string>{}(FramesHashNow()), t.straightHashes_.at(frame))
            << "the running hash at frame " << frame;
        if (t.next_ < t.steps_.size() && t.steps_[t.next_].at == frame) {
            WatchCommand(t.steps_[t.next_].command, t.steps_[t.next_].frame);
            ++t.next_;
        }
        for (;;) {
            switch (WatchNext()) {
            case kWatchRunAgain:
                throw RunAgain{}; // as the window does: the engine reset, the walk run again
            case kWatchHold:
                if (t.next_ == t.steps_.size()) {
                    WatchCommand(kWatchPause, 0); // play on to the end
                } else {
                    ASSERT_EQ(t.steps_[t.next_].at, kNoFrame) << "held at " << frame;
                    WatchCommand(t.steps_[t.next_].command, t.steps_[t.next_].frame);
                    ++t.next_;
                }
                break;
            case kWatchGoOn:
                FeedKeyScript(watch.shown);
                return;
            default:
                break;
            }
        }
    }

    static Checkpoints* self;
    ScratchDir data_;
    std::filesystem::path home_;
    uint64_t last_ = 0;
    std::vector<size_t> straight_;
    std::vector<size_t> straightSound_;  // each frame's samples (hashed), the straight run's
    std::vector<size_t> straightHashes_; // the running hash's state after each frame (hashed)
    size_t sound_ = 0;                   // the samples of the frame made last (hashed)
    std::string straightReport_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<uint64_t> seen_;
    int runsAgain_ = 0;
};
Checkpoints* Checkpoints::self = nullptr;

// Turning, walking a few steps, darkening and lightening in turn, quitting at
// pass 200: every frame but a few differs from the one before.
const std::string kWalk =
    "0 4b\n50 cb 48\n56 c8 4d\n80 cd 4e\n81 ce 4b\n110 cb 50\n114 d0 4d\n140 cd 4e\n141 ce 4b\n"
    "160 cb 4a\n161 ca 4d\n200 01 81\n";

// Back and forth, to checkpoints, between them, before the first: each frame
// shown is the frame of the straight run, and the run's report is its report.
TEST_F(Checkpoints, GoingBackAndForthByThemShowsTheWalksOwnFrames) {
    steps_ = {
        {120, kWatchSeek, 100},      // back, between checkpoints (96 and 112)
        {110, kWatchSeek, 112},      // forward to a checkpoint's frame
        {115, kWatchSeek, 113},      // back to the frame after a checkpoint
        {118, kWatchBack, 0},        // one frame back (and pause)
        {kNoFrame, kWatchSeek, 190}, // forward where the walk has not been
        {kNoFrame, kWatchSeek, 144}, // back to a checkpoint's frame: from the one before
        {kNoFrame, kWatchSeek, 10},  // before the first checkpoint: run again
        {kNoFrame, kWatchSeek, 180}, // forward past frames been at: from a checkpoint
        {kNoFrame, kWatchSeek, 199}, // on, then play on to the end
    };
    const std::string report = Run(kWalk, 16);
    size_t moved = 0;
    for (size_t i = 1; i < straight_.size(); ++i) {
        moved += straight_[i] != straight_[i - 1] ? 1 : 0;
    }
    EXPECT_GE(moved, straight_.size() - 8) << "frames like the one before";
    EXPECT_EQ(next_, steps_.size());
    EXPECT_EQ(runsAgain_, 1);
    EXPECT_EQ(last_, 200u);
    EXPECT_EQ(seen_.back(), 200u);
    // The frames the controls landed on, in turn.
    std::vector<uint64_t> landed;
    for (size_t i = 1; i < seen_.size(); ++i) {
        if (seen_[i] != seen_[i - 1] + 1) {
            landed.push_back(seen_[i]);
        }
    }
    EXPECT_EQ(landed, (std::vector<uint64_t>{100, 112, 113, 117, 190, 144, 10, 180, 199}));
    // Counted as the straight run counted (the rate line aside).
    EXPECT_EQ(report.substr(0, report.find("Frame rate")),
              straightReport_.substr(0, straightReport_.find("Frame rate")));
    EXPECT_EQ(WatchCheckpointBefore(113), 112u);
    EXPECT_EQ(WatchCheckpointBefore(112), 96u);
    EXPECT_EQ(WatchCheckpointBefore(16), kNoFrame);
}

// A walk longer than the checkpoints kept: at most kCheckpointsMax, close
// together near the frame the walk is at and fewer away from it, and going
// back still shows the walk's own frames.
TEST_F(Checkpoints, AreBoundedAndStayCloseToTheFrameTheWalkIsAt) {
    std::string script;
    for (uint64_t pass = 0; pass < 3000; pass += 40) {
        script += std::to_string(pass) + (pass % 80 == 0 ? " 48\n" : " c8 4b\n") +
                  std::to_string(pass + 5) + " cb\n";
    }
    script += "3000 01 81\n";
    steps_ = {
        {2990, kWatchSeek, 2989},
        {2989, kWatchSeek, 1500},
        {1500, kWatchSeek, 7},
        {7, kWatchSeek, 2995},
    };
    Run(script, 1);
    EXPECT_EQ(next_, steps_.size());
    EXPECT_EQ(WatchCheckpoints(), kCheckpointsMax);
    EXPECT_EQ(WatchCheckpointBefore(3000), 2999u) << "near the walk's frame, every one";
    EXPECT_EQ(WatchCheckpointBefore(2), 1u) << "the first stays";
    EXPECT_GE(WatchCheckpointBefore(1500), 1400u) << "away from it, fewer";
    EXPECT_EQ(seen_.back(), 3000u);
}

} // namespace
