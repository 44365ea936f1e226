// worldmap.cpp: world.map. (stub: being written)
#include "assets/assets.h"

bool WriteWorldMap(const std::string&, const std::string&) {
    return true;
}
