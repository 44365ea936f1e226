// pcx.cpp: the PCX picture loader. (stub: being written)
#include "pictures/pcx.h"

int16_t LoadPcx(const char*, PcxImage*) {
    return 3;
}
