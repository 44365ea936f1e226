// keyboard_test.cpp: the keyboard interrupt handler and its vector.
#include <gtest/gtest.h>

#include <vector>

#include "keyboard/keyboard.h"
#include "platform/platform.h"
#include "support.h"

namespace {

// Feeds raw keyboard bytes through Kbd_Deliver and checks what the handler leaves in scanCode, the
// single byte the main loop sees. The six break codes listed here must end up as 0, and every
// other byte must be stored as it came. The fixture resets the platform and the keyboard first, so
// a test has to call InstallKeyboard before any byte can reach scanCode.
bool IsCommandBreak(unsigned byte) {
    return byte == 0xC8 || byte == 0xD0 || byte == 0xCB || byte == 0xCD || byte == 0xCE ||
           byte == 0xCA;
}

class KeyboardHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PlatformInit(kFarHeapDefault);
        ResetKeyboard();
        // Read after the reset and before any InstallKeyboard, so this is the vector that
        // oldKeyboardVector must hold later and that RestoreKeyboard must put back.
        systemHandler = Kbd_GetVector();
    }
    void TearDown() override { ResetKeyboard(); }

    // The byte the main loop sees after `bytes` arrive in turn.
    static uint8_t After(const std::vector<uint8_t>& bytes) {
        for (const uint8_t byte : bytes) {
            Kbd_Deliver(byte);
        }
        // Each byte overwrites the one before, so the last alone decides: 0x48, 0x4B, 0xCB gives 0
        // although Up is still down.
        return scanCode;
    }

    InterruptHandler systemHandler = nullptr;
};

TEST_F(KeyboardHandlerTest, StoresEveryByteAndClearsTheSixCommandBreaks) {
    InstallKeyboard();
    // The counter is wider than a byte; a uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (unsigned byte = 0; byte < 256; ++byte) {
        Kbd_Deliver(0x55); // something else first, so that a stored 0 is seen
        Kbd_Deliver(static_cast<uint8_t>(byte));
        const unsigned expected = IsCommandBreak(byte) ? 0 : byte;
        EXPECT_EQ(scanCode, expected) << "byte " << byte;
    }
}

TEST_F(KeyboardHandlerTest, InstallSavesTheSystemHandlerAndRestorePutsItBack) {
    EXPECT_EQ(scanCode, 0);
    Kbd_Deliver(0x48);
    EXPECT_EQ(scanCode, 0) << "before InstallKeyboard the system's handler takes the byte";

    InstallKeyboard();
    EXPECT_EQ(oldKeyboardVector, systemHandler);
    EXPECT_EQ(Kbd_GetVector(), &KeyboardHandler);
    Kbd_Deliver(0x4B);
    EXPECT_EQ(scanCode, 0x4B);

    RestoreKeyboard();
    EXPECT_EQ(Kbd_GetVector(), systemHandler);
    Kbd_Deliver(0x4D);
    EXPECT_EQ(scanCode, 0x4B) << "after RestoreKeyboard scanCode keeps its last value";
}

struct Sequence {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t seen;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class KeySequences : public KeyboardHandlerTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(KeySequences, LeaveTheLatestByte) {
    InstallKeyboard();
    EXPECT_EQ(After(GetParam().bytes), GetParam().seen) << GetParam().what;
}

// The 0xE0 prefix is stored like any other byte and then overwritten, so a grey key ends as its
// keypad twin does. With Num Lock on, 0xC8 clears the byte but the closing 0xAA is not one of the
// six and stays.
INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeySequences,
    ::testing::Values(Sequence{"Up held, with auto-repeat", {0x48, 0x48, 0x48}, 0x48},
                      Sequence{"Up released", {0x48, 0xC8}, 0x00},
                      Sequence{"Up held, then Left pressed", {0x48, 0x4B}, 0x4B},
                      Sequence{"Up held, Left pressed and released", {0x48, 0x4B, 0xCB}, 0x00},
                      Sequence{"another key pressed while Up is held", {0x48, 0x1E}, 0x1E},
                      Sequence{"another key released while Up is held", {0x48, 0x9E}, 0x9E},
                      Sequence{"Esc pressed", {0x48, 0x01}, 0x01},
                      Sequence{"Esc released", {0x01, 0x81}, 0x81},
                      Sequence{"Esc released, then Up released", {0x01, 0x81, 0xC8}, 0x00},
                      Sequence{"grey Right: the prefix alone", {0xE0}, 0xE0},
                      Sequence{"grey Right pressed", {0xE0, 0x4D}, 0x4D},
                      Sequence{"grey Right released", {0xE0, 0x4D, 0xE0, 0xCD}, 0x00},
                      Sequence{"grey Up pressed with Num Lock on", {0xE0, 0x2A, 0xE0, 0x48}, 0x48},
                      Sequence{"grey Up released with Num Lock on", {0xE0, 0xC8, 0xE0, 0xAA}, 0xAA},
                      Sequence{"keypad plus released", {0x4E, 0xCE}, 0x00},
                      Sequence{"keypad minus released", {0x4A, 0xCA}, 0x00},
                      Sequence{"main keyboard minus released", {0x0C, 0x8C}, 0x8C},
                      Sequence{"keyboard controller acknowledge", {0xFA}, 0xFA}),
    NamedByWhat());

} // namespace
