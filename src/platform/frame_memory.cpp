// frame_memory.cpp: the mode-13h frame (vgaFrame) and the DAC (vgaDac),
// which every backend shows its own way (platform.h).
#include <cstring>

#include "platform/platform.h"
#include "platform/platform_internal.h"

uint8_t vgaFrame[kScreenBytes];
uint8_t vgaDac[768];

void FrameMemoryReset() {
    std::memset(vgaFrame, 0, sizeof vgaFrame);
    std::memset(vgaDac, 0, sizeof vgaDac);
}
