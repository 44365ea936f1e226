// common.cpp: file writing shared by the asset makers.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "assets/assets.h"

// Creates the file at path, or cuts an existing one to nothing, then writes all the bytes; an
// empty vector gives an empty file.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "raywalk-assets: cannot write '%s': %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Buffered bytes may reach the disk only here, so a full disk can first show as a failed
    // close.
    const bool closed = std::fclose(file) == 0;
    if (written != bytes.size() || !closed) {
        std::fprintf(stderr, "raywalk-assets: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}
