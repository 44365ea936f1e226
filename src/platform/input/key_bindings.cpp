// key_bindings.cpp: the keys and pad inputs of each command (key_bindings.h).
#include "platform/input/key_bindings.h"

#include <array>
#include <cstring>

namespace {

// Keeps which keys and pad inputs stand for which command, in flat tables with one cell per key
// row or pad input. Binding overwrites whatever the cell held, so an input never needs to be
// unbound first, while one command may fill many cells. Names resolve to commands and inputs by
// linear search, the bind and clear calls edit the cells, and the lookups turn a cell back into a
// command number or the key row whose bytes go out. The tables are shared by all these calls and
// are filled with the defaults during static initialization.
struct CommandInfo {
    const char* name;
    const char* key; // the key whose bytes the command sends (its enumerator)
};
// Indexed by Command, so the rows must keep the enumerators' order. A null key marks a command
// that sends no bytes.
constexpr CommandInfo kCommandInfo[kCommands] = {
    {"up", "UP"},       {"down", "DOWN"},        {"left", "LEFT"},
    {"right", "RIGHT"}, {"lighter", "KP_PLUS"},  {"darker", "KP_MINUS"},
    {"quit", "ESCAPE"}, {"screenshot", nullptr}, {"fullscreen", nullptr},
    {"sound", nullptr}, {"where", nullptr},
};

// Indexed by PadInput, in the enumerators' order. One name too few would leave a null at the end,
// which FindPadInput would hand to strcmp.
constexpr const char* kPadInputNames[kPadInputs] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "-leftx",
    "+leftx",
    "-lefty",
    "+lefty",
    "-rightx",
    "+rightx",
    "-righty",
    "+righty",
    "lefttrigger",
    "righttrigger",
};

constexpr int kNone = -1;

// The byte command of each row of the key table, and its window command
// pressed without Alt ([0]) and with it ([1]); the table has fewer rows than 256.
std::array<int8_t, 256> byteCommand;
std::array<int8_t, 256> windowCommand[2];
std::array<int8_t, kPadInputs> padCommand;

// Valid only for a pointer into kKeyTable itself; a null or the address of a copied entry gives a
// meaningless index.
size_t RowOf(const KeyEntry* key) {
    return static_cast<size_t>(key - kKeyTable);
}

// Relies on the byte commands coming first in the enum. The lower bound turns away kNone, which
// callers pass straight from an empty cell.
bool SendsBytes(int command) {
    return command >= 0 && command < kByteCommands;
}

// Whether a key's own code is one the program reads as a command.
bool IsCommandCode(const KeyEntry* key) {
    for (int c = 0; c < kByteCommands; ++c) {
        const KeyEntry* own = CommandKey(static_cast<Command>(c));
        // The E0 prefix plays no part in the comparison, so keypad 2 (50) matches the Down arrow
        // (E0 50).
        if (own != nullptr && (own->code & 0x7F) == (key->code & 0x7F)) {
            return true;
        }
    }
    return false;
}

// The name must be in the key table, since KeyBind takes the row of whatever FindSdlKey returns.
void BindDefaultKey(Command command, const char* sdlName, bool alt = false) {
    KeyBind(command, FindSdlKey(sdlName), alt);
}

// The start state is the defaults.
[[maybe_unused]] const bool defaultsSet = (KeyBindingsReset(), true);

} // namespace

const char* CommandName(Command command) {
    return kCommandInfo[command].name;
}

int FindCommand(const char* name) {
    for (int c = 0; c < kCommands; ++c) {
        if (std::strcmp(kCommandInfo[c].name, name) == 0) {
            return c;
        }
    }
    return kNone;
}

const KeyEntry* CommandKey(Command command) {
    const char* key = kCommandInfo[command].key;
    return key != nullptr ? FindSdlKey(key) : nullptr;
}

void KeyBindingsReset() {
    // Emptied first, or keys bound since the last reset that are not among the defaults would keep
    // their commands.
    byteCommand.fill(kNone);
    for (auto& commands : windowCommand) {
        commands.fill(kNone);
    }
    padCommand.fill(kNone);
    for (const char* key : {"UP", "KP_8", "W"}) {
        BindDefaultKey(kCommandUp, key);
    }
    for (const char* key : {"DOWN", "KP_2", "S"}) {
        BindDefaultKey(kCommandDown, key);
    }
    for (const char* key : {"LEFT", "KP_4", "A"}) {
        BindDefaultKey(kCommandLeft, key);
    }
    for (const char* key : {"RIGHT", "KP_6", "D"}) {
        BindDefaultKey(kCommandRight, key);
    }
    BindDefaultKey(kCommandLighter, "KP_PLUS");
    BindDefaultKey(kCommandLighter, "EQUALS");
    BindDefaultKey(kCommandDarker, "KP_MINUS");
    BindDefaultKey(kCommandDarker, "MINUS");
    BindDefaultKey(kCommandQuit, "ESCAPE");
    BindDefaultKey(kCommandScreenshot, "F12");
    // Goes into the Alt table only, so Return alone stands for no window command.
    BindDefaultKey(kCommandFullscreen, "RETURN", true);
    BindDefaultKey(kCommandSound, "M");
    BindDefaultKey(kCommandWhere, "L");
    const std::pair<Command, PadInput> pads[] = {
        {kCommandUp, kPadDpadUp},
        {kCommandUp, kPadLeftYMinus},
        {kCommandDown, kPadDpadDown},
        {kCommandDown, kPadLeftYPlus},
        {kCommandLeft, kPadDpadLeft},
        {kCommandLeft, kPadLeftXMinus},
        {kCommandRight, kPadDpadRight},
        {kCommandRight, kPadLeftXPlus},
        {kCommandLighter, kPadRightShoulder},
        {kCommandLighter, kPadRightTrigger},
        {kCommandDarker, kPadLeftShoulder},
        {kCommandDarker, kPadLeftTrigger},
        {kCommandQuit, kPadBack},
        {kCommandQuit, kPadStart},
        {kCommandScreenshot, kPadY},
    };
    for (const auto& [command, input] : pads) {
        PadBind(command, input);
    }
}

// A cleared key falls under KeySendsAs's rule for unbound keys: once Up is cleared, W sends its
// own 11 and the Up arrow nothing.
void KeyBindingsClear(Command command) {
    for (auto* commands : {&byteCommand, &windowCommand[0], &windowCommand[1]}) {
        for (int8_t& c : *commands) {
            if (c == command) {
                c = kNone;
            }
        }
    }
}

void PadBindingsClear(Command command) {
    for (int8_t& c : padCommand) {
        if (c == command) {
            c = kNone;
        }
    }
}

// Byte and window commands sit in separate tables, so one key can hold both: F12 bound to Up sends
// Up's bytes and still stands for screenshot.
const char* KeyBind(Command command, const KeyEntry* key, bool alt) {
    if (alt && SendsBytes(command)) {
        return "only screenshot, fullscreen, sound and where take Alt+";
    }
    // The key is taken from the command it stood for, if any; a key that now
    // sends bytes no longer stands for sound or where, whose keys send none.
    const size_t row = RowOf(key);
    // Only the table without Alt is touched: giving M to Up removes sound from M but leaves a
    // binding on Alt+M.
    if (SendsBytes(command) && KeyOwnCommand(key, false) >= 0) {
        windowCommand[0][row] = kNone;
    }
    (SendsBytes(command) ? byteCommand : windowCommand[alt ? 1 : 0])[row] =
        static_cast<int8_t>(command);
    return nullptr;
}

const KeyEntry* KeySendsAs(const KeyEntry* key) {
    if (key == nullptr) {
        return nullptr;
    }
    const int command = byteCommand[RowOf(key)];
    if (SendsBytes(command)) {
        // Keypad 8 bound to Left sends the Left arrow's E0 4B, since 48 and 4B differ.
        const KeyEntry* own = CommandKey(static_cast<Command>(command));
        // A key whose own code is the command's keeps its own bytes (keypad 8
        // sends 48, the Up arrow E0 48: the program reads both as Up).
        return own == nullptr || (own->code & 0x7F) == (key->code & 0x7F) ? key : own;
    }
    // Window bindings are not consulted: F12 sends its own 58. An unbound Up arrow is silenced,
    // because its 48 would be read as Up.
    return IsCommandCode(key) ? nullptr : key;
}

int KeyWindowCommand(const KeyEntry* key, bool alt) {
    if (key == nullptr) {
        return kNone;
    }
    return windowCommand[alt ? 1 : 0][RowOf(key)];
}

// Screenshot and fullscreen come back as -1 here, which keeps them apart from the commands whose
// keys are withheld from the program.
int KeyOwnCommand(const KeyEntry* key, bool alt) {
    const int command = KeyWindowCommand(key, alt);
    return command == kCommandSound || command == kCommandWhere ? command : kNone;
}

// By default Up gives "Up, W, Keypad 8", as W's row comes before keypad 8's.
std::string KeyBindingText(Command command) {
    // The command's own key first (Up before keypad 8 and W), then table order.
    const KeyEntry* own = CommandKey(command);
    std::string text;
    const auto add = [&text](const KeyEntry& key, bool alt) {
        text += text.empty() ? "" : ", ";
        text += alt ? "Alt+" : "";
        text += KeySettingName(key);
    };
    if (own != nullptr && byteCommand[RowOf(own)] == command) {
        add(*own, false);
    }
    for (const auto* commands : {&byteCommand, &windowCommand[0], &windowCommand[1]}) {
        for (size_t row = 0; row < kKeyTableSize; ++row) {
            // The command's own key, if bound, was added above and must not appear twice.
            if ((*commands)[row] == command && &kKeyTable[row] != own) {
                add(kKeyTable[row], commands == &windowCommand[1]);
            }
        }
    }
    return text;
}

// Works because a bound key always adds some text: KeySettingName falls back on the enumerator.
bool CommandHasKey(Command command) {
    return !KeyBindingText(command).empty();
}

const char* PadInputName(PadInput input) {
    return kPadInputNames[input];
}

// The match is exact, sign and case included: "lefty" finds nothing, "-lefty" does.
int FindPadInput(const char* name) {
    for (int i = 0; i < kPadInputs; ++i) {
        if (std::strcmp(kPadInputNames[i], name) == 0) {
            return i;
        }
    }
    return kNone;
}

// Other inputs of the same command stay bound, as dpup and -lefty both do for Up.
void PadBind(Command command, PadInput input) {
    padCommand[input] = static_cast<int8_t>(command);
}

int PadCommand(PadInput input) {
    return padCommand[input];
}

// Follows PadInput order, not the order of binding: quit's defaults give "back, start".
std::string PadBindingText(Command command) {
    std::string text;
    for (int i = 0; i < kPadInputs; ++i) {
        if (padCommand[i] == command) {
            text += text.empty() ? "" : ", ";
            text += kPadInputNames[i];
        }
    }
    return text;
}
