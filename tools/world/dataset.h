// dataset.h: the pictures of a data set read back by the tools (raywalk-assets
// --export, raywalk-map render): bitmaps.def, the palette and every picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DataSetPicture {
    std::string name; // base name, as bitmaps.def gives it
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // palette indices, row-major
};

struct DataSet {
    std::string paletteName;
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0); // 6-bit RGB
    std::vector<DataSetPicture> pictures;                        // the title, then textures 1..16
};

// Reads bitmaps.def of `dir`, its palette and its 17 pictures; false (with a
// message naming the file) when one cannot be read.
bool ReadDataSet(const std::string& dir, DataSet* set);
