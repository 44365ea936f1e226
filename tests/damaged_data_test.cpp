// damaged_data_test.cpp: raywalk-replay on a copy of the data set with one
// input damaged in turn, and on the inputs that once found a fault
// (tests/regressions/TARGET/, kept from the fuzz targets of fuzz/).
//
// Every damage must end in the outcome the loaders promise: the program runs
// (status 0), or it stops at start-up with status 1 and a message on the
// stream that the failure calls for, naming the file. Never a crash, a hang,
// a sanitizer report or a file written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../fuzz/walk.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// A short walk: forward, a turn, a darkness step.
constexpr const char* kWalk = "0 48\n8 c8 4d\n12 cd 4e\n14 ce\n";
// The line of the closing report that proves a walk ran to its end. Its number must agree with
// kWalkPasses.
constexpr const char* kWalkFrames = "Frames: 16\n";
// Two passes more than the script's last line, at pass 14, so the release of the last key is part
// of the walk.
constexpr int kWalkPasses = 16;

// The names the data set's bitmaps.def gives, in its order.
struct Names {
    // The three fields hold names without extension, as bitmaps.def gives them; .pal or .pcx is
    // added where a path is built.
    std::string palette;               // "palette": palette.pal
    std::string title;                 // title.pcx
    std::vector<std::string> textures; // 16 base names
};

// Reads the names as the text's tokens, whatever the white space between them. With fewer than 18
// the result stays empty, which the tests detect by asserting 16 textures before they use front(),
// back() or an index.
Names ReadNames(const std::string& defPath) {
    std::istringstream text(ReadFile(defPath));
    std::vector<std::string> all;
    for (std::string name; text >> name;) {
        all.push_back(name);
    }
    Names names;
    if (all.size() >= 18) {
        names.palette = all[0];
        names.title = all[1];
        names.textures.assign(all.begin() + 2, all.begin() + 18);
    }
    return names;
}

// The files of a directory with their sizes and contents' hashes.
std::map<std::string, std::string> Listing(const std::string& dir) {
    // Two listings compare equal when no file was added, removed or changed in content.
    // Directories are entered too, so a new empty one counts as a difference.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).string();
        if (entry.is_directory()) {
            files[name] = "directory";
        } else {
            const std::string bytes = ReadFile(entry.path().string());
            // std::hash need only agree within one run of the program; both listings of a
            // comparison are taken in the same process.
            files[name] = std::to_string(bytes.size()) + ":" +
                          std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return files;
}

// The C++ standard fixes the output of mt19937 for a given seed, so a row gets the same bytes on
// each run and platform and its failure can be repeated.
std::string Garbage(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Names made of letters only, without white space.
std::string Letters(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(size, 'a');
    for (char& c : text) {
        // A plain remainder instead of a library distribution, whose results may differ from one
        // standard library to another.
        c = static_cast<char>('a' + random() % 26);
    }
    return text;
}

// Writes a 16-bit value low byte first, as PCX headers hold it. The cast to unsigned makes the
// shift well defined for negatives: -37 is FFDB and is stored as DB FF. The string must already
// reach offset + 1.
void PutWord(std::string& bytes, size_t offset, int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<char>(word & 0xFF);
    bytes[offset + 1] = static_cast<char>(word >> 8);
}

// A PCX file's bounding box set to (minX, minY) .. (maxX, maxY), its pixel data kept.
std::string WithBox(std::string pcx, int16_t minX, int16_t minY, int16_t maxX, int16_t maxY) {
    // The box is four words at offsets 4 to 11 of the PCX header. Both corners belong to the
    // picture, so its width is maxX - minX + 1, and a box from 0 to 63 is 64 wide.
    PutWord(pcx, 4, minX);
    PutWord(pcx, 6, minY);
    PutWord(pcx, 8, maxX);
    PutWord(pcx, 10, maxY);
    return pcx;
}

// world.map text with cell (column, row) set to `value`.
std::string WithCell(const std::string& mapText, int column, int row, const std::string& value) {
    std::istringstream text(mapText);
    std::vector<std::string> numbers;
    for (std::string number; text >> number;) {
        numbers.push_back(number);
    }
    // Cells are stored row after row: (5, 7) is number 5 + 64 * 7 = 453. at() throws if the text
    // has too few numbers. The new value is not checked, so a row can put in a token that is no
    // number.
    numbers.at(static_cast<size_t>(column + 64 * row)) = value;
    std::string out;
    for (size_t i = 0; i < numbers.size(); ++i) {
        out += numbers[i];
        // Writes the map again with 64 cells to a line, whatever its layout was.
        out += (i % 64 == 63) ? '\n' : ' ';
    }
    return out;
}

// The file has to go first, since a directory cannot be created under a name in use. The loaders
// then meet a name that exists but cannot be read as a file.
void MakeDirectory(const std::string& path) {
    fs::remove(path);
    fs::create_directory(path);
}

// Failures of a wall texture are expected on standard output, those of tables.dat, bitmaps.def,
// the palette and world.map on standard error. Each row therefore states its stream, and the test
// demands that the other stays empty.
enum class Outcome {
    Runs,        // status 0, the closing report, nothing on standard error
    FailsStderr, // status 1, the message on standard error, nothing on standard output
    FailsStdout, // status 1, the message on standard output, nothing on standard error
    FailsAnyhow, // status 1, a message on one stream (which depends on random bytes)
};

// In `exact` and `mentions`, {pal} stands for the palette's file name, {pal0}
// for its name in bitmaps.def, and
// {t1} and {t16} for those of textures 1 and 16.
struct Damage {
    // Names the row in a failure's trace, which is how one damage is found among the whole table.
    std::string what;
    // Damages the scratch copy (its directory, the data set's names).
    std::function<void(const ScratchDir&, const Names&)> apply;
    Outcome outcome;
    // Left empty when the wording is not fixed; the test then relies on `mentions` alone.
    std::string exact;                 // the whole message, when fixed
    std::vector<std::string> mentions; // what the message must contain
    // Read only for rows that run. Where it stays false, the walk must finish but its trace is not
    // compared.
    bool sameWalk = false;             // the walk's trace equals the intact data set's
};

// The rows are built before the data set's names are known, so they carry placeholders that are
// filled in here just before the comparison. Each key is replaced wherever it occurs. The texture
// list must not be empty, because of front() and back().
std::string Expand(std::string text, const Names& n) {
    const std::pair<std::string, std::string> names[] = {
        {"{pal}", n.palette + ".pal"},
        {"{pal0}", n.palette},
        {"{t1}", n.textures.front() + ".pcx"},
        {"{t16}", n.textures.back() + ".pcx"},
    };
    for (const auto& [key, name] : names) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
            text.replace(at, key.size(), name);
        }
    }
    return text;
}

// `file` may be a placeholder for Expand. The codes, as the rows below expect them: 1 for a width
// or height of zero, 2 for a picture too large, 3 for a file that cannot be opened, 4 for a header
// cut short or a negative size.
std::string LoadFailed(const std::string& file, int code) {
    return "\nLoad PCX file '" + file + "' failed! (code " + std::to_string(code) + ")\n";
}

// bitmaps.def with the palette, the title and the first `textures` texture names.
std::string FirstNames(const Names& n, int textures) {
    // The result has textures + 2 names: with 10 textures it is a list of 12, six short of the
    // full 18.
    std::string text = n.palette + "\n" + n.title + "\n";
    for (int i = 0; i < textures; ++i) {
        text += n.textures[static_cast<size_t>(i)] + "\n";
    }
    return text;
}

// Builds the table of damages. A row's function runs later, on a fresh copy of the data set, so
// rows do not depend on each other or on their order. To cover a new failure, add a row here; the
// test itself needs no change.
std::vector<Damage> Damages() {
    using S = const ScratchDir&;
    using N = const Names&;
    const std::string tables = "tables.dat";
    const std::string map = "world.map";
    const std::string def = "bitmaps.def";
    std::vector<Damage> d;

    // ------------------------------------------------------------ tables.dat
    d.push_back({"tables.dat missing",
                 [](S s, N) { fs::remove(s / "tables.dat"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open file 'tables.dat'!\n",
                 {}});
    // The last length is one byte short of the full 33924, so even the smallest loss must be
    // noticed. Only the file's name is required in the message, because its wording may vary with
    // the place of the cut.
    for (size_t keep : {0, 1, 1923, 1924, 3204, 18000, 33923}) {
        d.push_back({"tables.dat cut to " + std::to_string(keep) + " bytes",
                     [keep](S s, N) {
                         WriteFile(s / "tables.dat", ReadFile(s / "tables.dat").substr(0, keep));
                     },
                     Outcome::FailsStderr,
                     "",
                     {"'" + tables + "'"}});
    }
    // Bytes after the tables must be ignored, so the walk has to match the intact one exactly.
    d.push_back(
        {"tables.dat grown by 1000 bytes",
         [](S s, N) { WriteFile(s / "tables.dat", ReadFile(s / "tables.dat") + Garbage(1000, 1)); },
         Outcome::Runs,
         "",
         {},
         true});
    // A file of the right size loads whatever it holds. The walk may go elsewhere, but wild table
    // values must not crash the casters or the renderer.
    d.push_back({"tables.dat garbage of its full size",
                 [](S s, N) { WriteFile(s / "tables.dat", Garbage(33924, 2)); },
                 Outcome::Runs,
                 "",
                 {}});
    d.push_back({"tables.dat a directory",
                 [](S s, N) { MakeDirectory(s / "tables.dat"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open file 'tables.dat'!\n",
                 {}});

    // ------------------------------------------------------------ bitmaps.def
    d.push_back({"bitmaps.def missing",
                 [](S s, N) { fs::remove(s / "bitmaps.def"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open bitmaps.def file 'bitmaps.def'!\n",
                 {}});
    // A missing name is the last one read again (none read: an empty name).
    d.push_back({"bitmaps.def empty",
                 [](S s, N) { WriteFile(s / "bitmaps.def", ""); },
                 Outcome::FailsStderr,
                 "\nCouldn't open palette '.pal'!\n",
                 {}});
    // White space holds no name, so the file behaves like an empty one and the palette's name
    // becomes just its extension.
    d.push_back({"bitmaps.def of white space alone",
                 [](S s, N) { WriteFile(s / "bitmaps.def", " \t\r\n\n"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open palette '.pal'!\n",
                 {}});
    // The palette's name is read again for the title and the textures. A title that cannot be
    // opened stops nothing, so the first failure is texture 1, which has the palette's name with
    // .pcx.
    d.push_back({"bitmaps.def of the palette's name alone",
                 [](S s, N n) { WriteFile(s / "bitmaps.def", n.palette + "\n"); },
                 Outcome::FailsStdout,
                 LoadFailed("{pal0}.pcx", 3),
                 {}});
    // Texture names 11 to 16 are missing and repeat the tenth, so the program still runs, with
    // other walls than the intact set.
    d.push_back({"bitmaps.def with ten texture names",
                 [](S s, N n) { WriteFile(s / "bitmaps.def", FirstNames(n, 10)); },
                 Outcome::Runs,
                 "",
                 {}});
    // FirstNames gives six names here, so the lone q is the seventh, texture 5. It counts as a
    // name although no line end follows it.
    d.push_back({"bitmaps.def cut inside its seventh name",
                 [](S s, N n) { WriteFile(s / "bitmaps.def", FirstNames(n, 4) + "q"); },
                 Outcome::FailsStdout,
                 LoadFailed("q.pcx", 3),
                 {}});
    d.push_back({"bitmaps.def with names after the 18th",
                 [](S s, N) {
                     // The limit of 75 characters must not be applied to names that are not
                     // needed, such as the one of 200. The row relies on bitmaps.def ending in
                     // white space; otherwise "nosuch" would join the last texture's name.
                     WriteFile(s / "bitmaps.def",
                               ReadFile(s / "bitmaps.def") + "nosuch\n" + Letters(200, 3) + "\n");
                 },
                 Outcome::Runs,
                 "",
                 {}});
    // One character over the limit. The name must be refused as too long, and not cut to a shorter
    // name that is then looked for.
    d.push_back({"bitmaps.def palette name of 76 characters",
                 [](S s, N) { WriteFile(s / "bitmaps.def", std::string(76, 'p') + "\n"); },
                 Outcome::FailsStderr,
                 "\nName longer than 75 characters in bitmaps.def file 'bitmaps.def'!\n",
                 {}});
    d.push_back({"bitmaps.def texture name of 76 characters",
                 [](S s, N n) {
                     std::string text = ReadFile(s / "bitmaps.def");
                     // Put before the eighth texture's name, with a line end of its own so that
                     // the two names stay apart.
                     text.insert(text.find(n.textures[7]), std::string(76, 't') + "\n");
                     WriteFile(s / "bitmaps.def", text);
                 },
                 Outcome::FailsStderr,
                 "\nName longer than 75 characters in bitmaps.def file 'bitmaps.def'!\n",
                 {}});
    // The longest name allowed. It passes the length check and fails only when its file is opened;
    // together with the 76-character row it pins the limit from both sides.
    d.push_back({"bitmaps.def palette name of 75 characters, no such file",
                 [](S s, N n) {
                     std::string text = ReadFile(s / "bitmaps.def");
                     // The palette's name is the first in the file, so the first match is the
                     // right one.
                     text.replace(text.find(n.palette), n.palette.size(), std::string(75, 'p'));
                     WriteFile(s / "bitmaps.def", text);
                 },
                 Outcome::FailsStderr,
                 "\nCouldn't open palette '" + std::string(75, 'p') + ".pal'!\n",
                 {}});
    // 300 letters without white space are one single name, far over the limit, so the message
    // names bitmaps.def itself.
    d.push_back({"bitmaps.def garbage letters",
                 [](S s, N) { WriteFile(s / "bitmaps.def", Letters(300, 4)); },
                 Outcome::FailsStderr,
                 "",
                 {"'" + def + "'"}});
    // Where the random bytes place white space decides which check fails first, so the row asks
    // only for status 1 and some message.
    d.push_back({"bitmaps.def garbage bytes",
                 [](S s, N) { WriteFile(s / "bitmaps.def", Garbage(400, 5)); },
                 Outcome::FailsAnyhow,
                 "",
                 {}});
    d.push_back({"bitmaps.def names a missing palette",
                 [](S s, N n) {
                     std::string text = ReadFile(s / "bitmaps.def");
                     text.replace(text.find(n.palette), n.palette.size(), "nosuch");
                     WriteFile(s / "bitmaps.def", text);
                 },
                 Outcome::FailsStderr,
                 "\nCouldn't open palette 'nosuch.pal'!\n",
                 {}});
    d.push_back({"bitmaps.def names a missing texture",
                 [](S s, N n) {
                     std::string text = ReadFile(s / "bitmaps.def");
                     text.replace(text.find(n.textures[2]), n.textures[2].size(), "nosuch");
                     WriteFile(s / "bitmaps.def", text);
                 },
                 Outcome::FailsStdout,
                 "\nLoad PCX file 'nosuch.pcx' failed! (code 3)\n",
                 {}});
    // The title is the one picture the program can do without: the same damage to a texture's
    // name, in the row above, stops it.
    d.push_back({"bitmaps.def names a missing title",
                 [](S s, N n) {
                     std::string text = ReadFile(s / "bitmaps.def");
                     text.replace(text.find(n.title), n.title.size(), "nosuch");
                     WriteFile(s / "bitmaps.def", text);
                 },
                 Outcome::Runs,
                 "",
                 {}});
    d.push_back({"bitmaps.def a directory",
                 [](S s, N) { MakeDirectory(s / "bitmaps.def"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open bitmaps.def file 'bitmaps.def'!\n",
                 {}});

    // ------------------------------------------------------------ the palette
    const auto palette = [](S s, N n) { return s / (n.palette + ".pal"); };
    // The path helper is captured by copy in this and the following rows, since they are called
    // after this function has returned and its locals are gone.
    d.push_back({"palette missing",
                 [palette](S s, N n) { fs::remove(palette(s, n)); },
                 Outcome::FailsStderr,
                 "\nCouldn't open palette '{pal}'!\n",
                 {}});
    // All 256 entries must be there.
    for (size_t keep : {0, 100, 767}) {
        // The message must give the number of bytes found, so a file one byte short is reported as
        // 767.
        d.push_back({"palette cut to " + std::to_string(keep) + " bytes",
                     [palette, keep](S s, N n) {
                         WriteFile(palette(s, n), ReadFile(palette(s, n)).substr(0, keep));
                     },
                     Outcome::FailsStderr,
                     "\nPalette '{pal}' holds " + std::to_string(keep) + " bytes, not 768!\n",
                     {}});
    }
    // 768 bytes are three for each of the 256 colours, and nothing beyond them may affect the
    // walk.
    d.push_back(
        {"palette cut to 768 bytes",
         [palette](S s, N n) { WriteFile(palette(s, n), ReadFile(palette(s, n)).substr(0, 768)); },
         Outcome::Runs,
         "",
         {},
         true});
    // 768 + 1232 = 2000 bytes, more than the 1024 LoadPalette copies into its caller's buffer in
    // bitmaps_test.cpp, so the read has to stop at a limit and not at the file's end.
    d.push_back({"palette grown to 2000 bytes",
                 [palette](S s, N n) {
                     WriteFile(palette(s, n), ReadFile(palette(s, n)) + Garbage(1232, 6));
                 },
                 Outcome::Runs,
                 "",
                 {},
                 true});
    // Random bytes go up to 255, beyond the 63 a DAC component holds, and the palette must be
    // accepted all the same: only its length is checked.
    d.push_back({"palette garbage",
                 [palette](S s, N n) { WriteFile(palette(s, n), Garbage(768, 7)); },
                 Outcome::Runs,
                 "",
                 {}});
    d.push_back({"palette a directory",
                 [palette](S s, N n) { MakeDirectory(palette(s, n)); },
                 Outcome::FailsStderr,
                 "\nCouldn't open palette '{pal}'!\n",
                 {}});

    // ------------------------------------------------------------ the title picture
    const auto title = [](S s, N n) { return s / (n.title + ".pcx"); };
    // From here to the end of the title's rows, each damage must leave the walk's trace unchanged:
    // the picture is shown at start-up and has no part in the walk.
    d.push_back({"title missing",
                 [title](S s, N n) { fs::remove(title(s, n)); },
                 Outcome::Runs,
                 "",
                 {},
                 true});
    d.push_back({"title empty",
                 [title](S s, N n) { WriteFile(title(s, n), ""); },
                 Outcome::Runs,
                 "",
                 {},
                 true});
    // 100 bytes do not even complete the 128-byte PCX header.
    d.push_back(
        {"title cut inside its header",
         [title](S s, N n) { WriteFile(title(s, n), ReadFile(title(s, n)).substr(0, 100)); },
         Outcome::Runs,
         "",
         {},
         true});
    d.push_back(
        {"title cut inside its pixels",
         [title](S s, N n) { WriteFile(title(s, n), ReadFile(title(s, n)).substr(0, 3000)); },
         Outcome::Runs,
         "",
         {},
         true});
    d.push_back({"title garbage",
                 [title](S s, N n) { WriteFile(title(s, n), Garbage(5000, 8)); },
                 Outcome::Runs,
                 "",
                 {},
                 true});
    d.push_back({"title of 321 x 200",
                 [title](S s, N n) {
                     // The box runs from 0 to 320 inclusive, so the picture is 321 wide, one
                     // column more than the screen has.
                     WriteFile(title(s, n), WithBox(ReadFile(title(s, n)), 0, 0, 320, 199));
                 },
                 Outcome::Runs,
                 "",
                 {},
                 true});
    d.push_back({"title of negative width",
                 [title](S s, N n) {
                     // 5 - 10 + 1 gives a width of -4.
                     WriteFile(title(s, n), WithBox(ReadFile(title(s, n)), 10, 0, 5, 199));
                 },
                 Outcome::Runs,
                 "",
                 {},
                 true});
    d.push_back({"title a directory",
                 [title](S s, N n) { MakeDirectory(title(s, n)); },
                 Outcome::Runs,
                 "",
                 {},
                 true});

    // ------------------------------------------------------------ the wall textures
    const auto texture = [](S s, N n, int i) {
        // Textures are numbered from 1 as in the map, the vector from 0. at() throws on a wrong
        // number instead of reading outside the list.
        return s / (n.textures.at(static_cast<size_t>(i - 1)) + ".pcx");
    };
    // The first and the last texture, so that both ends of the loading loop report a failure under
    // the right name.
    for (int i : {1, 16}) {
        const std::string what = "texture " + std::to_string(i) + " ";
        const std::string file = i == 1 ? "{t1}" : "{t16}";
        d.push_back({what + "missing",
                     [texture, i](S s, N n) { fs::remove(texture(s, n, i)); },
                     Outcome::FailsStdout,
                     LoadFailed(file, 3),
                     {}});
        // An empty file can be opened but has no header, hence code 4; a missing file and a
        // directory give code 3.
        d.push_back({what + "empty",
                     [texture, i](S s, N n) { WriteFile(texture(s, n, i), ""); },
                     Outcome::FailsStdout,
                     LoadFailed(file, 4),
                     {}});
        d.push_back({what + "a directory",
                     [texture, i](S s, N n) { MakeDirectory(texture(s, n, i)); },
                     Outcome::FailsStdout,
                     LoadFailed(file, 3),
                     {}});
    }
    struct PictureCase {
        std::string what;
        // Gets the bytes of the intact picture and returns those to write in their place.
        std::function<std::string(const std::string&)> change;
        // A code of 0 or more is the one expected in the failure message; -1 makes the row expect
        // a normal run.
        int code;              // -1: loads
        bool sameWalk = false; // when it loads: the pixels are the intact file's
    };
    // Sizes follow max - min + 1. A box from 0 to -2 is -1 wide, code 4; one from 5 to 4 is 0
    // wide, code 1; one from -100 to -37 is 64 wide and loads, since only the difference counts.
    // 256 x 256 is 65536, which is 0 in 16 bits, and must still count as too large. The final 769
    // bytes are the colour table's marker and its 768 bytes, so cutting them loses no pixel,
    // whereas a cut among the pixels may change the walls and is not compared.
    const std::vector<PictureCase> pictures = {
        {"cut to 1 byte", [](const std::string& p) { return p.substr(0, 1); }, 4},
        {"cut to 127 bytes", [](const std::string& p) { return p.substr(0, 127); }, 4},
        {"cut to its header", [](const std::string& p) { return p.substr(0, 128); }, -1},
        {"cut inside its pixels", [](const std::string& p) { return p.substr(0, 1000); }, -1},
        {"cut before its colour table",
         [](const std::string& p) { return p.substr(0, p.size() - 769); }, -1, true},
        {"of negative width", [](const std::string& p) { return WithBox(p, 0, 0, -2, 63); }, 4},
        {"of negative height", [](const std::string& p) { return WithBox(p, 0, 100, 63, 0); }, 4},
        {"of zero width", [](const std::string& p) { return WithBox(p, 5, 0, 4, 63); }, 1},
        {"of zero width and height", [](const std::string& p) { return WithBox(p, 0, 0, -1, -1); },
         1},
        {"of 321 x 200", [](const std::string& p) { return WithBox(p, 0, 0, 320, 199); }, 2},
        {"of 256 x 256", [](const std::string& p) { return WithBox(p, 0, 0, 255, 255); }, 2},
        {"of 32767 x 32767", [](const std::string& p) { return WithBox(p, 0, 0, 32766, 32766); },
         2},
        {"offset but 64 x 64", [](const std::string& p) { return WithBox(p, -100, 7, -37, 70); },
         -1, true},
    };
    for (const PictureCase& c : pictures) {
        // The change is copied into the row, because `pictures` is destroyed when this function
        // returns and the row's function runs after that.
        d.push_back({"texture 1 " + c.what,
                     [texture, change = c.change](S s, N n) {
                         WriteFile(texture(s, n, 1), change(ReadFile(texture(s, n, 1))));
                     },
                     c.code < 0 ? Outcome::Runs : Outcome::FailsStdout,
                     c.code < 0 ? "" : LoadFailed("{t1}", c.code),
                     {},
                     c.sameWalk});
    }
    // The header is a valid one, so the picture passes the PCX reader and is stopped by a separate
    // check on wall textures, with a message of its own that gives the size found.
    d.push_back({"texture 1 of 32 x 16",
                 [texture](S s, N n) {
                     WriteFile(texture(s, n, 1), WithBox(ReadFile(texture(s, n, 1)), 0, 0, 31, 15));
                 },
                 Outcome::FailsStdout,
                 "\nWall texture '{t1}' is 32 x 16 pixels, not 64 x 64!\n",
                 {}});
    d.push_back({"texture 1 of 64 x 65",
                 [texture](S s, N n) {
                     // Rows 0 to 64 are 65, one too many.
                     WriteFile(texture(s, n, 1), WithBox(ReadFile(texture(s, n, 1)), 0, 0, 63, 64));
                 },
                 Outcome::FailsStdout,
                 "\nWall texture '{t1}' is 64 x 65 pixels, not 64 x 64!\n",
                 {}});
    // The random header decides which error is met, so only the file's name is looked for.
    d.push_back({"texture 1 garbage",
                 [texture](S s, N n) { WriteFile(texture(s, n, 1), Garbage(4000, 9)); },
                 Outcome::FailsStdout,
                 "",
                 {"'{t1}'"}});

    // ------------------------------------------------------------ world.map
    const auto cell = [](int column, int row, const std::string& value) {
        // Column, row and value are captured by copy, since the returned function is called long
        // after this call has ended.
        return [=](S s, N) {
            WriteFile(s / "world.map", WithCell(ReadFile(s / "world.map"), column, row, value));
        };
    };
    // The form in which the program's messages write a cell, column first.
    const auto cellText = [](int column, int row) {
        return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
    };
    d.push_back({"world.map missing",
                 [](S s, N) { fs::remove(s / "world.map"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open file 'world.map'!\n",
                 {}});
    // With no number in the file, reading stops at once, so the message must point to the first
    // cell.
    d.push_back({"world.map empty",
                 [](S s, N) { WriteFile(s / "world.map", ""); },
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(0, 0)}});
    // A map at three characters a cell is 64 * 64 * 3 = 12288 bytes, so the cut falls after row 31
    // and the lower half has no numbers.
    d.push_back(
        {"world.map cut in half",
         [](S s, N) { WriteFile(s / "world.map", ReadFile(s / "world.map").substr(0, 6144)); },
         Outcome::FailsStderr,
         "",
         {"'" + map + "'"}});
    d.push_back({"world.map cut to 1 byte",
                 [](S s, N) { WriteFile(s / "world.map", ReadFile(s / "world.map").substr(0, 1)); },
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'"}});
    d.push_back({"world.map cut before its last row",
                 [](S s, N) {
                     const std::string text = ReadFile(s / "world.map");
                     // The search starts before the final line end and so finds the one that
                     // closes row 62. Everything up to and including it is kept, and (0, 63)
                     // becomes the first cell without a number.
                     WriteFile(s / "world.map",
                               text.substr(0, text.rfind('\n', text.size() - 2) + 1));
                 },
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(0, 63)}});
    d.push_back({"world.map garbage",
                 [](S s, N) { WriteFile(s / "world.map", Garbage(12288, 10)); },
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'"}});
    // Reading stops at a token that is no number: that cell is named, not
    // the first of the empty cells after it, as raywalk-map check names it.
    for (const auto& [what, column, row, token] :
         {std::tuple{"a bad token", 10, 20, std::string("G1")},
          std::tuple{"a NUL", 4, 1, std::string(1, '\0')}}) {
        // The expected text stops after "check ", so the argument the message suggests for that
        // command is not compared.
        d.push_back({std::string("world.map with ") + what + " at " + cellText(column, row),
                     cell(column, row, token),
                     Outcome::FailsStderr,
                     "",
                     {"\nMap 'world.map' is unusable: cell " + cellText(column, row) +
                      " holds no hexadecimal number, and every cell after it reads as "
                      "empty!\nRun 'raywalk-map check "}});
    }
    // The three bytes of the mark stand directly before the first digit and are no white space, so
    // the very first cell fails to read as a number.
    d.push_back(
        {"world.map with a byte order mark",
         [](S s, N) { WriteFile(s / "world.map", "\xEF\xBB\xBF" + ReadFile(s / "world.map")); },
         Outcome::FailsStderr,
         "",
         {"'" + map + "'", cellText(0, 0) + " holds no hexadecimal number"}});
    // Hexadecimal 11 is 17, one more than the 16 wall textures.
    d.push_back({"world.map with value 0x11 at (5, 7)",
                 cell(5, 7, "11"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(5, 7), "11"}});
    d.push_back({"world.map with value 0x40 at (30, 2)",
                 cell(30, 2, "40"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(30, 2), "40"}});
    // A cell keeps the low byte of its number, here FF, and that is refused even at the map's
    // corner.
    d.push_back({"world.map with value 0x1FF at (0, 0)",
                 cell(0, 0, "1FF"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(0, 0)}});
    // Unlike 40 inside the map, 41 in the border is accepted, and the walk must not differ from
    // the intact one.
    d.push_back(
        {"world.map with 0x41 in the border", cell(0, 5, "41"), Outcome::Runs, "", {}, true});
    // 101 is cut to its low byte, 01, an ordinary wall.
    d.push_back(
        {"world.map with 0x101 in the border", cell(7, 0, "101"), Outcome::Runs, "", {}, true});
    // A zero is an empty cell, and in the border it would open a way out of the map. This row and
    // the next two try the left side, a corner and the top.
    d.push_back({"world.map open at (0, 10)",
                 cell(0, 10, "0"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(0, 10)}});
    d.push_back({"world.map open at (63, 63)",
                 cell(63, 63, "0"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(63, 63)}});
    d.push_back({"world.map open at (40, 0)",
                 cell(40, 0, "0"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(40, 0)}});
    // Value 5 is a valid wall, so only its place is refused: the player starts at (96, 96), and 96
    // / 64 puts that in cell (1, 1).
    d.push_back({"world.map with a solid start cell",
                 cell(1, 1, "5"),
                 Outcome::FailsStderr,
                 "",
                 {"'" + map + "'", cellText(1, 1)}});
    // Reading ends with cell 4096, so even the G after it, which is no number, does no harm.
    d.push_back(
        {"world.map grown by more numbers",
         [](S s, N) { WriteFile(s / "world.map", ReadFile(s / "world.map") + "0 0 0 G 7\n"); },
         Outcome::Runs,
         "",
         {},
         true});
    d.push_back({"world.map a directory",
                 [](S s, N) { MakeDirectory(s / "world.map"); },
                 Outcome::FailsStderr,
                 "\nCouldn't open file 'world.map'!\n",
                 {}});
    return d;
}

class DamagedDataSet : public ::testing::Test {
  protected:
    // Walks the undamaged data set once to get the trace that the rows with sameWalk are compared
    // to. If that walk fails, the ASSERT keeps the test body from running, since no comparison
    // would mean anything.
    void SetUp() override {
        names_ = ReadNames(std::string(RAYWALK_DATA_DIR) + "/bitmaps.def");
        // The rows index the texture names and call front() and back(), so a short list has to
        // stop the test here.
        ASSERT_EQ(names_.textures.size(), 16u) << "the data set's bitmaps.def names 18 files";
        ScratchDir intact;
        intact.CopyDataSet();
        const RunResult run =
            RunReplay(intact.path(), kWalk,
                      {"--passes", std::to_string(kWalkPasses), "--trace", intact / "walk.trace"});
        ASSERT_EQ(run.status, 0) << run.err;
        intactTrace_ = ReadFile(intact / "walk.trace");
    }

    Names names_;
    // The trace file as raw text; it is compared whole, so a difference in one field of one pass
    // is enough to fail a row.
    std::string intactTrace_;
};

// Applies each damage to its own copy of the data set, runs the same walk on it and checks status,
// streams and trace against what the row states.
TEST_F(DamagedDataSet, EveryDamageEndsAsPromised) {
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.what);
        ScratchDir data;
        data.CopyDataSet();
        damage.apply(data, names_);
        ScratchDir elsewhere; // the trace goes outside the data set
        const std::string trace = elsewhere / "walk.trace";
        // Taken after the damage and before the run, so that a difference can come only from the
        // program.
        const auto before = Listing(data.path());

        // The data set is also the working directory, so a file written under a relative name
        // would show in the second listing. The final "-" makes the program take its key script
        // from standard input.
        const RunResult run = RunProgram({RAYWALK_REPLAY, "--data", data.path(), "--passes",
                                          std::to_string(kWalkPasses), "--trace", trace, "-"},
                                         data.path(), {}, kWalk, 30);

        EXPECT_FALSE(run.timedOut);
        // By the usual shell convention a status of 128 or more stands for a program ended by a
        // signal, such as a crash.
        EXPECT_LT(run.status, 128) << run.err;
        EXPECT_EQ(Listing(data.path()), before) << "the program wrote into its directory";
        switch (damage.outcome) {
        case Outcome::Runs:
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.out.find(kWalkFrames), std::string::npos) << run.out;
            if (damage.sameWalk) {
                EXPECT_EQ(ReadFile(trace), intactTrace_);
            }
            // Goes on to the next row, not merely out of the switch: the check after it demands
            // that there is no report, and a finished walk does print one.
            continue;
        case Outcome::FailsStderr:
        case Outcome::FailsStdout: {
            // The message on the stream the failure calls for, nothing on the other.
            const bool onStderr = damage.outcome == Outcome::FailsStderr;
            const std::string& message = onStderr ? run.err : run.out;
            const std::string& other = onStderr ? run.out : run.err;
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            EXPECT_EQ(other, "");
            // The messages of these failures start with a line feed, whichever loader gives them.
            EXPECT_EQ(message.substr(0, 1), "\n") << message;
            if (!damage.exact.empty()) {
                EXPECT_EQ(message, Expand(damage.exact, names_));
            }
            for (const std::string& part : damage.mentions) {
                EXPECT_NE(message.find(Expand(part, names_)), std::string::npos) << message;
            }
            break;
        }
        case Outcome::FailsAnyhow:
            EXPECT_EQ(run.status, 1) << run.out << run.err;
            // The two streams are joined, because the random input decides which of them carries
            // the message.
            EXPECT_NE(run.out + run.err, "");
            break;
        }
        // Reached by failing rows only; a stopped start-up must not print the closing report as
        // well.
        EXPECT_EQ(run.out.find("Frames:"), std::string::npos) << "no report after a failure";
    }
}

// A FIFO in the set where its hash is taken (raywalk-replay --verify,
// raywalk-assets --bundle, raywalk --record) is refused as no regular file,
// never waited on; nothing is written.
TEST(DamagedDataSetHash, AFifoInTheSetIsNeverWaitedOn) {
    ScratchDir data;
    data.CopyDataSet();
    // mkfifo fails on a name that exists, so the picture has to be removed first.
    fs::remove(data / "title.pcx");
    // Opening a FIFO to read normally blocks until something opens it to write. Nothing does so
    // here, so a program that simply opened it would hang until the time limit.
    ASSERT_EQ(mkfifo((data / "title.pcx").c_str(), 0644), 0);
    ScratchDir here;
    // The programs run in this directory, so the recording and the outputs below can be given as
    // bare names, apart from the data set.
    WriteFile(here / "rec.keys", ZeroHashRecording());
    struct HashCase {
        const char* what;
        std::vector<std::string> argv;
        int status;
        // Looked for in both streams joined, since the three programs need not report on the same
        // one.
        std::string message;
    };
    std::vector<HashCase> cases = {
        {"--verify",
         {RAYWALK_REPLAY, "--data", data.path(), "--verify", "rec.keys"},
         1,
         "differs: recorded on data set 0000\u2026, this one cannot be read"},
        {"--bundle",
         {RAYWALK_ASSETS, "--bundle", data.path(), "out.raywalk"},
         1,
         "raywalk-assets: cannot read '" + data / "title.pcx" + "': not a regular file\n"},
    };
    // The window program has a row only when the build gives its path.
    if (!std::string(RAYWALK_WINDOW_BIN).empty()) {
        cases.push_back({"--record",
                         {RAYWALK_WINDOW_BIN, "--data", data.path(), "--record", "new.keys"},
                         1,
                         "raywalk: cannot record the walk: cannot read '" + data / "title.pcx" +
                             "': not a regular file\n"});
    }
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = RunProgram(c.argv, here.path(), {}, "", 30);
        ASSERT_FALSE(r.timedOut) << "waited on the FIFO";
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
        // Both names are checked after each case, whichever program ran. They share one directory,
        // so a file left behind by one case also fails those after it.
        EXPECT_FALSE(fs::exists(here / "out.raywalk"));
        EXPECT_FALSE(fs::exists(here / "new.keys")) << "no empty recording";
    }
}

// ---------------------------------------------------------------- regressions

// Cell values as the map reader takes them: "%x" numbers until the first
// token that is none; the rest empty.
std::vector<uint8_t> MapCells(const std::string& text) {
    // Starting from zeros is what makes the cells after a bad token empty: the loop below just
    // stops.
    std::vector<uint8_t> cells(4096, 0);
    size_t at = 0;
    // Returns -1 beyond the end of the text as well as for a character that is no hexadecimal
    // digit, so the callers need no bounds check of their own.
    const auto digit = [&](size_t i) {
        if (i >= text.size()) {
            return -1;
        }
        const char c = text[i];
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (uint8_t& cell : cells) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        bool negative = false;
        // One sign is allowed before the digits, as "%x" allows it.
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negative = text[at++] == '-';
        }
        bool digits = false;
        // A leading 0 is already a number, but it may also begin a 0x prefix. After the x,
        // `digits` is cleared again: "0x1F" reads as 31, while "0x" with no digit behind it ends
        // the reading.
        if (digit(at) == 0) {
            digits = true;
            ++at;
            if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
                digits = false;
                ++at;
            }
        }
        uint32_t value = 0;
        // Stops at the first character that is no digit without skipping it. "12G" gives 12
        // hexadecimal for this cell, and the next cell then fails on the G.
        for (; digit(at) >= 0; ++at) {
            value = (value << 4) | static_cast<uint32_t>(digit(at));
            digits = true;
        }
        if (!digits) {
            break;
        }
        // Only the low byte is kept: "101" becomes 1, and "-1" becomes 255. Digits shifted out of
        // the 32 bits would not have counted anyway.
        cell = static_cast<uint8_t>(negative ? 0u - value : value);
    }
    return cells;
}

// The walk of fuzz/walk.h as a key script: each new command released and
// the next pressed before its pass.
std::string WalkScript(const std::string& input) {
    // The commands come from a seed taken from the input's own bytes, so a kept input repeats the
    // walk on which its fuzz target found it.
    uint8_t commands[kFuzzWalkPasses];
    FuzzWalkCommands(FuzzWalkSeed(reinterpret_cast<const uint8_t*>(input.data()), input.size()),
                     commands);
    std::string script;
    char line[32];
    for (int pass = 0; pass < kFuzzWalkPasses; ++pass) {
        // Before the first pass no key is down, so its line has a press and no release.
        if (pass == 0) {
            std::snprintf(line, sizeof line, "0 %02x\n", commands[0]);
        } else if (commands[pass] != commands[pass - 1]) {
            // The release code is the key's code with the top bit set. A change from 48 to 4d at
            // pass 8 gives "8 c8 4d", as in kWalk.
            std::snprintf(line, sizeof line, "%d %02x %02x\n", pass, commands[pass - 1] | 0x80,
                          commands[pass]);
        } else {
            // An unchanged command needs no line: its key is still held down.
            continue;
        }
        script += line;
    }
    return script;
}

struct Regression {
    // The name of the directory the input was found in; it decides which file of the data set the
    // input replaces.
    std::string target;
    std::string input;
    std::string path;
};

std::vector<Regression> Regressions() {
    std::vector<Regression> all;
    const fs::path root = fs::path(RAYWALK_SOURCE_DIR) / "tests" / "regressions";
    // Without the directory there is nothing to repeat, and the test passes with an empty list.
    if (!fs::is_directory(root)) {
        return all;
    }
    for (const auto& dir : fs::directory_iterator(root)) {
        if (!dir.is_directory()) {
            continue;
        }
        for (const auto& file : fs::directory_iterator(dir.path())) {
            // Looks exactly one level below each target's directory; anything there that is no
            // regular file is left out.
            if (file.is_regular_file()) {
                all.push_back({dir.path().filename().string(), ReadFile(file.path().string()),
                               file.path().string()});
            }
        }
    }
    return all;
}

// Runs the program inside the data set, with the script on standard input. The trace path should
// lie outside `data` if that directory is to stay as it was.
RunResult Replay(const ScratchDir& data, const std::string& script, int passes,
                 const std::string& trace) {
    return RunProgram({RAYWALK_REPLAY, "--data", data.path(), "--passes", std::to_string(passes),
                       "--trace", trace, "-"},
                      data.path(), {}, script, 60);
}

// Each input in the place of the file its fuzz target fed it to; the map
// fuzzer's inputs also walked the way that target walks them.
TEST(Regressions, InputsThatOnceFoundAFault) {
    const Names names = ReadNames(std::string(RAYWALK_DATA_DIR) + "/bitmaps.def");
    ASSERT_EQ(names.textures.size(), 16u);
    for (const Regression& r : Regressions()) {
        SCOPED_TRACE(r.path);
        ScratchDir data;
        data.CopyDataSet();
        ScratchDir elsewhere;
        const std::string trace = elsewhere / "trace";
        // The short walk serves the targets that replace a single file; the map fuzzer's branch
        // puts its own script and number of passes in its place.
        std::string script = kWalk;
        int passes = kWalkPasses;
        if (r.target == "pcx_fuzzer") {
            WriteFile(data / (names.textures.front() + ".pcx"), r.input);
            // The same picture as the title never stops the program.
            ScratchDir titled;
            titled.CopyDataSet();
            // A second copy is used so that the texture's damage cannot hide the title's. Here
            // status 0 is demanded, while a texture made from the same bytes may also stop the
            // program with 1.
            WriteFile(titled / (names.title + ".pcx"), r.input);
            const RunResult run = Replay(titled, kWalk, kWalkPasses, elsewhere / "title-trace");
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.status, 0) << run.out << run.err;
        } else if (r.target == "png_fuzzer") {
            // raywalk-assets' PNG reader: a texture or the title, as the first byte asks.
            const std::string png = elsewhere / "input.png";
            // The first byte only chooses the picture's role and is not part of the PNG. An empty
            // input has no such byte and becomes an empty file.
            WriteFile(png, r.input.empty() ? "" : r.input.substr(1));
            const bool title = !r.input.empty() && (r.input[0] & 1) != 0;
            const RunResult run =
                RunProgram({RAYWALK_ASSETS, elsewhere / "set", title ? "--title" : "--texture",
                            title ? png : "1=" + png},
                           elsewhere.path());
            EXPECT_FALSE(run.timedOut);
            EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
            // The PNG reader belongs to raywalk-assets, and no data set was changed, so there is
            // nothing to replay.
            continue;
        } else if (r.target == "tables_fuzzer") {
            WriteFile(data / "tables.dat", r.input);
        } else if (r.target == "map_fuzzer") {
            WriteFile(data / "world.map", r.input);
            // The walk depends on the map's bytes, so script and passes are replaced together; the
            // count is checked again at the end.
            script = WalkScript(r.input);
            passes = kFuzzWalkPasses;
        } else if (r.target == "bitmaps_fuzzer") {
            // A NUL parts the input into the text of bitmaps.def and the bytes of the palette.
            // Without one, substr takes the whole input as the text and no palette is written.
            const size_t nul = r.input.find('\0');
            WriteFile(data / "bitmaps.def", r.input.substr(0, nul));
            std::istringstream def(r.input.substr(0, nul));
            std::string first;
            def >> first;
            // The palette is stored under the first name in the text, which is the one the program
            // will open. A name with a slash is passed over, since it could lead out of the
            // scratch directory.
            if (nul != std::string::npos && !first.empty() &&
                first.find('/') == std::string::npos) {
                WriteFile(data / (first + ".pal"), r.input.substr(nul + 1));
            }
        } else {
            ADD_FAILURE() << "no fuzz target " << r.target;
            continue;
        }
        const RunResult run = Replay(data, script, passes, trace);
        EXPECT_FALSE(run.timedOut);
        // A clean run or an orderly refusal are both fine for a kept input; any other status is a
        // failure.
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
        // Only a map that was accepted has a walk worth following; for the other targets the
        // status is the whole check.
        if (run.status != 0 || r.target != "map_fuzzer") {
            continue;
        }
        // Works out the cells independently of the program, so that its positions are tested
        // against a second reading of the same text.
        const std::vector<uint8_t> cells = MapCells(r.input);
        std::istringstream lines(ReadFile(trace));
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            std::istringstream fields(line);
            int pass = 0, x = 0, y = 0;
            std::string scan;
            // Only the first four fields of a trace line are needed: the pass, a text that is not
            // used here, and the position.
            fields >> pass >> scan >> x >> y;
            // A cell is 64 units wide, so x >> 6 is its column: 96 gives 1. The range is tested
            // first, which keeps the index within the 4096 cells.
            ASSERT_TRUE(x >= 0 && x < 4096 && y >= 0 && y < 4096 &&
                        cells[static_cast<size_t>((x >> 6) + (y >> 6) * 64)] == 0)
                << "pass " << pass << " at (" << x << ", " << y << ") is not in an empty cell";
        }
        // One line for each pass. Without this count, an empty or shortened trace would pass the
        // loop above unnoticed.
        EXPECT_EQ(count, kFuzzWalkPasses);
    }
}

} // namespace
