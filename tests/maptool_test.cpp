// maptool_test.cpp: raywalk-map (check, render, text, frame, columns, maze)
// and the one reader of both map forms that it shares with raywalk-assets --map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "common/sha256.h"
#include "init/maprules.h"
#include "pictures/bitmaps.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "world/dataset.h"
#include "world/import.h"
#include "world/mapview.h"
#include "world/mapwork.h"
#include "world/maze.h"
#include "world/png_reader.h"
#include "world/worldmap.h"
#include "world_support.h"

namespace {

// The first element of argv is the path of the built raywalk-map, so callers give only the
// subcommand and its options. The tests here judge the tool from outside, by its exit status,
// standard output and standard error.
RunResult MapTool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {RAYWALK_MAP};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, "/");
}

std::string DataMap() {
    return std::string(RAYWALK_DATA_DIR) + "/world.map";
}

// A text map: the legend of `legend` lines, then `rows`.
std::string TextMap(const std::vector<std::string>& rows,
                    const std::string& legend = "legend . 0\nlegend # 2\nlegend X 5\n") {
    std::string text = "# a test map\n" + legend;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// The rows of world::BoxCells as a text map: X border, '.' inside.
std::vector<std::string> BoxRows() {
    // Each row is 1 + 62 + 1 = 64 characters. The first and last rows are then overwritten whole,
    // which closes the border at the top and bottom.
    std::vector<std::string> rows(64, "X" + std::string(62, '.') + "X");
    rows[0] = rows[63] = std::string(64, 'X');
    return rows;
}

// Each broken file must yield its complete list of problems in one run, with status 1 and nothing
// on standard output. The whole of standard error is compared, so an extra, missing or reordered
// line fails the case.
TEST(MapCheck, ListsEveryProblemOfAMapAtOnce) {
    struct Case {
        const char* name;
        std::string file; // the file's name decides nothing; its content does
        std::string text;
        std::vector<std::string> lines; // standard error, without "raywalk-map: FILE"
    };
    world::Cells several = world::BoxCells();
    // 0x11 is 17, one past the highest wall number.
    world::SetCell(several, 5, 7, 0x11);
    // 0x40 is not zero, yet its low six bits are, so it counts neither as open floor nor as a
    // wall.
    world::SetCell(several, 30, 2, 0x40);
    world::SetCell(several, 0, 10, 0);
    world::SetCell(several, 63, 63, 0);
    // 3 is a proper wall number, so the only rule broken here is that the start cell stays empty.
    world::SetCell(several, 1, 1, 3);
    std::string badToken = world::MapText(world::BoxCells());
    // "zz" in place of cell (10, 5), row 5 is line 6: the program reads every
    // later cell as empty and would name (63, 5).
    {
        size_t at = 0;
        // Each pass moves `at` past one separator to the start of the next token. After 5 * 64 +
        // 10 = 330 passes it stands on token 330, which is cell (10, 5). This needs exactly one
        // separator between two tokens.
        for (int n = 0; n < 5 * 64 + 10; ++n) {
            at = badToken.find_first_of(" \n", at) + 1;
        }
        badToken.replace(at, badToken.find_first_of(" \n", at) - at, "zz");
    }
    const std::vector<std::string> boxRows = BoxRows();
    const std::string mapText = world::MapText(world::BoxCells());
    std::vector<std::string> textRows = boxRows;
    // '?' is put into row 3 twice, but the expected lists name it once, at its first cell (4, 3):
    // an unknown character is reported once, not for each cell. The '!' in row 6 is a second
    // unknown character and gets a line of its own.
    textRows[3][4] = '?';
    textRows[3][9] = '?';
    // A row cut to 50 cells must not end the reading, because the unknown character in row 6 after
    // it is expected in the same report.
    textRows[4] = textRows[4].substr(0, 50);
    textRows[6][1] = '!';
    const Case cases[] = {
        {"several rule problems",
         "several.map",
         world::MapText(several),
         // In line order.
         {":2: cell (1, 1) holds 0x03, but the start cell must be empty",
          ":3: cell (30, 2) holds 0x40, which is no wall number (1 to 16 in the low six bits)",
          ":8: cell (5, 7) holds 0x11, which is no wall number (1 to 16 in the low six bits)",
          ":11: cell (0, 10) holds 0x00, but every outer cell must be solid",
          ":64: cell (63, 63) holds 0x00, but every outer cell must be solid", ": 5 problems"}},
        {"a bad token is named where it stands",
         "token.map",
         badToken,
         {":6: cell (10, 5): bad token 'zz': no hexadecimal number (the program reads every "
          "later cell as empty)",
          ": 1 problem"}},
        {"too few numbers",
         "short.map",
         mapText.substr(0, mapText.find('\n', mapText.find('\n') + 1) + 1), // two rows
         {": too few numbers: 128 of 4096 (64 rows of 64)", ": 1 problem"}},
        {"too many numbers",
         "long.map",
         world::MapText(world::BoxCells()) + "2 2\n",
         {":65: more than 4096 numbers; the program never reads past the 4096th", ": 1 problem"}},
        {"a text map's problems",
         "text.txt",
         TextMap(textRows, "legend . 0\nlegend X 5\nlegend Y 300\nlegend X 6\n"),
         {":4: expected 'legend C N' with one character C and N 0..255",
          ":5: character 'X' is already in the legend",
          ":9: cell (4, 3): character '?' is not in the legend",
          ":10: row 4: a map row has 64 cells, this one 50",
          ":12: cell (1, 6): character '!' is not in the legend", ": 5 problems"}},
        {"a text map saved with a byte order mark",
         "marked.txt",
         "\xEF\xBB\xBF" + TextMap(textRows, "legend . 0\nlegend X 5\n"),
         {":7: cell (4, 3): character '?' is not in the legend",
          ":8: row 4: a map row has 64 cells, this one 50",
          ":10: cell (1, 6): character '!' is not in the legend", ": 3 problems"}},
        {"a text map of too few rows",
         "rows.txt",
         TextMap(std::vector<std::string>(boxRows.begin(), boxRows.begin() + 10)),
         {": the map has 64 rows, this one 10", ": 1 problem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteFile(dir / c.file, c.text);
        const RunResult r = MapTool({"check", dir / c.file});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        std::string want;
        // The tool's name and the file's path stand before every line, the closing count included,
        // so the case table leaves them out.
        for (const std::string& line : c.lines) {
            want += "raywalk-map: " + dir / c.file + line + "\n";
        }
        EXPECT_EQ(r.err, want);
    }
}

// The tools read every number of a world.map as the program's loader does.
TEST(MapCheck, ReadsNumbersAsTheProgramDoes) {
    // The tokens are edge cases of number reading: prefixes, signs, mixed case, more than two
    // digits, and one of 18 digits, which is more than 64 bits hold. No values are written down
    // here, since the loader's own result is what the reader has to match.
    const std::string tokens[] = {
        "0x1F", "0X2e", "aB", "+C", "-1", "-0x10", "101", "00", "FFFFFFFFFFFFFFFF7A", "7"};
    std::string text;
    for (int i = 0; i < 4096; ++i) {
        text += tokens[i % 10];
        // The tab is tested first, so it wins where both conditions hold: cell 63 is followed by a
        // tab, cell 127 by a carriage return and newline. Lines therefore do not always end where
        // rows do, and a reader that relied on line ends would go wrong.
        text += i % 7 == 0 ? "\t" : i % 64 == 63 ? "\r\n" : " ";
    }
    for (const std::string& mapText : {text, ReadFile(DataMap())}) {
        ScratchDir dir;
        WriteFile(dir / "world.map", mapText);
        MapFile map;
        // Reading must succeed even for a map that breaks the rules. The made-up text puts "00" in
        // cell 7, on the top border, which `check` would report; reading and judging are separate
        // steps.
        ASSERT_TRUE(ReadMapFile(dir / "world.map", &map));
        // This is the reference: the loader fills the global `map`, which the loop below compares
        // cell by cell with what ReadMapFile gave.
        world::LoadWorldText(mapText);
        for (size_t i = 0; i < 4096; ++i) {
            ASSERT_TRUE(map.known[i]) << i;
            // The `::` is needed because the local MapFile hides the loader's global of the same
            // name.
            ASSERT_EQ(map.cells[i], ::map[i]) << i;
        }
        world::UnloadWorld();
    }
}

// A usable map gives status 0 and a summary on standard output. Cells cut off from the start bring
// only a warning on standard error, and the status stays 0.
TEST(MapCheck, SummarisesAUsableMapAndWarnsOfCellsNoWalkReaches) {
    const RunResult data = MapTool({"check", DataMap()});
    EXPECT_EQ(data.status, 0) << data.err;
    EXPECT_EQ(data.err, "");
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(data.out.rfind(DataMap() + ": usable; ", 0), 0u) << data.out;
    EXPECT_NE(data.out.find(" walls by texture 1:"), std::string::npos) << data.out;
    const RunResult text = MapTool({"check", RAYWALK_SOURCE_DIR "/data/world.txt"});
    EXPECT_EQ(text.status, 0) << text.err;
    // The two summaries differ only in the file name before the first colon, so they are compared
    // from that colon on. This relies on neither path holding a colon, and on world.txt and
    // world.map describing the same cells.
    EXPECT_EQ(text.out.substr(text.out.find(':')), data.out.substr(data.out.find(':')));

    world::Cells cells = world::BoxCells();
    // Rows 0 and 63 are border already, so rows 1 to 62 complete the wall. East of it lie columns
    // 21 to 62, 42 columns of 62 rows, which makes the 2604 cells of the warning; the first of
    // them is (21, 1).
    for (int i = 1; i < 63; ++i) {
        world::SetCell(cells, 20, i, 2); // a wall from north to south: the east is cut off
    }
    ScratchDir dir;
    WriteFile(dir / "cut.map", world::MapText(cells));
    const RunResult cut = MapTool({"check", dir / "cut.map"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.err, "raywalk-map: warning: " + dir / "cut.map" +
                           ": 2604 open cells from cell (21, 1) on cannot be reached from the "
                           "start\n");
}

// Goes the full round: `text` turns a world.map into a text map, raywalk-assets builds a data set
// from that, and the set's world.map must equal the first file byte for byte. That can hold only
// for an input already in the written form, hence WorldMapBytes.
TEST(MapText, FeedsBackToTheSameWorldMap) {
    ScratchDir dir;
    world::Cells cells = world::BoxCells(1);
    // Each wall number gets four cells in column 2 * w, one for each setting of the two high bits.
    // Rows 10 to 40 stay clear of the border and of the start cell.
    for (int w = 1; w <= kWallTextures; ++w) {
        world::SetCell(cells, 2 * w, 10, static_cast<uint8_t>(w));
        // Every value a usable map can hold, high bits and all: 65 legend characters.
        world::SetCell(cells, 2 * w, 20, static_cast<uint8_t>(w | 0x40));
        world::SetCell(cells, 2 * w, 30, static_cast<uint8_t>(w | 0x80));
        world::SetCell(cells, 2 * w, 40, static_cast<uint8_t>(w | 0xC0));
    }
    const std::vector<uint8_t> bytes = WorldMapBytes(cells);
    WriteFile(dir / "walls.map", std::string(bytes.begin(), bytes.end()));
    for (const std::string& map : {DataMap(), dir / "walls.map"}) {
        SCOPED_TRACE(map);
        const RunResult text = MapTool({"text", map});
        ASSERT_EQ(text.status, 0) << text.err;
        WriteFile(dir / "map.txt", text.out);
        // Both maps build into the same "set" directory, so the second pass finds the first one's
        // output there; --force lets it go on.
        const RunResult made =
            RunProgram({RAYWALK_ASSETS, dir / "set", "--force", "--map", dir / "map.txt"}, "/");
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(ReadFile(dir / "set/world.map"), ReadFile(map));
    }
    // The legend is named after the data set's textures.
    const RunResult text = MapTool({"text", DataMap()});
    DataSet set;
    ASSERT_TRUE(ReadDataSet(RAYWALK_DATA_DIR, &set));
    EXPECT_NE(text.out.find("legend . 0 open floor\n"), std::string::npos);
    // Pictures are indexed by wall number, so pictures[1] gives the name that must follow the
    // legend's number 1.
    EXPECT_NE(text.out.find(" 1 " + set.pictures[1].name + "\n"), std::string::npos) << text.out;
}

// A map with problems is written all the same, so that it can be mended in
// the text form: its problems as comments at the top, '?' for the cells the
// file does not give, and status 1.
TEST(MapText, WritesAMapWithProblemsForMending) {
    ScratchDir dir;
    world::Cells cells = world::BoxCells();
    world::SetCell(cells, 5, 7, 0x11);
    const std::vector<uint8_t> bytes = WorldMapBytes(cells);
    std::string broken(bytes.begin(), bytes.end());
    // In these bytes a cell takes three characters, two digits and a separator, so cell (10, 5)
    // starts at 3 * 330 = 990. Two characters replace two, which leaves every later cell in its
    // place.
    broken.replace(3 * (10 + 5 * 64), 2, "zz"); // cell (10, 5)
    WriteFile(dir / "bad.map", broken);
    const RunResult r = MapTool({"text", dir / "bad.map"});
    EXPECT_EQ(r.status, 1);
    const std::string file = dir / "bad.map";
    // The match at position 0 pins the heading to the top of the output, with the first problem
    // directly below it.
    EXPECT_EQ(r.out.rfind("# " + file +
                              " is not usable: mend its 2 problems, then check it "
                              "again.\n#   " +
                              file + ":6: cell (10, 5): bad token 'zz'",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\n#   " + file + ":8: cell (5, 7) holds 0x11"), std::string::npos);
    // 0x11 is 17. The bad value still gets a legend character, so that cell (5, 7) can be shown in
    // the rows and put right through the legend.
    EXPECT_NE(r.out.find("\nlegend N 17 no texture\n"), std::string::npos) << r.out;
    // Row 5 as far as its unknown cell: the border at column 0, nine open cells in columns 1 to 9,
    // then '?' at column 10. The leading newline keeps the search from matching within a line.
    const std::string row5 = "\nS" + std::string(9, '.') + "?"; // wall 2 is the stone 'S'
    EXPECT_NE(r.out.find(row5), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(file + " is not usable: written with its 2 problems as comments\n"),
              std::string::npos)
        << r.err;

    // Mended in the text form, it makes a data set.
    std::string text = r.out;
    // row5 is a newline, 'S', nine dots and '?', so the '?' is its twelfth character, at offset
    // 11.
    text.replace(text.find(row5) + 11, 1, ".");
    // "17 no texture" is 13 characters long. Changing the number in the legend line mends every
    // cell drawn with N at once; two characters may then stand for wall 2. The problem comments
    // stay at the top and must not stop the file from being read.
    text.replace(text.find("17 no texture"), 13, "2");
    WriteFile(dir / "mended.txt", text);
    const RunResult made =
        RunProgram({RAYWALK_ASSETS, dir / "set", "--map", dir / "mended.txt"}, "/");
    ASSERT_EQ(made.status, 0) << made.err;
    // The wanted map is the first one with (5, 7) as wall 2. Cell (10, 5) needs no change, since
    // only the file's text was broken there and `cells` still holds it as open.
    world::SetCell(cells, 5, 7, 2);
    const std::vector<uint8_t> mended = WorldMapBytes(cells);
    EXPECT_EQ(ReadFile(dir / "set/world.map"), std::string(mended.begin(), mended.end()));
}

// ------------------------------------------------------------ render

const uint8_t* Pixel(const RgbImage& image, int x, int y) {
    // Pixels are stored row by row, three bytes each. Nothing checks the position, so x and y must
    // lie inside the image; the pointer is good only as long as the image is.
    return &image.rgb[static_cast<size_t>(3 * (y * image.width + x))];
}

bool Is(const uint8_t* pixel, const uint8_t* rgb) {
    return pixel[0] == rgb[0] && pixel[1] == rgb[1] && pixel[2] == rgb[2];
}

// `side` is the width and height the PNG must have, 64 times the scale. Failures are noted with
// EXPECT because ASSERT cannot be used in a function that returns a value; the callers therefore
// check the size of `rgb` before they look at pixels.
RgbImage Rendered(const std::vector<std::string>& args, int side) {
    ScratchDir dir;
    std::vector<std::string> all = {"render", DataMap(), dir / "map.png"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = MapTool(all);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string file = ReadFile(dir / "map.png");
    RgbImage image;
    std::string error;
    EXPECT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(file.data()), file.size(), side, side,
                          &image, &error))
        << error;
    return image;
}

TEST(MapRender, WallsShowTheirTexturesAndTheStartIsMarked) {
    // Without --scale a cell is 8 pixels wide, so the 64 cells make 512.
    const RgbImage image = Rendered({}, 512);
    ASSERT_EQ(image.rgb.size(), 512u * 512u * 3u);
    DataSet set;
    ASSERT_TRUE(ReadDataSet(RAYWALK_DATA_DIR, &set));
    MapFile map;
    ASSERT_TRUE(ReadMapFile(DataMap(), &map));
    // Cell (0, 0) at scale 8: its top-left pixel is the mean of its
    // texture's top-left 8 x 8 texels.
    const DataSetPicture& texture = set.pictures[static_cast<size_t>(map.cells[0] & 63)];
    // A texture of 64 texels drawn 8 pixels wide puts 8 x 8 = 64 texels into each pixel. The mean
    // is taken over red, green and blue after the palette lookup, since palette indices cannot be
    // averaged.
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t rgb[3];
            PaletteRgb(set.palette.data(), texture.pixels[static_cast<size_t>(y * 64 + x)], rgb);
            for (int c = 0; c < 3; ++c) {
                sum[c] += rgb[c];
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Pixel(image, 0, 0)[c], std::lround(sum[c] / 64)) << c;
    }
    // The start: the middle of cell (1, 1) red, and the stroke east of it white.
    EXPECT_TRUE(Is(Pixel(image, 12, 12), kStartColour));
    const uint8_t white[3] = {255, 255, 255};
    // Cell (1, 1) covers pixels 8 to 15 with its middle at 12; pixel 17 lies 5 further east,
    // already in cell (2, 1).
    EXPECT_TRUE(Is(Pixel(image, 17, 12), white));
    // An open cell away from the start and every mark.
    int open = 0;
    for (int i = 0; i < 4096; ++i) {
        // Columns 0 to 4 are passed over in every row, which keeps the sample clear of the start
        // mark and its stroke.
        if (map.cells[static_cast<size_t>(i)] == 0 && i % 64 > 4) {
            open = i;
            break;
        }
    }
    EXPECT_TRUE(Is(Pixel(image, (open % 64) * 8 + 4, (open / 64) * 8 + 4), kOpenColour));
}

TEST(MapRender, ScaleAndTrace) {
    ScratchDir dir;
    // The third and fourth fields are the position: the walk goes from (96, 96) east to (200, 96),
    // then on to (200, 160).
    WriteFile(dir / "walk.trace", "0 48 96 96 0 7 192 0\n1 48 200 96 0 7 192 0\n"
                                  "2 48 200 160 0 7 192 0\n");
    const RgbImage image = Rendered({"--scale", "4", "--trace", dir / "walk.trace"}, 256);
    ASSERT_EQ(image.rgb.size(), 256u * 256u * 3u);
    // (150, 96) and (200, 130) lie on the trace's two legs.
    EXPECT_TRUE(Is(Pixel(image, 150 * 4 / 64, 96 * 4 / 64), kTraceColour));
    // At scale 4 a cell of 64 units is 4 pixels wide, so a position becomes pixels by * 4 / 64:
    // (150, 96) falls on pixel (9, 6) and (200, 130) on pixel (12, 8).
    EXPECT_TRUE(Is(Pixel(image, 200 * 4 / 64, 130 * 4 / 64), kTraceColour));

    WriteFile(dir / "bad.trace", "0 48 96 96\nnonsense\n");
    const RunResult bad =
        MapTool({"render", DataMap(), dir / "out.png", "--trace", dir / "bad.trace"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "raywalk-map: " + dir / "bad.trace" + ":2: not a line of raywalk-replay --trace\n");
}

// Every ray of a view ends on a face of a cell of its column's wall number.
TEST(MapView, RaysEndOnTheCellsTheirColumnsHit) {
    MapFile map;
    ASSERT_TRUE(ReadMapFile(DataMap(), &map));
    struct View {
        int16_t x, y, angle;
    };
    std::vector<View> views = {{96, 96, 0}, {96, 96, 300}};
    // The middles of the first open cells from a few places on, facing several ways.
    for (const int from : {20 * 64 + 20, 30 * 64 + 40, 45 * 64 + 10, 50 * 64 + 50}) {
        int i = from;
        // Moves on cell by cell from `from` to the first open one. There is no end check, so the
        // data map must have an open cell at or after each of the four starting places.
        while (map.cells[static_cast<size_t>(i)] != 0) {
            ++i;
        }
        // A cell is 64 units wide, so its middle is 64 times its column or row, plus 32. The angle
        // is spread by a product kept within 0 to 1919: from cell 1300 it is 9100 % 1920 = 1420.
        views.push_back(View{static_cast<int16_t>((i % 64) * 64 + 32),
                             static_cast<int16_t>((i / 64) * 64 + 32),
                             static_cast<int16_t>((from * 7) % 1920)});
    }
    for (const View v : views) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y << ", " << v.angle);
        // Shifting by 6 divides by the cell width: x = 96 lies in column 1. The view has to stand
        // in an open cell for its rays to mean anything.
        ASSERT_EQ(map.cells[static_cast<size_t>((v.x >> 6) + (v.y >> 6) * 64)], 0);
        std::vector<ViewRay> rays;
        ASSERT_TRUE(CastView(map.cells, RAYWALK_DATA_DIR, v.x, v.y, v.angle, &rays));
        ASSERT_EQ(rays.size(), 320u);
        int checked = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            const ViewRay& ray = rays[i];
            if (ray.wall == 0 || ray.distIndex >= 2047 || ray.distIndex <= 10) {
                continue; // drawn at the clamped distance, as the renderer draws it
            }
            bool found = false;
            // A ray ends on the face between two cells, and rounding may put it on either side.
            // Every offset of up to 2 units is tried, and one cell with the right wall number is
            // enough.
            for (int dy = -2; dy <= 2 && !found; ++dy) {
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    // floor comes before the shift so that an end just outside the map gives a
                    // negative cell, which the range test refuses, and not cell 0.
                    const int cx = static_cast<int>(std::floor(ray.endX + dx)) >> 6;
                    const int cy = static_cast<int>(std::floor(ray.endY + dy)) >> 6;
                    found = cx >= 0 && cx < 64 && cy >= 0 && cy < 64 &&
                            (map.cells[static_cast<size_t>(cx + cy * 64)] & 63) == ray.wall;
                }
            }
            EXPECT_TRUE(found) << "column " << i << " ends at (" << ray.endX << ", " << ray.endY
                               << "), wall " << ray.wall;
            ++checked;
        }
        // Skipped rays prove nothing, so more than 200 of the 320 must really have been checked.
        EXPECT_GT(checked, 200);
    }
    world::UnloadWorld();
}

// raywalk-map frame is the program's own frame: the view a walk reaches, at
// the darkness of its presses of +, is the replay's frame of that pass.
TEST(MapFrame, IsTheFrameTheProgramShows) {
    // `view` and `presses` have to describe by hand the state in which `script` ends; a change to
    // one needs the same change in the others.
    struct Case {
        const char* what;
        std::string script; // the walk; its last frame is compared
        std::string view;
        const char* presses;
    };
    // In the case of three presses, each 4e is followed by its release ce, which makes a darkness
    // of 3. In the last case a single 4e is held from 0 to 20 and reaches 7, the highest value
    // --darkness takes.
    const std::vector<Case> cases = {
        {"the start", "0 01 81\n", "96,96,0", "0"},
        {"three presses of +", "0 4e\n1 ce\n2 4e\n3 ce\n4 4e\n5 ce\n6 01 81\n", "96,96,0", "3"},
        {"turned right twice", "0 e0 4d\n2 e0 cd\n2 01 81\n", "96,96,64", "0"},
        {"every press of +", "0 4e\n20 ce\n20 01 81\n", "96,96,0", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const RunResult replay = RunReplay(RAYWALK_DATA_DIR, c.script, {"--png", dir / "png"});
        ASSERT_EQ(replay.status, 0) << replay.err;
        std::string last;
        // The frames are numbered without gaps from 0, so the first file that cannot be opened
        // ends the search and `last` keeps the one before it. If there are none, `last` stays
        // empty and reading it below fails the test.
        for (int i = 0;; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.png", i);
            const std::string path = dir / "png" + name;
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);
                last = path;
            } else {
                break;
            }
        }
        const RunResult frame = MapTool({"frame", DataMap(), dir / "view.png", "--view", c.view,
                                         "--darkness", c.presses, "--data", RAYWALK_DATA_DIR});
        ASSERT_EQ(frame.status, 0) << frame.err;
        RgbImage shown, replayed;
        ASSERT_TRUE(ReadPng(dir / "view.png", 320, 200, &shown));
        ASSERT_TRUE(ReadPng(last, 320, 200, &replayed));
        // Comparing inside EXPECT_TRUE keeps the pixel bytes out of the failure message.
        EXPECT_TRUE(shown.rgb == replayed.rgb) << "not the frame of " << last;
    }
}

// The column table as text: the engine's own entries, five fields first.
TEST(MapColumns, ListTheFrameCastersTable) {
    const RunResult r =
        MapTool({"columns", DataMap(), "--view", "1000,2000,700", "--data", RAYWALK_DATA_DIR});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind("# ", 0), 0u);
    // The same view cast in this process, through the frame caster itself.
    MapFile map;
    ASSERT_TRUE(ReadMapFile(DataMap(), &map));
    static ColumnCast casts[kColumns];
    // Besides `casts`, the expected values come from the engine's global tables `columns` and
    // `wallHeight`, so this cast has to run before the loop that reads them.
    ASSERT_TRUE(CastViewColumns(map.cells, RAYWALK_DATA_DIR, 1000, 2000, 700, casts));
    int count = 0;
    for (; std::getline(lines, line); ++count) {
        std::istringstream fields(line);
        // A line that ends too early leaves the remaining numbers at -1, which then shows up in
        // the comparisons.
        int column = -1, wall = -1, texColumn = -1, distIndex = -1, height = -1, angle = -1;
        std::string lineSet;
        fields >> column >> wall >> texColumn >> distIndex >> height >> angle >> lineSet;
        ASSERT_EQ(column, count) << line;
        const ColumnEntry& entry = columns[count];
        EXPECT_EQ(wall, entry.wall) << line;
        EXPECT_EQ(texColumn, entry.texColumn) << line;
        EXPECT_EQ(distIndex, entry.distIndex) << line;
        // The height is no field of the entry; it is looked up by the entry's distance index.
        EXPECT_EQ(height, wallHeight[entry.distIndex]) << line;
        EXPECT_EQ(angle, casts[count].angle) << line;
        EXPECT_EQ(lineSet, casts[count].hit.lines == kXLineWall   ? "x"
                           : casts[count].hit.lines == kYLineWall ? "y"
                                                                  : "-")
            << line;
    }
    // The loop runs for as long as there are lines, so only this count shows that the table has
    // neither too few nor too many.
    EXPECT_EQ(count, 320);
    world::UnloadWorld();
}

// A column's step-through: the x-lines in the order the caster crosses them,
// then the y-lines, each a line further on, the winning walk ending on its hit.
TEST(MapColumns, AColumnWalksItsLinesInTheCastersOrder) {
    MapFile map;
    ASSERT_TRUE(ReadMapFile(DataMap(), &map));
    static ColumnCast casts[kColumns];
    ASSERT_TRUE(CastViewColumns(map.cells, RAYWALK_DATA_DIR, 1000, 2000, 700, casts));
    // Both edges of the screen, its middle and one column in between.
    for (const int column : {0, 77, 160, 319}) {
        SCOPED_TRACE(column);
        const RunResult r = MapTool({"columns", DataMap(), "--view", "1000,2000,700", "--column",
                                     std::to_string(column), "--data", RAYWALK_DATA_DIR});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::map<std::string, std::vector<std::pair<int, int>>> walks; // caster: (line, byte)
        std::string order;
        for (std::string line; std::getline(lines, line);) {
            if (line[0] == '#') {
                continue;
            }
            std::istringstream fields(line);
            std::string caster, crossing;
            int at = 0, index = 0, byte = 0;
            fields >> caster >> at >> crossing >> index >> byte;
            // A letter is added only when the caster changes, so "xy" means that all x-lines came
            // before all y-lines. Mixed lines would give something like "xyx" and fail.
            if (order.empty() || order.back() != caster[0]) {
                order += caster[0];
            }
            walks[caster].emplace_back(at, byte);
        }
        EXPECT_TRUE(order == "xy" || order == "x" || order == "y") << order;
        for (const auto& [caster, walk] : walks) {
            for (size_t i = 1; i < walk.size(); ++i) {
                // Lines are 64 units apart, the width of a cell. The sign depends on the ray's
                // direction, hence the absolute value.
                EXPECT_EQ(std::abs(walk[i].first - walk[i - 1].first), 64) << caster;
                // Only the last crossing of a walk may hold a wall; a byte other than 0 before it
                // would mean that the caster did not stop there.
                EXPECT_EQ(walk[i - 1].second, 0) << caster << ": the walk went on past a wall";
            }
        }
        const ColumnCast& cast = casts[column];
        ASSERT_NE(cast.hit.lines, kNoWall);
        // If the winning caster printed no lines, the lookup adds an empty walk, which the next
        // check catches.
        const auto& won = walks[cast.hit.lines == kXLineWall ? "x" : "y"];
        ASSERT_FALSE(won.empty());
        EXPECT_EQ(won.back().second, cast.hit.wall);
        // The hit is held in 16.16 fixed point, so the shift leaves whole units. An x-line is
        // known by its x and a y-line by its y, which decides the coordinate to compare.
        EXPECT_EQ(won.back().first, (cast.hit.lines == kXLineWall ? cast.hitX : cast.hitY) >> 16);
    }
    world::UnloadWorld();
}

// A column taken apart: each line crossed names the cells the ray enters and
// leaves there (both open on an open segment, one of them the segment's wall
// on a marked one; the hit's cell a wall of the column's number);
// each caster's hit, the slice, the texture column and the shades agree with
// the column table and the hit that won. Columns of views toward each quarter
// (mirrored and not, x-line and y-line hits, a slice cut to the screen).
TEST(MapColumns, AColumnTakenApartAgreesWithTheColumnTable) {
    MapFile map;
    ASSERT_TRUE(ReadMapFile(DataMap(), &map));
    struct Case {
        int16_t x, y, angle;
        int column;
    };
    for (const Case& c :
         {Case{1000, 2000, 700, 0}, Case{1000, 2000, 700, 160}, Case{1000, 2000, 700, 319},
          Case{1380, 560, 1760, 300}, Case{96, 96, 0, 160}, Case{96, 96, 480, 100},
          Case{96, 96, 0, 0}, Case{1380, 560, 1200, 40}}) {
        const std::string view =
            std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.angle);
        SCOPED_TRACE(view + " column " + std::to_string(c.column));
        static ColumnCast casts[kColumns];
        ASSERT_TRUE(CastViewColumns(map.cells, RAYWALK_DATA_DIR, c.x, c.y, c.angle, casts));
        // The entry and the cast are copied because `columns` and the static `casts` are filled
        // anew for each case.
        const ColumnEntry entry = columns[c.column];
        const ColumnCast cast = casts[c.column];
        const RunResult r = MapTool({"columns", DataMap(), "--view", view, "--column",
                                     std::to_string(c.column), "--data", RAYWALK_DATA_DIR});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream lines(r.out);
        std::map<std::string, std::string> notes; // "x-lines": the rest of its line
        // A line such as "# slice: distance ..." is stored under "slice" with the rest as its
        // value. Comment lines without a colon and space are dropped; the others, the crossings,
        // are checked as they come.
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("# ", 0) == 0) {
                const size_t colon = line.find(": ");
                if (colon != std::string::npos) {
                    notes[line.substr(2, colon - 2)] = line.substr(colon + 2);
                }
                continue;
            }
            std::istringstream fields(line);
            std::string caster, crossing, cells[2], values[2];
            int at = 0, index = 0, byte = 0;
            fields >> caster >> at >> crossing >> index >> byte >> cells[0] >> values[0] >>
                cells[1] >> values[1];
            bool marked = false;
            for (int k = 0; k < 2; ++k) {
                ASSERT_NE(cells[k], "-") << line; // the data map's border holds every ray
                int cellColumn = 0, cellRow = 0;
                ASSERT_EQ(std::sscanf(cells[k].c_str(), "%d,%d", &cellColumn, &cellRow), 2) << line;
                const int cellValue = map.cells[static_cast<size_t>(cellRow * 64 + cellColumn)];
                EXPECT_EQ(std::stoi(values[k]), cellValue) << line;
                // The whole byte is compared here, high bits included, unlike the later checks
                // against entry.wall, which need the mask of 63.
                marked = marked || (byte != 0 && cellValue == byte);
                if (byte == 0) {
                    EXPECT_EQ(cellValue, 0) << line;
                }
            }
            // A marked segment needs a cell with its byte on at least one side; an open one must
            // have none.
            EXPECT_EQ(marked, byte != 0) << line;
            // The cells lie on either side of the line crossed, in the crossing's row or column.
            EXPECT_NE(cells[0], cells[1]) << line;
        }
        const bool xWon = cast.hit.lines == kXLineWall;
        ASSERT_NE(cast.hit.lines, kNoWall);
        const std::string won = notes[xWon ? "x-lines" : "y-lines"];
        EXPECT_NE(won.find(" length " + std::to_string(cast.hit.length) + " distance " +
                           std::to_string(cast.corrected)),
                  std::string::npos)
            << won;
        int column = 0, row = 0;
        // " cell " is six characters long, so the scan starts at the column number.
        ASSERT_EQ(std::sscanf(won.substr(won.find(" cell ") + 6).c_str(), "%d,%d", &column, &row),
                  2)
            << won;
        EXPECT_EQ(map.cells[static_cast<size_t>(row * 64 + column)] & 63, entry.wall) << won;
        const int h = wallHeight[entry.distIndex];
        int distance = 0, quotient = 0, height = 0, step = 0, top = 0, bottom = 0;
        // The "%d" stops at the first dot, so "rows 50..149" is read as 50 and 149. All six
        // numbers must be found.
        ASSERT_EQ(std::sscanf(notes["slice"].c_str(),
                              "distance %d quotient %d height %d step %d "
                              "rows %d..%d",
                              &distance, &quotient, &height, &step, &top, &bottom),
                  6)
            << notes["slice"];
        EXPECT_EQ(distance, entry.distIndex);
        EXPECT_EQ(quotient, 10000 / entry.distIndex);
        EXPECT_EQ(height, h);
        EXPECT_EQ(step, texStep[entry.distIndex]);
        // The slice is centred on the 200 rows and cut to the screen: a height of 100 gives rows
        // 50 to 149, while 300 would start at -50 and is held to rows 0 to 199.
        EXPECT_EQ(top, std::max(0, (200 - h) / 2));
        EXPECT_EQ(bottom, std::min(199, top + h - 1));
        int wall = 0, texColumn = 0, along = 0;
        const std::string& texture = notes["texture"];
        ASSERT_EQ(
            std::sscanf(texture.c_str(), "wall %d column %d along %d", &wall, &texColumn, &along),
            3)
            << texture;
        EXPECT_EQ(wall, entry.wall);
        EXPECT_EQ(texColumn, entry.texColumn);
        // A hit on an x-line lies somewhere along y, and the other way round, so the place across
        // the wall comes from the other coordinate. The shift drops the fraction and the mask
        // leaves the place within the cell: 1000 gives 40.
        const int32_t hitAlong = xWon ? cast.hitY : cast.hitX;
        EXPECT_EQ(along, (hitAlong >> 16) & 63);
        // The word "mirrored" must be there exactly when the texture column differs from the place
        // along the wall.
        EXPECT_EQ(texture.ends_with(" mirrored"), texColumn != along) << texture;
        std::istringstream shades(notes["shade at darkness 0..7"]);
        for (int darkness = 0; darkness < 8; ++darkness) {
            int shade = -1;
            shades >> shade;
            // Taller, and so nearer, slices have less shade, and each step of darkness halves it:
            // a height of 27 gives 100, 50, 25, 12 and so on down to 0. Above a height of 127 the
            // shade is 0 at every darkness.
            EXPECT_EQ(shade, h <= 127 ? (127 - h) >> darkness : 0) << darkness;
        }
        // Column 160 is the one straight ahead, so its correction is the measure for the others.
        const std::string correction = std::to_string(viewCorrection[c.column]) + " of " +
                                       std::to_string(viewCorrection[160]) + " straight ahead";
        EXPECT_EQ(notes["correction"], correction);
    }
    world::UnloadWorld();
}

// Every maze is usable and a walk from the start reaches all of it: its 961
// rooms and the 960 walls opened between them, a tree of corridors.
TEST(MapMaze, IsUsableAndReachedEverywhere) {
    // Besides a few small seeds these are the ends of the 32-bit range and the two values on
    // either side of its top bit, where signed arithmetic would behave differently.
    for (const uint32_t seed : {0u, 1u, 2u, 7u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        uint8_t cells[kMapCells];
        MakeMaze(seed, cells);
        MapProblem problem;
        // There is room for one problem only, which is enough to name the first in the message;
        // the count itself must be 0.
        EXPECT_EQ(FindMapProblems(cells, &problem, 1), 0) << problem.column << "," << problem.row;
        EXPECT_TRUE(FindUnreachableRegions(cells).empty());
        int open = 0;
        for (const uint8_t v : cells) {
            open += v == 0 ? 1 : 0;
        }
        // 961 rooms and 960 openings make 1921 open cells. Joining 961 rooms takes at least 960
        // openings, so this count, together with the check that everything is reached, leaves no
        // room for a loop.
        EXPECT_EQ(open, 31 * 31 + 31 * 31 - 1);
    }
}

// raywalk-map maze writes the same bytes for the same seed, to a file and to
// standard output; seeds differ. The SHA-256 of three mazes holds them to
// those the workshop has made of their seeds from the start, so that a seed
// noted then gives the same maze now.
TEST(MapMaze, TheSameSeedGivesTheSameWorldMap) {
    ScratchDir dir;
    // Every run must succeed without a word on standard error. What it returns is standard output,
    // which is the maze itself when OUT is "-" and empty when OUT is a file.
    const auto maze = [](const std::vector<std::string>& args) {
        RunResult r = MapTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    };
    const auto hash = [](const std::string& bytes) {
        return Sha256Hex(Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    };
    const std::string first = maze({"maze", "-", "--seed", "5"});
    ASSERT_EQ(maze({"maze", dir / "five.map", "--seed", "5"}), "");
    EXPECT_EQ(ReadFile(dir / "five.map"), first);
    EXPECT_NE(maze({"maze", "-", "--seed", "6"}), first);
    EXPECT_EQ(maze({"maze", "-"}), maze({"maze", "-", "--seed", "1"})) << "the default seed is 1";
    // Leading zeros are accepted and do not change the seed.
    EXPECT_EQ(maze({"maze", "-", "--seed", "0005"}), first);
    // The seeds are the smallest, the default and the largest. The hash covers the written bytes,
    // so a change to the generator or to the way a world.map is written breaks it.
    const struct {
        const char* seed;
        const char* sha256;
    } pinned[] = {
        {"0", "97701f26e5209c31c22529b1bb4d7f400285e813188da07e30c085403519cba7"},
        {"1", "8f85d8784a07a144aeac3fe6397eb8615fcbc69e01da97fb72bf18f0c9279945"},
        {"4294967295", "d6d182dee9ba6a513830742e9abb367e6ee9bd473e23a30967a97ee6af7368d8"},
    };
    for (const auto& p : pinned) {
        EXPECT_EQ(hash(maze({"maze", "-", "--seed", p.seed})), p.sha256) << p.seed;
    }
    // What it writes is a world.map that raywalk-map check finds usable.
    const RunResult check = MapTool({"check", dir / "five.map"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
}

// Mistakes in the command line end with status 2, files that cannot be read or written with status
// 1, and help and version with 0.
TEST(MapTool, CommandLine) {
    const std::string hint = " (see 'raywalk-map --help')\n";
    // 320 for --column, 8 for --darkness and 4294967296 for --seed are each one past the highest
    // value used elsewhere in these tests. A seed is plain decimal digits: a sign, a 0x prefix or
    // a leading space is refused, although map numbers may have a sign or a prefix. /dev/zero
    // never ends, so the limit of 1048576 bytes has to stop the reading itself.
    const std::vector<CommandLineCase> cases = {
        {{"--help"}, 0, "Checks, draws and converts raywalk maps", ""},
        {{"render", "--help"}, 0, "A top-down picture", ""},
        {{"--version"}, 0, "raywalk-map ", ""},
        {{},
         2,
         "",
         "raywalk-map: a subcommand is required: check, render, text, frame, columns or maze" +
             hint},
        {{"bogus"}, 2, "", "raywalk-map: The following argument was not expected: bogus" + hint},
        {{"--bogus"},
         2,
         "",
         "raywalk-map: The following argument was not expected: --bogus" + hint},
        {{"check"}, 2, "", "raywalk-map: "},
        {{"check", DataMap(), "--bogus"}, 2, "", "raywalk-map: "},
        {{"render", DataMap(), "/tmp/x.png", "--scale", "x"}, 2, "", "raywalk-map: "},
        {{"render", DataMap(), "/tmp/x.png", "--scale", "65"}, 2, "", "raywalk-map: "},
        {{"render", DataMap(), "/tmp/x.png", "--view", "1,2"}, 2, "", "raywalk-map: "},
        {{"render", DataMap(), "/tmp/x.png", "--view", "96,96,1920"}, 2, "", "raywalk-map: "},
        {{"render", DataMap(), "/tmp/x.png", "--trace"}, 2, "", "raywalk-map: "},
        // An empty value (an unset variable) is a mistake, never the option left out.
        {{"check", ""}, 2, "", "raywalk-map: FILE: empty value"},
        {{"render", DataMap(), ""}, 2, "", "raywalk-map: OUT.png: empty value"},
        {{"render", DataMap(), "/tmp/x.png", "--trace", ""}, 2, "", "raywalk-map: --trace: empty"},
        {{"render", DataMap(), "/tmp/x.png", "--data", ""}, 2, "", "raywalk-map: --data: empty"},
        {{"text", DataMap(), "--data", ""}, 2, "", "raywalk-map: --data: empty value"},
        {{"frame", DataMap(), "/tmp/x.png"}, 2, "", "raywalk-map: "},
        {{"frame", DataMap(), "/tmp/x.png", "--view", "96,96,0", "--darkness", "8"},
         2,
         "",
         "raywalk-map: "},
        {{"columns", DataMap(), "--view", "96,96,0", "--column", "320"}, 2, "", "raywalk-map: "},
        {{"columns", DataMap()}, 2, "", "raywalk-map: "},
        {{"maze", "-", "--seed", "-1"},
         2,
         "",
         "raywalk-map: --seed: a seed is a whole number 0 to 4294967295, not '-1'"},
        {{"maze", "-", "--seed", "4294967296"}, 2, "", "raywalk-map: --seed: a seed is a whole"},
        {{"maze", "-", "--seed", "0x10"}, 2, "", "raywalk-map: --seed: a seed is a whole"},
        {{"maze", "-", "--seed", ""}, 2, "", "raywalk-map: --seed: a seed is a whole"},
        {{"maze", "-", "--seed", " 7"}, 2, "", "raywalk-map: --seed: a seed is a whole"},
        {{"maze"}, 2, "", "raywalk-map: OUT is required"},
        {{"maze", ""}, 2, "", "raywalk-map: OUT: empty value"},
        {{"maze", "/"}, 1, "", "raywalk-map: cannot write '/': Is a directory\n"},
        {{"check", "/nowhere.map"},
         1,
         "",
         "raywalk-map: cannot read '/nowhere.map': No such file or directory\n"},
        {{"check", "/dev/zero"},
         1,
         "",
         "raywalk-map: '/dev/zero' is too long (more than 1048576 bytes)\n"},
    };
    ExpectCommandLines(
        cases, [](const std::vector<std::string>& args) { return MapTool(args); }, hint);
}

} // namespace
