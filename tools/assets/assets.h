// assets.h: the makers of the data set, one per file kind. raywalk-assets
// calls them in turn; the tests call them to make fixtures. Each writes into
// `dir` and returns false (after a message on standard error) on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// tables.dat (tables.cpp).
bool WriteTablesFile(const std::string& dir);
// The 33924 bytes of tables.dat (tables.cpp).
std::vector<uint8_t> MakeTablesFile();
// world.map from the text source (worldmap.cpp).
bool WriteWorldMap(const std::string& dir, const std::string& source);
// The palette, the title picture, the 16 wall textures and bitmaps.def (pictures.cpp).
bool WritePictures(const std::string& dir);

// A 256-colour RLE PCX file (version 5, 8 bits per pixel, one plane, the colour
// table at the end) of a row-major picture (pcxwriter.cpp).
std::vector<uint8_t> EncodePcx(const uint8_t* pixels, int width, int height,
                               const uint8_t* palette768);
// Writes bytes to a file; false (with a message) on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
