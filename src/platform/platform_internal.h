// platform_internal.h: what the backends share with platform_common.cpp.
#pragma once

#include <cstdint>

// Heap, frame, DAC, keyboard vector and clock to their power-on state.
// Called by each backend's PlatformInit.
void PlatformCommonInit(uint32_t heapCapacity);
// The assertion stop's two lines, written straight to standard error (no
// buffering). Called by Sys_AssertStop of either build.
void WriteAssertionReport(const char* expression, const char* file, int line);
