// web_input.h: the page's inputs besides the keyboard, and its key settings:
// the buttons on the screen, game controllers (the Gamepad API) and the keys
// of each command as the page's settings panel sets them. Owns the state of
// each input; the page (web/parts/: controls.js, gamepad.js, settings.js)
// calls the functions it exports, and the key bindings (key_bindings.h) and
// the key queue (key_delivery.h) do the rest, as for the window's controllers.
#pragma once

// Back to the start state: nothing held, the key bindings the defaults with
// the page's stored settings over them. Called by PlatformInit.
void WebInputReset();
// Every input released but those standing for Esc (the page lost the focus).
void WebInputReleaseAll();
// What the page does for a window command (screenshot, fullscreen) pressed.
void WebInputWindowCommand(int command);
// Whether the browser keeps a key for itself: it is never sent nor bound
// (Tab moves the focus, F5 reloads, F11 fullscreens the browser).
bool WebBrowserKey(const char* domCode);
