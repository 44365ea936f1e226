// worldmap.h: the tools' one reader of maps, in either of their forms:
//   world.map   4096 hexadecimal numbers, the program's own form;
//   text map    data/world.txt's form, one character a cell:
//                 # ...                 a comment line
//                 legend C N [words]    character C stands for cell value N (0..255)
//                 any other line        a map row of 64 characters, rows 0 to 63
// A file is a text map when one of its lines begins with "legend " or "#".
// The reader notes every problem it meets and goes on, and then applies the
// rules of init/maprules.h to every cell it could read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kMapFileLimit = 1u << 20; // bytes of a map read whole

struct MapNote {
    int line = 0;    // 0: the file as a whole
    int column = -1; // the cell, or -1
    int row = -1;
    std::string text;
};

struct MapFile {
    std::string path;
    bool textForm = false;
    std::vector<uint8_t> cells = std::vector<uint8_t>(4096, 0); // byte column + 64 * row
    std::vector<bool> known = std::vector<bool>(4096, false);   // cells the file gives
    std::vector<int> cellLine = std::vector<int>(4096, 0);      // the line of each cell
    std::vector<MapNote> errors;
    std::vector<MapNote> warnings;
};

// Reads `path` into `map`. False when the file cannot be read at all (with a
// message on standard error); otherwise true, with map->errors empty when the
// map is usable.
bool ReadMapFile(const std::string& path, MapFile* map);
// The same for a map's text in memory, named `path` in its notes.
void ReadMapText(std::string text, const std::string& path, MapFile* map);
// "PATH:LINE: cell (C, R): TEXT" (the parts that apply).
std::string FormatMapNote(const MapFile& map, const MapNote& note);
// The world.map that raywalk-assets writes for these cells: 64 lines of 64
// two-digit hexadecimal numbers.
std::vector<uint8_t> WorldMapBytes(const std::vector<uint8_t>& cells);
// The text form of MAP, with a legend: '.' for empty cells, and for a wall
// the first letter of its texture's name in NAMES (entries 1..16) not yet
// taken (lower case for a value with high bits), else any free letter, digit
// or mark; '?' for a cell the file does not give, and a map's problems as
// comments at the top. Its opening comment says it is WHAT and that the names
// are those of NAMESFROM. False when the map holds more values than a legend can.
bool MapText(const MapFile& map, const std::vector<std::string>& names, const std::string& what,
             const std::string& namesFrom, std::string* text);
// raywalk-map check's lines, each on standard error after the tool's name:
// every problem of MAP (as a warning for the commands that go on regardless),
// and every warning ("warning: ").
void PrintMapProblems(const MapFile& map, bool asWarnings);
void PrintMapWarnings(const MapFile& map);
// "N problems" of a map that is not usable; and of one that is, "usable; W
// walls by texture T:N ...; O open cells".
std::string MapProblemCount(const MapFile& map);
std::string MapUsableSummary(const MapFile& map);
// Reads a map of either form and prints every problem with the tool's name;
// on success the world.map bytes for it.
bool MakeWorldMap(const std::string& source, std::vector<uint8_t>* bytes);
