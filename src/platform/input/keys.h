// keys.h: the bytes a key of a PC keyboard sends to the keyboard controller.
//
// The backends look each key event up in the one key table (keytable.h) and
// deliver the bytes KeyBytes forms for it, one at a time, through Kbd_Deliver.
#pragma once

#include <cstddef>
#include <cstdint>

// How a key's bytes are formed from its code.
enum KeyKind : uint8_t {
    kPlain,     // make m, break m + 0x80
    kExtended,  // 0xE0 before each make and break
    kPrintScrn, // E0 2A E0 37 / E0 B7 E0 AA (E0 37 on auto-repeat)
    kPause,     // E1 1D 45 E1 9D C5 on press, nothing on release or repeat
};

// One row of the key table.
struct KeyEntry {
    const char* sdlName; // SDL scancode enumerator without SDL_SCANCODE_
    const char* name;    // SDL_GetScancodeName's name, "" for none
    const char* domCode; // KeyboardEvent.code, "" for none
    uint8_t code;        // set-1 make code
    KeyKind kind;
};

inline constexpr size_t kKeyBytesMax = 6;

// Writes into `bytes` what the key sends on a press (`pressed`, with `repeat`
// for an auto-repeat) or a release; returns how many bytes (0..6).
size_t KeyBytes(const KeyEntry& key, bool pressed, bool repeat, uint8_t bytes[kKeyBytesMax]);

// The rows of the key table, in its order.
extern const KeyEntry kKeyTable[];
extern const size_t kKeyTableSize;

// The row of a browser key code, or nullptr for a key the table lacks.
const KeyEntry* FindDomKey(const char* domCode);
// The row of an SDL scancode's enumerator (without SDL_SCANCODE_), or nullptr.
const KeyEntry* FindSdlKey(const char* sdlName);
// The row of a key named as the settings name keys: SDL_GetScancodeName's name
// ("Up", "Keypad +", "W") or the enumerator ("KP_PLUS"), in any case; nullptr
// for an unknown name.
const KeyEntry* FindNamedKey(const char* name);
// What the settings call a key: SDL's name, or the enumerator where SDL has
// none or its name would not survive a comma-separated list (",").
const char* KeySettingName(const KeyEntry& key);
