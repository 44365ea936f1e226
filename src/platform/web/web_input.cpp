// web_input.cpp: the page's buttons on the screen, its game controllers and
// its key settings (web_input.h).
//
// The page calls the functions below (exported, C names) while the program
// runs. A button on the screen stands for a command as a controller's input
// does, and sends the same bytes (pad_delivery.h). The page reads its
// controllers each animation frame and hands over their state; an input acts
// when its state changes, as the window's controllers act on their events,
// so an input released when the page lost the focus stays released until it
// is pressed again. In test mode (a key script) none of them is heard.
#include "platform/web/web_input.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input/key_bindings.h"
#include "platform/input/key_delivery.h"
#include "platform/input/keys.h"
#include "platform/input/pad_delivery.h"
#include "platform/web/web.h"

// clang-format off
EM_JS(void, PageWindowCommand, (int fullscreen), {
    if (fullscreen) Module.raywalkPage.toggleFullscreen();
    else Module.raywalkPage.screenshot();
});
// The page is told the default keys and the keys that can be bound, and
// answers with its stored settings (malloc'd UTF-8, or 0 for none).
EM_JS(char*, PageKeySettings, (const char* defaults, const char* codes), {
    const page = Module.raywalkPage;
    const stored = page.keySettings ? page.keySettings(UTF8ToString(defaults), UTF8ToString(codes))
                                    : null;
    if (!stored) return 0;
    const size = lengthBytesUTF8(stored) + 1;
    const text = _malloc(size);
    stringToUTF8(stored, text, size);
    return text;
});
EM_JS(void, PageLightened, (), { Module.raywalkPage.lightened(); });
// The keys of every command as they now are, for the settings panel.
EM_JS(void, PageKeysApplied, (const char* keys), {
    if (Module.raywalkPage.keysApplied) Module.raywalkPage.keysApplied(UTF8ToString(keys));
});
// clang-format on

namespace {

constexpr int kMaxPads = 8;
// The Gamepad API's standard buttons, by their index: the inputs SDL names.
constexpr PadInput kStandardButtons[] = {
    kPadA,
    kPadB,
    kPadX,
    kPadY,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadLeftTrigger,
    kPadRightTrigger,
    kPadBack,
    kPadStart,
    kPadLeftStick,
    kPadRightStick,
    kPadDpadUp,
    kPadDpadDown,
    kPadDpadLeft,
    kPadDpadRight,
    kPadGuide,
};
constexpr int kStandardButtonCount = sizeof kStandardButtons / sizeof kStandardButtons[0];
constexpr int kTriggerButtons[] = {6, 7}; // read as axes, by how far they are pressed

// A controller as last read: its buttons (a bit each) and its axes (left x
// and y, right x and y, left and right trigger), and what it holds.
struct WebPad {
    bool present;
    uint32_t buttons;
    int axes[6];
    PadState state;
};
WebPad pads[kMaxPads];
// The buttons on the screen, one per command.
bool touchHeld[kCommands];

bool Heard() {
    return WebPersonHeard();
}

void Acted(int command) {
    if (command == kCommandScreenshot || command == kCommandFullscreen) {
        WebInputWindowCommand(command);
    }
}

// ------------------------------------------------------------ key settings

// What the page calls a key of the table bound to a command: its
// KeyboardEvent.code, with "Alt+" before it for a key pressed with Alt.
std::string BoundKeys(Command command) {
    const KeyEntry* own = CommandKey(command);
    std::string text;
    const auto add = [&text](const KeyEntry& key, bool alt) {
        if (key.domCode[0] != '\0') {
            text += text.empty() ? "" : ",";
            text += alt ? "Alt+" : "";
            text += key.domCode;
        }
    };
    // The command's own key first (the Up arrow before keypad 8 and W), then table order.
    if (own != nullptr && KeySendsAs(own) == own) {
        add(*own, false);
    }
    for (bool alt : {false, true}) {
        for (size_t row = 0; row < kKeyTableSize; ++row) {
            const KeyEntry& key = kKeyTable[row];
            if (&key == own) {
                continue;
            }
            if (own == nullptr) {
                if (KeyWindowCommand(&key, alt) == command) {
                    add(key, alt);
                }
            } else if (const KeyEntry* sends = KeySendsAs(&key);
                       !alt && sends != nullptr && (sends->code & 0x7F) == (own->code & 0x7F)) {
                add(key, false);
            }
        }
    }
    return text;
}

std::string BindingsText() {
    std::string text;
    for (int c = 0; c < kCommands; ++c) {
        text += std::string(CommandName(static_cast<Command>(c))) + "=" +
                BoundKeys(static_cast<Command>(c)) + "\n";
    }
    return text;
}

std::string BindableCodes() {
    std::string text;
    for (size_t row = 0; row < kKeyTableSize; ++row) {
        const char* code = kKeyTable[row].domCode;
        if (code[0] != '\0' && !WebBrowserKey(code)) {
            text += text.empty() ? "" : ",";
            text += code;
        }
    }
    return text;
}

// One command's keys from "Code,Alt+Code", those of them that can be used
// (a key of no such name, or one the browser keeps, and Alt+ but for
// screenshot and fullscreen, are left out, so that one damaged key costs the
// command no other); where none can, the command keeps the keys it had.
void BindKeys(Command command, const std::string& keys) {
    struct Key {
        const KeyEntry* entry;
        bool alt;
    };
    std::vector<Key> parsed;
    for (size_t start = 0; start <= keys.size() && !keys.empty();) {
        size_t end = keys.find(',', start);
        end = end == std::string::npos ? keys.size() : end;
        std::string name = keys.substr(start, end - start);
        start = end + 1;
        const bool alt = name.rfind("Alt+", 0) == 0;
        name = alt ? name.substr(4) : name;
        const KeyEntry* entry = FindDomKey(name.c_str());
        const bool usable =
            entry != nullptr && !WebBrowserKey(name.c_str()) && (!alt || command >= kByteCommands);
        if (usable) {
            parsed.push_back({entry, alt});
        }
    }
    if (parsed.empty()) {
        return;
    }
    KeyBindingsClear(command);
    for (const Key& key : parsed) {
        KeyBind(command, key.entry, key.alt);
    }
}

// Settings text, "command=keys" a line; a line that cannot be used is left out.
void ApplySettings(const char* text) {
    std::string rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const int command = FindCommand(line.substr(0, equals).c_str());
        if (command >= 0) {
            BindKeys(static_cast<Command>(command), line.substr(equals + 1));
        }
    }
}

// The defaults, with the page's settings over them; the page is told the keys.
void ApplyPageSettings() {
    KeyBindingsReset();
    const std::string defaults = BindingsText();
    if (char* stored = PageKeySettings(defaults.c_str(), BindableCodes().c_str());
        stored != nullptr) {
        ApplySettings(stored);
        std::free(stored);
    }
    PageKeysApplied(BindingsText().c_str());
}

} // namespace

void WebInputReset() {
    for (WebPad& pad : pads) {
        pad = WebPad{};
    }
    std::memset(touchHeld, 0, sizeof touchHeld);
    ApplyPageSettings();
}

void WebInputReleaseAll() {
    for (WebPad& pad : pads) {
        PadReleaseAll(&pad.state, true);
    }
    for (int c = 0; c < kCommands; ++c) {
        if (c != kCommandQuit) {
            KeySetHeld(&touchHeld[c], CommandSendsAs(c), false);
        }
    }
}

void WebKeyByteSeen(uint8_t byte) {
    if (byte == CommandKey(kCommandLighter)->code) {
        PageLightened();
    }
}

void WebInputWindowCommand(int command) {
    PageWindowCommand(command == kCommandFullscreen ? 1 : 0);
}

bool WebBrowserKey(const char* code) {
    return std::strcmp(code, "Tab") == 0 || std::strcmp(code, "F5") == 0 ||
           std::strcmp(code, "F11") == 0 || std::strncmp(code, "Control", 7) == 0 ||
           std::strncmp(code, "Meta", 4) == 0;
}

extern "C" {

// A button on the screen for `command` (its number in key_bindings.h's
// order) pressed or released.
EMSCRIPTEN_KEEPALIVE void RaywalkTouch(int command, int down) {
    if (!Heard() || command < 0 || command >= kCommands) {
        return;
    }
    const bool pressed = down != 0 && !touchHeld[command];
    if (const KeyEntry* key = CommandSendsAs(command); key != nullptr) {
        KeySetHeld(&touchHeld[command], key, down != 0);
    } else {
        touchHeld[command] = down != 0;
    }
    if (pressed) {
        Acted(command);
    }
    KeyDeliverQueued();
}

// Controller `index` as read now: `buttons` a bit per standard button (by
// the Gamepad API's index), the sticks and triggers on SDL's scale.
EMSCRIPTEN_KEEPALIVE void RaywalkPad(int index, uint32_t buttons, int leftX, int leftY, int rightX,
                                     int rightY, int leftTrigger, int rightTrigger) {
    if (!Heard() || index < 0 || index >= kMaxPads) {
        return;
    }
    WebPad& pad = pads[index];
    const uint32_t changed = pad.present ? buttons ^ pad.buttons : buttons;
    for (int i = 0; i < kStandardButtonCount; ++i) {
        if (i != kTriggerButtons[0] && i != kTriggerButtons[1] && ((changed >> i) & 1u) != 0) {
            Acted(PadSetInput(&pad.state, kStandardButtons[i], ((buttons >> i) & 1u) != 0));
        }
    }
    const int axes[6] = {leftX, leftY, rightX, rightY, leftTrigger, rightTrigger};
    // Each axis's directions: towards -, towards + (a trigger has one).
    constexpr PadInput kAxisInputs[6][2] = {
        {kPadLeftXMinus, kPadLeftXPlus},   {kPadLeftYMinus, kPadLeftYPlus},
        {kPadRightXMinus, kPadRightXPlus}, {kPadRightYMinus, kPadRightYPlus},
        {kPadInputs, kPadLeftTrigger},     {kPadInputs, kPadRightTrigger},
    };
    for (int a = 0; a < 6; ++a) {
        if (pad.present && axes[a] == pad.axes[a]) {
            continue;
        }
        if (kAxisInputs[a][0] != kPadInputs) {
            Acted(PadSetAxis(&pad.state, kAxisInputs[a][0], -axes[a]));
        }
        Acted(PadSetAxis(&pad.state, kAxisInputs[a][1], axes[a]));
    }
    pad.present = true;
    pad.buttons = buttons;
    std::memcpy(pad.axes, axes, sizeof axes);
    KeyDeliverQueued();
}

// Controller `index` is gone: what it held is let go.
EMSCRIPTEN_KEEPALIVE void RaywalkPadGone(int index) {
    if (!Heard() || index < 0 || index >= kMaxPads) {
        return;
    }
    PadReleaseAll(&pads[index].state, false);
    pads[index] = WebPad{};
    KeyDeliverQueued();
}

// The page's key settings changed: the held keys let go, every command's
// keys the defaults with the settings over them, told back to the page.
EMSCRIPTEN_KEEPALIVE void RaywalkKeysChanged() {
    KeyReleaseAll(true);
    WebInputReleaseAll();
    KeyDeliverQueued();
    ApplyPageSettings();
}

} // extern "C"
