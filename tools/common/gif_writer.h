// gif_writer.h: a walk as an animated GIF, one frame for every frame shown.
//
// Owns the animation's plan: each frame in the DAC's colours (the palette of
// vgaDac through DacTo8Bit, as the PNG writer shows it; no quantising), stored
// as the rectangle that changed since the frame before; the delays that keep
// 35 frames a second on average in hundredths of a second (3, 3, 3, 3, 3, 3, 2:
// 20 hundredths every 7 frames); the picture at 320 x 200, or at a scale N of
// 2 and more 320 N wide and 240 N high, the 4:3 shape of the monitor (a frame
// row repeated as often as the rounded row edges give: 6 times at N = 5). The
// animation loops for ever.
//
// The encoding under the plan is gif_encode.h's: giflib in the native
// programs (raywalk-replay's --gif), the page's own encoder in the page.
// Called by raywalk-replay and the page's program from their frame hooks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline constexpr int kGifScaleMax = 8;

// Frame `frame`'s delay in hundredths of a second.
uint16_t GifFrameDelay(uint64_t frame);
// The first output row of frame row `row` (0..200; 200 gives the height) at `scale`.
int GifRowEdge(int row, int scale);
// COUNT frame pixels of a row at FROM, each SCALE wide, to TO (COUNT * SCALE bytes).
void GifScaleRow(const uint8_t* from, int count, int scale, uint8_t* to);

// Starts an animation at `scale` (1..kGifScaleMax) written to `out` (the
// native encoder's file; the page's encoder ignores it). False, with the
// reason in *error, when the encoder cannot start.
bool GifBegin(std::FILE* out, int scale, std::string* error);
// Adds vgaFrame, in vgaDac's colours, as the next frame. False, with the
// reason in *error, when it cannot be written.
bool GifAddFrame(std::string* error);
// Ends the animation (its trailer; the encoder's file is flushed, not
// closed). False, with the reason in *error, when it cannot be written.
// Back to the start state either way.
bool GifEnd(std::string* error);
// Back to the start state, nothing more written (after a failure).
void GifReset();
