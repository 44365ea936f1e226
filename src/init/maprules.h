// maprules.h: the rules of a usable world map, in one copy for the program's
// map loader and for the tools that read, check and write maps.
//
// A map is 64 x 64 cell values. A usable one holds only 0 (empty) and values
// whose low six bits are a wall number 1..16, has a solid border, and leaves
// the start cell (1, 1) empty. world.map holds its cells as numbers read the
// way fscanf reads "%x".
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "pictures/bitmaps.h"
#include "view/view.h"

inline constexpr int kMapSide = 64; // cells in a row and rows in the map
inline constexpr int kMapCells = kMapSide * kMapSide;
inline constexpr int kStartColumn = kStartX >> 6; // the cell the player starts in
inline constexpr int kStartRow = kStartY >> 6;

// A cell value the renderer can draw: 0, or a wall number in the low six bits.
inline bool IsWallValue(uint8_t value) {
    const int wall = value & 63;
    return wall >= 1 && wall <= kWallTextures;
}
inline bool IsCellValue(uint8_t value) {
    return value == 0 || IsWallValue(value);
}
inline bool IsBorderCell(int column, int row) {
    return row == 0 || row == kMapSide - 1 || column == 0 || column == kMapSide - 1;
}

enum class MapFault : uint8_t {
    kNoWallNumber, // a value whose low six bits are 0 or above 16
    kOpenBorder,   // an empty outer cell
    kSolidStart,   // a solid start cell
};

struct MapProblem {
    MapFault fault;
    int16_t column;
    int16_t row;
    uint8_t value;
};

// The reason of a fault, as the loader's message ends: "which is no wall number ...".
const char* MapFaultReason(MapFault fault);

// The problems of 4096 cells (byte column + 64 * row) in this order: every
// value without a wall number, row by row; every open border cell, row by
// row; a solid start cell. Stores the first `capacity` in `problems` and
// returns how many there are.
int FindMapProblems(const uint8_t* cells, MapProblem* problems, int capacity);

namespace maprules_detail {
inline int HexDigit(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace maprules_detail

// One number of world.map, read as fscanf reads "%x": white space skipped, an
// optional sign, an optional 0x or 0X, then hexadecimal digits; the value wraps
// modulo 2^32 and a sign negates it. Returns false when no number was read.
// As with fscanf, only the one character that ended the attempt goes back, so
// a token that cannot start a number stops this read and every later one.
// `source` gives bytes with Get() (EOF at the end) and takes one back with Unget(c).
template <typename Source>
bool ReadMapNumber(Source& source, uint32_t* value) {
    using maprules_detail::HexDigit;
    int c = source.Get();
    while (c != EOF && std::isspace(c)) {
        c = source.Get();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = source.Get();
    }
    uint32_t result = 0;
    bool digits = false;
    if (c == '0') {
        digits = true;
        c = source.Get();
        if (c == 'x' || c == 'X') {
            digits = false; // "0x" is only the start of a number
            c = source.Get();
        }
    }
    for (int d = HexDigit(c); d >= 0; d = HexDigit(c)) {
        result = (result << 4) | static_cast<uint32_t>(d);
        digits = true;
        c = source.Get();
    }
    if (c != EOF) {
        source.Unget(c);
    }
    if (!digits) {
        return false;
    }
    *value = negative ? 0u - result : result;
    return true;
}
