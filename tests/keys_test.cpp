// The key table and the bytes each kind of key sends.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/input/keys.h"

namespace {

// Collects what KeyBytes writes into a vector that can be compared whole. KeyBytes returns how
// many bytes it wrote, so only that part of the buffer is copied; zero gives an empty vector.
std::vector<uint8_t> Bytes(const KeyEntry* key, bool pressed, bool repeat = false) {
    uint8_t bytes[kKeyBytesMax];
    const size_t count = KeyBytes(*key, pressed, repeat, bytes);
    return {bytes, bytes + count};
}

// One key under both of its names, with the bytes of a first press and of the release. An empty
// release means the key sends nothing when let go, as with PAUSE.
struct KeyCase {
    const char* sdlName;
    const char* domCode;
    std::vector<uint8_t> press;
    std::vector<uint8_t> release;
};

// The command keys, the main row's = and - (which the key bindings make stand
// for keypad + and -), and one key of each kind.
const KeyCase kKeyCases[] = {
    {"UP", "ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
    {"DOWN", "ArrowDown", {0xE0, 0x50}, {0xE0, 0xD0}},
    {"LEFT", "ArrowLeft", {0xE0, 0x4B}, {0xE0, 0xCB}},
    {"RIGHT", "ArrowRight", {0xE0, 0x4D}, {0xE0, 0xCD}},
    {"ESCAPE", "Escape", {0x01}, {0x81}},
    {"KP_PLUS", "NumpadAdd", {0x4E}, {0xCE}},
    {"KP_MINUS", "NumpadSubtract", {0x4A}, {0xCA}},
    {"EQUALS", "Equal", {0x0D}, {0x8D}},
    {"MINUS", "Minus", {0x0C}, {0x8C}},
    {"A", "KeyA", {0x1E}, {0x9E}},
    {"PRINTSCREEN", "PrintScreen", {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
    {"PAUSE", "Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
};

TEST(KeyTable, BothColumnsSendTheKeysBytes) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.sdlName);
        const KeyEntry* bySdl = FindSdlKey(c.sdlName);
        const KeyEntry* byDom = FindDomKey(c.domCode);
        // Bytes reads through the pointer, so an unknown name must end the test here.
        ASSERT_NE(bySdl, nullptr);
        // The pointers are compared, so both names must lead to the same row, not just to rows
        // with equal bytes.
        ASSERT_EQ(bySdl, byDom);
        EXPECT_EQ(Bytes(bySdl, true), c.press);
        EXPECT_EQ(Bytes(bySdl, false), c.release);
    }
}

TEST(KeyTable, AutoRepeatSendsTheMakeAgainExceptPause) {
    EXPECT_EQ(Bytes(FindDomKey("ArrowUp"), true, true), (std::vector<uint8_t>{0xE0, 0x48}));
    // The first press sends E0 2A E0 37; a repeat sends only the last two of these bytes.
    EXPECT_EQ(Bytes(FindDomKey("PrintScreen"), true, true), (std::vector<uint8_t>{0xE0, 0x37}));
    EXPECT_TRUE(Bytes(FindDomKey("Pause"), true, true).empty());
}

TEST(KeyTable, NamesAreUniqueAndUnknownKeysAreNone) {
    std::set<std::string> sdl;
    std::set<std::string> dom;
    for (size_t i = 0; i < kKeyTableSize; ++i) {
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(sdl.insert(kKeyTable[i].sdlName).second) << kKeyTable[i].sdlName;
        // Rows without a DOM code hold an empty string, which may occur more than once and so is
        // kept out of the check.
        if (kKeyTable[i].domCode[0] != '\0') {
            EXPECT_TRUE(dom.insert(kKeyTable[i].domCode).second) << kKeyTable[i].domCode;
        }
    }
    // An empty name must find nothing, even though rows may have an empty DOM code.
    EXPECT_EQ(FindDomKey(""), nullptr);
    EXPECT_EQ(FindDomKey("AudioVolumeUp"), nullptr);
    EXPECT_EQ(FindSdlKey("NOSUCHKEY"), nullptr);
    EXPECT_EQ(FindDomKey(nullptr), nullptr);
}

} // namespace
