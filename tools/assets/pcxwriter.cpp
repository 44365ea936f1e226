// pcxwriter.cpp: the PCX encoder. (stub: being written)
#include "assets/assets.h"

std::vector<uint8_t> EncodePcx(const uint8_t*, int, int, const uint8_t*) {
    return {};
}
