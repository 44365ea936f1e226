// headless_machine.cpp: the machine without a window.
//
// Frames go nowhere but vgaFrame and the frame hook; delays take no time;
// keys come from whoever calls Kbd_Deliver. Used by raywalk-replay, the tests
// and the benchmarks.
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

void (*headlessPassHook)(uint8_t dispatchedScan) = nullptr;
void (*headlessTextModeHook)() = nullptr;
uint64_t headlessDelayedMs = 0;

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
    headlessPassHook = nullptr;
    headlessTextModeHook = nullptr;
    headlessDelayedMs = 0;
}

void Sys_Delay(uint32_t ms) {
    headlessDelayedMs += ms;
}

void Vid_SetMode13h() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
}
void Vid_SetTextMode() {
    if (headlessTextModeHook != nullptr) {
        headlessTextModeHook();
    }
}
void Vid_SetDac(const uint8_t* palette) {
    std::memcpy(vgaDac, palette, sizeof vgaDac);
}
void Vid_WaitRetrace() {}

void Vid_Present() {
    FrameShown();
}

void Sys_PassDone(uint8_t dispatchedScan) {
    if (headlessPassHook != nullptr) {
        headlessPassHook(dispatchedScan);
    }
}
