// vga_test.cpp: the VGA module: mode setting, ScreenBuffer, its clear and its display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "vga/vga.h"
#include "view/view.h"

namespace {

// Every test starts with a full far heap, the screen and view reset, and a count of zero. TearDown
// also takes out frameShownHook, so that a hook set by one test is not called during another.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlatformInit(kFarHeapDefault);
        ResetScreen();
        ResetView();
        presents = 0;
    }
    void TearDown() override {
        frameShownHook = nullptr;
        ResetScreen();
        ResetView();
        PlatformInit(kFarHeapDefault);
    }
    // Static so that a hook lambda without captures can count in it.
    static int presents;
};
int ScreenTest::presents = 0;

TEST_F(ScreenTest, InitScreenClearsVideoMemoryAndAllocatesTheBuffer) {
    // Filled with a non-zero pattern first, so the zeros checked below can only come from
    // InitScreen.
    std::memset(vgaFrame, 0x5A, sizeof vgaFrame);
    InitScreen();
    EXPECT_EQ(VideoMemory, vgaFrame);
    ASSERT_NE(ScreenBuffer, nullptr);
    EXPECT_EQ(FarCoreLeft(), kFarHeapDefault - kScreenBytes);
    EXPECT_EQ(FarLiveBlocks(), 1u);
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        ASSERT_EQ(vgaFrame[i], 0) << "byte " << i;
    }
}

// The heap is one byte short of the buffer. EXPECT_EXIT runs InitScreen in a child process, and
// the pattern is anchored at both ends, so the whole message must match.
TEST_F(ScreenTest, InitScreenStopsWhenTheBufferCannotBeHad) {
    FarHeapReset(kScreenBytes - 1);
    EXPECT_EXIT(InitScreen(), ::testing::ExitedWithCode(3),
                "^Assertion failed: ScreenBuffer != NULL, file vga\\.cpp, line 80\n"
                "Abnormal program termination\r\n$");
}

struct Halves {
    uint8_t ceiling;
    uint8_t floor;
};

class ClearTest : public ScreenTest, public ::testing::WithParamInterface<Halves> {};

TEST_P(ClearTest, FillsRows0To99WithTheCeilingAndRows100To199WithTheFloor) {
    InitScreen();
    // 0xA5 is 165, which none of the parameter sets use, so a byte that ClearScreenBuffer misses
    // shows up. The buffer exists only after InitScreen.
    std::memset(ScreenBuffer, 0xA5, kScreenBytes);
    ceilingColour = GetParam().ceiling;
    floorColour = GetParam().floor;
    ClearScreenBuffer();
    for (int y = 0; y < kScreenHeight; ++y) {
        const uint8_t expected = y < 100 ? GetParam().ceiling : GetParam().floor;
        for (int x = 0; x < kScreenWidth; ++x) {
            ASSERT_EQ(ScreenBuffer[y * kScreenWidth + x], expected) << "x " << x << " y " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screen, ClearTest,
                         ::testing::Values(Halves{192, 0}, Halves{220, 14}, Halves{7, 7},
                                           Halves{0, 255}),
                         [](const auto& p) {
                             // Test names must be unique and alphanumeric; the first case becomes
                             // ceiling192floor0.
                             return "ceiling" + std::to_string(p.param.ceiling) + "floor" +
                                    std::to_string(p.param.floor);
                         });

TEST_F(ScreenTest, ShowScreenBufferCopiesTheWholeFrameAndPresentsItOnce) {
    InitScreen();
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        // The i / 320 term moves each row on by 193 modulo 256 instead of 192. With 192 the rows
        // would repeat every four, and a copy off by four rows would pass unnoticed.
        ScreenBuffer[i] = static_cast<uint8_t>(i * 7 + i / 320);
    }
    frameShownHook = [](uint64_t) {
        ++presents;
        // Compared inside the hook, because a check after the call could not tell whether the copy
        // came before the frame was shown.
        EXPECT_EQ(std::memcmp(vgaFrame, ScreenBuffer, kScreenBytes), 0)
            << "the frame is complete when it is shown";
    };
    ShowScreenBuffer();
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(std::memcmp(VideoMemory, ScreenBuffer, kScreenBytes), 0);
}

TEST_F(ScreenTest, SetPaletteLoadsTheDacUnconverted) {
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) {
        // Values stay within 0 to 63, the six-bit range of a VGA DAC, and any scaling to eight
        // bits would make the comparison fail.
        palette[i] = static_cast<uint8_t>(i % 64);
    }
    SetPalette(palette);
    EXPECT_EQ(std::memcmp(vgaDac, palette, sizeof palette), 0);
}

} // namespace
