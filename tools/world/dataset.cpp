// dataset.cpp: reading a data set's pictures back, with the program's own
// PCX loader.
#include "world/dataset.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/words.h"
#include "pictures/bitmaps.h"
#include "pictures/pcx.h"
#include "platform/platform.h"
#include "world/files.h"

namespace {

// 1 << 16 is 65536 bytes: ReadFileLimited accepts a file of just that length and refuses a longer
// one.
constexpr size_t kDefLimit = 1u << 16;
constexpr size_t kPaletteLimit = 1u << 16;

bool Fail(const std::string& path, const char* why) {
    std::fprintf(stderr, "%s: '%s': %s\n", ToolName().c_str(), path.c_str(), why);
    return false;
}

// A file of the set, read whole. As for the program, only a regular file
// will do: a FIFO or a device in its place is refused, and nothing waits on it.
bool ReadSetFile(const std::string& path, size_t limit, std::string* bytes) {
    struct stat status;
    // Asked before opening, because opening a FIFO to read would wait for a writer. If stat itself
    // fails, ReadFileLimited goes on to try the file and prints the system's reason.
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return Fail(path, "is no regular file");
    }
    return ReadFileLimited(path, limit, bytes);
}

} // namespace

// Fills SET as it goes, so after a false return it may hold only part of a data set.
bool ReadDataSet(const std::string& dir, DataSet* set) {
    const std::string defPath = dir + "/" + kBitmapsFile;
    std::string def;
    if (!ReadSetFile(defPath, kDefLimit, &def)) {
        return false;
    }
    // 2 + 16 = 18 places: names[0] is the palette, names[1] the title and names[2] to names[17]
    // the textures.
    const std::vector<std::string> names = TextWords(def, 2 + kWallTextures);
    if (names.size() < 2 + kWallTextures) {
        return Fail(defPath, "names fewer than 18 files (a palette, a title, 16 textures)");
    }
    set->paletteName = names[0];
    std::string palette;
    const std::string palettePath = dir + "/" + names[0] + ".pal";
    if (!ReadSetFile(palettePath, kPaletteLimit, &palette)) {
        return false;
    }
    // 256 colours of three bytes make 768. A longer file is accepted and the rest of it ignored.
    if (palette.size() < 768) {
        return Fail(palettePath, "holds fewer than the 768 bytes of a palette");
    }
    set->palette.assign(768, 0);
    for (size_t i = 0; i < 768; ++i) {
        // Keeps the low six bits, the range of a colour value here: 63 stays 63, 64 becomes 0 and
        // 255 becomes 63.
        set->palette[i] = static_cast<uint8_t>(palette[i]) & 63;
    }
    set->pictures.clear();
    for (size_t k = 1; k < names.size(); ++k) {
        const std::string path = dir + "/" + names[k] + ".pcx";
        // The far heap is reset for each picture, so callers should keep nothing of their own
        // there across this call.
        FarHeapReset(kFarHeapDefault);
        PcxImage image{};
        const PcxResult code = LoadPcx(path.c_str(), &image);
        // This message needs the errno left by LoadPcx, so put no other call between the two.
        if (code == kPcxCannotOpen) {
            std::fprintf(stderr, "%s: cannot read '%s': %s\n", ToolName().c_str(), path.c_str(),
                         std::strerror(errno));
            return false;
        }
        if (code == kPcxCutShort) {
            return Fail(path, "ends before its last row");
        }
        if (code != kPcxLoaded) {
            return Fail(path, "is no 256-colour PCX picture of at most 64000 pixels");
        }
        // k = 1 is the title, whose size is left to the caller; textures start at k = 2.
        if (k > 1 && (image.width != kTextureSide || image.height != kTextureSide)) {
            return Fail(path, "is no 64 x 64 wall texture");
        }
        // The pixels are copied into the picture's own vector, so it stays valid after FarFree
        // below. The picture from names[k] lands at pictures[k - 1].
        DataSetPicture picture{names[k], image.width, image.height,
                               std::vector<uint8_t>(image.pixels, image.pixels + image.size)};
        set->pictures.push_back(std::move(picture));
        FarFree(image.pixels);
    }
    return true;
}
