// keys.cpp: the key table's rows and the bytes of each kind of key.
#include "platform/input/keys.h"

#include <strings.h>

#include <cstring>

#include "platform/input/keytable.h"

// Expands the key list into the one table the lookups search, and forms the bytes a row sends.
// Rows are handed out as pointers into that table, so callers can recover a row's index by
// subtraction.
#define RAYWALK_KEY_ROW(sdl, name, dom, code, kind) {#sdl, name, dom, code, kind},
const KeyEntry kKeyTable[] = {RAYWALK_KEYS(RAYWALK_KEY_ROW)};
#undef RAYWALK_KEY_ROW
const size_t kKeyTableSize = sizeof kKeyTable / sizeof kKeyTable[0];

// The buffer must hold kKeyBytesMax bytes, which Pause fills. The Up arrow gives E0 48 on press
// and E0 C8 on release; a Pause release gives a count of 0.
size_t KeyBytes(const KeyEntry& key, bool pressed, bool repeat, uint8_t bytes[kKeyBytesMax]) {
    const uint8_t code = pressed ? key.code : static_cast<uint8_t>(key.code | 0x80);
    size_t count = 0;
    const auto put = [&](uint8_t byte) { bytes[count++] = byte; };
    switch (key.kind) {
    case kPlain:
        put(code);
        break;
    case kExtended:
        put(0xE0);
        put(code);
        break;
    case kPrintScrn:
        if (!pressed) {
            put(0xE0), put(0xB7), put(0xE0), put(0xAA);
        } else if (repeat) {
            put(0xE0), put(0x37);
        } else {
            put(0xE0), put(0x2A), put(0xE0), put(0x37);
        }
        break;
    case kPause:
        if (pressed && !repeat) {
            put(0xE1), put(0x1D), put(0x45), put(0xE1), put(0x9D), put(0xC5);
        }
        break;
    }
    return count;
}

namespace {

const KeyEntry* FindBy(const char* name, const char* KeyEntry::*field, bool anyCase = false) {
    // Rows lacking a name or browser code hold an empty string, which an empty search would match.
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    for (size_t i = 0; i < kKeyTableSize; ++i) {
        const char* own = kKeyTable[i].*field;
        if ((anyCase ? strcasecmp(own, name) : std::strcmp(own, name)) == 0) {
            return &kKeyTable[i];
        }
    }
    return nullptr;
}

} // namespace

const KeyEntry* FindDomKey(const char* domCode) {
    return FindBy(domCode, &KeyEntry::domCode);
}

const KeyEntry* FindSdlKey(const char* sdlName) {
    return FindBy(sdlName, &KeyEntry::sdlName);
}

// All names are tried before any enumerator; "kp_plus" is found only by the second search.
const KeyEntry* FindNamedKey(const char* name) {
    const KeyEntry* key = FindBy(name, &KeyEntry::name, true);
    return key != nullptr ? key : FindBy(name, &KeyEntry::sdlName, true);
}

// The comma key becomes "COMMA", which FindNamedKey reads back.
const char* KeySettingName(const KeyEntry& key) {
    return key.name[0] != '\0' && std::strcmp(key.name, ",") != 0 ? key.name : key.sdlName;
}
