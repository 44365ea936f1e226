// mapwork.h: what the world-making code does with a map in the page as in the
// tools: the engine's own frame of a view of it (raywalk-map frame, and the
// page's workshop's live view) and the open cells a walk from the start
// cannot reach. Engine code alone (no libpng),
// so that the page's build takes it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The engine's tables from `dataDir` and `cells` (4096 bytes, column + 64 *
// row) as its map and wall grids, the player at (x, y) facing `angle`: what
// the frame caster reads. False (with the reason in `error`) when the tables
// cannot be read.
bool LoadEngineView(const uint8_t* cells, const std::string& dataDir, int16_t x, int16_t y,
                    int16_t angle, std::string* error);
// The engine's own frame of that view, with every table, picture and the
// palette of `dataDir`, at the darkness of `presses` presses of keypad + from
// the start (with the ceiling and floor colours they give): in vgaFrame
// through vgaDac, as the program would show it. False (with the reason) when
// the tables cannot be read; a picture that cannot be loaded ends the program
// with its message and status 1, as at start-up.
// The set's tables, projection, palette and pictures are loaded once and kept
// in the far heap for the next call on the same `dataDir`, which then only
// takes the cells and the view (the workshop's redraw after an edit): until
// ForgetEngineViewSet, or until the far heap is reset by anything else.
bool DrawEngineView(const uint8_t* cells, const std::string& dataDir, int16_t x, int16_t y,
                    int16_t angle, int presses, std::string* error);
// The next DrawEngineView loads its data set anew. Called by whoever changes a
// file of a set it has drawn from (the page's workshop, when the world's
// palette or a picture changes).
void ForgetEngineViewSet();

// The open cells that no walk from the start cell reaches, going from an open
// cell to an open neighbour across a side (a corner is no way through), as
// regions of cells that reach each other, in the order of their first cells
// (row by row). `regionOfCell` (when given) gets each cell's region, or -1.
// A solid start reaches nothing and leaves nothing unreached: it is a
// problem of its own (init/maprules.h).
struct UnreachableRegion {
    int first; // the region's first cell, column + 64 * row
    int size;  // its cells
};
std::vector<UnreachableRegion> FindUnreachableRegions(const uint8_t* cells,
                                                      std::vector<int>* regionOfCell = nullptr);
