// platform_internal.h: what the backends share with platform_common.cpp.
#pragma once

#include <cstdint>

// Heap, frame, DAC, keyboard vector and clock to their power-on state.
// Called by each backend's PlatformInit.
void PlatformCommonInit(uint32_t heapCapacity);
// The assertion stop's two lines, written straight to standard error (no
// buffering). Called by Sys_AssertStop of either build.
void WriteAssertionReport(const char* expression, const char* file, int line);
// A DAC value's low 6 bits as 8 bits, (v << 2) | (v >> 4): 63 is 255. Every
// backend's picture goes through it.
inline uint8_t DacTo8Bit(uint8_t value) {
    const uint32_t v = value & 63u;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}
