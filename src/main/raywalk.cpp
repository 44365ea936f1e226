// raywalk.cpp: the program in an SDL2 window.
#include "main/driver.h"
#include "platform/platform.h"

int main() {
    uint32_t capacity = 0;
    if (!FarHeapCapacityFromEnv(&capacity)) {
        return 1;
    }
    PlatformInit(capacity);
    return RunProgram();
}
