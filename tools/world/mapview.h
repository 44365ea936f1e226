// mapview.h: the top-down picture of a map that raywalk-map render draws,
// and the rays of one view as the program's frame caster casts them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raycast/frame.h"
#include "world/dataset.h"
#include "world/png_reader.h"

struct ViewRay {
    int16_t wall;      // the column's wall number; 0 where the ray left the map
    int16_t distIndex; // the column's distance index, 10..2047
    double endX;       // where the ray ends, in world units
    double endY;
};

struct TracePoint {
    int x;
    int y;
};

// Casts the frame seen from (x, y) facing `angle` over `cells` with the
// tables of `dataDir`, and turns each of the 320 entries of the column table
// into the end of its ray: the distance index undone through the tables'
// view correction. False (with a message) when the tables cannot be read.
bool CastView(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x, int16_t y,
              int16_t angle, std::vector<ViewRay>* rays);
// Casts the same frame and notes what the frame caster found for each column
// (raycast/frame.h), for raywalk-map columns.
bool CastViewColumns(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x,
                     int16_t y, int16_t angle, ColumnCast casts[kColumns]);
// The engine's own frame of that view on `cells`, with every table, picture
// and the palette of the data set in `dataDir`, at the darkness of `presses`
// presses of keypad + from the start (with the ceiling and floor colours they
// give): in vgaFrame through vgaDac, as the program would show it. False
// (with a message) when the tables cannot be read; a picture that cannot be
// loaded ends the program with its message and status 1, as at start-up.
bool DrawView(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x, int16_t y,
              int16_t angle, int presses);
// Reads a raywalk-replay --trace file: the X and Y of every line.
bool ReadTrace(const std::string& path, std::vector<TracePoint>* points);

struct MapPicture {
    int scale = 8; // pixels a cell
    std::vector<TracePoint> trace;
    bool view = false;
    int16_t viewX = 0, viewY = 0, viewAngle = 0;
    std::vector<ViewRay> rays;
};

// The colours of the picture's marks.
inline constexpr uint8_t kStartColour[3] = {255, 48, 48};
inline constexpr uint8_t kOpenColour[3] = {40, 40, 44};
inline constexpr uint8_t kNoTextureColour[3] = {255, 0, 255};
inline constexpr uint8_t kTraceColour[3] = {0, 230, 255};
inline constexpr uint8_t kRayColour[3] = {255, 236, 64};

// Each wall cell shows its texture (averaged down to the scale), open cells
// are dark, cells without a texture magenta; the start cell carries a red
// disc with a white stroke the way the player faces, then the trace and the
// view's rays are drawn over it.
RgbImage DrawMap(const std::vector<uint8_t>& cells, const std::vector<bool>& known,
                 const DataSet& set, const MapPicture& options);
