// main.cpp: raywalk-assets DIR [--map FILE] writes the data set into DIR.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/assets.h"

#ifndef RAYWALK_MAP_SOURCE
// Takes a directory and an optional map source, makes the directory if needed, then runs the three
// makers in turn. Status 2 means a usage mistake, 1 a failed step.
#define RAYWALK_MAP_SOURCE "data/world.txt"
#endif

int main(int argc, char** argv) {
    std::string dir;
    std::string mapSource = RAYWALK_MAP_SOURCE;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A --map that comes last has no value, so it falls through to the usage message.
        if (arg == "--map" && i + 1 < argc) {
            mapSource = argv[++i];
        } else if (dir.empty() && !arg.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            std::fprintf(stderr, "usage: raywalk-assets DIR [--map FILE]\n");
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: raywalk-assets DIR [--map FILE]\n");
        return 2;
    }
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "raywalk-assets: cannot make '%s': %s\n", dir.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The chain stops at the first maker that fails; files already written stay in the directory.
    const bool ok = WriteTablesFile(dir) && WriteWorldMap(dir, mapSource) && WritePictures(dir);
    return ok ? 0 : 1;
}
