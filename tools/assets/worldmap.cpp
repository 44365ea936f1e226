// worldmap.cpp: world.map from its text source, data/world.txt.
//
// The source draws the map with one character per cell:
//   # ...                 a comment line
//   legend C N [words]    character C stands for cell value N (decimal, 0..255)
//   any other line        a map row, 64 characters, rows 0 to 63 from the top
// The rows are checked as the program checks them when loading (every value a
// wall number or 0, a solid border, an empty start cell), then written as 64
// lines of 64 two-digit hexadecimal numbers.
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "assets/assets.h"

namespace {

// Turns a text drawing of the map into world.map in a single pass over the source: legend lines
// fill a lookup table, and each row is translated through it at once into a flat row-major array.
// The source line of each row is kept beside the cells, so that the checks made after reading can
// still point at the right line. Nothing is written until the whole map has passed.
constexpr int kSide = 64;

bool Fail(const std::string& source, int line, const std::string& why) {
    if (line > 0) {
        std::fprintf(stderr, "raywalk-assets: %s:%d: %s\n", source.c_str(), line, why.c_str());
    } else {
        std::fprintf(stderr, "raywalk-assets: %s: %s\n", source.c_str(), why.c_str());
    }
    return false;
}

std::string TrimRight(const std::string& text) {
    size_t end = text.size();
    // Dropping '\r' lets files with CRLF line ends pass. Blanks at the end of a row go too, so a
    // space cannot stand for its last cell.
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) {
        --end;
    }
    return text.substr(0, end);
}

bool ParseLegend(const std::string& source, int lineNumber, const std::string& line,
                 std::array<int, 256>& legend) {
    std::istringstream words(line);
    std::string keyword, symbol, number;
    words >> keyword >> symbol >> number;
    // The three-digit limit is tested before std::stoi, which therefore cannot overflow: 256 is
    // refused by value, 1000 by length.
    if (symbol.size() != 1 || number.empty() ||
        number.find_first_not_of("0123456789") != std::string::npos || number.size() > 3 ||
        std::stoi(number) > 255) {
        return Fail(source, lineNumber, "expected 'legend C N' with one character C and N 0..255");
    }
    const auto c = static_cast<unsigned char>(symbol[0]);
    // Unset entries are -1, so a character given the value 0 counts as taken too.
    if (legend[c] >= 0) {
        return Fail(source, lineNumber, "character '" + symbol + "' is already in the legend");
    }
    legend[c] = std::stoi(number);
    return true;
}

bool CheckCells(const std::string& source, const std::vector<uint8_t>& cells,
                const std::vector<int>& rowLines) {
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const uint8_t v = cells[row * kSide + column];
            // Only the low six bits are the wall number: 65 gives 1 and passes, while 64 gives 0
            // and is refused, as is 17.
            const int wall = v & 63;
            const std::string where = "cell (" + std::to_string(column) + ", " +
                                      std::to_string(row) + ") holds " + std::to_string(v);
            if (v != 0 && (wall == 0 || wall > 16)) {
                return Fail(source, rowLines[row], where + ", which is no wall number");
            }
            const bool outer = row == 0 || row == kSide - 1 || column == 0 || column == kSide - 1;
            if (outer && v == 0) {
                return Fail(source, rowLines[row], where + ": the border must be solid");
            }
        }
    }
    if (cells[1 * kSide + 1] != 0) {
        return Fail(source, rowLines[1], "the start cell (1, 1) must be empty");
    }
    return true;
}

} // namespace

bool WriteWorldMap(const std::string& dir, const std::string& source) {
    std::ifstream in(source);
    if (!in) {
        return Fail(source, 0, "cannot read the map source");
    }
    std::array<int, 256> legend;
    legend.fill(-1);
    std::vector<uint8_t> cells;
    std::vector<int> rowLines;
    std::string raw;
    for (int lineNumber = 1; std::getline(in, raw); ++lineNumber) {
        const std::string line = TrimRight(raw);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Rows are translated as they are read, so a legend line serves only the rows below it.
        if (line.rfind("legend ", 0) == 0) {
            if (!ParseLegend(source, lineNumber, line, legend)) {
                return false;
            }
            continue;
        }
        if (rowLines.size() == kSide) {
            return Fail(source, lineNumber, "more than 64 map rows");
        }
        // The size counts bytes, so a character that UTF-8 stores in several bytes makes the row
        // too long.
        if (line.size() != kSide) {
            return Fail(source, lineNumber,
                        "a map row has 64 cells, this one " + std::to_string(line.size()));
        }
        for (char c : line) {
            // Plain char may be signed; without the cast a byte above 127 could become a negative
            // index.
            const int value = legend[static_cast<unsigned char>(c)];
            if (value < 0) {
                return Fail(source, lineNumber,
                            std::string("character '") + c + "' is not in the legend");
            }
            cells.push_back(static_cast<uint8_t>(value));
        }
        // Grows by one for every 64 cells, so its size is also the count of rows read.
        rowLines.push_back(lineNumber);
    }
    if (rowLines.size() != kSide) {
        return Fail(source, 0, "the map has 64 rows, this one " + std::to_string(rowLines.size()));
    }
    if (!CheckCells(source, cells, rowLines)) {
        return false;
    }

    std::string text;
    char number[4];
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            std::snprintf(number, sizeof number, "%02X", cells[row * kSide + column]);
            text += number;
            // Each cell takes three bytes, so 10 at the end of a row becomes "0A" and a newline,
            // and a row fills 192 bytes.
            text += column + 1 < kSide ? ' ' : '\n';
        }
    }
    return WriteFileBytes(dir + "/world.map", std::vector<uint8_t>(text.begin(), text.end()));
}
