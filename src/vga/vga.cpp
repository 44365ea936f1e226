// vga.cpp: the VGA module.
#include "vga/vga.h"

#include <cstring>

#include "platform/platform.h"
#include "view/view.h"

// Frames are composed in ScreenBuffer and copied whole to VideoMemory by ShowScreenBuffer; both
// pointers are null until InitScreen has run.
uint8_t* VideoMemory = nullptr;
uint8_t* ScreenBuffer = nullptr;

void InitScreen() {
    VideoMemory = vgaFrame;
    Vid_SetMode13h();
    ScreenBuffer = static_cast<uint8_t*>(FarAlloc(kScreenBytes));
    FAR_ASSERT(ScreenBuffer != NULL, kScreenBufferAssertLine);
}

void ClearScreenBuffer() {
    std::memset(ScreenBuffer, ceilingColour, kScreenBytes / 2);
    std::memset(ScreenBuffer + kScreenBytes / 2, floorColour, kScreenBytes / 2);
}

void ShowScreenBuffer() {
    Vid_WaitRetrace();
    // The copy has to come after the retrace wait and before Vid_Present, so that what is
    // presented is the finished frame.
    std::memcpy(VideoMemory, ScreenBuffer, kScreenBytes);
    Vid_Present();
}

void SetPalette(const uint8_t* palette) {
    Vid_SetDac(palette);
}

void SetTextMode() {
    Vid_SetTextMode();
}

void ResetScreen() {
    VideoMemory = nullptr;
    ScreenBuffer = nullptr;
}
