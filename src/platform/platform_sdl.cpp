// platform_sdl.cpp: the machine in an SDL2 window. (stub: being written)
#include <SDL.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

void PlatformInit(uint32_t heapCapacity) {
    PlatformCommonInit(heapCapacity);
}
void Sys_Delay(uint32_t ms) {
    SDL_Delay(ms);
}
void Vid_SetMode13h() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
}
void Vid_SetTextMode() {}
void Vid_SetDac(const uint8_t* palette) {
    std::memcpy(vgaDac, palette, sizeof vgaDac);
}
void Vid_WaitRetrace() {}
void Vid_Present() {}
void Sys_PassDone(uint8_t) {}
