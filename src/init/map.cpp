// map.cpp: the world map and its two grids of wall-line segments.
//
// world.map holds 4096 hexadecimal numbers, row by row. Every solid cell
// marks the four segments around it with its value; where two solid cells
// share a segment the later one in row order keeps it.
#include "init/map.h"

#include <cctype>
#include <cstddef>
#include <cstdio>

#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "vga/vga.h"

uint8_t* map = nullptr;
uint8_t* xzWalls = nullptr;
uint8_t* yzWalls = nullptr;

namespace {

int HexDigit(int c) {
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

// One conversion of fscanf "%x": white space skipped, an optional sign, an
// optional 0x or 0X, then hexadecimal digits; the value wraps modulo 2^32 and
// a sign negates it. Returns false when no number was read. As with fscanf,
// only the one character that ended the attempt is pushed back, so a token
// that cannot start a number stops this read and every later one.
bool ReadHex(std::FILE* file, uint32_t* value) {
    int c = std::getc(file);
    while (std::isspace(c)) {
        c = std::getc(file);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::getc(file);
    }
    uint32_t result = 0;
    bool digits = false;
    if (c == '0') {
        digits = true;
        c = std::getc(file);
        if (c == 'x' || c == 'X') {
            digits = false; // "0x" is only the start of a number
            c = std::getc(file);
        }
    }
    for (int d = HexDigit(c); d >= 0; d = HexDigit(c)) {
        result = (result << 4) | static_cast<uint32_t>(d);
        digits = true;
        c = std::getc(file);
    }
    if (c != EOF) {
        std::ungetc(c, file);
    }
    if (!digits) {
        return false;
    }
    *value = negative ? 0u - result : result;
    return true;
}

[[noreturn]] void RejectMap(const char* fileName, const char* what, int column, int row,
                            uint8_t value) {
    SetTextMode();
    std::fprintf(stderr, "\nMap '%s' is unusable: cell (%d, %d) holds 0x%02X, %s!\n", fileName,
                 column, row, static_cast<unsigned>(value), what);
    Sys_Exit(1);
}

// Rejects a map that the renderer cannot draw or that cannot hold the player:
// a value with no texture, an open border through which rays and the player
// would leave the map, or a solid start cell.
void CheckMap(const char* fileName) {
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const uint8_t v = map[column + row * 64];
            const int wall = v & 63;
            if (v != 0 && (wall == 0 || wall > kWallTextures)) {
                RejectMap(fileName, "which is no wall number (1 to 16 in the low six bits)", column,
                          row, v);
            }
        }
    }
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const bool outer = row == 0 || row == 63 || column == 0 || column == 63;
            if (outer && map[column + row * 64] == 0) {
                RejectMap(fileName, "but every outer cell must be solid", column, row, 0);
            }
        }
    }
    if (map[1 + 1 * 64] != 0) {
        RejectMap(fileName, "but the start cell must be empty", 1, 1, map[1 + 1 * 64]);
    }
}

} // namespace

void ReadMap(const char* fileName) {
    std::FILE* file = Sys_OpenFile(fileName, "r");
    if (file == nullptr) {
        SetTextMode();
        std::fprintf(stderr, "\nCouldn't open file '%s'!\n", fileName);
        Sys_Exit(1);
    }
    const int cells = mapWidth * mapHeight;
    map = static_cast<uint8_t*>(FarAlloc(static_cast<uint32_t>(cells)));
    FAR_ASSERT(map != NULL, kMapAssertLine);
    for (int i = 0; i < cells; ++i) {
        uint32_t value = 0;
        if (ReadHex(file, &value)) {
            map[i] = static_cast<uint8_t>(value);
        }
    }
    std::fclose(file);

    const uint32_t segments = static_cast<uint32_t>((mapWidth + 1) * (mapHeight + 1));
    xzWalls = static_cast<uint8_t*>(FarAlloc(segments));
    FAR_ASSERT(xzWalls != NULL, kXzWallsAssertLine);
    yzWalls = static_cast<uint8_t*>(FarAlloc(segments));
    FAR_ASSERT(yzWalls != NULL, kYzWallsAssertLine);

    for (int j = 0; j < mapHeight; ++j) {
        for (int k = 0; k < mapWidth; ++k) {
            const int m = k + j * mapWidth;
            const uint8_t v = map[m];
            if (v != 0) {
                xzWalls[m] = v;
                xzWalls[m + 1] = v;
                yzWalls[m] = v;
                yzWalls[m + mapWidth] = v;
            }
        }
    }
}

void LoadMap(const char* fileName) {
    ReadMap(fileName);
    CheckMap(fileName);
}

void ResetMap() {
    map = nullptr;
    xzWalls = nullptr;
    yzWalls = nullptr;
}
