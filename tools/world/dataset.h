// dataset.h: the pictures of a data set read back by the tools (raywalk-assets
// --export, --bundle and --check, raywalk-map render): bitmaps.def, the
// palette and every picture, read by the program's own rules; and the check
// of a whole set for a world maker (raywalk-assets --check).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DataSetPicture {
    std::string name; // base name, as bitmaps.def gives it (or repeats it)
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // palette indices, row-major
    int supplied = 0;            // the pixels the file supplies; each one after is 255
};

struct DataSet {
    std::string paletteName;
    std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0); // 6-bit RGB
    std::vector<DataSetPicture> pictures;                        // the title, then textures 1..16
    int namesGiven = 0;      // of the 18 places; the others repeat the last name given
    bool namesAfter = false; // bitmaps.def holds names after the 18th (ignored)
};

// Reads bitmaps.def of `dir`, its palette and its 17 pictures as the program
// plays them: a short name list repeats its last name, a picture whose data
// ends early is padded with 255. False (with a message naming the file) when
// one cannot be read, or the program would refuse it.
bool ReadDataSet(const std::string& dir, DataSet* set);

// raywalk-assets --check: every problem of the data set in `dir` at once, on
// standard error after the tool's name: what the program refuses (the map's
// with raywalk-map check's own lines), then "warning: " and what it plays
// but a maker would want to know; then one summary line (on standard output
// when the program plays the set). 1 when the program refuses the set, else 0.
// With `warningsOnly` (raywalk-assets --bundle) the warnings alone.
int CheckDataSet(const std::string& dir, bool warningsOnly = false);
