// key_delivery.cpp: the live keys' queue and holders (key_delivery.h).
#include "platform/input/key_delivery.h"

#include <array>
#include <cstddef>
#include <vector>

#include "platform/input/key_bindings.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {

constexpr uint8_t kEscMake = 0x01;
constexpr uint8_t kEscRelease = 0x81;

// The handler on vector 09h at power-on: while it is still there, the
// keyboard is the system's.
InterruptHandler systemVector = nullptr;

// The bytes of one key event (or of a close: Esc pressed and released).
struct KeyGroup {
    uint8_t bytes[kKeyBytesMax];
    uint8_t count;
    int code;     // the key's make code (what the loop acts on), -1 for a close
    bool release; // a key's break
};

// Far more than a person types in a frame; a full queue is delivered at once.
constexpr size_t kQueueSize = 512;
KeyGroup queue[kQueueSize];
size_t queueFirst = 0;
size_t queueLength = 0;
std::array<uint8_t, 128> madeThisFrame; // by make code: a make delivered this frame

// How many inputs (keys, controller buttons, stick directions) hold each make
// code: the make goes out with each press and auto-repeat, the break only when
// the last input holding the code lets go. Keys that send the same code are
// one command to the loop (= and keypad +, the arrows and the keypad's 8, 2, 4
// and 6, a key and the button that stands for it).
std::array<uint8_t, 128> holders;
// Whether each key of the table is down, by its row.
std::vector<bool>& KeyDown() {
    static std::vector<bool> down(kKeyTableSize, false);
    return down;
}

void DeliverNow(const KeyGroup& group) {
    const bool installed = KeyboardInstalled();
    for (size_t i = 0; i < group.count; ++i) {
        Kbd_Deliver(group.bytes[i]);
        if (installed && keyByteHook != nullptr) {
            keyByteHook(FramesShown(), group.bytes[i]);
        }
    }
}

bool Quits(const KeyGroup& group) {
    for (size_t i = 0; i < group.count; ++i) {
        if (group.bytes[i] == kEscRelease) {
            return true;
        }
    }
    return false;
}

void Send(const KeyGroup& group) {
    if (group.count == 0) {
        return;
    }
    if (!KeyboardInstalled()) {
        DeliverNow(group);
        return;
    }
    if (queueLength == kQueueSize) {
        for (; queueLength > 0; --queueLength, queueFirst = (queueFirst + 1) % kQueueSize) {
            DeliverNow(queue[queueFirst]);
        }
    }
    queue[(queueFirst + queueLength) % kQueueSize] = group;
    ++queueLength;
}

void SendKey(const KeyEntry* entry, bool pressed, bool repeat) {
    KeyGroup group{};
    group.count = static_cast<uint8_t>(KeyBytes(*entry, pressed, repeat, group.bytes));
    group.code = entry->code & 0x7F;
    group.release = !pressed;
    Send(group);
}

// A flag of std::vector<bool> cannot be pointed at: KeyPress goes through a
// copy. The key sends the bytes its binding gives it (key_bindings.h).
void SetHeldRow(size_t row, bool down) {
    bool held = KeyDown()[row];
    KeySetHeld(&held, KeySendsAs(&kKeyTable[row]), down);
    KeyDown()[row] = held;
}

} // namespace

void KeyDeliveryReset() {
    systemVector = Kbd_GetVector();
    queueFirst = 0;
    queueLength = 0;
    madeThisFrame.fill(0);
    holders.fill(0);
    KeyDown().assign(kKeyTableSize, false);
}

bool KeyboardInstalled() {
    return Kbd_GetVector() != systemVector;
}

void KeyStartFrame() {
    madeThisFrame.fill(0);
    KeySetQuitThisFrame(false);
}

void KeyDeliverQueued() {
    if (!KeyboardInstalled()) {
        return;
    }
    while (queueLength > 0 && !KeyQuitThisFrame()) {
        const KeyGroup& group = queue[queueFirst];
        if (group.release && madeThisFrame[static_cast<size_t>(group.code)] != 0) {
            return; // a tap: its release reaches the next frame's test
        }
        DeliverNow(group);
        if (!group.release && group.code >= 0) {
            madeThisFrame[static_cast<size_t>(group.code)] = 1;
        }
        KeySetQuitThisFrame(Quits(group));
        queueFirst = (queueFirst + 1) % kQueueSize;
        --queueLength;
    }
}

void KeyPress(const KeyEntry* entry, bool down) {
    if (entry == nullptr) {
        return;
    }
    SetHeldRow(static_cast<size_t>(entry - kKeyTable), down);
}

void KeySetHeld(bool* held, const KeyEntry* entry, bool down) {
    if (entry == nullptr) {
        return;
    }
    uint8_t& count = holders[entry->code & 0x7F];
    if (down) {
        const bool again = *held || count > 0;
        if (!*held) {
            *held = true;
            ++count;
        }
        SendKey(entry, true, again);
    } else if (*held) {
        *held = false;
        if (--count == 0) {
            SendKey(entry, false, false);
        }
    }
}

void KeyReleaseAll(bool keepEsc) {
    for (size_t row = 0; row < kKeyTableSize; ++row) {
        const KeyEntry* sends = KeySendsAs(&kKeyTable[row]);
        if (!keepEsc || sends == nullptr || sends->code != kEscMake) {
            SetHeldRow(row, false);
        }
    }
}

void KeySendClose() {
    Send(KeyGroup{{kEscMake, kEscRelease}, 2, -1, false});
}
