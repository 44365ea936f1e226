// assets.cpp: raywalk-assets, the maker of data sets.
//   raywalk-assets DIR [--map FILE] [--texture N=FILE.png ...] [--title FILE.png] [--dither]
//   [--fit-palette] [--force]
//   raywalk-assets --export DATA OUT
// Every input is read and converted before the first file is written, so a
// bad input leaves DIR as it was.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "art/art.h"
#include "common/cli.h"
#include "common/data_dir.h"
#include "init/map.h"
#include "pictures/bitmaps.h"
#include "world/dataset.h"
#include "world/files.h"
#include "world/import.h"
#include "world/palette_fit.h"
#include "world/png_reader.h"
#include "world/worldmap.h"

#ifndef RAYWALK_MAP_SOURCE
#define RAYWALK_MAP_SOURCE "data/world.txt"
#endif

namespace {

struct TextureOption {
    int wall;
    std::string file;
};

// "N=FILE" with N 1..16; the reason when it is not.
std::string ParseTexture(const std::string& text, TextureOption* option) {
    const size_t equals = text.find('=');
    const std::string number = text.substr(0, equals);
    if (equals == std::string::npos || equals + 1 == text.size() || number.empty() ||
        number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(number) < 1 || std::stoi(number) > kWallTextures) {
        return "takes N=FILE.png with N a wall number 1..16, not '" + text + "'";
    }
    option->wall = std::stoi(number);
    option->file = text.substr(equals + 1);
    return "";
}

bool MakeDirectory(const std::string& dir) {
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "raywalk-assets: cannot make '%s': %s\n", dir.c_str(),
                     std::strerror(errno));
        return false;
    }
    struct stat status;
    if (stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        std::fprintf(stderr, "raywalk-assets: '%s' is no directory\n", dir.c_str());
        return false;
    }
    return true;
}

// Whether DIR/world.map may be replaced by `bytes`: when there is none, when
// it holds the same bytes, or with --force. A link, FIFO or other non-file
// in its place counts as differing.
bool MayReplaceMap(const std::string& path, const std::vector<uint8_t>& bytes,
                   const std::string& source, bool force) {
    struct stat status;
    if (force || lstat(path.c_str(), &status) != 0) {
        return true;
    }
    if (S_ISREG(status.st_mode) && static_cast<size_t>(status.st_size) == bytes.size()) {
        std::string old;
        if (ReadFileLimited(path, kMapFileLimit, &old) &&
            old == std::string(bytes.begin(), bytes.end())) {
            return true;
        }
    }
    std::fprintf(stderr,
                 "raywalk-assets: '%s' differs from the map made from '%s'; give --force to "
                 "replace it\n",
                 path.c_str(), source.c_str());
    return false;
}

int Export(const std::string& data, const std::string& out) {
    DataSet set;
    if (!ReadDataSet(data, &set) || !MakeDirectory(out)) {
        return 1;
    }
    for (const DataSetPicture& picture : set.pictures) {
        // A name from bitmaps.def names a file in OUT, never one elsewhere.
        if (picture.name.find('/') != std::string::npos || picture.name == "..") {
            std::fprintf(stderr,
                         "raywalk-assets: '%s/%s' names the picture '%s', which is no "
                         "plain file name\n",
                         data.c_str(), kBitmapsFile, picture.name.c_str());
            return 1;
        }
        const RgbImage image =
            InPalette(picture.pixels, picture.width, picture.height, set.palette.data());
        if (!WriteFileBytes(out + "/" + picture.name + ".png", EncodePng(image))) {
            return 1;
        }
    }
    return 0;
}

// The pictures of the set as they should look: the user's own, or the
// built-in ones in the palette they were drawn for; the title first.
struct SetPictures {
    std::vector<FitPicture> pictures;
    std::vector<std::vector<uint8_t>> pixels; // each in `palette`
    std::vector<bool> own;                    // the user's own picture (dithered when asked)
    std::vector<uint8_t> palette;
};

// Fits the palette to every picture of the set, converts each to it and puts
// the result in `choice`; what it did, for the user.
std::string FitSetPalette(const SetPictures& set, bool dither, PictureChoice* choice) {
    choice->palette = FitPalette(set.pictures, set.palette.data());
    std::vector<std::vector<uint8_t>> after;
    for (size_t k = 0; k < set.pictures.size(); ++k) {
        const FitPicture& picture = set.pictures[k];
        after.push_back(ImportPicture(picture.image, choice->palette.data(),
                                      picture.texture ? TextureIndices() : AllIndices(),
                                      dither && set.own[k]));
    }
    choice->title = after[0];
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        choice->textures[static_cast<size_t>(wall)] = after[static_cast<size_t>(wall)];
    }
    return DescribeFit(set.pictures, set.pixels, set.palette.data(), after, choice->palette.data());
}

} // namespace

int main(int argc, char** argv) {
    SetToolName("raywalk-assets");
    CLI::App app{"Makes a raywalk data set in DIR: tables.dat, world.map, the palette, the "
                 "title picture, the 16 wall textures and bitmaps.def. Pictures of your own "
                 "(PNG) replace the built-in ones; --export writes a data set's pictures as PNG.",
                 "raywalk-assets"};
    SetUpCommandLine(app);
    std::string dir;
    // Installed, the map's text form comes with the data set.
    std::string mapSource = InstalledDataFileOr("world.txt", RAYWALK_MAP_SOURCE);
    std::vector<std::string> textureTexts;
    std::string title;
    bool dither = false;
    bool force = false;
    bool fitPalette = false;
    std::string exportFrom;
    // DIR is checked after parsing, so that an unknown option is the mistake reported.
    app.add_option("DIR", dir, "The data set to write (with --export: the directory for the PNGs)")
        ->type_name("");
    auto* mapOption =
        app.add_option("--map", mapSource,
                       "The map: a world.map, or a text map such as the default world's world.txt")
            ->type_name("FILE")
            ->check(kNonEmpty);
    auto* textureOption =
        app.add_option("--texture", textureTexts,
                       "Wall texture N (1..16) from a 64 x 64 PNG; may be given for each N")
            ->type_name("N=FILE.png")
            ->check([](const std::string& text) {
                TextureOption option;
                return ParseTexture(text, &option);
            });
    auto* titleOption = app.add_option("--title", title, "The title picture from a 320 x 200 PNG")
                            ->type_name("FILE.png")
                            ->check(kNonEmpty);
    auto* ditherOption = app.add_flag(
        "--dither", dither, "Ordered dithering of the pictures given (default: nearest colour)");
    auto* fitOption = app.add_flag(
        "--fit-palette", fitPalette,
        "Fit the palette's colour ramps to the set's pictures (the built-in ones and your own) "
        "and convert every picture to it; says how close each picture came");
    auto* forceOption =
        app.add_flag("--force", force, "Replace a world.map in DIR that differs from the new one");
    app.add_option("--export", exportFrom,
                   "Write every picture of the data set DATA as PNG into DIR, and nothing else")
        ->type_name("DATA")
        ->check(kNonEmpty)
        ->excludes(mapOption, textureOption, titleOption, ditherOption, fitOption, forceOption);
    const int parsed = ParseCommandLine(app, argc, argv);
    if (parsed >= 0) {
        return parsed;
    }
    if (dir.empty()) {
        std::fprintf(stderr, "raywalk-assets: DIR is required (see 'raywalk-assets --help')\n");
        return 2;
    }
    if (!exportFrom.empty()) {
        return Export(exportFrom, dir);
    }

    SetPictures set;
    set.palette = MakePalette();
    set.pictures.push_back(FitPicture{"title", {}, false});
    set.pixels.push_back(MakeTitle());
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        set.pictures.push_back(FitPicture{TextureName(wall), {}, true});
        set.pixels.push_back(MakeTexture(wall));
    }
    set.own.assign(set.pictures.size(), false);
    for (const std::string& text : textureTexts) {
        TextureOption option;
        ParseTexture(text, &option);
        const auto k = static_cast<size_t>(option.wall);
        if (!ReadPng(option.file, kTexSide, kTexSide, &set.pictures[k].image)) {
            return 1;
        }
        set.pictures[k].name += " (" + option.file + ")";
        set.own[k] = true;
    }
    if (!title.empty()) {
        if (!ReadPng(title, kTitleWidth, kTitleHeight, &set.pictures[0].image)) {
            return 1;
        }
        set.pictures[0].name += " (" + title + ")";
        set.own[0] = true;
    }
    PictureChoice choice;
    for (size_t k = 0; k < set.pictures.size(); ++k) {
        FitPicture& picture = set.pictures[k];
        if (set.own[k]) {
            // Into the palette as it stands: the picture's colours before any fitting.
            set.pixels[k] =
                ImportPicture(picture.image, set.palette.data(),
                              picture.texture ? TextureIndices() : AllIndices(), dither);
            (k == 0 ? choice.title : choice.textures[k]) = set.pixels[k];
        } else if (fitPalette) {
            picture.image =
                picture.texture
                    ? InPalette(set.pixels[k], kTexSide, kTexSide, set.palette.data())
                    : InPalette(set.pixels[k], kTitleWidth, kTitleHeight, set.palette.data());
        }
    }
    const std::string report = fitPalette ? FitSetPalette(set, dither, &choice) : "";
    std::vector<uint8_t> mapBytes;
    if (!MakeWorldMap(mapSource, &mapBytes) || !MakeDirectory(dir)) {
        return 1;
    }
    const std::string mapPath = dir + "/" + kMapFile;
    if (!MayReplaceMap(mapPath, mapBytes, mapSource, force)) {
        return 1;
    }
    const bool ok =
        WriteTablesFile(dir) && WriteFileBytes(mapPath, mapBytes) && WritePictures(dir, choice);
    if (ok && !report.empty()) {
        std::printf("%s: %s: %s", ToolName().c_str(), dir.c_str(), report.c_str());
    }
    return ok ? 0 : 1;
}
