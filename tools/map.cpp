// map.cpp: raywalk-map, one program for maps in either form (a world.map or
// a text map like data/world.txt).
//   raywalk-map check FILE                 every problem at once
//   raywalk-map render FILE OUT.png [--data DIR] [--trace FILE] [--view X,Y,ANGLE] [--scale N]
//   raywalk-map text FILE [--data DIR]     the text form on standard output
//   raywalk-map frame FILE OUT.png --view X,Y,ANGLE [--darkness N] [--data DIR]
//                                          the program's own frame of that view
//   raywalk-map columns FILE --view X,Y,ANGLE [--column N] [--data DIR]
//                                          the frame caster's column table, or one
//                                          column taken apart
//   raywalk-map maze OUT [--seed N]        the seeded maze as a world.map
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/data_dir.h"
#include "common/dataset_hash.h"
#include "common/output_path.h"
#include "init/maprules.h"
#include "platform/platform.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "world/dataset.h"
#include "world/files.h"
#include "world/mapview.h"
#include "world/mapwork.h"
#include "world/maze.h"
#include "world/worldmap.h"

#ifndef RAYWALK_DATA_DIR
#define RAYWALK_DATA_DIR "data"
#endif

namespace {

// The map's problems and warnings on standard error; `problemsAsWarnings` for
// the commands that go on regardless.
void PrintNotes(const MapFile& map, bool problemsAsWarnings = false) {
    PrintMapProblems(map, problemsAsWarnings);
    PrintMapWarnings(map);
}

int Check(const std::string& file) {
    MapFile map;
    if (!ReadMapFile(file, &map)) {
        return 1;
    }
    PrintNotes(map);
    if (!map.errors.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", ToolName().c_str(), file.c_str(),
                     MapProblemCount(map).c_str());
        return 1;
    }
    std::printf("%s: %s\n", file.c_str(), MapUsableSummary(map).c_str());
    return 0;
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

// The inputs of render and frame, which OUT must not name (output_path.h).
void NoteInputs(const std::string& file, const std::string& data, const std::string& trace) {
    NoteInput(file, "the map");
    NoteInput(trace, "the trace");
    NoteDataSetInputs(data);
}

// BYTES (a picture, a map) to OUT by the rule of output_path.h, opened once
// every input has been read.
bool WriteOut(const std::string& out, const std::vector<uint8_t>& bytes) {
    Output output;
    std::string why;
    if (!OpenOutput(out, OutputUse::kReplace, &output, &why)) {
        std::fprintf(stderr, "%s: %s\n", ToolName().c_str(), CannotWrite(out, why).c_str());
        return false;
    }
    if (!WriteOutput(output, bytes.data(), bytes.size()) || !CloseOutput(&output)) {
        const int error = errno;
        AbandonOutput(&output);
        std::fprintf(stderr, "%s: %s\n", ToolName().c_str(),
                     CannotWrite(out, std::strerror(error)).c_str());
        return false;
    }
    return true;
}

// CLI11's check of a --view value: "" or what is wrong.
std::string CheckView(const std::string& value) {
    MapPicture picture;
    return ParseView(value, &picture) ? std::string()
                                      : "--view takes X,Y,ANGLE with X and Y 0..4095 and ANGLE "
                                        "0..1919, not '" +
                                            value + "'";
}

int Render(const std::string& file, const std::string& out, const std::string& data,
           const std::string& trace, const std::string& view, int scale) {
    MapFile map;
    DataSet set;
    if (!ReadMapFile(file, &map) || !ReadDataSet(data, &set)) {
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
    NoteInputs(file, data, trace);
    return !png.empty() && WriteOut(out, png) ? 0 : 1;
}

// The map of frame and columns, its problems shown as warnings (a ray may
// leave a map with an open border: it shows ceiling and floor), and the view.
bool ReadMapForView(const std::string& file, const std::string& view, MapFile* map,
                    MapPicture* picture) {
    if (!ReadMapFile(file, map)) {
        return false;
    }
    PrintNotes(*map, true);
    ParseView(view, picture);
    return true;
}

int Frame(const std::string& file, const std::string& out, const std::string& data,
          const std::string& view, int presses) {
    MapFile map;
    MapPicture picture;
    if (!ReadMapForView(file, view, &map, &picture)) {
        return 1;
    }
    if (!DrawView(map.cells, data, picture.viewX, picture.viewY, picture.viewAngle, presses)) {
        return 1;
    }
    RgbImage frame{kScreenWidth, kScreenHeight, std::vector<uint8_t>(kScreenBytes * 3)};
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        for (int c = 0; c < 3; ++c) {
            frame.rgb[3 * i + static_cast<uint32_t>(c)] = DacTo8Bit(vgaDac[3 * vgaFrame[i] + c]);
        }
    }
    NoteInputs(file, data, "");
    return WriteOut(out, EncodePng(frame)) ? 0 : 1;
}

// A 16.16 value in world units, exactly: at most 16 binary places are at most
// 16 decimal ones, shown without trailing zeros.
std::string Fixed(int32_t value) {
    const int64_t v = value;
    const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
    std::string text = (v < 0 ? "-" : "") + std::to_string(magnitude >> 16);
    uint64_t fraction = magnitude & 0xFFFF;
    if (fraction != 0) {
        text += '.';
        while (fraction != 0) {
            fraction *= 10;
            text += static_cast<char>('0' + (fraction >> 16));
            fraction &= 0xFFFF;
        }
    }
    return text;
}

const char* LinesName(WallLines lines) {
    return lines == kXLineWall ? "x" : lines == kYLineWall ? "y" : "-";
}

// One caster's hit as ColumnWalk prints it.
void PrintCasterPart(const char* name, const CasterPart& part) {
    if (!part.cast) {
        std::printf("# %s-lines: not cast\n", name);
    } else if (part.byte == 0) {
        std::printf("# %s-lines: no wall\n", name);
    } else {
        std::printf("# %s-lines: hit %d at %s byte %d cell %d,%d factor %d length %d distance %u\n",
                    name, part.line, Fixed(part.cross).c_str(), part.byte, part.cellColumn,
                    part.cellRow, part.factor, part.length, static_cast<unsigned>(part.corrected));
    }
}

// One column's casting, as the casters walk it: every x-line crossed, then
// every y-line (the frame caster casts in that order), each with the grid
// byte it read and the cell the ray enters there; then what each caster hit,
// the column's view correction, the slice, the texture column, the shade at
// each darkness, and last which hit won.
int ColumnWalk(const MapFile& map, const MapPicture& view, const ColumnCast& cast, int column) {
    const int16_t x = view.viewX, y = view.viewY, angle = cast.angle;
    static ColumnParts parts;
    const ColumnEntry& entry = columns[column];
    TakeColumnApart(x, y, 0, column, cast, entry, &parts);
    std::printf("# column %d of the view from %d,%d facing %d: ray angle %d (%.4f degrees)\n",
                column, x, y, view.viewAngle, angle, angle * 360.0 / kFullTurn);
    // INDEX is the byte of xzWalls (x-lines: 64 * row + line / 64) or yzWalls
    // (y-lines: line + column) the caster read, BYTE what it found there, INTO
    // the cell the ray enters there and FROM the cell it leaves, each with the
    // map's VALUE of it (- - off the map).
    std::printf("# CASTER LINE CROSSING INDEX BYTE INTO VALUE FROM VALUE\n");
    for (const bool xLines : {true, false}) {
        const CasterWalk& walk = xLines ? parts.xWalk : parts.yWalk;
        for (int i = 0; i < walk.count; ++i) {
            const LineCrossing& c = walk.crossings[i];
            std::printf("%s %d %s %d %d", xLines ? "x" : "y", c.line, Fixed(c.cross).c_str(),
                        c.index, c.byte);
            for (const bool into : {true, false}) {
                int16_t cellColumn = -1, cellRow = -1;
                CrossingCell(xLines, into, c.line, c.cross, RayForward(xLines, angle), &cellColumn,
                             &cellRow);
                if (cellColumn < 0) {
                    std::printf(" - -");
                } else {
                    std::printf(" %d,%d %d", cellColumn, cellRow,
                                map.cells[static_cast<size_t>(cellRow * kMapSide + cellColumn)]);
                }
            }
            std::printf("\n");
        }
    }
    PrintCasterPart("x", parts.x);
    PrintCasterPart("y", parts.y);
    std::printf("# correction: %d of %d straight ahead\n", parts.correction,
                parts.correctionMiddle);
    std::printf("# slice: distance %d quotient %d height %d step %d rows %d..%d texels %d..%d\n",
                entry.distIndex, parts.quotient, parts.height, parts.step, parts.span.top,
                parts.span.top + parts.span.rows - 1, parts.firstTexel, parts.lastTexel);
    std::printf("# texture: wall %d column %d along %d%s\n", entry.wall, entry.texColumn,
                parts.texAlong, parts.mirrored ? " mirrored" : "");
    std::printf("# shade at darkness 0..7:");
    for (const uint16_t shade : parts.shadeAt) {
        std::printf(" %u", static_cast<unsigned>(shade));
    }
    std::printf("\n");
    std::printf("# hit: %s at %s,%s length %d distance %u\n", LinesName(cast.hit.lines),
                Fixed(cast.hitX).c_str(), Fixed(cast.hitY).c_str(), cast.hit.length,
                static_cast<unsigned>(cast.corrected));
    return 0; // a failed write is found at exit (CloseStandardOutput)
}

// One line per column: COLUMN WALL TEXCOLUMN DISTINDEX HEIGHT, then the ray's
// angle, the line set that won (x, y or - for none), the hit point and the
// distance index before it was held to 10..2047.
int Columns(const std::string& file, const std::string& data, const std::string& view, int column) {
    MapFile map;
    MapPicture picture;
    if (!ReadMapForView(file, view, &map, &picture)) {
        return 1;
    }
    static ColumnCast casts[kColumns];
    if (!CastViewColumns(map.cells, data, picture.viewX, picture.viewY, picture.viewAngle, casts)) {
        return 1;
    }
    if (column >= 0) {
        return ColumnWalk(map, picture, casts[column], column);
    }
    std::printf("# %s seen from %d,%d facing %d: COLUMN WALL TEXCOLUMN DISTINDEX HEIGHT ANGLE "
                "LINES HITX HITY DISTANCE\n",
                file.c_str(), picture.viewX, picture.viewY, picture.viewAngle);
    for (int i = 0; i < kColumns; ++i) {
        const ColumnEntry& entry = columns[i];
        const ColumnCast& cast = casts[i];
        std::printf("%d %d %d %d %d %d %s %s %s %u\n", i, entry.wall, entry.texColumn,
                    entry.distIndex, wallHeight[entry.distIndex], cast.angle,
                    LinesName(cast.hit.lines), Fixed(cast.hitX).c_str(), Fixed(cast.hitY).c_str(),
                    static_cast<unsigned>(cast.corrected));
    }
    return 0; // a failed write is found at exit (CloseStandardOutput)
}

// The map in the text form (MapText). A map that is not usable is written all
// the same, as far as the file gives it, with its problems as comments at the
// top and '?' for each cell it does not give, so that it can be mended in this
// form; its status is then 1.
int Text(const std::string& file, const std::string& data) {
    MapFile map;
    if (!ReadMapFile(file, &map)) {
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
    std::string text;
    if (!MapText(map, names, file + " as a text map (raywalk-map text)",
                 named ? data : "no data set", &text)) {
        std::fprintf(stderr, "%s: %s: too many values for a legend\n", ToolName().c_str(),
                     file.c_str());
        return 1;
    }
    // Line by line through the stream's buffer, so that a failed write is
    // found, with its reason, at exit (CloseStandardOutput).
    for (size_t at = 0; at < text.size();) {
        const size_t newline = text.find('\n', at);
        const size_t end = newline == std::string::npos ? text.size() : newline + 1;
        std::fwrite(text.data() + at, 1, end - at, stdout);
        at = end;
    }
    if (!map.errors.empty()) {
        PrintNotes(map);
        std::fprintf(stderr, "%s: %s is not usable: written with its %zu %s as comments\n",
                     ToolName().c_str(), file.c_str(), map.errors.size(),
                     map.errors.size() == 1 ? "problem" : "problems");
        return 1;
    }
    return 0; // a failed write is found at exit (CloseStandardOutput)
}

// CLI11's check of a --seed value: "" or what is wrong.
std::string CheckSeed(const std::string& value) {
    uint32_t seed = 0;
    std::string why;
    return ParseMazeSeed(value, &seed, &why) ? std::string() : why;
}

int Maze(const std::string& out, const std::string& seedText) {
    uint32_t seed = 0;
    std::string why;
    ParseMazeSeed(seedText, &seed, &why);
    std::vector<uint8_t> cells(kMapCells);
    MakeMaze(seed, cells.data());
    return WriteOut(out, WorldMapBytes(cells)) ? 0 : 1;
}

// The usage line names the subcommand as required, as it is (checked after parsing).
class MapFormatter : public CLI::Formatter {
  public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, name);
        const size_t at = usage.find("[SUBCOMMAND]");
        return at == std::string::npos ? usage : usage.replace(at, 12, "SUBCOMMAND");
    }
};

} // namespace

int main(int argc, char** argv) {
    SetToolName("raywalk-map");
    RemoveTemporariesOnSignal();
    CLI::App app{"Checks, draws and converts raywalk maps: a world.map, or a text map such as "
                 "the default world's world.txt; makes seeded mazes.",
                 "raywalk-map"};
    SetUpCommandLine(app);
    app.formatter(std::make_shared<MapFormatter>());
    // At most one; none is checked after parsing, so that a mistake such as an
    // unknown option is named as what it is.
    app.require_subcommand(0, 1);
    std::string file, out, trace, view;
    // Installed, the textures are the installed data set's: the directory of
    // its tables.dat, else the build's data set.
    std::string data = InstalledDataFileOr("tables.dat", RAYWALK_DATA_DIR "/tables.dat");
    data.erase(data.rfind('/'));
    int scale = 8;

    CLI::App* check = app.add_subcommand(
        "check", "Every problem of the map at once (status 1), or a summary (status 0)");
    check->add_option("FILE", file, "The map")->required()->type_name("")->check(kNonEmpty);

    CLI::App* render = app.add_subcommand("render", "A top-down picture of the map as PNG");
    render->add_option("FILE", file, "The map")->required()->type_name("")->check(kNonEmpty);
    render->add_option("OUT.png", out, "The picture to write (PNG; -: standard output)")
        ->required()
        ->type_name("")
        ->check(kNonEmpty);
    render->add_option("--data", data, "The data set whose textures the walls show")
        ->capture_default_str()
        ->type_name("DIR")
        ->check(kNonEmpty);
    render->add_option("--trace", trace, "Draw the path of a raywalk-replay --trace file")
        ->type_name("FILE")
        ->check(kNonEmpty);
    render
        ->add_option("--view", view,
                     "Draw the 320 rays of the view from X,Y (world units) facing ANGLE (0..1919)")
        ->type_name("X,Y,ANGLE")
        ->check(CheckView);
    render->add_option("--scale", scale, "Pixels a cell, 1..64")
        ->capture_default_str()
        ->check(CLI::Range(1, 64).description(""))
        ->type_name("N");

    CLI::App* text =
        app.add_subcommand("text", "The map in the text form on standard output, with a legend");
    text->add_option("FILE", file, "The map")->required()->type_name("")->check(kNonEmpty);
    text->add_option("--data", data, "The data set whose texture names the legend uses")
        ->capture_default_str()
        ->type_name("DIR")
        ->check(kNonEmpty);

    const auto viewOption = [&view, &data](CLI::App* command, const char* what) {
        command->add_option("--view", view, what)
            ->required()
            ->type_name("X,Y,ANGLE")
            ->check(CheckView);
        command->add_option("--data", data, "The data set whose tables (and pictures) it uses")
            ->capture_default_str()
            ->type_name("DIR");
    };
    int presses = 0;
    CLI::App* frame = app.add_subcommand(
        "frame", "The program's own frame of a view of the map, 320 x 200, as PNG");
    frame->add_option("FILE", file, "The map")->required()->type_name("");
    frame->add_option("OUT.png", out, "The picture to write (PNG)")->required()->type_name("");
    viewOption(frame, "The view: from X,Y (world units) facing ANGLE (0..1919)");
    frame
        ->add_option("--darkness", presses,
                     "The darkness after N presses of + from the start, 0..7 (the ceiling and "
                     "floor colours with it)")
        ->capture_default_str()
        ->check(CLI::Range(0, 7).description(""))
        ->type_name("N");
    int column = -1;
    CLI::App* columnsCommand = app.add_subcommand(
        "columns", "The frame caster's column table of a view, one line a screen column");
    columnsCommand->add_option("FILE", file, "The map")->required()->type_name("");
    viewOption(columnsCommand, "The view: from X,Y (world units) facing ANGLE (0..1919)");
    columnsCommand
        ->add_option("--column", column,
                     "Only screen column N (0..319) taken apart: the lines the casters crossed, "
                     "each caster's hit, the slice, the texture column and the shades")
        ->check(CLI::Range(0, kColumns - 1).description(""))
        ->type_name("N");

    std::string seed = "1";
    CLI::App* maze = app.add_subcommand(
        "maze", "A maze of corridors one cell wide as a world.map, the same for the same seed");
    maze->add_option("OUT", out, "The world.map to write (-: standard output)")
        ->required()
        ->type_name("")
        ->check(kNonEmpty);
    maze->add_option("--seed", seed, "The maze's seed, 0..4294967295")
        ->capture_default_str()
        ->type_name("N")
        ->check(CheckSeed);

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
    if (frame->parsed()) {
        return Frame(file, out, data, view, presses);
    }
    if (columnsCommand->parsed()) {
        return Columns(file, data, view, column);
    }
    if (text->parsed()) {
        return Text(file, data);
    }
    if (maze->parsed()) {
        return Maze(out, seed);
    }
    std::fprintf(stderr, "raywalk-map: a subcommand is required: check, render, text, frame, "
                         "columns or maze (see 'raywalk-map --help')\n");
    return 2;
}
