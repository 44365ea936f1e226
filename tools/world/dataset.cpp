// dataset.cpp: reading a data set's pictures back, with the program's own
// PCX loader and its rules for bitmaps.def, and the check of a whole set.
#include "world/dataset.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "init/tables.h"
#include "pictures/bitmaps.h"
#include "pictures/pcx.h"
#include "platform/platform.h"
#include "world/files.h"
#include "world/worldmap.h"

namespace {

constexpr size_t kDefLimit = 1u << 16;
constexpr size_t kPaletteLimit = 1u << 16;
constexpr size_t kDefNames = 2 + kWallTextures;
constexpr size_t kNameMax = 75; // the program's buffers hold no longer name

bool Fail(const std::string& path, const char* why) {
    std::fprintf(stderr, "%s: '%s': %s\n", ToolName().c_str(), path.c_str(), why);
    return false;
}

// A file of the set, read whole. As for the program, only a regular file
// will do: a FIFO or a device in its place is refused, and nothing waits on it.
bool ReadSetFile(const std::string& path, size_t limit, std::string* bytes) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return Fail(path, "is no regular file");
    }
    return ReadFileLimited(path, limit, bytes);
}

// The first bytes of bitmaps.def, one past the 64 KiB within which the
// program must find its names at most: what lies beyond changes nothing.
bool ReadDefStart(const std::string& path, std::string* def) {
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return Fail(path, "is no regular file");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "%s: cannot read '%s': %s\n", ToolName().c_str(), path.c_str(),
                     std::strerror(errno));
        return false;
    }
    def->assign(kDefLimit + 1, '\0');
    def->resize(std::fread(def->data(), 1, def->size(), file));
    std::fclose(file);
    return true;
}

// The 18 names in the start of bitmaps.def, DEF, as the program reads them
// (the last name given in each place the file leaves without one), how many
// it gives and whether more follow; empty when the program stops on them (a
// name of more than 75 characters, or names that do not end within 64 KiB),
// with the reason in *WHY.
std::vector<std::string> DefNames(const std::string& def, int* given, bool* after,
                                  std::string* why) {
    const auto space = [&](size_t at) {
        return std::isspace(static_cast<unsigned char>(def[at])) != 0;
    };
    std::vector<std::string> names;
    std::string name;
    size_t at = 0;
    *given = 0;
    for (size_t i = 0; i < kDefNames; ++i) {
        while (at < def.size() && space(at)) {
            ++at;
        }
        if (at < def.size()) {
            const size_t start = at;
            while (at < def.size() && !space(at)) {
                ++at;
            }
            name = def.substr(start, at - start);
            if (name.size() > kNameMax) {
                *why = "names a file of more than " + std::to_string(kNameMax) + " characters";
                return {};
            }
            ++*given;
            at += at < def.size() ? 1 : 0; // the character that ends it is read too
        }
        names.push_back(name);
    }
    // Short of 18 names the program reads the file to its end.
    if ((static_cast<size_t>(*given) < kDefNames ? def.size() : at) > kDefLimit) {
        *why = "is too long: its names do not end within its first " + std::to_string(kDefLimit) +
               " bytes";
        return {};
    }
    while (at < def.size() && space(at)) {
        ++at;
    }
    *after = at < def.size();
    return names;
}

// A picture of the set through the program's loader: its code, and the
// picture when it loads.
PcxResult LoadSetPicture(const std::string& path, DataSetPicture* picture) {
    FarHeapReset(kFarHeapDefault);
    PcxImage image{};
    const PcxResult code = LoadPcx(path.c_str(), &image);
    if (code == kPcxLoaded) {
        picture->width = image.width;
        picture->height = image.height;
        picture->pixels.assign(image.pixels, image.pixels + image.size);
        picture->supplied = pcxPixelsSupplied;
        FarFree(image.pixels);
    }
    return code;
}

} // namespace

bool ReadDataSet(const std::string& dir, DataSet* set) {
    const std::string defPath = dir + "/" + kBitmapsFile;
    std::string def;
    std::string why;
    if (!ReadDefStart(defPath, &def)) {
        return false;
    }
    const std::vector<std::string> names = DefNames(def, &set->namesGiven, &set->namesAfter, &why);
    if (names.empty()) {
        return Fail(defPath, why.c_str());
    }
    set->paletteName = names[0];
    std::string palette;
    const std::string palettePath = dir + "/" + names[0] + ".pal";
    if (!ReadSetFile(palettePath, kPaletteLimit, &palette)) {
        return false;
    }
    if (palette.size() < 768) {
        return Fail(palettePath, "holds fewer than the 768 bytes of a palette");
    }
    set->palette.assign(768, 0);
    for (size_t i = 0; i < 768; ++i) {
        set->palette[i] = static_cast<uint8_t>(palette[i]) & 63;
    }
    set->pictures.clear();
    for (size_t k = 1; k < names.size(); ++k) {
        const std::string path = dir + "/" + names[k] + ".pcx";
        DataSetPicture picture{names[k], 0, 0, {}, 0};
        const PcxResult code = LoadSetPicture(path, &picture);
        if (code == kPcxCannotOpen) {
            std::fprintf(stderr, "%s: cannot read '%s': %s\n", ToolName().c_str(), path.c_str(),
                         std::strerror(errno));
            return false;
        }
        if (code != kPcxLoaded) {
            return Fail(path, "is no 256-colour PCX picture of at most 64000 pixels");
        }
        if (k > 1 && (picture.width != kTextureSide || picture.height != kTextureSide)) {
            return Fail(path, "is no 64 x 64 wall texture");
        }
        set->pictures.push_back(std::move(picture));
    }
    return true;
}

namespace {

// What --check has found so far.
int refusals = 0;
int warnings = 0;
bool onlyWarnings = false;

void Refuse(const std::string& text) {
    ++refusals;
    if (!onlyWarnings) {
        std::fprintf(stderr, "%s: %s\n", ToolName().c_str(), PrintableText(text).c_str());
    }
}

void Warn(const std::string& text) {
    ++warnings;
    std::fprintf(stderr, "%s: warning: %s\n", ToolName().c_str(), PrintableText(text).c_str());
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Whether PATH is a regular file the program can open; else a refusal
// saying what the program does about it.
bool CheckOpens(const std::string& path, const std::string& what, const std::string& stops) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        Refuse(Quoted(path) + ", " + what + ", cannot be opened (" + std::strerror(errno) +
               "): the program stops with " + stops);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        Refuse(Quoted(path) + ", " + what + ", is no regular file: the program stops with " +
               stops);
        return false;
    }
    return true;
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* PcxReason(PcxResult code) {
    switch (code) {
    case kPcxNoMemory:
        return "holds no pixels (code 1)";
    case kPcxTooLarge:
        return "has more than 64000 pixels (code 2)";
    case kPcxCannotOpen:
        return "cannot be opened (code 3)";
    default:
        return "is no PCX picture: shorter than its header, or of a negative size";
    }
}

// "ends in row R of H": where the picture's pixels stop coming from its file.
void CheckSupplied(const std::string& path, const DataSetPicture& picture) {
    if (picture.supplied < picture.width * picture.height) {
        Warn(Quoted(path) + ": its pixel data ends in row " +
             std::to_string(picture.supplied / picture.width + 1) + " of " +
             std::to_string(picture.height) + ", and the rest is colour 255");
    }
}

void CheckTables(const std::string& dir) {
    const std::string path = dir + "/" + kTablesFile;
    if (!CheckOpens(path, "the tables", "\"Couldn't open file\"")) {
        return;
    }
    struct stat status;
    if (stat(path.c_str(), &status) == 0 && status.st_size < static_cast<off_t>(kTablesFileBytes)) {
        Refuse(Quoted(path) + " holds " + std::to_string(status.st_size) + " bytes, not " +
               std::to_string(kTablesFileBytes) + ": the program stops");
    }
}

void CheckPictures(const std::string& dir) {
    const std::string defPath = dir + "/" + kBitmapsFile;
    std::string def;
    if (!CheckOpens(defPath, "the list of pictures", "\"Couldn't open bitmaps.def file\"")) {
        return;
    }
    if (!ReadDefStart(defPath, &def)) {
        ++refusals;
        return;
    }
    int given = 0;
    bool after = false;
    std::string why;
    const std::vector<std::string> names = DefNames(def, &given, &after, &why);
    if (names.empty()) {
        Refuse(Quoted(defPath) + " " + why + ": the program stops");
        return;
    }
    if (static_cast<size_t>(given) < kDefNames) {
        const std::string last = names.back().empty() ? "" : names.back();
        std::string missing;
        if (given == 0) {
            missing = "the palette is '.pal', and the title and textures 1 to 16 are each '.pcx'";
        } else if (given == 1) {
            missing = "the title and textures 1 to 16 are each '" + last + ".pcx'";
        } else if (given == 2) {
            missing = "textures 1 to 16 are each a copy of the title, '" + last + ".pcx'";
        } else {
            missing = (given + 1 == static_cast<int>(kDefNames)
                           ? "texture 16 is"
                           : "textures " + std::to_string(given - 1) + " to 16 are each") +
                      std::string(" a copy of '") + last + ".pcx', texture " +
                      std::to_string(given - 2);
        }
        Warn(Quoted(defPath) + " names " + Plural(given, "file", "files") +
             ", not 18 (a palette, a title and 16 textures): " + missing);
    }
    if (after) {
        Warn(Quoted(defPath) + " holds names after the 18th; the program ignores them");
    }
    // A texture named more than once, among the names the file gives.
    for (int i = 1; i <= kWallTextures && 1 + i < given; ++i) {
        const std::string& name = names[static_cast<size_t>(1 + i)];
        std::string same = std::to_string(i);
        bool first = true;
        int count = 1;
        for (int j = 1; j <= kWallTextures && 1 + j < given; ++j) {
            if (j != i && names[static_cast<size_t>(1 + j)] == name) {
                first = first && j > i;
                same += (j > i ? ", " : "") + (j > i ? std::to_string(j) : "");
                ++count;
            }
        }
        if (count > 1 && first) {
            const size_t comma = same.rfind(", ");
            same.replace(comma, 2, " and ");
            Warn(Quoted(defPath) + " names '" + name + ".pcx' for textures " + same +
                 ": each is a copy of it");
        }
    }

    const std::string palettePath = dir + "/" + names[0] + ".pal";
    if (CheckOpens(palettePath, "the palette", "\"Couldn't open palette\"")) {
        std::string palette;
        if (!ReadFileLimited(palettePath, kPaletteLimit, &palette)) {
            ++refusals;
        } else if (palette.size() < 768) {
            Refuse(Quoted(palettePath) + " holds " +
                   Plural(static_cast<int>(palette.size()), "byte", "bytes") +
                   ", not the 768 of 256 colours: the program stops");
        }
    }

    const std::string titlePath = dir + "/" + names[1] + ".pcx";
    DataSetPicture title;
    const PcxResult titleCode = LoadSetPicture(titlePath, &title);
    if (titleCode == kPcxCannotOpen) {
        Warn("the title picture " + Quoted(titlePath) + " is missing, so none is shown");
    } else if (titleCode != kPcxLoaded) {
        Warn("the title picture " + Quoted(titlePath) + " does not load (it " +
             PcxReason(titleCode) + "), so none is shown");
    } else {
        CheckSupplied(titlePath, title);
    }

    for (int i = 1; i <= kWallTextures; ++i) {
        const std::string& name = names[static_cast<size_t>(1 + i)];
        // A file named for several textures is said of once, at the first.
        bool again = false;
        for (int j = 1; j < i; ++j) {
            again = again || names[static_cast<size_t>(1 + j)] == name;
        }
        if (again) {
            continue;
        }
        const std::string path = dir + "/" + name + ".pcx";
        DataSetPicture picture;
        const PcxResult code = LoadSetPicture(path, &picture);
        const std::string what = "texture " + std::to_string(i) + ", " + Quoted(path) + ",";
        if (code != kPcxLoaded) {
            Refuse(what + " " + PcxReason(code) + ": the program stops with \"Load PCX file '" +
                   name + ".pcx' failed!\"");
        } else if (picture.width != kTextureSide || picture.height != kTextureSide) {
            Refuse(what + " is " + std::to_string(picture.width) + " x " +
                   std::to_string(picture.height) + " pixels, not 64 x 64: the program stops");
        } else if (titleCode != kPcxLoaded || name != names[1]) { // the title's said so
            CheckSupplied(path, picture);
        }
    }
}

} // namespace

int CheckDataSet(const std::string& dir, bool warningsOnly) {
    refusals = 0;
    warnings = 0;
    onlyWarnings = warningsOnly;
    CheckTables(dir);
    CheckPictures(dir);
    // The map's part is raywalk-map check's.
    const std::string mapPath = dir + "/world.map";
    MapFile map;
    bool mapRead = false;
    if (CheckOpens(mapPath, "the map", "\"Couldn't open file\"")) {
        mapRead = ReadMapFile(mapPath, &map);
        if (!mapRead) {
            ++refusals;
        } else {
            if (!warningsOnly) {
                PrintMapProblems(map, false);
            }
            refusals += static_cast<int>(map.errors.size());
            warnings += static_cast<int>(map.warnings.size());
            PrintMapWarnings(map);
        }
    }
    if (warningsOnly) {
        return refusals > 0 ? 1 : 0;
    }
    const std::string others =
        warnings == 0 ? "" : ", with " + Plural(warnings, "warning", "warnings");
    if (refusals > 0) {
        std::fprintf(stderr, "%s: %s: the program refuses this data set: %s%s\n",
                     ToolName().c_str(), dir.c_str(),
                     Plural(refusals, "problem", "problems").c_str(), others.c_str());
        return 1;
    }
    std::printf("%s: the program plays this data set%s; world.map: %s\n", dir.c_str(),
                others.empty() ? " as it stands" : others.c_str(), MapUsableSummary(map).c_str());
    return 0;
}
