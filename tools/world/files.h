// files.h: the makers of the data set, one per file kind, and the file
// reading and writing of the world-making tools. raywalk-assets calls the
// makers in turn; the tests call them to make fixtures. Each writes into
// `dir` and returns false (after a message on standard error) on failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pictures/bitmaps.h"

// Pictures of the user's own in place of the built-in ones (raywalk-assets
// --texture and --title): palette indices, row-major; empty: the built-in one.
// A palette of its own (--fit-palette): 768 bytes; empty: the built-in one.
struct PictureChoice {
    std::array<std::vector<uint8_t>, kWallTextures + 1> textures; // entries 1..16, 64 x 64
    std::vector<uint8_t> title;                                   // 320 x 200
    std::vector<uint8_t> palette;
};

// tables.dat (tables.cpp).
bool WriteTablesFile(const std::string& dir);
// The 33924 bytes of tables.dat (tables.cpp).
std::vector<uint8_t> MakeTablesFile();
// The palette, the title picture, the 16 wall textures and bitmaps.def, each
// a file name and its bytes, in that order (pictures.cpp).
std::vector<std::pair<std::string, std::vector<uint8_t>>>
PictureFiles(const PictureChoice& choice = {});
// Writes PictureFiles into `dir` (pictures.cpp).
bool WritePictures(const std::string& dir, const PictureChoice& choice = {});

// A 256-colour RLE PCX file (version 5, 8 bits per pixel, one plane, the colour
// table at the end) of a row-major picture (pcxwriter.cpp).
std::vector<uint8_t> EncodePcx(const uint8_t* pixels, int width, int height,
                               const uint8_t* palette768);

// The name that begins every message of the tool (default "raywalk-assets").
void SetToolName(const std::string& name);
const std::string& ToolName();
// Writes bytes to a file through a temporary name in its directory and a
// rename (output_path.h); false (with a message) on failure. Within a change,
// the rename waits for EndFileChange.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A change of several files, all or nothing: from here on WriteFileBytes
// writes each file under its temporary name only.
void BeginFileChange();
// KEEP and every write since BeginFileChange whole: renames every file into
// place (true); else removes them all, nothing changed (false). A failed
// rename says so (false): the files renamed before it are new.
bool EndFileChange(bool keep);
// Reads a whole file of at most `limit` bytes; false (with a message naming
// the file: cannot be read, or too long) otherwise.
bool ReadFileLimited(const std::string& path, size_t limit, std::string* bytes);
