// sdl_pads.cpp: the window's game controllers: which are plugged in, what
// each of their inputs holds, and what each of their events means
// (sdl_internal.h); the event pump does what it means.
//
// A controller's inputs stand for the commands the key bindings give them
// (key_bindings.h; by default the d-pad and the left stick the arrows, the
// right shoulder and trigger keypad +, the left ones keypad -, Back and Start
// Esc, Y F12), with the keys and thresholds of pad_delivery.h, the page's too.
#include "platform/input/key_bindings.h"
#include "platform/input/pad_delivery.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window.h"

namespace {

struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    PadState state; // what each input holds
};
constexpr int kMaxPads = 8;
Pad pads[kMaxPads];

// What the input of `pad` going down or up means. An input with no key to
// send (or any input in playback) only changes its own state.
SdlPadMeaning Meaning(Pad& pad, PadInput input, bool down) {
    SdlPadMeaning meaning;
    const int command = PadCommand(input);
    if (down && !pad.state.held[input]) {
        if (command == kCommandScreenshot) {
            meaning.act = kPadScreenshot;
        } else if (command == kCommandFullscreen) {
            meaning.act = kPadFullscreen;
        } else if (windowPlayback && command == kCommandQuit) {
            meaning.act = kPadClose;
        }
    }
    const KeyEntry* key = windowPlayback ? nullptr : PadSendsAs(input);
    if (key != nullptr) {
        meaning.key = key;
        meaning.held = &pad.state.held[input];
        meaning.down = down;
    } else {
        pad.state.held[input] = down;
    }
    return meaning;
}

void Direction(Pad& pad, PadInput input, int value, SdlPadMeaning meanings[], int* count) {
    const bool down = value >= (pad.state.held[input] ? kPadAxisRelease : kPadAxisPress);
    if (down != pad.state.held[input] && *count < kPadMeaningsMax) {
        meanings[(*count)++] = Meaning(pad, input, down);
    }
}

Pad* FindPad(SDL_JoystickID id) {
    for (Pad& pad : pads) {
        if (pad.controller != nullptr && pad.id == id) {
            return &pad;
        }
    }
    return nullptr;
}

} // namespace

int SdlPadEvent(const SDL_Event& event, SdlPadMeaning meanings[kPadMeaningsMax]) {
    int count = 0;
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        const int input = FindPadInput(SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(event.cbutton.button)));
        Pad* pad = FindPad(event.cbutton.which);
        if (input >= 0 && pad != nullptr) {
            meanings[count++] =
                Meaning(*pad, static_cast<PadInput>(input), event.cbutton.state == SDL_PRESSED);
        }
        return count;
    }
    if (event.type != SDL_CONTROLLERAXISMOTION) {
        return 0;
    }
    Pad* pad = FindPad(event.caxis.which);
    if (pad == nullptr) {
        return 0;
    }
    const int value = event.caxis.value; // a stick's y is positive downwards
    switch (event.caxis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        Direction(*pad, kPadLeftXMinus, -value, meanings, &count);
        Direction(*pad, kPadLeftXPlus, value, meanings, &count);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        Direction(*pad, kPadLeftYMinus, -value, meanings, &count);
        Direction(*pad, kPadLeftYPlus, value, meanings, &count);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        Direction(*pad, kPadRightXMinus, -value, meanings, &count);
        Direction(*pad, kPadRightXPlus, value, meanings, &count);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        Direction(*pad, kPadRightYMinus, -value, meanings, &count);
        Direction(*pad, kPadRightYPlus, value, meanings, &count);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        Direction(*pad, kPadLeftTrigger, value, meanings, &count);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        Direction(*pad, kPadRightTrigger, value, meanings, &count);
        break;
    default:
        break;
    }
    return count;
}

void SdlPadAdd(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (FindPad(id) != nullptr) {
        SDL_GameControllerClose(controller); // already open: one reference is enough
        return;
    }
    for (Pad& pad : pads) {
        if (pad.controller == nullptr) {
            pad = Pad{controller, id, {}};
            return;
        }
    }
    SDL_GameControllerClose(controller);
}

void SdlPadRemove(SDL_JoystickID id) {
    if (Pad* pad = FindPad(id); pad != nullptr) {
        PadReleaseAll(&pad->state, false);
        SDL_GameControllerClose(pad->controller);
        *pad = Pad{};
    }
}

void SdlPadsLetGo(bool keepQuit) {
    for (Pad& pad : pads) {
        PadReleaseAll(&pad.state, keepQuit);
    }
}

void SdlPadsClose() {
    for (Pad& pad : pads) {
        if (pad.controller != nullptr) {
            SDL_GameControllerClose(pad.controller);
        }
        pad = Pad{};
    }
}

void SdlPadsReset() {
    for (Pad& pad : pads) {
        pad.state = PadState{};
    }
}
