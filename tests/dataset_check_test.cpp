// dataset_check_test.cpp: raywalk-assets --check, every finding of a data set
// at once, and the data sets the program plays though a maker would want to
// know: a short name list and a picture whose data ends early play as the
// same set written out whole, natively and bundled.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support.h"
#include "world/files.h"

namespace {

RunResult Assets(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> argv = {RAYWALK_ASSETS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir);
}

// bitmaps.def naming the first COUNT of NAMES, then REPEATS times the last.
std::string Def(const std::vector<std::string>& names, size_t count, size_t repeats = 0) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += names[i] + "\n";
    }
    for (size_t i = 0; i < repeats; ++i) {
        text += names[count - 1] + "\n";
    }
    return text;
}

// A 64 x 64 texture whose pixels are all literals (below 192), so that a file
// cut at byte 128 + N supplies exactly its first N pixels.
std::vector<uint8_t> LiteralTexture() {
    std::vector<uint8_t> pixels(4096);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>((i * 7 + i / 64) % 191);
    }
    return pixels;
}

std::string Pcx(const std::vector<uint8_t>& pixels) {
    const std::vector<uint8_t> palette(768, 0);
    const std::vector<uint8_t> file = EncodePcx(pixels.data(), 64, 64, palette.data());
    return std::string(file.begin(), file.end());
}

// The header of a 64 x 64 PCX and every pixel a literal byte: the file the
// encoder would write without its runs and colour table.
std::string LiteralPcx(const std::vector<uint8_t>& pixels) {
    return Pcx(pixels).substr(0, 128) + std::string(pixels.begin(), pixels.end());
}

struct CheckCase {
    std::string what;
    std::function<void(const ScratchDir&, const std::vector<std::string>&)> damage;
    int status;
    std::vector<std::string> err; // the lines on standard error; {d} the set's directory
};

std::string Lines(const std::vector<std::string>& lines, const std::string& dir) {
    std::string text;
    for (std::string line : lines) {
        for (size_t at = line.find("{d}"); at != std::string::npos; at = line.find("{d}")) {
            line.replace(at, 3, dir);
        }
        text += "raywalk-assets: " + line + "\n";
    }
    return text;
}

TEST(DataSetCheck, EveryFindingAtOnce) {
    const std::vector<std::string> n = DataSetNames();
    ASSERT_EQ(n.size(), 18u);
    const auto pcx = [&](const ScratchDir& s, size_t k) { return s / (n[k] + ".pcx"); };
    const std::string legend = "(a palette, a title and 16 textures)";
    const std::vector<CheckCase> cases = {
        {"a clean set", [](const ScratchDir&, const std::vector<std::string>&) {}, 0, {}},
        // What the program plays.
        {"ten texture names",
         [](const ScratchDir& s, const std::vector<std::string>& names) {
             WriteFile(s / "bitmaps.def", Def(names, 12));
         },
         0,
         {"warning: '{d}/bitmaps.def' names 12 files, not 18 " + legend +
          ": textures 11 to 16 are each a copy of '" + n[11] + ".pcx', texture 10"}},
        {"its 18 names, then 70 000 blanks",
         [](const ScratchDir& s, const std::vector<std::string>& names) {
             WriteFile(s / "bitmaps.def", Def(names, 18) + std::string(70000, ' '));
         },
         0,
         {}},
        {"names after the 18th",
         [](const ScratchDir& s, const std::vector<std::string>& names) {
             WriteFile(s / "bitmaps.def", Def(names, 18) + "more names\n");
         },
         0,
         {"warning: '{d}/bitmaps.def' holds names after the 18th; the program ignores them"}},
        {"a texture named three times",
         [](const ScratchDir& s, std::vector<std::string> names) {
             names[5] = names[16] = names[2];
             WriteFile(s / "bitmaps.def", Def(names, 18));
         },
         0,
         {"warning: '{d}/bitmaps.def' names '" + n[2] + ".pcx' for textures 1, 4 and 15: each " +
          "is a copy of it"}},
        {"a texture whose data ends in its tenth row",
         [&](const ScratchDir& s, const std::vector<std::string>&) {
             WriteFile(pcx(s, 4), LiteralPcx(LiteralTexture()).substr(0, 128 + 64 * 9 + 5));
         },
         0,
         {"warning: '{d}/" + n[4] + ".pcx': its pixel data ends in row 10 of 64, and the rest is " +
          "colour 255"}},
        {"a title whose data ends early",
         [&](const ScratchDir& s, const std::vector<std::string>&) {
             WriteFile(pcx(s, 1), ReadFile(pcx(s, 1)).substr(0, 128));
         },
         0,
         {"warning: '{d}/" + n[1] + ".pcx': its pixel data ends in row 1 of 200, and the rest " +
          "is colour 255"}},
        {"no title",
         [&](const ScratchDir& s, const std::vector<std::string>&) {
             std::filesystem::remove(pcx(s, 1));
         },
         0,
         {"warning: the title picture '{d}/" + n[1] + ".pcx' is missing, so none is shown"}},
        {"a title that does not load",
         [&](const ScratchDir& s, const std::vector<std::string>&) { WriteFile(pcx(s, 1), "x"); },
         0,
         {"warning: the title picture '{d}/" + n[1] + ".pcx' does not load (it is no PCX " +
          "picture: shorter than its header, or of a negative size), so none is shown"}},
        // What it refuses, each with every other finding.
        {"one name",
         [](const ScratchDir& s, const std::vector<std::string>& names) {
             WriteFile(s / "bitmaps.def", names[0]);
         },
         1,
         {"warning: '{d}/bitmaps.def' names 1 file, not 18 " + legend +
              ": the title and textures 1 to 16 are each '" + n[0] + ".pcx'",
          "warning: the title picture '{d}/" + n[0] + ".pcx' is missing, so none is shown",
          "texture 1, '{d}/" + n[0] + ".pcx', cannot be opened (code 3): the program stops " +
              "with \"Load PCX file '" + n[0] + ".pcx' failed!\"",
          "{d}: the program refuses this data set: 1 problem, with 2 warnings"}},
        {"names that do not end within 64 KiB",
         [](const ScratchDir& s, const std::vector<std::string>& names) {
             WriteFile(s / "bitmaps.def", std::string(70000, ' ') + Def(names, 18));
         },
         1,
         {"'{d}/bitmaps.def' is too long: its names do not end within its first 65536 bytes: the "
          "program stops",
          "{d}: the program refuses this data set: 1 problem"}},
        {"an empty bitmaps.def",
         [](const ScratchDir& s, const std::vector<std::string>&) {
             WriteFile(s / "bitmaps.def", "");
         },
         1,
         {"warning: '{d}/bitmaps.def' names 0 files, not 18 " + legend +
              ": the palette is '.pal', and the title and textures 1 to 16 are each '.pcx'",
          "'{d}/.pal', the palette, cannot be opened (No such file or directory): the program " +
              std::string("stops with \"Couldn't open palette\""),
          "warning: the title picture '{d}/.pcx' is missing, so none is shown",
          "texture 1, '{d}/.pcx', cannot be opened (code 3): the program stops with \"Load PCX "
          "file '.pcx' failed!\"",
          "{d}: the program refuses this data set: 2 problems, with 2 warnings"}},
        {"a short palette, a missing texture, one of the wrong size and no tables",
         [&](const ScratchDir& s, const std::vector<std::string>&) {
             WriteFile(s / (n[0] + ".pal"), std::string(767, '\1'));
             std::filesystem::remove(pcx(s, 3));
             std::string wide = ReadFile(pcx(s, 17));
             wide[8] = 99; // maximum x: 100 pixels wide
             WriteFile(pcx(s, 17), wide);
             std::filesystem::remove(s / "tables.dat");
         },
         1,
         {"'{d}/tables.dat', the tables, cannot be opened (No such file or directory): the "
          "program stops with \"Couldn't open file\"",
          "'{d}/" + n[0] + ".pal' holds 767 bytes, not the 768 of 256 colours: the program stops",
          "texture 2, '{d}/" + n[3] + ".pcx', cannot be opened (code 3): the program stops with " +
              "\"Load PCX file '" + n[3] + ".pcx' failed!\"",
          "texture 16, '{d}/" + n[17] + ".pcx', is 100 x 64 pixels, not 64 x 64: the program " +
              "stops",
          "{d}: the program refuses this data set: 4 problems"}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir work;
        ScratchDir set;
        set.CopyDataSet();
        c.damage(set, n);
        const RunResult r = Assets({"--check", set.path()}, work.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, Lines(c.err, set.path()));
        if (c.status == 0) {
            const std::string plays = set.path() + ": the program plays this data set" +
                                      (c.err.empty() ? " as it stands" : ", with 1 warning") +
                                      "; world.map: usable; ";
            EXPECT_EQ(r.out.substr(0, plays.size()), plays);
            EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
        } else {
            EXPECT_EQ(r.out, "");
        }
    }
}

// The map's part is raywalk-map check's, line for line.
TEST(DataSetCheck, AMapItCannotUseInTheMapCheckersWords) {
    ScratchDir work;
    ScratchDir set;
    set.CopyDataSet();
    std::string map = ReadFile(set / "world.map");
    map.replace(0, 2, "00");       // cell (0, 0) open: the border is not closed
    map.replace(3 * 192, 2, "G1"); // a token that is no number on line 4
    WriteFile(set / "world.map", map);
    const RunResult check = Assets({"--check", set.path()}, work.path());
    const RunResult mapCheck = RunProgram({RAYWALK_MAP, "check", set / "world.map"}, work.path());
    ASSERT_EQ(mapCheck.status, 1);
    std::string lines = mapCheck.err.substr(0, mapCheck.err.rfind("raywalk-map: "));
    for (size_t at = lines.find("raywalk-map: "); at != std::string::npos;
         at = lines.find("raywalk-map: ", at)) {
        lines.replace(at, 13, "raywalk-assets: ");
    }
    ASSERT_NE(lines, "");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err.substr(0, lines.size()), lines);
    EXPECT_NE(check.err.find("the program refuses this data set"), std::string::npos);
    EXPECT_EQ(check.out, "");
}

// A map whose walls around the start are textures 1 and 11 to 16, seen in
// a whole turn from the start.
std::string RoomMap() {
    std::string text;
    const int walls[] = {1, 11, 12, 13, 14, 15, 16};
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const bool open = column >= 1 && column <= 3 && row >= 1 && row <= 3;
            char cell[4];
            std::snprintf(cell, sizeof cell, "%02x", open ? 0 : walls[(column * 3 + row) % 7]);
            text += cell;
            text += column == 63 ? '\n' : ' ';
        }
    }
    return text;
}

// A whole turn left from the start, then a step forward and back.
constexpr const char* kTurn = "0 4b\n60 cb 48\n64 c8 50\n68 d0\n";

std::string Frames(const std::vector<std::string>& where, const ScratchDir& work) {
    std::vector<std::string> argv = {RAYWALK_REPLAY};
    argv.insert(argv.end(), where.begin(), where.end());
    argv.insert(argv.end(), {"--frames", work / "frames", "-"});
    const RunResult r = RunProgram(argv, work.path(), {}, kTurn);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(work / "frames");
}

// The fixture that shows the fault: a short list and a texture cut short play
// as the set written out whole by hand (ten names, then the tenth six times
// again; the cut texture padded with 255), natively and as a bundle.
TEST(DataSetCheck, AShortListAndACutTexturePlayAsTheSetWrittenOutWhole) {
    const std::vector<std::string> n = DataSetNames();
    ASSERT_EQ(n.size(), 18u);
    ScratchDir work;
    ScratchDir cut;
    cut.CopyDataSet();
    ScratchDir whole;
    whole.CopyDataSet();
    const std::vector<uint8_t> texture = LiteralTexture();
    constexpr size_t kSupplied = 64 * 20 + 17;
    std::vector<uint8_t> padded = texture;
    std::fill(padded.begin() + kSupplied, padded.end(), uint8_t{255});
    for (const ScratchDir* set : {&cut, &whole}) {
        WriteFile(*set / "world.map", RoomMap());
    }
    WriteFile(cut / "bitmaps.def", Def(n, 12));
    WriteFile(cut / (n[2] + ".pcx"), LiteralPcx(texture).substr(0, 128 + kSupplied));
    WriteFile(whole / "bitmaps.def", Def(n, 12, 6));
    WriteFile(whole / (n[2] + ".pcx"), Pcx(padded));

    const std::string wholeFrames = Frames({"--data", whole.path()}, work);
    ASSERT_EQ(wholeFrames.size() % 64000, 0u);
    ASSERT_GT(wholeFrames.size(), 64000u * 60);
    EXPECT_EQ(Frames({"--data", cut.path()}, work), wholeFrames);
    // The textures of the short list and the padding are on the screen.
    ScratchDir intact;
    intact.CopyDataSet();
    WriteFile(intact / "world.map", RoomMap());
    EXPECT_NE(Frames({"--data", intact.path()}, work), wholeFrames);

    // The bundle holds what the program plays, and says what it cannot.
    const RunResult bundle = Assets({"--bundle", cut.path(), work / "cut.raywalk"}, work.path());
    EXPECT_EQ(bundle.status, 0) << bundle.err;
    EXPECT_NE(bundle.err.find("raywalk-assets: warning: '" + cut.path() +
                              "/bitmaps.def' names 12 "
                              "files, not 18"),
              std::string::npos)
        << bundle.err;
    EXPECT_NE(bundle.err.find("raywalk-assets: warning: '" + cut.path() + "/" + n[2] +
                              ".pcx': its pixel data ends in row 21 of 64"),
              std::string::npos)
        << bundle.err;
    EXPECT_EQ(Frames({"--world", work / "cut.raywalk"}, work), wholeFrames);
}

} // namespace
