// page_map.h: what the page's frame hook (page.cpp) tells the map panel's
// side (page_map.cpp): the view of each frame shown, noted while the panel
// follows the frames.
#pragma once

#include <cstdint>

// Notes the view of frame FRAME, just shown, while the panel follows.
void PageMapNoteFrame(uint64_t frame);
