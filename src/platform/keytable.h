// keytable.h: the keys of a PC keyboard and the set-1 codes they send.
//
// One table for every backend: RAYWALK_KEYS(KEY) expands KEY(sdl, dom, code,
// kind) once per key, where `sdl` is the SDL scancode's name without its
// SDL_SCANCODE_ prefix, `dom` the browser's KeyboardEvent.code ("" where the
// browser has no key of its own), `code` the set-1 make code and `kind` how
// its bytes are formed (KeyBytes in keys.h). Every key of a 104-key keyboard
// and the two extra keys of the ISO layout; the keys go by position, so every
// layout sends the same bytes. The keypad keys send their own codes whatever
// the Num Lock state.
//
// The main row's = and - keys stand in for keypad + and -, the darkness keys,
// on keyboards without a keypad: they send the keypad's bytes.
#pragma once

// clang-format off
#define RAYWALK_KEYS(KEY)                                   \
    KEY(ESCAPE,         "Escape",         0x01, kPlain)     \
    KEY(1,              "Digit1",         0x02, kPlain)     \
    KEY(2,              "Digit2",         0x03, kPlain)     \
    KEY(3,              "Digit3",         0x04, kPlain)     \
    KEY(4,              "Digit4",         0x05, kPlain)     \
    KEY(5,              "Digit5",         0x06, kPlain)     \
    KEY(6,              "Digit6",         0x07, kPlain)     \
    KEY(7,              "Digit7",         0x08, kPlain)     \
    KEY(8,              "Digit8",         0x09, kPlain)     \
    KEY(9,              "Digit9",         0x0A, kPlain)     \
    KEY(0,              "Digit0",         0x0B, kPlain)     \
    KEY(MINUS,          "Minus",          0x4A, kPlain)     \
    KEY(EQUALS,         "Equal",          0x4E, kPlain)     \
    KEY(BACKSPACE,      "Backspace",      0x0E, kPlain)     \
    KEY(TAB,            "Tab",            0x0F, kPlain)     \
    KEY(Q,              "KeyQ",           0x10, kPlain)     \
    KEY(W,              "KeyW",           0x11, kPlain)     \
    KEY(E,              "KeyE",           0x12, kPlain)     \
    KEY(R,              "KeyR",           0x13, kPlain)     \
    KEY(T,              "KeyT",           0x14, kPlain)     \
    KEY(Y,              "KeyY",           0x15, kPlain)     \
    KEY(U,              "KeyU",           0x16, kPlain)     \
    KEY(I,              "KeyI",           0x17, kPlain)     \
    KEY(O,              "KeyO",           0x18, kPlain)     \
    KEY(P,              "KeyP",           0x19, kPlain)     \
    KEY(LEFTBRACKET,    "BracketLeft",    0x1A, kPlain)     \
    KEY(RIGHTBRACKET,   "BracketRight",   0x1B, kPlain)     \
    KEY(RETURN,         "Enter",          0x1C, kPlain)     \
    KEY(LCTRL,          "ControlLeft",    0x1D, kPlain)     \
    KEY(A,              "KeyA",           0x1E, kPlain)     \
    KEY(S,              "KeyS",           0x1F, kPlain)     \
    KEY(D,              "KeyD",           0x20, kPlain)     \
    KEY(F,              "KeyF",           0x21, kPlain)     \
    KEY(G,              "KeyG",           0x22, kPlain)     \
    KEY(H,              "KeyH",           0x23, kPlain)     \
    KEY(J,              "KeyJ",           0x24, kPlain)     \
    KEY(K,              "KeyK",           0x25, kPlain)     \
    KEY(L,              "KeyL",           0x26, kPlain)     \
    KEY(SEMICOLON,      "Semicolon",      0x27, kPlain)     \
    KEY(APOSTROPHE,     "Quote",          0x28, kPlain)     \
    KEY(GRAVE,          "Backquote",      0x29, kPlain)     \
    KEY(LSHIFT,         "ShiftLeft",      0x2A, kPlain)     \
    KEY(BACKSLASH,      "Backslash",      0x2B, kPlain)     \
    KEY(NONUSHASH,      "",               0x2B, kPlain)     \
    KEY(Z,              "KeyZ",           0x2C, kPlain)     \
    KEY(X,              "KeyX",           0x2D, kPlain)     \
    KEY(C,              "KeyC",           0x2E, kPlain)     \
    KEY(V,              "KeyV",           0x2F, kPlain)     \
    KEY(B,              "KeyB",           0x30, kPlain)     \
    KEY(N,              "KeyN",           0x31, kPlain)     \
    KEY(M,              "KeyM",           0x32, kPlain)     \
    KEY(COMMA,          "Comma",          0x33, kPlain)     \
    KEY(PERIOD,         "Period",         0x34, kPlain)     \
    KEY(SLASH,          "Slash",          0x35, kPlain)     \
    KEY(RSHIFT,         "ShiftRight",     0x36, kPlain)     \
    KEY(KP_MULTIPLY,    "NumpadMultiply", 0x37, kPlain)     \
    KEY(LALT,           "AltLeft",        0x38, kPlain)     \
    KEY(SPACE,          "Space",          0x39, kPlain)     \
    KEY(CAPSLOCK,       "CapsLock",       0x3A, kPlain)     \
    KEY(F1,             "F1",             0x3B, kPlain)     \
    KEY(F2,             "F2",             0x3C, kPlain)     \
    KEY(F3,             "F3",             0x3D, kPlain)     \
    KEY(F4,             "F4",             0x3E, kPlain)     \
    KEY(F5,             "F5",             0x3F, kPlain)     \
    KEY(F6,             "F6",             0x40, kPlain)     \
    KEY(F7,             "F7",             0x41, kPlain)     \
    KEY(F8,             "F8",             0x42, kPlain)     \
    KEY(F9,             "F9",             0x43, kPlain)     \
    KEY(F10,            "F10",            0x44, kPlain)     \
    KEY(NUMLOCKCLEAR,   "NumLock",        0x45, kPlain)     \
    KEY(SCROLLLOCK,     "ScrollLock",     0x46, kPlain)     \
    KEY(KP_7,           "Numpad7",        0x47, kPlain)     \
    KEY(KP_8,           "Numpad8",        0x48, kPlain)     \
    KEY(KP_9,           "Numpad9",        0x49, kPlain)     \
    KEY(KP_MINUS,       "NumpadSubtract", 0x4A, kPlain)     \
    KEY(KP_4,           "Numpad4",        0x4B, kPlain)     \
    KEY(KP_5,           "Numpad5",        0x4C, kPlain)     \
    KEY(KP_6,           "Numpad6",        0x4D, kPlain)     \
    KEY(KP_PLUS,        "NumpadAdd",      0x4E, kPlain)     \
    KEY(KP_1,           "Numpad1",        0x4F, kPlain)     \
    KEY(KP_2,           "Numpad2",        0x50, kPlain)     \
    KEY(KP_3,           "Numpad3",        0x51, kPlain)     \
    KEY(KP_0,           "Numpad0",        0x52, kPlain)     \
    KEY(KP_PERIOD,      "NumpadDecimal",  0x53, kPlain)     \
    KEY(NONUSBACKSLASH, "IntlBackslash",  0x56, kPlain)     \
    KEY(F11,            "F11",            0x57, kPlain)     \
    KEY(F12,            "F12",            0x58, kPlain)     \
    KEY(KP_ENTER,       "NumpadEnter",    0x1C, kExtended)  \
    KEY(RCTRL,          "ControlRight",   0x1D, kExtended)  \
    KEY(KP_DIVIDE,      "NumpadDivide",   0x35, kExtended)  \
    KEY(RALT,           "AltRight",       0x38, kExtended)  \
    KEY(HOME,           "Home",           0x47, kExtended)  \
    KEY(UP,             "ArrowUp",        0x48, kExtended)  \
    KEY(PAGEUP,         "PageUp",         0x49, kExtended)  \
    KEY(LEFT,           "ArrowLeft",      0x4B, kExtended)  \
    KEY(RIGHT,          "ArrowRight",     0x4D, kExtended)  \
    KEY(END,            "End",            0x4F, kExtended)  \
    KEY(DOWN,           "ArrowDown",      0x50, kExtended)  \
    KEY(PAGEDOWN,       "PageDown",       0x51, kExtended)  \
    KEY(INSERT,         "Insert",         0x52, kExtended)  \
    KEY(DELETE,         "Delete",         0x53, kExtended)  \
    KEY(LGUI,           "MetaLeft",       0x5B, kExtended)  \
    KEY(RGUI,           "MetaRight",      0x5C, kExtended)  \
    KEY(APPLICATION,    "ContextMenu",    0x5D, kExtended)  \
    KEY(PRINTSCREEN,    "PrintScreen",    0x37, kPrintScrn) \
    KEY(PAUSE,          "Pause",          0x45, kPause)
// clang-format on
