// watch_test.cpp: the machine of watching a played walk (common/watch.h),
// driven as the window and the page drive it, without either: steps, jumps
// and the timeline within the walk's frames, the speeds' bounds, End on the
// last frame, what is asked for on the way, a take-over.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/watch.h"
#include "platform/frame_pace.h"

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
            default: // kWatchGoOn
                if (f == kLast) {
                    drive.ended = true;
                    return drive;
                }
                ++f;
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
    EXPECT_EQ(WatchCommand(kWatchCommands, 0), kWatchNotHeard);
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

} // namespace
