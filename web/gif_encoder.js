// gif_encoder.js: the page's GIF encoder, inside the program's module (emcc
// --pre-js, after omggif.js from npm: omggif's GifWriter, MIT licence). A GIF
// in memory, grown as frames come; platform/web_gif.cpp calls it frame by
// frame, and the whole file goes to the page's raywalkPage.gifDone(bytes, frames).
// Its methods name the object itself, never `this`: the closure compiler
// takes an object literal's methods apart.
var raywalkGif = {
  buffer: null,
  writer: null,
  frames: 0,

  // 256 R, G, B bytes as omggif takes a colour table: 0xRRGGBB each.
  colours(rgb) {
    return Array.from({ length: 256 },
                      (_, i) => (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2]);
  },

  open(width, height, rgb) {
    raywalkGif.buffer = new Uint8Array(1 << 20);
    raywalkGif.writer = new GifWriter(raywalkGif.buffer, width, height, { palette: raywalkGif.colours(rgb), loop: 0 });
    raywalkGif.frames = 0;
  },

  // Shown for `delay` hundredths of a second, left in place (disposal 1).
  frame(left, top, width, height, delay, pixels, localRgb) {
    // Room for the frame at its largest (under two bytes an index) and its head.
    const used = raywalkGif.writer.getOutputBufferPosition();
    const needed = used + 2 * width * height + 2048;
    if (needed > raywalkGif.buffer.length) {
      let size = raywalkGif.buffer.length;
      while (size < needed) size *= 2;
      const larger = new Uint8Array(size);
      larger.set(raywalkGif.buffer.subarray(0, used));
      raywalkGif.buffer = larger;
      raywalkGif.writer.setOutputBuffer(larger);
    }
    raywalkGif.writer.addFrame(left, top, width, height, pixels,
                         { delay, disposal: 1, palette: localRgb ? raywalkGif.colours(localRgb) : null });
    raywalkGif.frames++;
  },

  close() {
    const bytes = raywalkGif.buffer.slice(0, raywalkGif.writer.end());
    raywalkGif.buffer = null;
    raywalkGif.writer = null;
    Module.raywalkPage.gifDone(bytes, raywalkGif.frames);
  },
};
