// raywalk.cpp: the program in an SDL2 window.
#include "main/driver.h"
#include "platform/platform.h"
#include "platform/window.h"

int main() {
    // Both settings are checked before anything runs; either one malformed stops the start.
    const bool paceOk = WindowPaceFromEnv();
    uint32_t capacity = 0;
    const bool heapOk = FarHeapCapacityFromEnv(&capacity);
    if (!paceOk || !heapOk) {
        return 1;
    }
    PlatformInit(capacity);
    return RunProgram();
}
