// keytable.h: the keys of a PC keyboard and the set-1 codes they send.
//
// One table for every backend: RAYWALK_KEYS(KEY) expands KEY(sdl, name, dom,
// code, kind) once per key, where `sdl` is the SDL scancode's enumerator
// without its SDL_SCANCODE_ prefix, `name` the key's name as
// SDL_GetScancodeName gives it (what the settings call it; "" where SDL has
// none), `dom` the browser's KeyboardEvent.code ("" where the browser has no
// key of its own), `code` the set-1 make code and `kind` how its bytes are
// formed (KeyBytes in keys.h). Every key of a 104-key keyboard
// and the two extra keys of the ISO layout; the keys go by position, so every
// layout sends the same bytes. The keypad keys send their own codes whatever
// the Num Lock state.
//
// Which keys stand for the program's commands (the arrows and W A S D, keypad
// + and - and the main row's = and -, ...) is the key bindings' choice
// (key_bindings.h); this table gives each key's own bytes.
#pragma once

// clang-format off
#define RAYWALK_KEYS(KEY)                                                   \
    KEY(ESCAPE,         "Escape",       "Escape",         0x01, kPlain)     \
    KEY(1,              "1",            "Digit1",         0x02, kPlain)     \
    KEY(2,              "2",            "Digit2",         0x03, kPlain)     \
    KEY(3,              "3",            "Digit3",         0x04, kPlain)     \
    KEY(4,              "4",            "Digit4",         0x05, kPlain)     \
    KEY(5,              "5",            "Digit5",         0x06, kPlain)     \
    KEY(6,              "6",            "Digit6",         0x07, kPlain)     \
    KEY(7,              "7",            "Digit7",         0x08, kPlain)     \
    KEY(8,              "8",            "Digit8",         0x09, kPlain)     \
    KEY(9,              "9",            "Digit9",         0x0A, kPlain)     \
    KEY(0,              "0",            "Digit0",         0x0B, kPlain)     \
    KEY(MINUS,          "-",            "Minus",          0x0C, kPlain)     \
    KEY(EQUALS,         "=",            "Equal",          0x0D, kPlain)     \
    KEY(BACKSPACE,      "Backspace",    "Backspace",      0x0E, kPlain)     \
    KEY(TAB,            "Tab",          "Tab",            0x0F, kPlain)     \
    KEY(Q,              "Q",            "KeyQ",           0x10, kPlain)     \
    KEY(W,              "W",            "KeyW",           0x11, kPlain)     \
    KEY(E,              "E",            "KeyE",           0x12, kPlain)     \
    KEY(R,              "R",            "KeyR",           0x13, kPlain)     \
    KEY(T,              "T",            "KeyT",           0x14, kPlain)     \
    KEY(Y,              "Y",            "KeyY",           0x15, kPlain)     \
    KEY(U,              "U",            "KeyU",           0x16, kPlain)     \
    KEY(I,              "I",            "KeyI",           0x17, kPlain)     \
    KEY(O,              "O",            "KeyO",           0x18, kPlain)     \
    KEY(P,              "P",            "KeyP",           0x19, kPlain)     \
    KEY(LEFTBRACKET,    "[",            "BracketLeft",    0x1A, kPlain)     \
    KEY(RIGHTBRACKET,   "]",            "BracketRight",   0x1B, kPlain)     \
    KEY(RETURN,         "Return",       "Enter",          0x1C, kPlain)     \
    KEY(LCTRL,          "Left Ctrl",    "ControlLeft",    0x1D, kPlain)     \
    KEY(A,              "A",            "KeyA",           0x1E, kPlain)     \
    KEY(S,              "S",            "KeyS",           0x1F, kPlain)     \
    KEY(D,              "D",            "KeyD",           0x20, kPlain)     \
    KEY(F,              "F",            "KeyF",           0x21, kPlain)     \
    KEY(G,              "G",            "KeyG",           0x22, kPlain)     \
    KEY(H,              "H",            "KeyH",           0x23, kPlain)     \
    KEY(J,              "J",            "KeyJ",           0x24, kPlain)     \
    KEY(K,              "K",            "KeyK",           0x25, kPlain)     \
    KEY(L,              "L",            "KeyL",           0x26, kPlain)     \
    KEY(SEMICOLON,      ";",            "Semicolon",      0x27, kPlain)     \
    KEY(APOSTROPHE,     "'",            "Quote",          0x28, kPlain)     \
    KEY(GRAVE,          "`",            "Backquote",      0x29, kPlain)     \
    KEY(LSHIFT,         "Left Shift",   "ShiftLeft",      0x2A, kPlain)     \
    KEY(BACKSLASH,      "\\",           "Backslash",      0x2B, kPlain)     \
    KEY(NONUSHASH,      "#",            "",               0x2B, kPlain)     \
    KEY(Z,              "Z",            "KeyZ",           0x2C, kPlain)     \
    KEY(X,              "X",            "KeyX",           0x2D, kPlain)     \
    KEY(C,              "C",            "KeyC",           0x2E, kPlain)     \
    KEY(V,              "V",            "KeyV",           0x2F, kPlain)     \
    KEY(B,              "B",            "KeyB",           0x30, kPlain)     \
    KEY(N,              "N",            "KeyN",           0x31, kPlain)     \
    KEY(M,              "M",            "KeyM",           0x32, kPlain)     \
    KEY(COMMA,          ",",            "Comma",          0x33, kPlain)     \
    KEY(PERIOD,         ".",            "Period",         0x34, kPlain)     \
    KEY(SLASH,          "/",            "Slash",          0x35, kPlain)     \
    KEY(RSHIFT,         "Right Shift",  "ShiftRight",     0x36, kPlain)     \
    KEY(KP_MULTIPLY,    "Keypad *",     "NumpadMultiply", 0x37, kPlain)     \
    KEY(LALT,           "Left Alt",     "AltLeft",        0x38, kPlain)     \
    KEY(SPACE,          "Space",        "Space",          0x39, kPlain)     \
    KEY(CAPSLOCK,       "CapsLock",     "CapsLock",       0x3A, kPlain)     \
    KEY(F1,             "F1",           "F1",             0x3B, kPlain)     \
    KEY(F2,             "F2",           "F2",             0x3C, kPlain)     \
    KEY(F3,             "F3",           "F3",             0x3D, kPlain)     \
    KEY(F4,             "F4",           "F4",             0x3E, kPlain)     \
    KEY(F5,             "F5",           "F5",             0x3F, kPlain)     \
    KEY(F6,             "F6",           "F6",             0x40, kPlain)     \
    KEY(F7,             "F7",           "F7",             0x41, kPlain)     \
    KEY(F8,             "F8",           "F8",             0x42, kPlain)     \
    KEY(F9,             "F9",           "F9",             0x43, kPlain)     \
    KEY(F10,            "F10",          "F10",            0x44, kPlain)     \
    KEY(NUMLOCKCLEAR,   "Numlock",      "NumLock",        0x45, kPlain)     \
    KEY(SCROLLLOCK,     "ScrollLock",   "ScrollLock",     0x46, kPlain)     \
    KEY(KP_7,           "Keypad 7",     "Numpad7",        0x47, kPlain)     \
    KEY(KP_8,           "Keypad 8",     "Numpad8",        0x48, kPlain)     \
    KEY(KP_9,           "Keypad 9",     "Numpad9",        0x49, kPlain)     \
    KEY(KP_MINUS,       "Keypad -",     "NumpadSubtract", 0x4A, kPlain)     \
    KEY(KP_4,           "Keypad 4",     "Numpad4",        0x4B, kPlain)     \
    KEY(KP_5,           "Keypad 5",     "Numpad5",        0x4C, kPlain)     \
    KEY(KP_6,           "Keypad 6",     "Numpad6",        0x4D, kPlain)     \
    KEY(KP_PLUS,        "Keypad +",     "NumpadAdd",      0x4E, kPlain)     \
    KEY(KP_1,           "Keypad 1",     "Numpad1",        0x4F, kPlain)     \
    KEY(KP_2,           "Keypad 2",     "Numpad2",        0x50, kPlain)     \
    KEY(KP_3,           "Keypad 3",     "Numpad3",        0x51, kPlain)     \
    KEY(KP_0,           "Keypad 0",     "Numpad0",        0x52, kPlain)     \
    KEY(KP_PERIOD,      "Keypad .",     "NumpadDecimal",  0x53, kPlain)     \
    KEY(NONUSBACKSLASH, "",             "IntlBackslash",  0x56, kPlain)     \
    KEY(F11,            "F11",          "F11",            0x57, kPlain)     \
    KEY(F12,            "F12",          "F12",            0x58, kPlain)     \
    KEY(KP_ENTER,       "Keypad Enter", "NumpadEnter",    0x1C, kExtended)  \
    KEY(RCTRL,          "Right Ctrl",   "ControlRight",   0x1D, kExtended)  \
    KEY(KP_DIVIDE,      "Keypad /",     "NumpadDivide",   0x35, kExtended)  \
    KEY(RALT,           "Right Alt",    "AltRight",       0x38, kExtended)  \
    KEY(HOME,           "Home",         "Home",           0x47, kExtended)  \
    KEY(UP,             "Up",           "ArrowUp",        0x48, kExtended)  \
    KEY(PAGEUP,         "PageUp",       "PageUp",         0x49, kExtended)  \
    KEY(LEFT,           "Left",         "ArrowLeft",      0x4B, kExtended)  \
    KEY(RIGHT,          "Right",        "ArrowRight",     0x4D, kExtended)  \
    KEY(END,            "End",          "End",            0x4F, kExtended)  \
    KEY(DOWN,           "Down",         "ArrowDown",      0x50, kExtended)  \
    KEY(PAGEDOWN,       "PageDown",     "PageDown",       0x51, kExtended)  \
    KEY(INSERT,         "Insert",       "Insert",         0x52, kExtended)  \
    KEY(DELETE,         "Delete",       "Delete",         0x53, kExtended)  \
    KEY(LGUI,           "Left GUI",     "MetaLeft",       0x5B, kExtended)  \
    KEY(RGUI,           "Right GUI",    "MetaRight",      0x5C, kExtended)  \
    KEY(APPLICATION,    "Application",  "ContextMenu",    0x5D, kExtended)  \
    KEY(PRINTSCREEN,    "PrintScreen",  "PrintScreen",    0x37, kPrintScrn) \
    KEY(PAUSE,          "Pause",        "Pause",          0x45, kPause)
// clang-format on
