// assets.cpp: raywalk-assets, the maker of data sets.
//   raywalk-assets DIR [--map FILE] [--texture N=FILE.png ...] [--title FILE.png] [--dither]
//   [--fit-palette] [--reset] [--force]
//   raywalk-assets --export DATA OUT
//   raywalk-assets --bundle DATA OUT.raywalk [--name TEXT] [--author TEXT] [--description TEXT]
//   raywalk-assets DIR --from FILE.raywalk [--force]
//   raywalk-assets --check DATA
// A new DIR (or --reset) gets a whole data set; in a DIR that holds one, only
// what is asked for changes (the map, each texture given, the title; every
// picture and the palette with --fit-palette) and every other file is kept.
// A world.map the tool did not write itself is replaced only with --force:
// the tool keeps the SHA-256 of the world.map it writes in DIR/.world.map.sha256
// (in sha256sum's form).
// Every input is read and converted before the first file is written, and the
// files are renamed into place only once all are written (files.h), so a bad
// input or a failed write leaves DIR as it was. One line on standard output says what was
// written and what kept.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "art/art.h"
#include "common/cli.h"
#include "common/data_dir.h"
#include "common/output_path.h"
#include "common/progress.h"
#include "common/sha256.h"
#include "init/map.h"
#include "pictures/bitmaps.h"
#include "world/bundle.h"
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

// Where the tool notes the SHA-256 of the world.map it wrote last.
constexpr const char* kRecordFile = ".world.map.sha256";

std::string MapDigest(const std::string& bytes) {
    return Sha256Hex(Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Whether DIR/world.map may be replaced by `bytes`: when there is none, when
// it holds the same bytes, when it is the one the tool wrote last, or with
// --force. A link, FIFO or other non-file in its place counts as the user's.
bool MayReplaceMap(const std::string& dir, const std::vector<uint8_t>& bytes,
                   const std::string& source, bool force) {
    const std::string path = dir + "/" + kMapFile;
    struct stat status;
    if (force || lstat(path.c_str(), &status) != 0) {
        return true;
    }
    if (S_ISREG(status.st_mode) && status.st_size <= static_cast<off_t>(kMapFileLimit)) {
        std::string old;
        std::string record;
        struct stat recordStatus;
        const std::string recordPath = dir + "/" + kRecordFile;
        const bool recorded = lstat(recordPath.c_str(), &recordStatus) == 0 &&
                              S_ISREG(recordStatus.st_mode) && recordStatus.st_size < 256 &&
                              ReadFileLimited(recordPath, 256, &record);
        if (ReadFileLimited(path, kMapFileLimit, &old) &&
            (old == std::string(bytes.begin(), bytes.end()) ||
             (recorded && record == MapDigest(old) + "  " + kMapFile + "\n"))) {
            return true;
        }
    }
    std::fprintf(stderr,
                 "raywalk-assets: '%s' is not the map raywalk-assets wrote there (edited, or "
                 "made otherwise), and differs from the map made from '%s'; give --force to "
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

// Notes the world.map just written as the tool's own.
bool RecordMap(const std::string& dir, const std::vector<uint8_t>& mapBytes) {
    const std::string line =
        MapDigest(std::string(mapBytes.begin(), mapBytes.end())) + "  " + kMapFile + "\n";
    return WriteFileBytes(dir + "/" + kRecordFile, std::vector<uint8_t>(line.begin(), line.end()));
}

// --fit-palette's account of each picture, when there is one.
void PrintReport(const std::string& dir, const std::string& report) {
    if (!report.empty()) {
        std::printf("%s: %s: %s", ToolName().c_str(), dir.c_str(), report.c_str());
    }
}

// What the command line asks of DIR.
struct Request {
    std::string dir;
    std::vector<TextureOption> textures;
    std::string title;
    std::string mapSource; // --map's, or the built-in map's text form
    bool mapGiven = false;
    bool dither = false;
    bool fitPalette = false;
    bool reset = false;
    bool force = false;
};

bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// A name from bitmaps.def that names a file in DIR, never one elsewhere.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Makes or changes the data set in DIR as `r` asks; the exit status.
int MakeSet(const Request& r) {
    const bool whole = r.reset || !Exists(r.dir + "/" + kBitmapsFile);
    FitSet set;
    std::string paletteName = "palette";
    std::vector<std::string> names; // as bitmaps.def gives them: the title, textures 1..16
    if (whole) {
        set.palette = MakePalette();
        names.push_back("title");
        set.pixels.push_back(MakeTitle());
        for (int wall = 1; wall <= kWallTextures; ++wall) {
            names.push_back(TextureName(wall));
            set.pixels.push_back(MakeTexture(wall));
        }
    } else {
        DataSet old;
        if (!ReadDataSet(r.dir, &old)) {
            std::fprintf(stderr,
                         "raywalk-assets: the data set in '%s' cannot be changed as it is; give "
                         "--reset to make it anew\n",
                         r.dir.c_str());
            return 1;
        }
        set.palette = old.palette;
        paletteName = old.paletteName;
        for (const DataSetPicture& picture : old.pictures) {
            names.push_back(picture.name);
            set.pixels.push_back(picture.pixels);
        }
    }
    for (size_t k = 0; k < names.size(); ++k) {
        set.pictures.push_back(FitPicture{names[k], {}, k > 0});
    }
    set.own.assign(set.pictures.size(), false);
    for (const TextureOption& option : r.textures) {
        const auto k = static_cast<size_t>(option.wall);
        if (!ReadPng(option.file, kTexSide, kTexSide, &set.pictures[k].image)) {
            return 1;
        }
        set.pictures[k].name += " (" + option.file + ")";
        set.own[k] = true;
    }
    if (!r.title.empty()) {
        if (!ReadPng(r.title, kTitleWidth, kTitleHeight, &set.pictures[0].image)) {
            return 1;
        }
        set.pictures[0].name += " (" + r.title + ")";
        set.own[0] = true;
    }
    PictureChoice choice;
    for (size_t k = 0; k < set.pictures.size(); ++k) {
        if (set.own[k]) {
            // Into the palette as it stands: the picture's colours before any fitting.
            const FitPicture& picture = set.pictures[k];
            set.pixels[k] =
                ImportPicture(picture.image, set.palette.data(),
                              picture.texture ? TextureIndices() : AllIndices(), r.dither);
            (k == 0 ? choice.title : choice.textures[k]) = set.pixels[k];
        }
    }
    std::string report;
    if (r.fitPalette) {
        fitProgressHook = [](uint64_t done, uint64_t total) {
            static bool started = false;
            if (!started) {
                started = true;
                ProgressStart("fitting the palette: step", total);
            }
            ProgressStep(done);
        };
        FittedSet fitted = FitSetPalette(set, r.dither);
        fitProgressHook = nullptr;
        ProgressEnd();
        choice.palette = std::move(fitted.palette);
        choice.title = std::move(fitted.pixels[0]);
        for (int wall = 1; wall <= kWallTextures; ++wall) {
            choice.textures[static_cast<size_t>(wall)] =
                std::move(fitted.pixels[static_cast<size_t>(wall)]);
        }
        report = std::move(fitted.report);
    }
    const std::string mapPath = r.dir + "/" + kMapFile;
    const bool writeMap = whole || r.mapGiven || !Exists(mapPath);
    std::vector<uint8_t> mapBytes;
    if ((writeMap && !MakeWorldMap(r.mapSource, &mapBytes)) || !MakeDirectory(r.dir) ||
        (writeMap && !MayReplaceMap(r.dir, mapBytes, r.mapSource, r.force))) {
        return 1;
    }
    // Every file of the change written under a temporary name, then all
    // renamed: a failure changes nothing (files.h).
    BeginFileChange();
    if (whole) {
        if (!EndFileChange(WriteTablesFile(r.dir) && WriteFileBytes(mapPath, mapBytes) &&
                           WritePictures(r.dir, choice) && RecordMap(r.dir, mapBytes))) {
            return 1;
        }
    } else {
        // The files asked for, each picture under the name bitmaps.def gives it.
        const std::vector<uint8_t>& palette = choice.palette.empty() ? set.palette : choice.palette;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        if (!Exists(r.dir + "/tables.dat")) {
            files.emplace_back("tables.dat", MakeTablesFile());
        }
        if (writeMap) {
            files.emplace_back(kMapFile, mapBytes);
        }
        if (r.fitPalette) {
            files.emplace_back(paletteName + ".pal", palette);
        }
        for (size_t k = 0; k < names.size(); ++k) {
            const std::vector<uint8_t>& own = k == 0 ? choice.title : choice.textures[k];
            if (own.empty()) {
                continue;
            }
            // A file that stands for another picture too would change that one as well.
            for (size_t j = 0; j < names.size(); ++j) {
                const std::vector<uint8_t>& other = j == 0 ? choice.title : choice.textures[j];
                if (j != k && names[j] == names[k] && other != own) {
                    std::fprintf(stderr,
                                 "raywalk-assets: '%s/%s' names '%s' for more than one picture; "
                                 "give --reset to make the set anew\n",
                                 r.dir.c_str(), kBitmapsFile, names[k].c_str());
                    return 1;
                }
            }
            if (!IsPlainName(names[k])) {
                std::fprintf(stderr,
                             "raywalk-assets: '%s/%s' names the picture '%s', which is no plain "
                             "file name\n",
                             r.dir.c_str(), kBitmapsFile, names[k].c_str());
                return 1;
            }
            const int width = k == 0 ? kTitleWidth : kTexSide;
            const int height = k == 0 ? kTitleHeight : kTexSide;
            const std::string name = names[k] + ".pcx";
            bool listed = false;
            for (const auto& file : files) {
                listed = listed || file.first == name;
            }
            if (!listed) {
                files.emplace_back(name, EncodePcx(own.data(), width, height, palette.data()));
            }
        }
        std::string wrote;
        bool written = true;
        for (const auto& [name, bytes] : files) {
            written = written && WriteFileBytes(r.dir + "/" + name, bytes);
            wrote += (wrote.empty() ? "" : ", ") + name;
        }
        if (!EndFileChange(written && (!writeMap || RecordMap(r.dir, mapBytes)))) {
            return 1;
        }
        // The set's files: tables.dat, world.map, the palette, bitmaps.def and each picture once.
        std::vector<std::string> pictures = names;
        std::sort(pictures.begin(), pictures.end());
        const auto total = static_cast<size_t>(
            4 + (std::unique(pictures.begin(), pictures.end()) - pictures.begin()));
        PrintReport(r.dir, report);
        std::printf("%s: wrote %s; kept %zu %s\n", r.dir.c_str(),
                    wrote.empty() ? "nothing" : wrote.c_str(), total - files.size(),
                    total - files.size() == 1 ? "file" : "files");
        return 0;
    }
    PrintReport(r.dir, report);
    std::printf("%s: wrote all %d files of a data set\n", r.dir.c_str(), 5 + kWallTextures);
    return 0;
}

// The data set of the world FILE into DIR: every part checked first, so that a
// bad bundle writes nothing.
int Unbundle(const std::string& file, const std::string& dir, bool force) {
    std::string bytes;
    if (!ReadFileLimited(file, kBundleFileLimit, &bytes)) {
        return 1;
    }
    std::vector<DataSetFile> files;
    BundleInfo info;
    std::string error;
    if (!UnpackBundle(file, bytes, &files, &info, &error)) {
        std::fprintf(stderr, "raywalk-assets: %s\n", error.c_str());
        return 1;
    }
    if (const std::string note = BundleHashNote(file, files, info); !note.empty()) {
        std::fprintf(stderr, "raywalk-assets: %s\n", note.c_str());
    }
    const std::string& map = files[3].bytes;
    const std::vector<uint8_t> mapBytes(map.begin(), map.end());
    if (!MakeDirectory(dir) || !MayReplaceMap(dir, mapBytes, file, force)) {
        return 1;
    }
    BeginFileChange();
    if (!EndFileChange(WriteWorldFiles(dir, files) && RecordMap(dir, mapBytes))) {
        return 1;
    }
    std::printf("%s: wrote all %d files of a data set from %s\n", dir.c_str(), 5 + kWallTextures,
                file.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SetToolName("raywalk-assets");
    RemoveTemporariesOnSignal();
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
    bool reset = false;
    std::string exportFrom;
    std::string bundleFrom;
    std::string checkSet;
    std::string unbundle;
    BundleInfo info;
    // DIR is checked after parsing, so that an unknown option is the mistake reported.
    app.add_option("DIR", dir,
                   "The data set to write (with --export: the directory for the PNGs; with "
                   "--bundle: the world to write, OUT.raywalk)")
        ->type_name("");
    auto* mapOption =
        app.add_option("--map", mapSource,
                       "The map: a world.map, or a text map such as the default world's world.txt")
            ->type_name("FILE")
            ->check(kNonEmpty);
    auto* textureOption =
        app.add_option("--texture", textureTexts,
                       "Wall texture N (1..16) from a 64 x 64 PNG; may be given once for each N")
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
    auto* resetOption = app.add_flag(
        "--reset", reset,
        "Make the whole set anew from the built-in pictures and map (and those given), "
        "whatever DIR holds (default: in a DIR that holds a data set, change only what is "
        "given)");
    auto* forceOption = app.add_flag(
        "--force", force,
        "Replace a world.map in DIR that raywalk-assets did not write (edited, or made "
        "otherwise)");
    app.add_option("--export", exportFrom,
                   "Write every picture of the data set DATA as PNG into DIR, and nothing else")
        ->type_name("DATA")
        ->check(kNonEmpty)
        ->excludes(mapOption, textureOption, titleOption, ditherOption, fitOption, resetOption,
                   forceOption);
    auto* bundleOption =
        app.add_option("--bundle", bundleFrom,
                       "Make the world DIR (NAME.raywalk), one file, from the data set DATA")
            ->type_name("DATA")
            ->excludes(mapOption, textureOption, titleOption, ditherOption, fitOption, resetOption,
                       forceOption)
            ->excludes("--export");
    app.add_option("--check", checkSet,
                   "Tell every problem of the data set DATA at once: what the program refuses "
                   "(status 1), and what it plays but a world maker would want to know "
                   "(warnings, status 0)")
        ->type_name("DATA")
        ->check(kNonEmpty)
        ->excludes(mapOption, textureOption, titleOption, ditherOption, fitOption, resetOption,
                   forceOption)
        ->excludes("--export", "--bundle");
    for (auto [flag, text, what] :
         {std::tuple{"--name", &info.name, "The world's name (default: OUT's, less .raywalk)"},
          std::tuple{"--author", &info.author, "Who made the world"},
          std::tuple{"--description", &info.description, "What the world is"}}) {
        app.add_option(flag, *text, what)->type_name("TEXT")->needs(bundleOption);
    }
    app.add_option("--from", unbundle, "Unpack the world FILE into the data set DIR")
        ->type_name("FILE.raywalk")
        ->excludes(mapOption, textureOption, titleOption, ditherOption, fitOption, resetOption)
        ->excludes("--export", "--bundle", "--check");
    const int parsed = ParseCommandLine(app, argc, argv);
    if (parsed >= 0) {
        return parsed;
    }
    if (!checkSet.empty()) {
        if (!dir.empty()) {
            std::fprintf(stderr, "raywalk-assets: --check takes no DIR (see 'raywalk-assets "
                                 "--help')\n");
            return 2;
        }
        return CheckDataSet(checkSet);
    }
    if (dir.empty()) {
        std::fprintf(stderr, "raywalk-assets: DIR is required (see 'raywalk-assets --help')\n");
        return 2;
    }
    if (!exportFrom.empty()) {
        return Export(exportFrom, dir);
    }
    if (!bundleFrom.empty()) {
        if (info.name.empty()) {
            const size_t slash = dir.rfind('/');
            info.name = dir.substr(slash == std::string::npos ? 0 : slash + 1);
            if (info.name.size() > 8 && info.name.ends_with(".raywalk")) {
                info.name.resize(info.name.size() - 8);
            }
        }
        // What a bundle cannot say of the set (it holds what the program plays).
        CheckDataSet(bundleFrom, true);
        return MakeBundle(bundleFrom, dir, info) ? 0 : 1;
    }
    if (!unbundle.empty()) {
        return Unbundle(unbundle, dir, force);
    }

    std::vector<TextureOption> textures;
    for (const std::string& text : textureTexts) {
        TextureOption option;
        ParseTexture(text, &option);
        for (const TextureOption& earlier : textures) {
            if (earlier.wall == option.wall) {
                std::fprintf(stderr,
                             "raywalk-assets: --texture %d is given twice (see 'raywalk-assets "
                             "--help')\n",
                             option.wall);
                return 2;
            }
        }
        textures.push_back(option);
    }
    Request request;
    request.dir = dir;
    request.textures = textures;
    request.title = title;
    request.mapSource = mapSource;
    request.mapGiven = mapOption->count() > 0;
    request.dither = dither;
    request.fitPalette = fitPalette;
    request.reset = reset;
    request.force = force;
    return MakeSet(request);
}
