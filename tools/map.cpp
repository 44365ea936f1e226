// map.cpp: raywalk-map, one program for maps in either form (a world.map or
// a text map like data/world.txt).
//   raywalk-map check FILE                 every problem at once
//   raywalk-map render FILE OUT.png [--data DIR] [--trace FILE] [--view X,Y,ANGLE] [--scale N]
//   raywalk-map text FILE [--data DIR]     the text form on standard output
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/data_dir.h"
#include "init/maprules.h"
#include "world/dataset.h"
#include "world/files.h"
#include "world/mapview.h"
#include "world/worldmap.h"

#ifndef RAYWALK_DATA_DIR
#define RAYWALK_DATA_DIR "data"
#endif

namespace {

// The map's problems and warnings on standard error; `problemsAsWarnings` for
// the commands that go on regardless.
void PrintNotes(const MapFile& map, bool problemsAsWarnings = false) {
    for (const MapNote& note : map.errors) {
        std::fprintf(stderr, "%s: %s%s\n", ToolName().c_str(),
                     problemsAsWarnings ? "warning: " : "", FormatMapNote(map, note).c_str());
    }
    for (const MapNote& note : map.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", ToolName().c_str(),
                     FormatMapNote(map, note).c_str());
    }
}

int Check(const std::string& file) {
    MapFile map;
    if (!ReadMapFile(file, &map)) {
        return 1;
    }
    PrintNotes(map);
    if (!map.errors.empty()) {
        std::fprintf(stderr, "%s: %s: %zu %s\n", ToolName().c_str(), file.c_str(),
                     map.errors.size(), map.errors.size() == 1 ? "problem" : "problems");
        return 1;
    }
    int walls[kWallTextures + 1] = {};
    int open = 0;
    for (const uint8_t v : map.cells) {
        v == 0 ? ++open : ++walls[v & 63];
    }
    std::string byTexture;
    int total = 0;
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        if (walls[wall] > 0) {
            byTexture += " " + std::to_string(wall) + ":" + std::to_string(walls[wall]);
            total += walls[wall];
        }
    }
    std::printf("%s: usable; %d walls by texture%s; %d open cells\n", file.c_str(), total,
                byTexture.c_str(), open);
    return 0;
}

// Reads the map for render and text; its problems are shown, and with
// `strict` end the command.
bool ReadForUse(const std::string& file, bool strict, MapFile* map) {
    if (!ReadMapFile(file, map)) {
        return false;
    }
    if (strict && !map->errors.empty()) {
        PrintNotes(*map);
        std::fprintf(stderr, "%s: %s is not usable: nothing written\n", ToolName().c_str(),
                     file.c_str());
        return false;
    }
    return true;
}

bool ParseView(const std::string& text, MapPicture* picture) {
    int x = 0, y = 0, angle = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d%c", &x, &y, &angle, &end) != 3 || x < 0 || x >= 4096 ||
        y < 0 || y >= 4096 || angle < 0 || angle >= 1920) {
        return false;
    }
    picture->view = true;
    picture->viewX = static_cast<int16_t>(x);
    picture->viewY = static_cast<int16_t>(y);
    picture->viewAngle = static_cast<int16_t>(angle);
    return true;
}

int Render(const std::string& file, const std::string& out, const std::string& data,
           const std::string& trace, const std::string& view, int scale) {
    MapFile map;
    DataSet set;
    if (!ReadForUse(file, false, &map) || !ReadDataSet(data, &set)) {
        return 1;
    }
    PrintNotes(map, true);
    MapPicture picture;
    picture.scale = scale;
    if (!trace.empty() && !ReadTrace(trace, &picture.trace)) {
        return 1;
    }
    if (!view.empty()) {
        ParseView(view, &picture);
        if (!CastView(map.cells, data, picture.viewX, picture.viewY, picture.viewAngle,
                      &picture.rays)) {
            return 1;
        }
    }
    const std::vector<uint8_t> png = EncodePng(DrawMap(map.cells, map.known, set, picture));
    return !png.empty() && WriteFileBytes(out, png) ? 0 : 1;
}

// A legend character for each value of the map: '.' for empty cells, and for
// a wall the first letter of its texture's name not yet taken (lower case for
// a value with high bits), else any free letter or digit.
int Text(const std::string& file, const std::string& data) {
    MapFile map;
    if (!ReadForUse(file, true, &map)) {
        return 1;
    }
    DataSet set;
    std::vector<std::string> names(kWallTextures + 1);
    // Without a data set the legend names the wall numbers.
    const bool named = ReadDataSet(data, &set);
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        names[static_cast<size_t>(wall)] =
            named ? set.pictures[static_cast<size_t>(wall)].name : "wall " + std::to_string(wall);
    }
    std::map<int, char> symbol;
    std::string taken = ".# ";
    // 62 letters and digits and 26 marks: more than the 65 values a usable map can hold.
    const std::string spare = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                              "+-*=%&@$!?<>^~:;,/|()[]{}_";
    for (const uint8_t v : map.cells) {
        if (symbol.count(v) != 0) {
            continue;
        }
        char chosen = '.';
        if (v != 0) {
            std::string wanted;
            for (const char c : names[static_cast<size_t>(v & 63)]) {
                if (std::isalpha(static_cast<unsigned char>(c))) {
                    wanted += static_cast<char>(v > 63 ? std::tolower(c) : std::toupper(c));
                }
            }
            wanted += spare;
            const size_t free = wanted.find_first_not_of(taken);
            if (free == std::string::npos) {
                std::fprintf(stderr, "%s: %s: too many values for a legend\n", ToolName().c_str(),
                             file.c_str());
                return 1;
            }
            chosen = wanted[free];
        }
        taken += chosen;
        symbol[v] = chosen;
    }
    std::printf("# %s as a text map (raywalk-map text): raywalk-assets --map reads it back.\n",
                file.c_str());
    std::printf("# 64 rows of 64 cells, row 0 (north) first; the player starts in cell (1, 1).\n");
    std::printf("# Legend: the character, the cell value (0 open floor, 1..16 a wall texture),\n");
    std::printf("# the texture's name in %s.\n", named ? data.c_str() : "no data set");
    for (const auto& [value, c] : symbol) {
        std::printf("legend %c %d %s\n", c, value,
                    value == 0 ? "open floor" : names[static_cast<size_t>(value & 63)].c_str());
    }
    for (int row = 0; row < kMapSide; ++row) {
        std::string line;
        for (int column = 0; column < kMapSide; ++column) {
            line += symbol[map.cells[static_cast<size_t>(column + row * kMapSide)]];
        }
        std::printf("%s\n", line.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    SetToolName("raywalk-map");
    CLI::App app{"Checks, draws and converts raywalk maps: a world.map or a text map like "
                 "data/world.txt.",
                 "raywalk-map"};
    SetUpCommandLine(app);
    app.require_subcommand(1);
    std::string file, out, trace, view;
    // Installed, the textures are the installed data set's: the directory of
    // its tables.dat, else the build's data set.
    std::string data = InstalledDataFileOr("tables.dat", RAYWALK_DATA_DIR "/tables.dat");
    data.erase(data.rfind('/'));
    int scale = 8;

    CLI::App* check = app.add_subcommand(
        "check", "Every problem of the map at once (status 1), or a summary (status 0)");
    check->add_option("FILE", file, "The map")->required()->type_name("");

    CLI::App* render = app.add_subcommand("render", "A top-down picture of the map as PNG");
    render->add_option("FILE", file, "The map")->required()->type_name("");
    render->add_option("OUT.png", out, "The picture to write (PNG)")->required()->type_name("");
    render->add_option("--data", data, "The data set whose textures the walls show")
        ->capture_default_str()
        ->type_name("DIR");
    render->add_option("--trace", trace, "Draw the path of a raywalk-replay --trace file")
        ->type_name("FILE");
    render
        ->add_option("--view", view,
                     "Draw the 320 rays of the view from X,Y (world units) facing ANGLE (0..1919)")
        ->type_name("X,Y,ANGLE")
        ->check([](const std::string& text) {
            MapPicture picture;
            return ParseView(text, &picture) ? std::string()
                                             : "--view takes X,Y,ANGLE with X and Y 0..4095 "
                                               "and ANGLE 0..1919, not '" +
                                                   text + "'";
        });
    render->add_option("--scale", scale, "Pixels a cell, 1..64")
        ->capture_default_str()
        ->check(CLI::Range(1, 64).description(""))
        ->type_name("N");

    CLI::App* text =
        app.add_subcommand("text", "The map in the text form on standard output, with a legend");
    text->add_option("FILE", file, "The map")->required()->type_name("");
    text->add_option("--data", data, "The data set whose texture names the legend uses")
        ->capture_default_str()
        ->type_name("DIR");

    const int parsed = ParseCommandLine(app, argc, argv);
    if (parsed >= 0) {
        return parsed;
    }
    if (check->parsed()) {
        return Check(file);
    }
    if (render->parsed()) {
        return Render(file, out, data, trace, view, scale);
    }
    return Text(file, data);
}
