// key_bindings.h: which keys and controller inputs stand for the program's
// commands. Owns the bindings; the backends ask it what a key or a pad input
// means before they deliver anything (key_delivery.h), and the programs set
// it from their settings before the program runs.
//
// The program acts on set-1 codes, so a key bound to a command sends the
// bytes of the command's own key (W sends the Up arrow's, the main row's =
// keypad +'s), and a key whose own code is a command's (keypad 8 is 0x48, as
// the Up arrow) sends nothing unless it is bound to that command: a person
// who takes the arrows from Up finds them silent. Every other key sends its
// own bytes. Screenshot and fullscreen are the window's and the page's: their
// keys still send their own bytes as well. Sound (the walk by ear on and off)
// and where (where am I, in words) are the window's and the page's too, and
// their keys never reach the program: its frames and recordings stay as they
// are whatever they do.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input/keys.h"

enum Command : uint8_t {
    kCommandUp,
    kCommandDown,
    kCommandLeft,
    kCommandRight,
    kCommandLighter,
    kCommandDarker,
    kCommandQuit,
    kCommandScreenshot,
    kCommandFullscreen,
    kCommandSound,
    kCommandWhere,
    kCommands
};

// The commands that send bytes to the program: kCommandUp..kCommandQuit.
inline constexpr int kByteCommands = kCommandQuit + 1;

// What the settings call a command ("up", "lighter", "fullscreen", ...), and
// the command of a name (-1 for none).
const char* CommandName(Command command);
int FindCommand(const char* name);
// The key whose bytes a byte command sends (the Up arrow, keypad +, Esc);
// nullptr for the window's commands.
const KeyEntry* CommandKey(Command command);

// Every command back to its default keys and pad inputs: the arrows, keypad
// 8 2 4 6 and W S A D; keypad + and =, keypad - and -; Esc; F12; Alt+Enter;
// M for sound, L for where (the location).
// The start state.
void KeyBindingsReset();
// The command with no key (and no pad input) at all, before it is given its own.
void KeyBindingsClear(Command command);
void PadBindingsClear(Command command);
// Binds a key (with Alt held when `alt`) to the command, taking it from the
// command it stood for (a key stands for one command that sends bytes, and
// with and without Alt for one of the window's commands). Returns nullptr,
// or what is wrong: Alt on a command that sends bytes.
const char* KeyBind(Command command, const KeyEntry* key, bool alt);
// The key whose bytes `key` sends (itself, a command's key) or nullptr for none.
const KeyEntry* KeySendsAs(const KeyEntry* key);
// The window command (screenshot, fullscreen, sound, where) of a key pressed
// with or without Alt, or -1.
int KeyWindowCommand(const KeyEntry* key, bool alt);
// Sound or where, when the key pressed with or without Alt stands for one, or
// -1: such a press, and the release that ends it, never reach the program.
int KeyOwnCommand(const KeyEntry* key, bool alt);
// The keys of a command as the settings write them: "Up, Keypad 8, W"
// ("Alt+Return"); a key SDL has no name for by its enumerator.
std::string KeyBindingText(Command command);
// Whether some key is bound to the command. Every command needs one but sound
// and where, whose keys a person may give to other commands.
inline bool CommandNeedsKey(Command command) {
    return command != kCommandSound && command != kCommandWhere;
}
// Whether some key is bound to the command.
bool CommandHasKey(Command command);

// ---------------------------------------------------------------- pads
// A game controller's inputs, by SDL's names for them ("a", "dpup",
// "leftshoulder"; the stick directions "-leftx" ... "+righty", the triggers
// "lefttrigger", "righttrigger"), in one order for every backend.
enum PadInput : uint8_t {
    kPadA,
    kPadB,
    kPadX,
    kPadY,
    kPadBack,
    kPadGuide,
    kPadStart,
    kPadLeftStick,
    kPadRightStick,
    kPadLeftShoulder,
    kPadRightShoulder,
    kPadDpadUp,
    kPadDpadDown,
    kPadDpadLeft,
    kPadDpadRight,
    kPadLeftXMinus,
    kPadLeftXPlus,
    kPadLeftYMinus,
    kPadLeftYPlus,
    kPadRightXMinus,
    kPadRightXPlus,
    kPadRightYMinus,
    kPadRightYPlus,
    kPadLeftTrigger,
    kPadRightTrigger,
    kPadInputs
};
const char* PadInputName(PadInput input);
int FindPadInput(const char* name);
// Binds a pad input to the command, taking it from the one it stood for.
void PadBind(Command command, PadInput input);
// The command of a pad input, or -1.
int PadCommand(PadInput input);
// The inputs of a command as the settings write them: "dpup, -lefty".
std::string PadBindingText(Command command);
