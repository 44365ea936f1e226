// worldmap.cpp: reading maps of either form, noting every problem.
#include "world/worldmap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <map>
#include <utility>

#include "common/words.h"
#include "init/maprules.h"
#include "platform/platform.h"
#include "world/files.h"
#include "world/mapwork.h"

namespace {

// Feeds one word to ReadMapNumber a byte at a time. Get at the end returns EOF and leaves `at`
// alone, so `at` equals the word's length once the whole word is consumed. Unget steps back
// whatever it is given, so it must follow a Get that moved. The text is held by reference and must
// outlive the source.
struct TextSource {
    const std::string& text;
    size_t at = 0;
    int Get() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; }
    void Unget(int) { --at; }
};

void Note(std::vector<MapNote>& notes, int line, int column, int row, const std::string& text) {
    notes.push_back(MapNote{line, column, row, text});
}

// The text in quotes, control characters escaped, cut after 24 characters.
std::string Quoted(const std::string& whole) {
    constexpr size_t kShown = 24;
    // The cut comes before the escaping, so the 24 counts bytes of the file and the result can be
    // longer. Passing a C string means a zero byte ends what is shown.
    return "'" + PrintableText(whole.substr(0, kShown).c_str()) +
           (whole.size() > kShown ? "...'" : "'");
}

bool IsTextForm(const std::string& text) {
    for (const std::string& line : TextLines(text)) {
        // rfind with position 0 can match at the start of the line alone, so it serves as a
        // "begins with" test. A "#" or "legend " further along a line does not make the file a
        // text map.
        if (line.rfind("legend ", 0) == 0 || line.rfind("legend\t", 0) == 0 ||
            line.rfind('#', 0) == 0) {
            return true;
        }
    }
    return false;
}

// world.map: the whitespace-separated words, each one number as the program
// reads it. A word that is no number whole is noted; the program would read
// every cell after it as empty, so the checks go on as if it were skipped.
void ReadNumbers(const std::string& text, MapFile* map) {
    int line = 1;
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        // The byte goes through unsigned char because isspace is undefined for negative values,
        // which bytes above 0x7F would be where char is signed.
        if (std::isspace(c)) {
            line += c == '\n';
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        const std::string word = text.substr(at, end - at);
        at = end;
        // Reached once, at the 4097th word: the increment after the note takes count past
        // kMapCells, so the words after it fall to the next test and are dropped without a note
        // each.
        if (count == kMapCells) {
            Note(map->errors, line, -1, -1,
                 "more than 4096 numbers; the program never reads past the 4096th");
            ++count;
            continue;
        }
        if (count > kMapCells) {
            continue;
        }
        // The position comes from the count before this word: with 130 words read, the next is
        // column 2, row 2. Counting it before it is parsed lets a bad word use up its cell, so
        // later words keep their places. From here on the word's own index is count - 1.
        const int column = count % kMapSide, row = count / kMapSide;
        ++count;
        TextSource source{word};
        uint32_t value = 0;
        // A word must be consumed to its last byte: one that starts as a number and goes on with
        // something else is noted as bad too. Its cell keeps the value 0 and stays unknown.
        if (!ReadMapNumber(source, &value) || source.at != word.size()) {
            Note(map->errors, line, column, row,
                 "bad token " + Quoted(word) +
                     ": no hexadecimal number (the program reads every later cell as empty)");

            continue;
        }
        map->cells[static_cast<size_t>(count - 1)] = static_cast<uint8_t>(value);
        map->known[static_cast<size_t>(count - 1)] = true;
        map->cellLine[static_cast<size_t>(count - 1)] = line;
    }
    // Bad words were counted, so this tells of missing words and not of unreadable ones.
    if (count < kMapCells) {
        Note(map->errors, 0, -1, -1,
             "too few numbers: " + std::to_string(count) + " of 4096 (64 rows of 64)");
    }
}

// Dropping the carriage return lets files with CRLF line ends read like others. Spaces at the end
// go too, so a map row is measured without them.
std::string TrimRight(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) {
        --end;
    }
    return text.substr(0, end);
}

void ReadLegend(int lineNumber, const std::string& line, std::array<int, 256>& legend,
                MapFile* map) {
    std::vector<std::string> words = TextWords(line, 3);
    // Padding to three words lets a short line such as "legend A" be indexed below; its number is
    // then empty and is refused.
    words.resize(3);
    const std::string &symbol = words[1], &number = words[2];
    // The order of these tests matters: stoi is reached with one to three digits and nothing else,
    // so it cannot throw, and 999 is the most it has to compare with 255. The symbol is one byte,
    // so a character of several bytes in UTF-8 is refused.
    if (symbol.size() != 1 || number.empty() ||
        number.find_first_not_of("0123456789") != std::string::npos || number.size() > 3 ||
        std::stoi(number) > 255) {
        Note(map->errors, lineNumber, -1, -1,
             "expected 'legend C N' with one character C and N 0..255");
        return;
    }
    const auto c = static_cast<unsigned char>(symbol[0]);
    // -1 marks a free character, since 0 is a proper cell value (open floor). On a duplicate the
    // first entry stands and the later one is noted.
    if (legend[c] >= 0) {
        Note(map->errors, lineNumber, -1, -1,
             "character " + Quoted(symbol) + " is already in the legend");
        return;
    }
    legend[c] = std::stoi(number);
}

// The text form: legend lines may stand anywhere, so the rows are read first
// and their characters looked up once the whole file is read.
void ReadText(const std::string& text, MapFile* map) {
    std::array<int, 256> legend;
    legend.fill(-1);
    std::vector<std::pair<int, std::string>> rows;
    int number = 0;
    for (const std::string& raw : TextLines(text)) {
        const int lineNumber = ++number;
        const std::string line = TrimRight(raw);
        // A row that begins with '#' is taken as a comment even if the legend defines '#', so that
        // character cannot stand in a row's first cell.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("legend ", 0) == 0 || line.rfind("legend\t", 0) == 0) {
            ReadLegend(lineNumber, line, legend, map);
            continue;
        }
        // True for the 65th row alone, as the row is then added and the size moves on: one note
        // however many rows follow. The extra rows are stored, but the loop below stops at
        // kMapSide.
        if (rows.size() == kMapSide) {
            Note(map->errors, lineNumber, -1, -1, "more than 64 map rows");
        }
        rows.emplace_back(lineNumber, line);
    }
    for (size_t row = 0; row < rows.size() && row < kMapSide; ++row) {
        const auto& [lineNumber, line] = rows[row];
        // A row of the wrong length is passed over whole, because there is no telling which cell
        // is missing or extra. Its cells stay unknown, and the rows after it keep their numbers.
        if (line.size() != kMapSide) {
            Note(map->errors, lineNumber, -1, static_cast<int>(row),
                 "a map row has 64 cells, this one " + std::to_string(line.size()));
            continue;
        }
        // Fresh for each row, so a character missing from the legend is noted once a row, at its
        // first column, though each cell that holds it stays unknown.
        std::array<bool, 256> noted{};
        for (int column = 0; column < kMapSide; ++column) {
            const auto c = static_cast<unsigned char>(line[static_cast<size_t>(column)]);
            const size_t i = static_cast<size_t>(column) + row * kMapSide;
            if (legend[c] < 0) {
                if (!noted[c]) {
                    Note(map->errors, lineNumber, column, static_cast<int>(row),
                         "character " + Quoted(std::string(1, static_cast<char>(c))) +
                             " is not in the legend");
                    noted[c] = true;
                }
                continue;
            }
            map->cells[i] = static_cast<uint8_t>(legend[c]);
            map->known[i] = true;
            map->cellLine[i] = lineNumber;
        }
    }
    if (rows.size() < kMapSide) {
        Note(map->errors, 0, -1, -1,
             "the map has 64 rows, this one " + std::to_string(rows.size()));
    }
}

// Open cells that no walk from the start reaches, one warning per region.
// Only a map read whole has cells to reach.
void NoteUnreachable(MapFile* map) {
    // Cells that were not read hold 0, the value of open floor, so a search over a partly read map
    // would report regions the file does not describe.
    if (std::count(map->known.begin(), map->known.end(), false) > 0) {
        return;
    }
    for (const UnreachableRegion& region : FindUnreachableRegions(map->cells.data())) {
        // first is a cell index: 200 gives column 200 % 64 = 8 and row 200 / 64 = 3.
        Note(map->warnings, 0, -1, -1,
             std::to_string(region.size) + (region.size == 1 ? " open cell" : " open cells") +
                 " from cell (" + std::to_string(region.first % kMapSide) + ", " +
                 std::to_string(region.first / kMapSide) + ") on cannot be reached from the start");
    }
}

} // namespace

bool ReadMapFile(const std::string& path, MapFile* map) {
    std::string text;
    if (!ReadFileLimited(path, kMapFileLimit, &text)) {
        return false;
    }
    ReadMapText(text, path, map);
    return true;
}

// Needs a fresh MapFile: notes are appended, and cells already marked known stay so, since nothing
// is cleared here. The steps build on each other: cells are read, the known ones are checked
// against the rules, the errors are sorted, and reachability is looked at last.
void ReadMapText(std::string text, const std::string& path, MapFile* map) {
    map->path = path;
    // A text map saved with a UTF-8 byte order mark: the mark is no part of
    // its first line. (The program itself reads no mark in a world.map.)
    constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
    // The form is tested on the text behind the mark, as a mark before "legend " or "#" on the
    // first line would hide it. In front of numbers the mark is left in and becomes part of the
    // first word.
    if (text.rfind(kByteOrderMark, 0) == 0 && IsTextForm(text.substr(3))) {
        text.erase(0, 3);
    }
    map->textForm = IsTextForm(text);
    if (map->textForm) {
        ReadText(text, map);
    } else {
        ReadNumbers(text, map);
    }
    // FindMapProblems writes through a plain pointer, so the vector has its full size before the
    // call and is cut to the returned count afterwards.
    std::vector<MapProblem> problems(kMapCells + 1);
    problems.resize(static_cast<size_t>(
        FindMapProblems(map->cells.data(), problems.data(), static_cast<int>(problems.size()))));
    for (const MapProblem& p : problems) {
        const auto i = static_cast<size_t>(p.column + p.row * kMapSide);
        // An unknown cell holds a 0 the file never gave, and what kept it from being read is
        // already noted; a rule broken by that 0 would be a misleading second error.
        if (!map->known[i]) {
            continue;
        }
        char value[8];
        std::snprintf(value, sizeof value, "0x%02X", static_cast<unsigned>(p.value));
        // FormatMapNote looks for the leading "holds " to join this text to the cell without a
        // colon, so the two must change together.
        Note(map->errors, map->cellLine[i], p.column, p.row,
             std::string("holds ") + value + ", " + MapFaultReason(p.fault));
    }
    // In the order of the file's lines; notes on the file as a whole last.
    const auto order = [](const MapNote& n) {
        return std::make_pair(n.line > 0 ? n.line : INT_MAX, n.column);
    };
    std::stable_sort(map->errors.begin(), map->errors.end(),
                     [&](const MapNote& a, const MapNote& b) { return order(a) < order(b); });
    NoteUnreachable(map);
}

std::string FormatMapNote(const MapFile& map, const MapNote& note) {
    std::string text = map.path;
    if (note.line > 0) {
        text += ":" + std::to_string(note.line);
    }
    text += ": ";
    if (note.column >= 0) {
        text += "cell (" + std::to_string(note.column) + ", " + std::to_string(note.row) + ")";
        // Gives "cell (3, 2) holds 0x41, ..." for a broken rule and "cell (3, 2): bad token ..."
        // for the rest.
        text += note.text.rfind("holds ", 0) == 0 ? " " : ": ";
    } else if (note.row >= 0) {
        text += "row " + std::to_string(note.row) + ": ";
    }
    return text + note.text;
}

// Cells must have kMapCells entries. Each takes three bytes, two digits and a space or line feed,
// so 4096 cells make 12288 bytes.
std::vector<uint8_t> WorldMapBytes(const std::vector<uint8_t>& cells) {
    std::string text;
    char number[4];
    for (int row = 0; row < kMapSide; ++row) {
        for (int column = 0; column < kMapSide; ++column) {
            std::snprintf(number, sizeof number, "%02X",
                          cells[static_cast<size_t>(row * kMapSide + column)]);
            text += number;
            text += column + 1 < kMapSide ? ' ' : '\n';
        }
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool MapText(const MapFile& map, const std::vector<std::string>& names, const std::string& what,
             const std::string& namesFrom, std::string* text) {
    // The low six bits choose the texture, so 0x41 has the name of texture 1. A nonzero value
    // whose low bits are 0 or above kWallTextures has none. Names is indexed by wall number and so
    // needs kWallTextures + 1 entries, with entry 0 unused.
    const auto nameOf = [&](uint8_t value) {
        const int wall = value & 63;
        return value == 0                           ? std::string("open floor")
               : wall >= 1 && wall <= kWallTextures ? names[static_cast<size_t>(wall)]
                                                    : std::string("no texture");
    };
    constexpr char kUnknown = '?';
    std::map<int, char> symbol;
    // Characters no wall may get: '.' is open floor, '#' at the start of a row would turn it into
    // a comment, a space would be trimmed from a row's end, and '?' marks an unknown cell.
    std::string taken = std::string(".# ") + kUnknown;
    // 62 letters and digits and 25 marks: more than the 65 values a usable map can hold.
    const std::string spare = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                              "+-*=%&@$!<>^~:;,/|()[]{}_";
    // Characters are given out in the order values first appear in the map, so an earlier wall has
    // first pick of the letters it shares with a later one.
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const uint8_t v = map.cells[i];
        if (!map.known[i] || symbol.count(v) != 0) {
            continue;
        }
        char chosen = '.';
        if (v != 0) {
            std::string wanted;
            for (const char c : nameOf(v)) {
                if (std::isalpha(static_cast<unsigned char>(c))) {
                    wanted += static_cast<char>(v > 63 ? std::tolower(c) : std::toupper(c));
                }
            }
            // The name's letters come first and the spares after, so one search finds the best
            // free character. If 'B' is taken, a second texture named "Brick" with a value below
            // 64 tries 'R' next.
            wanted += spare;
            const size_t free = wanted.find_first_not_of(taken);
            // Reached when every spare is used up, which takes a map with far more values than the
            // rules allow. The caller's text is still untouched here, as it is cleared further
            // down.
            if (free == std::string::npos) {
                return false;
            }
            chosen = wanted[free];
        }
        taken += chosen;
        symbol[v] = chosen;
    }
    text->clear();
    // The problems are written as '#' lines, which the reader skips. '?' gets no legend line, so a
    // map that still has one reads back with an error until the cell is filled in.
    if (!map.errors.empty()) {
        *text += "# " + map.path + " is not usable: mend its " + std::to_string(map.errors.size()) +
                 (map.errors.size() == 1 ? " problem" : " problems") + ", then check it again.\n";
        for (const MapNote& note : map.errors) {
            *text += "#   " + FormatMapNote(map, note) + "\n";
        }
        *text += std::string("# ") + kUnknown + " stands for a cell the file does not give.\n";
    }
    *text += "# " + what +
             ": raywalk-assets --map reads it back.\n"
             "# 64 rows of 64 cells, row 0 (north) first; the player starts in cell (1, 1).\n"
             "# Legend: the character, the cell value (0 open floor, 1..16 a wall texture),\n"
             "# the texture's name in " +
             namesFrom + ".\n";
    // The map is ordered by value, so the legend is too, whatever order the characters were chosen
    // in. The name at the end is for people: ReadLegend uses the character and the number.
    for (const auto& [value, c] : symbol) {
        *text += std::string("legend ") + c + " " + std::to_string(value) + " " +
                 nameOf(static_cast<uint8_t>(value)) + "\n";
    }
    for (int row = 0; row < kMapSide; ++row) {
        for (int column = 0; column < kMapSide; ++column) {
            // The lookup finds an entry for each known cell, since the loop above gave every known
            // value its character.
            const auto i = static_cast<size_t>(column + row * kMapSide);
            *text += map.known[i] ? symbol[map.cells[i]] : kUnknown;
        }
        *text += '\n';
    }
    return true;
}

void PrintMapProblems(const MapFile& map, bool asWarnings) {
    for (const MapNote& note : map.errors) {
        std::fprintf(stderr, "%s: %s%s\n", ToolName().c_str(), asWarnings ? "warning: " : "",
                     FormatMapNote(map, note).c_str());
    }
}

void PrintMapWarnings(const MapFile& map) {
    for (const MapNote& note : map.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", ToolName().c_str(),
                     FormatMapNote(map, note).c_str());
    }
}

std::string MapProblemCount(const MapFile& map) {
    return std::to_string(map.errors.size()) + (map.errors.size() == 1 ? " problem" : " problems");
}

// For usable maps: v & 63 indexes an array of kWallTextures + 1 entries, so no cell may go beyond
// that. Values that differ in their high bits alone are counted together, 0x01 and 0x41 both as
// texture 1.
std::string MapUsableSummary(const MapFile& map) {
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
    return "usable; " + std::to_string(total) + " walls by texture" + byTexture + "; " +
           std::to_string(open) + " open cells";
}

bool MakeWorldMap(const std::string& source, std::vector<uint8_t>* bytes) {
    MapFile map;
    if (!ReadMapFile(source, &map)) {
        return false;
    }
    PrintMapProblems(map, false);
    // Any error stops the conversion with `bytes` unchanged. Unreachable cells are in
    // map.warnings, which neither stop it nor are printed here.
    if (!map.errors.empty()) {
        return false;
    }
    *bytes = WorldMapBytes(map.cells);
    return true;
}
