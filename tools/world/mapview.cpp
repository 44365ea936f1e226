// mapview.cpp: the top-down map picture and the rays of a view.
#include "world/mapview.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "init/map.h"
#include "init/maprules.h"
#include "init/tables.h"
#include "main/driver.h"
#include "pictures/bitmaps.h"
#include "platform/platform.h"
#include "raycast/casters.h"
#include "raycast/frame.h"
#include "render/projection.h"
#include "vga/vga.h"
#include "world/files.h"
#include "world/import.h"
#include "world/mapwork.h"

namespace {

// Turns a view of a map into ray ends, column notes or the engine's frame, and paints the top-down
// picture that rays and traces are laid over. The view functions work through the engine's global
// tables, map and player, so a call replaces the state an earlier one set up. DrawMap takes its
// input as arguments instead: a caller passes it the points from ReadTrace and the rays from
// CastView, and it paints them in layers through Canvas. Positions are in world units, 64 to a
// cell, until they are scaled to pixels.
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kTraceLimit = 64u << 20;

// Put and Disc take pixels, Line takes world units. The image is only referenced, so its rgb must
// have its full size before the first Put.
struct Canvas {
    RgbImage& image;
    void Put(int x, int y, const uint8_t rgb[3], double alpha = 1.0) {
        // Marks may run over the picture's edge; clipping here spares Line and Disc a check of
        // their own.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
            return;
        }
        uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
        for (int c = 0; c < 3; ++c) {
            // Moves each channel the fraction alpha of the way to the new colour: 40 towards 255
            // at 0.4 gives 126. An alpha within 0..1 keeps the result within a byte.
            p[c] = static_cast<uint8_t>(std::lround(p[c] + (rgb[c] - p[c]) * alpha));
        }
    }
    // A line in world units, one dot a pixel along its longer axis.
    void Line(double x0, double y0, double x1, double y1, double scale, const uint8_t rgb[3],
              double alpha) {
        const double px0 = x0 * scale / 64.0, py0 = y0 * scale / 64.0;
        const double px1 = x1 * scale / 64.0, py1 = y1 * scale / 64.0;
        // The extra step keeps steps at 1 or more, so a line of no length does not divide by zero
        // below. It also puts the dots less than a pixel apart, so a pixel can be hit twice and,
        // with alpha below 1, blended twice.
        const int steps =
            static_cast<int>(std::ceil(std::max(std::fabs(px1 - px0), std::fabs(py1 - py0)))) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            Put(static_cast<int>(std::floor(px0 + (px1 - px0) * t)),
                static_cast<int>(std::floor(py0 + (py1 - py0) * t)), rgb, alpha);
        }
    }
    void Disc(double cx, double cy, double radius, const uint8_t rgb[3]) {
        // The box is a pixel wider on each side because the casts cut towards zero; the test on
        // pixel centres below decides what is painted.
        for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1;
             ++y) {
            for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1;
                 ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                if (dx * dx + dy * dy <= radius * radius) {
                    Put(x, y, rgb);
                }
            }
        }
    }
};

} // namespace

namespace {

// The engine's view of `cells`, or false with the message printed.
bool LoadView(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x, int16_t y,
              int16_t angle) {
    // Success leaves the data directory set, so the callers reset it themselves once the tables
    // are loaded.
    if (std::string error; !LoadEngineView(cells.data(), dataDir, x, y, angle, &error)) {
        std::fprintf(stderr, "%s: %s\n", ToolName().c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace

bool CastView(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x, int16_t y,
              int16_t angle, std::vector<ViewRay>* rays) {
    if (!LoadView(cells, dataDir, x, y, angle)) {
        return false;
    }
    Sys_SetDataDirectory(nullptr);
    CastColumns();
    // A distance index is the distance along the view times Kd * Kv / 2^34;
    // Kd is the x-line distance factor of angle 0, Kv cos(off) the column's
    // view correction.
    const double kd = xDistTable[0];
    // Reached only after a successful load: on failure the caller's rays stay as they were.
    rays->clear();
    for (int i = 0; i < kColumns; ++i) {
        const ColumnEntry& entry = columns[i];
        // Column 0 looks half the screen's columns below `angle`. As % keeps the sign of a
        // negative number, a full turn is added before the second %: angle 0 and column 0 give
        // kFullTurn - 160.
        const int a = ((angle - kColumns / 2 + i) % kFullTurn + kFullTurn) % kFullTurn;
        const double theta = a * 2.0 * kPi / kFullTurn;
        // 17179869184 is 2^34. Dividing by the column's own correction gives the length along the
        // slanted ray; the index is a whole number, so the end is only as exact as one index step.
        const double distance = entry.distIndex * 17179869184.0 / (kd * viewCorrection[i]);
        rays->push_back(ViewRay{entry.wall, entry.distIndex, x + distance * std::cos(theta),
                                y + distance * std::sin(theta)});
    }
    return true;
}

bool CastViewColumns(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x,
                     int16_t y, int16_t angle, ColumnCast casts[kColumns]) {
    if (!LoadView(cells, dataDir, x, y, angle)) {
        return false;
    }
    Sys_SetDataDirectory(nullptr);
    // Must come before the cast, whose notes need the heights; CastView does without it, since it
    // takes only the wall and the distance index.
    BuildProjection(); // the slices' heights
    CastColumnsNoting(casts);
    return true;
}

// Does not go through LoadView: DrawEngineView resets the platform and the view first, then loads
// the tables itself.
bool DrawView(const std::vector<uint8_t>& cells, const std::string& dataDir, int16_t x, int16_t y,
              int16_t angle, int presses) {
    if (std::string error; !DrawEngineView(cells.data(), dataDir, x, y, angle, presses, &error)) {
        std::fprintf(stderr, "%s: %s\n", ToolName().c_str(), error.c_str());
        return false;
    }
    return true;
}

// Points are appended, not replaced, and those read before a bad line stay in `points` when this
// returns false.
bool ReadTrace(const std::string& path, std::vector<TracePoint>* points) {
    std::string text;
    if (!ReadFileLimited(path, kTraceLimit, &text)) {
        return false;
    }
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::istringstream fields(line);
        long pass = 0, x = 0, y = 0;
        std::string scan;
        // Reading stops after y, so further fields on a line are ignored, while a blank line is
        // refused. 4096 is 64 cells of 64 units, the map's far edge, and is itself allowed.
        if (!(fields >> pass >> scan >> x >> y) || x < 0 || x > 4096 || y < 0 || y > 4096) {
            std::fprintf(stderr, "%s: %s:%d: not a line of raywalk-replay --trace\n",
                         ToolName().c_str(), path.c_str(), number);
            return false;
        }
        points->push_back(TracePoint{static_cast<int>(x), static_cast<int>(y)});
    }
    return true;
}

RgbImage DrawMap(const std::vector<uint8_t>& cells, const std::vector<bool>& known,
                 const DataSet& set, const MapPicture& options) {
    const int n = options.scale;
    RgbImage image{kMapSide * n, kMapSide * n, {}};
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 0);
    Canvas canvas{image};
    // Each texture averaged over the texels a pixel of the cell covers.
    std::vector<std::vector<uint8_t>> shrunk(kWallTextures + 1);
    // Walls are numbered from 1, so slot 0 stays empty. A texture the set lacks leaves its slot
    // empty too, which the cell loop below shows as magenta.
    for (int wall = 1; wall <= kWallTextures && static_cast<size_t>(wall) < set.pictures.size();
         ++wall) {
        const DataSetPicture& texture = set.pictures[static_cast<size_t>(wall)];
        std::vector<uint8_t>& out = shrunk[static_cast<size_t>(wall)];
        out.resize(static_cast<size_t>(n) * n * 3);
        for (int py = 0; py < n; ++py) {
            for (int px = 0; px < n; ++px) {
                double sum[3] = {0, 0, 0};
                int count = 0;
                // At scale 8, pixel 1 averages texels 8 to 15. Above 64 pixels a cell the plain
                // range can be empty, so the max keeps at least one texel and `count` never
                // reaches zero.
                for (int ty = py * 64 / n; ty < std::max((py + 1) * 64 / n, py * 64 / n + 1);
                     ++ty) {
                    for (int tx = px * 64 / n; tx < std::max((px + 1) * 64 / n, px * 64 / n + 1);
                         ++tx) {
                        uint8_t rgb[3];
                        PaletteRgb(set.palette.data(),
                                   texture.pixels[static_cast<size_t>(ty * 64 + tx)], rgb);
                        for (int c = 0; c < 3; ++c) {
                            sum[c] += rgb[c];
                        }
                        ++count;
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    out[3 * static_cast<size_t>(py * n + px) + c] =
                        static_cast<uint8_t>(std::lround(sum[c] / count));
                }
            }
        }
    }
    for (int row = 0; row < kMapSide; ++row) {
        for (int column = 0; column < kMapSide; ++column) {
            const auto i = static_cast<size_t>(column + row * kMapSide);
            const uint8_t v = cells[i];
            const int wall = v & 63;
            for (int py = 0; py < n; ++py) {
                for (int px = 0; px < n; ++px) {
                    const uint8_t* rgb = kOpenColour;
                    // The order matters: `shrunk` is looked up only for a value that IsWallValue
                    // has accepted. An unknown cell is magenta even when its value is 0.
                    if (!known[i] || (v != 0 && !IsWallValue(v)) ||
                        (v != 0 && shrunk[static_cast<size_t>(wall)].empty())) {
                        rgb = kNoTextureColour;
                    } else if (v != 0) {
                        rgb = &shrunk[static_cast<size_t>(wall)]
                                     [3 * static_cast<size_t>(py * n + px)];
                    }
                    canvas.Put(column * n + px, row * n + py, rgb);
                }
            }
        }
    }
    const double scale = n;
    // The start: the middle of cell (1, 1), facing angle 0 (+x).
    const double startX = (kStartColumn * 64 + 32) * scale / 64.0;
    // With row 1 at scale 8 this is 96 * 8 / 64 = 12, the middle of pixels 8 to 15.
    const double startY = (kStartRow * 64 + 32) * scale / 64.0;
    const double radius = std::max(2.0, scale * 0.35);
    canvas.Disc(startX, startY, radius, kStartColour);
    const uint8_t white[3] = {255, 255, 255};
    // The disc's radius plus one pixel, in world units, so the stroke starts clear of the disc: at
    // scale 8 the radius is 2.8 and the edge 3.8 * 8 = 30.4.
    const double edge = (radius + 1) * 64.0 / scale;
    canvas.Line(kStartColumn * 64 + 32 + edge, kStartRow * 64 + 32, kStartColumn * 64 + 32 + 72,
                kStartRow * 64 + 32, scale, white, 1.0);
    // Each point is joined to the one before, so a trace of a single point draws nothing.
    for (size_t k = 1; k < options.trace.size(); ++k) {
        canvas.Line(options.trace[k - 1].x, options.trace[k - 1].y, options.trace[k].x,
                    options.trace[k].y, scale, kTraceColour, 1.0);
    }
    if (options.view) {
        for (const ViewRay& ray : options.rays) {
            // Rays that met a wall short of the farthest distance are drawn stronger. Near the
            // viewpoint many rays share pixels and their blends add up: two at 0.4 leave 36% of
            // the map's colour.
            canvas.Line(options.viewX, options.viewY, ray.endX, ray.endY, scale, kRayColour,
                        ray.wall != 0 && ray.distIndex < kFarthestDistance ? 0.4 : 0.2);
        }
        for (const ViewRay& ray : options.rays) {
            canvas.Put(static_cast<int>(std::floor(ray.endX * scale / 64.0)),
                       static_cast<int>(std::floor(ray.endY * scale / 64.0)), kRayColour);
        }
        // Comes last, so the viewpoint stays solid over the trace and the start disc.
        canvas.Disc(options.viewX * scale / 64.0, options.viewY * scale / 64.0,
                    std::max(2.0, scale * 0.3), kRayColour);
    }
    return image;
}
