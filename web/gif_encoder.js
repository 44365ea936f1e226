// gif_encoder.js: the page's GIF encoder, inside the program's module (emcc
// --pre-js, after omggif.js from npm: omggif's GifWriter, MIT licence).
// platform/web/web_gif.cpp calls it frame by frame; every MiB written goes from
// its buffer into a Blob, which the browser keeps (on disk when it is large),
// so that the page's memory stays flat however long the walk; the whole file,
// a Blob of them, goes to the page's raywalkPage.gifDone(file, frames).
// Its methods name the object itself, never `this`: the closure compiler
// takes an object literal's methods apart.
var raywalkGif = {
  buffer: null,
  writer: null,
  parts: [], // the file so far, as Blobs: the browser keeps them, the page's memory stays flat
  frames: 0,

  // What the buffer holds before it goes to a Blob; it has room beyond for a
  // frame at its largest (under two bytes a pixel, with its head).
  kPart: 1 << 20,

  // 256 R, G, B bytes as omggif takes a colour table: 0xRRGGBB each.
  colours(rgb) {
    return Array.from({ length: 256 },
                      (_, i) => (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2]);
  },

  open(width, height, rgb) {
    raywalkGif.buffer = new Uint8Array(raywalkGif.kPart + 2 * width * height + 2048);
    raywalkGif.writer = new GifWriter(raywalkGif.buffer, width, height, { palette: raywalkGif.colours(rgb), loop: 0 });
    raywalkGif.parts = [];
    raywalkGif.frames = 0;
  },

  // Shown for `delay` hundredths of a second, left in place (disposal 1).
  frame(left, top, width, height, delay, pixels, localRgb) {
    const writer = raywalkGif.writer;
    const used = writer.getOutputBufferPosition();
    if (used >= raywalkGif.kPart) {
      raywalkGif.parts.push(new Blob([raywalkGif.buffer.subarray(0, used)]));
      writer.setOutputBufferPosition(0);
    }
    writer.addFrame(left, top, width, height, pixels,
                    { delay, disposal: 1, palette: localRgb ? raywalkGif.colours(localRgb) : null });
    raywalkGif.frames++;
  },

  close() {
    const end = raywalkGif.writer.end();
    raywalkGif.parts.push(new Blob([raywalkGif.buffer.subarray(0, end)]));
    const file = new Blob(raywalkGif.parts, { type: "image/gif" });
    raywalkGif.buffer = null;
    raywalkGif.writer = null;
    raywalkGif.parts = [];
    Module.raywalkPage.gifDone(file, raywalkGif.frames);
  },
};
