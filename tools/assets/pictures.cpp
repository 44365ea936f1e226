// pictures.cpp: palette, pictures, bitmaps.def. (stub: being written)
#include "assets/assets.h"

bool WritePictures(const std::string&) {
    return true;
}
