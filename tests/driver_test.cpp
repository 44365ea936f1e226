// driver_test.cpp: the main loop, its command table and the shut-down, in-process
// on the built data set, with a headless hook that types between frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <vector>

#include "init/init.h"
#include "init/map.h"
#include "init/tables.h"
#include "keyboard/keyboard.h"
#include "main/driver.h"
#include "main/reset_all.h"
#include "pictures/bitmaps.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "raycast/movement.h"
#include "render/renderer.h"
#include "support.h"
#include "vga/vga.h"

namespace {

// Drives the main loop in-process and checks what each pass leaves in the globals. The fixture
// installs two hooks: one delivers scheduled bytes after a frame is shown, the other records the
// state after a pass has dispatched its command and then delivers bytes of its own. A test
// schedules bytes with At and During, calls Run, and compares the recorded passes. The hooks reach
// the running test through one static pointer, set before they are installed. Every schedule must
// end in 0x81, the release of Esc, because that alone ends the loop. The command-table tests skip
// the loop and call the dispatcher directly.
struct PassRecord {
    uint8_t scan;
    int16_t x, y, angle, darkness;
    uint8_t ceiling, floor;
    int32_t stepX, stepY;
};

// The world loaded as RunProgram loads it, the player at its start, and hooks
// that type the bytes given for each frame (delivered right after the frame is
// shown, so before the test that follows it) and record every pass.
class MainLoop : public ::testing::Test {
  protected:
    // Bounds a test whose schedule never ends the loop, so that it fails instead of hanging.
    static constexpr uint64_t kFrameLimit = 5000;

    void SetUp() override {
        data_.CopyDataSet();
        home_ = std::filesystem::current_path();
        ASSERT_EQ(chdir(data_.path().c_str()), 0);
        PlatformInit(kFarHeapDefault);
        ResetAll();
        // Read before StartUp, which installs the program's own handler; the shut-down test
        // expects this one back.
        systemHandler_ = Kbd_GetVector();
        StartUp();
        PlaceAtStart();
        self = this;
        frameShownHook = OnFrame;
        headlessPassHook = OnPass;
    }

    void TearDown() override {
        // The hooks go first: they dereference self, so no frame or pass may reach them once it is
        // null.
        frameShownHook = nullptr;
        headlessPassHook = nullptr;
        self = nullptr;
        // A test that called Stop has already shut the program down, and a second ShutDown must
        // not follow.
        if (!shutDown_) {
            ShutDown();
        }
        std::filesystem::current_path(home_);
        PlatformInit(kFarHeapDefault);
        ResetAll();
    }

    // Bytes that arrive right after frame `frame` (0: the first frame) is shown.
    void At(uint64_t frame, std::vector<uint8_t> bytes) {
        // Appends, so bytes from several calls for the same frame arrive in the order of the
        // calls.
        auto& slot = afterFrame_[frame];
        slot.insert(slot.end(), bytes.begin(), bytes.end());
    }
    // Bytes that arrive during pass `pass`, after its dispatch.
    void During(uint64_t pass, std::vector<uint8_t> bytes) {
        auto& slot = duringPass_[pass];
        slot.insert(slot.end(), bytes.begin(), bytes.end());
    }

    // The first frame, then the loop; the state of each pass is in passes.
    void Run() {
        // Shows frame 0, which delivers the At(0) bytes before the loop's first test. Pass p then
        // shows frame p + 1, so bytes given to At(n) are first seen by pass n.
        CastFrame();
        RunLoop();
    }
    void Stop() {
        ShutDown();
        shutDown_ = true;
    }

    std::vector<PassRecord> passes;
    InterruptHandler systemHandler_ = nullptr;

  private:
    // An index with no entry delivers nothing; the bytes of one entry go in back to back, with no
    // pass between them.
    static void Deliver(const std::map<uint64_t, std::vector<uint8_t>>& slots, uint64_t at) {
        const auto found = slots.find(at);
        if (found != slots.end()) {
            for (const uint8_t byte : found->second) {
                Kbd_Deliver(byte);
            }
        }
    }
    static void OnFrame(uint64_t frame) {
        if (frame >= kFrameLimit) {
            ADD_FAILURE() << "the loop did not end; Esc released to stop it";
            // Returning right after the release keeps a scheduled byte from replacing it before
            // the loop's test.
            Kbd_Deliver(0x81);
            return;
        }
        Deliver(self->afterFrame_, frame);
    }
    static void OnPass(uint8_t scan) {
        self->passes.push_back({scan, playerX, playerY, playerAngle, darkness, ceilingColour,
                                floorColour, stepX, stepY});
        // The record is already appended, so size() - 1 is the zero-based number of the current
        // pass.
        Deliver(self->duringPass_, self->passes.size() - 1);
    }

    static MainLoop* self;
    ScratchDir data_;
    std::filesystem::path home_;
    std::map<uint64_t, std::vector<uint8_t>> afterFrame_;
    std::map<uint64_t, std::vector<uint8_t>> duringPass_;
    bool shutDown_ = false;
};
MainLoop* MainLoop::self = nullptr;

TEST_F(MainLoop, KeypadPlusStopsAtItsLimitAndKeypadMinusWalksBack) {
    At(0, {0x4E});
    // Pass 10 is the first to see 0x4A: the release byte 0xCE is replaced before the loop reads
    // it.
    At(10, {0xCE, 0x4A});
    At(20, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 20u);
    EXPECT_EQ(frameCount, 20);
    for (int p = 0; p < 20; ++p) {
        // Up one step a pass to 7, reached in pass 6 and held through pass 9; then down from 6 in
        // pass 10 to 0 in pass 16, where it stays.
        const int steps = p < 10 ? std::min(p + 1, 7) : std::max(7 - (p - 9), 0);
        EXPECT_EQ(passes[p].darkness, steps) << "pass " << p;
        EXPECT_EQ(passes[p].ceiling, 192 + 4 * steps) << "pass " << p;
        EXPECT_EQ(passes[p].floor, 2 * steps) << "pass " << p;
    }
}

TEST_F(MainLoop, KeypadMinusAtTheStartChangesNothing) {
    At(0, {0x4A});
    At(5, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 5u);
    for (const PassRecord& pass : passes) {
        EXPECT_EQ(pass.scan, 0x4A);
        EXPECT_EQ(pass.darkness, 0);
        EXPECT_EQ(pass.ceiling, 192);
        EXPECT_EQ(pass.floor, 0);
    }
}

TEST_F(MainLoop, TheFloorColourStartsFromItsBaseWhenTheLoopStarts) {
    // Any value other than the base will do; with Esc released at once no pass runs, so no command
    // can have put the base back.
    floorColour = 6;
    At(0, {0x81});
    Run();
    EXPECT_EQ(floorColour, floorColourBase);
}

// The direction is the sign applied to the 32 angle units of one pass.
struct Turn {
    const char* what;
    uint8_t key;
    int direction;
};

class Turning : public MainLoop, public ::testing::WithParamInterface<Turn> {};

// Sixty passes of one key: every angle on the way, a full turn back to 0, and
// the direction vector of each new angle.
TEST_P(Turning, SixtyPassesMakeAFullTurnThroughZero) {
    const int32_t startX = stepX;
    const int32_t startY = stepY;
    At(0, {GetParam().key});
    At(60, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 60u);
    for (int p = 0; p < 60; ++p) {
        // C++ keeps the sign of the dividend in %, hence the second step: Left in pass 0 gives
        // -32, then 1888; in pass 59 it gives -1920, then 0.
        const int expected = ((GetParam().direction * 32 * (p + 1)) % 1920 + 1920) % 1920;
        EXPECT_EQ(passes[p].angle, expected) << "pass " << p;
    }
    EXPECT_EQ(passes.front().angle, GetParam().direction < 0 ? 1888 : 32);
    EXPECT_EQ(playerAngle, 0);
    EXPECT_EQ(stepX, startX);
    EXPECT_EQ(stepY, startY);
    // SetDirection overwrites stepX and stepY, so this check must follow the comparison with the
    // starting vector. For Right the sampled angles are 32, 480, 960 and 0.
    for (int p : {0, 14, 29, 59}) {
        SetDirection(passes[p].angle);
        EXPECT_EQ(passes[p].stepX, stepX) << "pass " << p;
        EXPECT_EQ(passes[p].stepY, stepY) << "pass " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Turning,
                         ::testing::Values(Turn{"Left", 0x4B, -1}, Turn{"Right", 0x4D, +1}),
                         NamedByWhat());

TEST_F(MainLoop, RightFrom1888GivesZero) {
    At(0, {0x4B});
    At(1, {0x4D});
    At(2, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].angle, 1888);
    EXPECT_EQ(passes[1].angle, 0);
}

TEST_F(MainLoop, EscPressedStopsTheCommandButDoesNotQuit) {
    At(0, {0x4B});
    At(3, {0x01});
    At(6, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 6u);
    EXPECT_EQ(frameCount, 6);
    for (int p = 3; p < 6; ++p) {
        EXPECT_EQ(passes[p].scan, 0x01);
        // Passes 0 to 2 turn left to 1824, and the angle then holds while 0x01 is the stored code.
        EXPECT_EQ(passes[p].angle, 1920 - 3 * 32);
    }
}

TEST_F(MainLoop, EscReleasedAsTheLoopStartsRunsNoPass) {
    At(0, {0x81});
    Run();
    EXPECT_TRUE(passes.empty());
    EXPECT_EQ(frameCount, 0);
}

TEST_F(MainLoop, EscReleasedDuringAPassEndsTheLoopAfterThatPassIsCounted) {
    At(0, {0x4D});
    During(0, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].angle, 32);
    EXPECT_EQ(frameCount, 1);
}

struct AfterRelease {
    const char* what;
    uint8_t byte;
};

class ByteAfterTheRelease : public MainLoop, public ::testing::WithParamInterface<AfterRelease> {};

TEST_P(ByteAfterTheRelease, ReplacesItBeforeTheTestAndTheLoopGoesOn) {
    // Both bytes arrive after frame 0, before the loop's first test, so only the second is there
    // to be read. The lone release after frame 3 then ends the loop.
    At(0, {0x81, GetParam().byte});
    At(3, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(frameCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, ByteAfterTheRelease,
                         ::testing::Values(AfterRelease{"another key", 0x1E},
                                           AfterRelease{"Up released (stored as 0)", 0xC8},
                                           AfterRelease{"a prefix", 0xE0}),
                         NamedByWhat());

TEST_F(MainLoop, EachPassDispatchesTheByteItReadsAndTheTestReadsAfresh) {
    // Left arrives after pass 0's dispatch: pass 0 does nothing, pass 1 turns.
    During(0, {0x4B});
    At(2, {0x81});
    Run();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].scan, 0x00);
    EXPECT_EQ(passes[0].angle, 0);
    EXPECT_EQ(passes[1].scan, 0x4B);
    EXPECT_EQ(passes[1].angle, 1888);
}

TEST_F(MainLoop, TheFrameCounterWrapsAfter65535) {
    // Three passes count 65535, 0, 1. The schedule still counts from 0, because the frame number
    // passed to the hook does not follow this variable.
    frameCount = 65534;
    At(3, {0x81});
    Run();
    EXPECT_EQ(passes.size(), 3u);
    EXPECT_EQ(frameCount, 1);
}

TEST_F(MainLoop, ShutDownFreesEveryBlockAndGivesTheKeyboardBack) {
    // Without live blocks and the program's handler in place here, the checks after the shut-down
    // would prove nothing.
    EXPECT_GT(FarLiveBlocks(), 0u);
    EXPECT_EQ(Kbd_GetVector(), &KeyboardHandler);
    At(2, {0x81});
    Run();
    // Shuts down inside the test so the results can be examined before TearDown resets the
    // platform.
    Stop();
    EXPECT_EQ(FarLiveBlocks(), 0u);
    EXPECT_EQ(FarCoreLeft(), kFarHeapDefault);
    EXPECT_EQ(Kbd_GetVector(), systemHandler_);
    Kbd_Deliver(0x48);
    EXPECT_EQ(scanCode, 0x81) << "the system's handler has the keyboard again";
    EXPECT_EQ(ScreenBuffer, nullptr);
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(sinTable, nullptr);
    for (int i = 1; i <= kWallTextures; ++i) {
        EXPECT_EQ(wallTextures[i], nullptr) << "texture " << i;
    }
}

// The dispatch of one scan code, from the state the loop starts in.
class CommandTable : public MainLoop {
  protected:
    // Everything a command may change; the defaulted comparison covers all eight fields.
    struct State {
        int16_t x, y, angle, darkness;
        uint8_t ceiling, floor;
        int32_t stepX, stepY;
        bool operator==(const State&) const = default;
    };
    static State Now() {
        return {playerX, playerY, playerAngle, darkness, ceilingColour, floorColour, stepX, stepY};
    }
    static void Restore(const State& s) {
        playerX = s.x;
        playerY = s.y;
        playerAngle = s.angle;
        darkness = s.darkness;
        ceilingColour = s.ceiling;
        floorColour = s.floor;
        // The step vector is derived from the angle, not copied, so Restore is exact only for a
        // state whose vector matches its angle.
        SetDirection(playerAngle);
    }
};

TEST_F(CommandTable, EveryOtherByteIsNoCommand) {
    // One snapshot serves all 250 bytes: the state is never restored between them, so a change
    // made by any byte fails at that byte.
    const State start = Now();
    for (unsigned byte = 0; byte < 256; ++byte) {
        if (byte == 0x48 || byte == 0x50 || byte == 0x4B || byte == 0x4D || byte == 0x4E ||
            byte == 0x4A) {
            continue;
        }
        DispatchCommand(static_cast<uint8_t>(byte));
        ASSERT_TRUE(Now() == start) << "byte " << byte;
    }
}

TEST_F(CommandTable, UpAndDownTakeOneStepEach) {
    const State start = Now();
    for (const auto& [code, step] :
         {std::pair{uint8_t{0x48}, &StepForward}, std::pair{uint8_t{0x50}, &StepBackward}}) {
        // The direct call and the dispatch must both begin from the same state, hence a Restore
        // before each; the second also undoes the previous code's step.
        Restore(start);
        step();
        const State stepped = Now();
        Restore(start);
        DispatchCommand(code);
        EXPECT_TRUE(Now() == stepped) << "code " << int{code};
    }
}

} // namespace
