// web.h: hooks of the browser backend (platform_web.cpp), for the page's
// program (tools/page.cpp).
//
// The page's test mode is its address's ?keys=SCRIPT (with &passes=N): the
// document's keys are then ignored, and whoever drives the machine types the
// script from the frame hook; nothing waits for the clock unless ?fps= is given.
#pragma once

#include <cstdint>
#include <string>

// The text of ?keys= (every byte of it, a NUL too) and of ?passes=, or nullptr
// where the address has none. Valid until the program ends.
const std::string* WebKeyScript();
const std::string* WebPasses();
// Called by Vid_Present after ShowScreenBuffer frame FRAME (0: the first) is
// on the canvas. Null by default.
extern void (*webFrameHook)(uint64_t frame);
