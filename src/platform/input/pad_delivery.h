// pad_delivery.h: a game controller's inputs as the keys they stand for, for
// the backends with controllers. Owns nothing but the rule: each backend keeps
// a PadState per controller and tells it what each input is doing; the key
// bindings (key_bindings.h) say which command an input stands for, and the
// key queue (key_delivery.h) counts its holds with the keys'.
//
// A command that sends bytes sends its key's (the d-pad's up the Up arrow's);
// screenshot sends F12's as well, as the key does; fullscreen sends nothing.
// A stick direction or a trigger is held from past kPadAxisPress until it
// comes back inside the dead zone (below kPadAxisRelease): a stick resting
// near the edge does not chatter.
#pragma once

#include "platform/input/key_bindings.h"

// On SDL's scale: a stick from -32768 to 32767, a trigger from 0 to 32767.
inline constexpr int kPadAxisPress = 16000;
inline constexpr int kPadAxisRelease = 12000;

struct PadState {
    bool held[kPadInputs];
};

// The key whose bytes an input other than a key (a controller's, a button on
// the screen) standing for `command` sends, or nullptr (for none, fullscreen).
const KeyEntry* CommandSendsAs(int command);
// The key whose bytes a pad input sends, or nullptr.
const KeyEntry* PadSendsAs(PadInput input);
// An input pressed or released. Returns the command it stands for when it was
// pressed just now (for the backend's own screenshot and fullscreen), else -1.
int PadSetInput(PadState* pad, PadInput input, bool down);
// A stick direction or trigger at `value` (how far along its own direction,
// on SDL's scale): pressed or released as it crosses the thresholds; the same
// result as PadSetInput.
int PadSetAxis(PadState* pad, PadInput input, int value);
// Whether a stick direction or trigger `held` until now is held at `value`
// (the thresholds' rule alone, for what reads a controller without bindings:
// the page's workshop).
bool PadAxisHeld(bool held, int value);
// Every input of the pad released, except those standing for Esc when keepEsc
// (its release would quit).
void PadReleaseAll(PadState* pad, bool keepEsc);
