// key_delivery_test.cpp: when the live keys' bytes reach the program's
// handler, frame by frame, on the headless machine: the rules of the one key
// queue that the window and the page share, and of the frame hook's typing.
// A frame is what a retrace wait and a present do: the frame starts, its key
// events come, the queue gives what the frame may take, the frame is shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "case_names.h"

#include "platform/input/key_bindings.h"
#include "platform/input/key_delivery.h"
#include "platform/input/keys.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum EventKind {
    kKey,       // a key of the keyboard pressed (again: an auto-repeat) or released
    kPad,       // a controller's input standing for the key
    kFocusLost, // the window or the page lost the focus
    kClose,     // the window's close
    kInstall,   // the program installs its keyboard handler
};

struct Event {
    EventKind kind;
    const char* key = nullptr; // SDL name of the key
    bool down = false;
};

Event Down(const char* key) {
    return {kKey, key, true};
}
Event Up(const char* key) {
    return {kKey, key, false};
}

struct DeliveryCase {
    const char* what;
    std::vector<std::vector<Event>> frames; // the events during each frame
    std::vector<Bytes> bytes;               // what the handler got in each frame
    Bytes hookTypes = {};                   // typed from the frame hook after each frame
    bool installed = true;                  // the handler on before the first frame
};

void PrintTo(const DeliveryCase& c, std::ostream* out) {
    *out << c.what;
}

Bytes got;                                          // by the program's handler
std::vector<std::pair<uint64_t, uint8_t>> recorded; // by the key-byte hook
const Bytes* hookTypes = nullptr;

void Handler() {
    got.push_back(static_cast<uint8_t>(keyboardPort));
}

// Up held with its auto-repeat, `makes` makes in one frame, then `last`.
std::vector<Event> UpRepeatedThen(int makes, Event last) {
    std::vector<Event> events(static_cast<size_t>(makes), Down("UP"));
    events.push_back(last);
    return events;
}
Bytes UpMakesThen(int makes, Bytes last) {
    Bytes bytes;
    for (int i = 0; i < makes; ++i) {
        bytes.insert(bytes.end(), {0xE0, 0x48});
    }
    bytes.insert(bytes.end(), last.begin(), last.end());
    return bytes;
}

const DeliveryCase kCases[] = {
    {"a key held for frames sends its make and later its break",
     {{Down("UP")}, {Down("UP")}, {}, {Up("UP")}},
     {{0xE0, 0x48}, {0xE0, 0x48}, {}, {0xE0, 0xC8}}},
    {"a tap within one frame acts once, its release in the next frame",
     {{Down("LEFT"), Up("LEFT"), Down("EQUALS")}, {}, {Up("EQUALS")}},
     {{0xE0, 0x4B}, {0xE0, 0xCB, 0x4E}, {0xCE}}},
    {"nothing follows the Esc release in its frame",
     {{Down("ESCAPE")}, {Up("ESCAPE"), Down("UP")}, {}},
     {{0x01}, {0x81}, {0xE0, 0x48}}},
    {"the close is Esc pressed and released in one frame",
     {{Down("UP"), {kClose}}},
     {{0xE0, 0x48, 0x01, 0x81}}},
    {"two keys of one code release it when both are up",
     {{Down("UP"), Down("W")}, {Up("UP")}, {Up("W")}},
     {{0xE0, 0x48, 0xE0, 0x48}, {}, {0xE0, 0xC8}}},
    {"a key and a controller input of one code release it when both are up",
     {{Down("UP"), {kPad, "UP", true}}, {Up("UP")}, {{kPad, "UP", false}}},
     {{0xE0, 0x48, 0xE0, 0x48}, {}, {0xE0, 0xC8}}},
    {"losing the focus releases the held keys but not Esc",
     {{Down("ESCAPE"), Down("RIGHT"), {kPad, "DOWN", true}}, {{kFocusLost}}, {Up("ESCAPE")}},
     {{0x01, 0xE0, 0x4D, 0xE0, 0x50}, {0xE0, 0xCD, 0xE0, 0xD0}, {0x81}}},
    {"a full queue is delivered at once, and the event that found it full after it",
     {UpRepeatedThen(512, Down("LEFT"))},
     {UpMakesThen(512, {0xE0, 0x4B})}},
    {"bytes before the handler is installed go to the system's",
     {{Down("UP")}, {{kInstall}}, {Up("UP")}},
     {{}, {}, {0xE0, 0xC8}},
     {},
     false},
    {"what the frame hook types follows the frame's keys",
     {{Down("UP")}, {}},
     {{0xE0, 0x48, 0x39}, {0x39}},
     {0x39}},
    {"what the frame hook types in the frame of the Esc release is not heard",
     {{Down("ESCAPE")}, {Up("ESCAPE")}, {}},
     {{0x01, 0x39}, {0x81}, {0x39}},
     {0x39}},
};

class KeyDelivery : public ::testing::TestWithParam<DeliveryCase> {
  protected:
    void SetUp() override {
        KeyBindingsReset();
        PlatformInit(kFarHeapDefault);
        got.clear();
        recorded.clear();
    }
    void TearDown() override { PlatformInit(kFarHeapDefault); }
};

TEST_P(KeyDelivery, EachFrameGetsItsBytes) {
    const DeliveryCase& c = GetParam();
    ASSERT_EQ(c.frames.size(), c.bytes.size()) << "a case gives the bytes of each frame";
    if (c.installed) {
        Kbd_SetVector(Handler);
    }
    keyByteHook = [](uint64_t pass, uint8_t byte) { recorded.emplace_back(pass, byte); };
    hookTypes = &c.hookTypes;
    frameShownHook = [](uint64_t) {
        for (const uint8_t byte : *hookTypes) {
            Kbd_Deliver(byte);
        }
    };
    const std::unique_ptr<bool[]> padHeld(new bool[kKeyTableSize]()); // the controller's inputs
    std::vector<std::pair<uint64_t, uint8_t>> live; // the bytes the live keys gave, by pass
    for (size_t frame = 0; frame < c.frames.size(); ++frame) {
        got.clear();
        KeyStartFrame();
        for (const Event& event : c.frames[frame]) {
            const KeyEntry* key = event.key != nullptr ? FindSdlKey(event.key) : nullptr;
            switch (event.kind) {
            case kKey:
                KeyPress(key, event.down);
                break;
            case kPad:
                KeySetHeld(&padHeld[key - kKeyTable], key, event.down);
                break;
            case kFocusLost:
                KeyReleaseAll(true);
                for (size_t row = 0; row < kKeyTableSize; ++row) {
                    if (kKeyTable[row].code != 0x01) {
                        KeySetHeld(&padHeld[row], &kKeyTable[row], false);
                    }
                }
                break;
            case kClose:
                KeySendClose();
                break;
            case kInstall:
                Kbd_SetVector(Handler);
                break;
            }
        }
        KeyDeliverQueued();
        for (const uint8_t byte : got) {
            live.emplace_back(frame, byte);
        }
        Vid_Present();
        EXPECT_EQ(got, c.bytes[frame]) << "frame " << frame;
    }
    if (c.hookTypes.empty()) {
        EXPECT_EQ(recorded, live) << "the key-byte hook hears each byte the handler got, with "
                                     "the frames shown before it";
    }
}

INSTANTIATE_TEST_SUITE_P(Rule, KeyDelivery, ::testing::ValuesIn(kCases), NamedByWhat());

} // namespace
