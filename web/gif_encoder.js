// gif_encoder.js: the page's GIF encoder, inside the program's module (emcc
// --pre-js, after omggif.js from npm: omggif's GifWriter, MIT licence). A GIF
// in memory, grown as frames come; platform/web_gif.cpp calls it frame by
// frame, and the whole file goes to the page's raywalkPage.gifDone(bytes, frames).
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
    this.buffer = new Uint8Array(1 << 20);
    this.writer = new GifWriter(this.buffer, width, height, { palette: this.colours(rgb), loop: 0 });
    this.frames = 0;
  },

  // Shown for `delay` hundredths of a second, left in place (disposal 1).
  frame(left, top, width, height, delay, pixels, localRgb) {
    // Room for the frame at its largest (under two bytes an index) and its head.
    const used = this.writer.getOutputBufferPosition();
    const needed = used + 2 * width * height + 2048;
    if (needed > this.buffer.length) {
      let size = this.buffer.length;
      while (size < needed) size *= 2;
      const larger = new Uint8Array(size);
      larger.set(this.buffer.subarray(0, used));
      this.buffer = larger;
      this.writer.setOutputBuffer(larger);
    }
    this.writer.addFrame(left, top, width, height, pixels,
                         { delay, disposal: 1, palette: localRgb ? this.colours(localRgb) : null });
    this.frames++;
  },

  close() {
    const bytes = this.buffer.slice(0, this.writer.end());
    this.buffer = null;
    this.writer = null;
    Module.raywalkPage.gifDone(bytes, this.frames);
  },
};
