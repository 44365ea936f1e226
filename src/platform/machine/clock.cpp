// clock.cpp: the timer (platform.h): ticks of 1/18.2 s from a monotonic
// clock, counted from PlatformInit.
#include <chrono>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace {
std::chrono::steady_clock::time_point clockStart = std::chrono::steady_clock::now();
}

double Sys_Ticks() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - clockStart;
    return elapsed.count() * 18.2;
}

void ClockReset() {
    clockStart = std::chrono::steady_clock::now();
}
