// map.cpp: the world map and its two grids of wall-line segments.
//
// world.map holds 4096 hexadecimal numbers, row by row. Every solid cell
// marks the four segments around it with its value; where two solid cells
// share a segment the later one in row order keeps it.
#include "init/map.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "init/maprules.h"
#include "platform/platform.h"
#include "vga/vga.h"

uint8_t* map = nullptr;
uint8_t* xzWalls = nullptr;
uint8_t* yzWalls = nullptr;

namespace {

// The cell whose token is no number (-1: none): it and every later cell read
// as empty, so that the map cannot be used.
int badTokenCell = -1;

// `path` as one word of a command line: quoted when it holds anything but
// letters, digits and . / _ + - (and shown with its control characters escaped).
std::string ShellWord(const std::string& path) {
    bool plain = !path.empty();
    for (const char c : path) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || std::strchr("./_+-", c) != nullptr);
    }
    if (plain) {
        return path;
    }
    std::string quoted = "\"";
    for (const char c : path) {
        if (std::strchr("\"\\$`", c) != nullptr) {
            quoted += '\\';
        }
        quoted += c;
    }
    return PrintableText((quoted + "\"").c_str());
}

struct FileSource {
    std::FILE* file;
    int Get() { return std::getc(file); }
    void Unget(int c) { std::ungetc(c, file); }
};

// The first problem of the map, as FindMapProblems orders them: the map
// cannot be drawn or cannot hold the player.
void CheckMap(const char* fileName) {
    MapProblem problem{};
    if (FindMapProblems(map, &problem, 1) == 0) {
        return;
    }
    SetTextMode();
    if (badTokenCell >= 0) {
        // What the file's reading stopped at, not the empty cells after it.
        std::fprintf(stderr,
                     "\nMap '%s' is unusable: cell (%d, %d) holds no hexadecimal number, and "
                     "every cell after it reads as empty!\n",
                     fileName, badTokenCell % kMapSide, badTokenCell / kMapSide);
    } else {
        std::fprintf(stderr, "\nMap '%s' is unusable: cell (%d, %d) holds 0x%02X, %s!\n", fileName,
                     problem.column, problem.row, static_cast<unsigned>(problem.value),
                     MapFaultReason(problem.fault));
    }
    std::fprintf(stderr, "Run 'raywalk-map check %s' to list every problem of the map.\n",
                 ShellWord(Sys_DataFilePath(fileName)).c_str());
    Sys_Exit(1);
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
    FileSource source{file};
    badTokenCell = -1;
    for (int i = 0; i < cells; ++i) {
        uint32_t value = 0;
        if (ReadMapNumber(source, &value)) {
            map[i] = static_cast<uint8_t>(value);
        } else if (badTokenCell < 0) {
            const int next = source.Get(); // the end of the file, or a token that is no number
            if (next != EOF) {
                source.Unget(next);
                badTokenCell = i;
            }
        }
    }
    std::fclose(file);
    BuildWallGrids();
}

void BuildWallGrids() {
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
    badTokenCell = -1;
    map = nullptr;
    xzWalls = nullptr;
    yzWalls = nullptr;
}
