// pad_delivery.cpp: a controller's inputs as the keys they stand for (pad_delivery.h).
#include "platform/input/pad_delivery.h"

#include "platform/input/key_delivery.h"

// Turns changes on a controller into held or released keys. PadSetAxis reduces an axis value to
// held or not and calls PadSetInput only on a change; PadReleaseAll calls it for each input it
// lets go. PadSetInput finds the key through the input's command and hands the hold to KeySetHeld.
const KeyEntry* CommandSendsAs(int command) {
    if (command < 0 || command >= kCommands || command == kCommandFullscreen) {
        return nullptr;
    }
    return command == kCommandScreenshot ? FindSdlKey("F12")
                                         : CommandKey(static_cast<Command>(command));
}

const KeyEntry* PadSendsAs(PadInput input) {
    return CommandSendsAs(PadCommand(input));
}

int PadSetInput(PadState* pad, PadInput input, bool down) {
    // Worked out before held is updated below, so a repeated press returns -1.
    const bool pressed = down && !pad->held[input];
    if (const KeyEntry* key = PadSendsAs(input); key != nullptr) {
        KeySetHeld(&pad->held[input], key, down);
    } else {
        pad->held[input] = down;
    }
    return pressed ? PadCommand(input) : -1;
}

bool PadAxisHeld(bool held, int value) {
    // At 13000 a held input stays held (12000 or more), while a released one stays released (under
    // 16000).
    return value >= (held ? kPadAxisRelease : kPadAxisPress);
}

int PadSetAxis(PadState* pad, PadInput input, int value) {
    const bool down = PadAxisHeld(pad->held[input], value);
    return down != pad->held[input] ? PadSetInput(pad, input, down) : -1;
}

void PadReleaseAll(PadState* pad, bool keepEsc) {
    for (int i = 0; i < kPadInputs; ++i) {
        const auto input = static_cast<PadInput>(i);
        if (!keepEsc || PadCommand(input) != kCommandQuit) {
            PadSetInput(pad, input, false);
        }
    }
}
