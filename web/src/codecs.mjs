// codecs.mjs: the zip and PNG codecs beneath the page's worlds, and the raw
// deflate of its links to walks (#walk=), from npm (fflate, fast-png), bundled
// into the page at build time as the global raywalkCodecs. The program
// (tools/world/bundle_web.cpp) calls the zip and PNG codecs through
// src/platform/web/web_world.cpp and keeps every rule of a bundle and of
// a picture itself; the page (shell.html) calls deflateRaw and inflateRaw,
// the workshop zip. Nothing is inflated further than what it is read for.
import { Inflate, Unzlib, deflateSync, zipSync, zlibSync } from "fflate";
import { decode, encode } from "fast-png";

// Compressed data is inflated a slice at a time, and no further once more
// comes out than is wanted: a slice of deflate makes at most about a
// thousand times its size, so a bomb costs the page a few MiB and a moment,
// never the whole of what it would inflate to.
const slice = 1024;

// INFLATER (fflate's Inflate for raw deflate, Unzlib for zlib) fed a slice at
// a time until it has made ENOUGH bytes: push(BYTES) feeds it BYTES while it
// has made fewer, made() is how many it has made, end() ends the stream, and
// taken() is the first ENOUGH of them at most. Bad data throws.
function slicedInflater(inflater, enough) {
  const parts = [];
  let made = 0;
  inflater.ondata = (part) => {
    parts.push(part);
    made += part.length;
  };
  return {
    made: () => made,
    push(bytes) {
      for (let at = 0; at < bytes.length && made < enough; at += slice) {
        inflater.push(bytes.subarray(at, Math.min(at + slice, bytes.length)), false);
      }
    },
    end: () => inflater.push(new Uint8Array(0), true),
    taken() {
      const out = new Uint8Array(Math.min(made, enough));
      let at = 0;
      for (const part of parts) {
        if (at === out.length) break;
        const piece = part.subarray(0, out.length - at);
        out.set(piece, at);
        at += piece.length;
      }
      return out;
    },
  };
}

// The raw deflate BYTES inflated: the first WANTED + 1 bytes they make at
// most (more than WANTED: the data holds more). Data that is no deflate, or
// a stream that does not come to its end within BYTES, throws.
function inflateUpTo(bytes, wanted) {
  const inflater = slicedInflater(new Inflate(), wanted + 1);
  inflater.push(bytes);
  if (inflater.made() <= wanted) inflater.end();
  return inflater.taken();
}

// A zip's central directory as libzip reads it, natively the reader of
// bundles (tools/world/bundle_native.cpp), so that the page takes and
// refuses the zips it does: the end record in the last 64 KiB (its zip64
// record where one is given), on one disk, every entry where the directory
// says, a name's bytes as they stand (a string of one character a byte),
// a NUL among them read as a blank as libzip reads it. Each member:
// { name, size (unpacked), packed, method, crc, encrypted, offset }. Throws
// for a file libzip would not open.
function zipDirectory(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const u16 = (at) => view.getUint16(at, true);
  const u32 = (at) => view.getUint32(at, true);
  const u64 = (at) => u32(at) + u32(at + 4) * 2 ** 32;
  const fail = () => { throw new Error("no zip file"); };
  let end = -1;
  for (let at = bytes.length - 22; at >= 0 && at >= bytes.length - 22 - 0xffff; at--) {
    if (u32(at) === 0x06054b50 && at + 22 + u16(at + 20) <= bytes.length) {
      end = at;
      break;
    }
  }
  if (end < 0) fail();
  let count = u16(end + 10);
  let size = u32(end + 12);
  let offset = u32(end + 16);
  if (u16(end + 4) !== 0 || u16(end + 6) !== 0 || u16(end + 8) !== count) fail();
  let directoryEnd = end;
  if (count === 0xffff || size === 0xffffffff || offset === 0xffffffff) {
    const locator = end - 20;
    if (locator >= 0 && u32(locator) === 0x07064b50) {
      const record = u64(locator + 8);
      if (record + 56 > locator || u32(record) !== 0x06064b50) fail();
      count = u64(record + 32);
      size = u64(record + 40);
      offset = u64(record + 48);
      directoryEnd = record;
    }
  }
  if (offset + size > directoryEnd) fail();
  const members = [];
  for (let at = offset, i = 0; i < count; i++) {
    if (at + 46 > offset + size || u32(at) !== 0x02014b50) fail();
    const nameLength = u16(at + 28);
    const extraLength = u16(at + 30);
    const next = at + 46 + nameLength + extraLength + u16(at + 32);
    if (next > offset + size) fail();
    const member = {
      name: String.fromCharCode(...bytes.subarray(at + 46, at + 46 + nameLength))
        .replace(/\0/g, " "),
      size: u32(at + 24), packed: u32(at + 20), method: u16(at + 10), crc: u32(at + 16),
      encrypted: (u16(at + 8) & 1) !== 0, offset: u32(at + 42),
    };
    // The zip64 field holds, in order, each of the sizes and the offset the
    // entry gives as 0xffffffff; method 99 (WinZip's AES) needs its field.
    let aes = false;
    for (let x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
      const id = u16(x);
      const length = u16(x + 2);
      aes = aes || id === 0x9901;
      if (id === 1) {
        let y = x + 4;
        for (const key of ["size", "packed", "offset"]) {
          if (member[key] === 0xffffffff) {
            if (y + 8 > x + 4 + length) fail();
            member[key] = u64(y);
            y += 8;
          }
        }
      }
      x += 4 + length;
    }
    if (member.method === 99 && !aes) fail();
    members.push(member);
    at = next;
  }
  return members;
}

// The members of a zip as its central directory states them ({ name, size,
// encrypted }); throws when it is no zip that can be read.
function listZip(bytes) {
  return zipDirectory(bytes).map(({ name, size, encrypted }) => ({ name, size, encrypted }));
}

// Member INDEX unpacked (a Uint8Array), or null when it cannot be: its data
// is not where its local header is said to be or runs past the file, it is
// compressed some way other than stored or deflated, it unpacks to other
// than its stated size (inflated no further than one byte past it), or its
// CRC-32 is not the one the directory states.
function readZip(bytes, index) {
  try {
    const member = zipDirectory(bytes)[index];
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const at = member.offset;
    if (member.encrypted || at + 30 > bytes.length || view.getUint32(at, true) !== 0x04034b50) {
      return null;
    }
    const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
    if (start + member.packed > bytes.length) return null;
    const packed = bytes.subarray(start, start + member.packed);
    let out;
    if (member.method === 0) {
      out = packed;
    } else if (member.method === 8) {
      out = inflateUpTo(packed, member.size);
    } else {
      return null;
    }
    return out.length === member.size && crc32(out) === member.crc ? out.slice() : null;
  } catch {
    return null;
  }
}

// The CRC-32 of PNG chunks (and zips), for the header read before fast-png.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The bit depths PNG allows each colour type, and the samples of its pixels.
const depths = { 0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16] };
const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

// A PNG's header (IHDR, which comes first), checked: { width, height,
// colourType, bitDepth }; throws for a file that is no PNG or whose header is
// damaged.
function pngHeader(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (bytes.length < 8 || signature.some((b, i) => bytes[i] !== b)) {
    throw new Error("not a PNG file");
  }
  if (bytes.length < 33) throw new Error("the file ends before the picture does");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (view.getUint32(8) !== 13 || String.fromCharCode(...bytes.subarray(12, 16)) !== "IHDR") {
    throw new Error("the file does not start with its header (IHDR)");
  }
  if (crc32(bytes.subarray(12, 29)) !== view.getUint32(29)) throw new Error("IHDR: CRC error");
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  const [bitDepth, colourType, compression, filter, interlace] = bytes.subarray(24, 29);
  if (width === 0 || height === 0 || width > 0x7fffffff || height > 0x7fffffff) {
    throw new Error(`the header gives a size of ${width} x ${height} pixels`);
  }
  if (!depths[colourType] || !depths[colourType].includes(bitDepth)) {
    throw new Error(`the header gives colour type ${colourType} with ${bitDepth} bits`);
  }
  if (compression !== 0 || filter !== 0 || interlace > 1) {
    throw new Error("the header gives a method of compression, filtering or interlacing no PNG has");
  }
  return { width, height, colourType, bitDepth };
}

// The bytes of a PNG's pixel data once inflated: each row a filter byte and
// its pixels, an interlaced picture's seven passes one after another.
function pixelDataBytes(width, height, colourType, bitDepth, interlaced) {
  const bits = channels[colourType] * bitDepth;
  const rows = (w, h) => (w > 0 && h > 0 ? h * (1 + Math.ceil(w * bits / 8)) : 0);
  if (!interlaced) return rows(width, height);
  const passes = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4],
                  [1, 0, 2, 2], [0, 1, 1, 2]];
  return passes.reduce((sum, [x, y, dx, dy]) =>
    sum + rows(Math.ceil((width - x) / dx), Math.ceil((height - y) / dy)), 0);
}

// The chunks of a PNG its samples come from, as libpng reads them: the
// header, a palette picture's palette, a tRNS where it means something and
// is whole, and the pixel data, up to IEND or the last whole chunk of a file
// cut short (with an IEND put after them). Every other ancillary chunk
// (colour management, text, ...) is left out unread, so that a damaged one
// changes nothing; an unknown critical chunk throws. The pixel data is
// inflated here, from chunk to chunk, and no further than the picture's last
// row, as libpng reads it: what runs on past it, and every chunk after the
// one it ends in, is never read (a bomb of pixel data costs a moment); it is
// handed on as one IDAT of stored zlib blocks, cut where the picture ends.
function samplesChunks(bytes, header) {
  const { width, height, colourType, bitDepth } = header;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const kept = [bytes.subarray(0, 8)];
  let entries = 0; // the palette's, once it has come
  let data = -1; // where in KEPT the pixel data goes, once it has come
  const wanted = pixelDataBytes(width, height, colourType, bitDepth, bytes[28] === 1);
  const inflater = slicedInflater(new Unzlib(), wanted);
  // A tRNS libpng takes: before the pixel data, whole, of one grey or RGB
  // colour, or of no more alphas than the palette has entries.
  const transparency = (length, whole) => data < 0 && whole() &&
    (colourType === 0 ? length === 2 : colourType === 2 ? length === 6
                      : colourType === 3 && length > 0 && length <= entries);
  for (let at = 8; at + 12 <= bytes.length && inflater.made() < wanted;) {
    const length = view.getUint32(at);
    if (length > 0x7fffffff) throw new Error("PNG unsigned integer out of range");
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    if (at + 12 + length > bytes.length) {
      // A file cut inside its pixel data: what there is of the chunk.
      if (type === "IDAT") inflater.push(bytes.subarray(at + 8));
      break;
    }
    const chunk = bytes.subarray(at, at + 12 + length);
    at += 12 + length;
    if (type === "IEND") break;
    const whole = () => crc32(chunk.subarray(4, 8 + length)) === view.getUint32(at - 4);
    if (type === "IDAT") {
      if (!whole()) throw new Error("IDAT: CRC error");
      if (data < 0) data = kept.push(null) - 1;
      inflater.push(chunk.subarray(8, 8 + length));
    } else if (type === "IHDR" || (type === "PLTE" && colourType === 3) ||
               (type === "tRNS" && transparency(length, whole))) {
      kept.push(chunk);
      if (type === "PLTE") entries = length / 3;
    } else if ((chunk[4] & 0x20) === 0 && type !== "PLTE") {
      throw new Error(`${type}: unknown critical chunk`);
    }
  }
  if (data >= 0) {
    const pixels = inflater.taken();
    const stored = zlibSync(pixels, { level: 0 });
    const chunk = new Uint8Array(12 + stored.length);
    const chunkView = new DataView(chunk.buffer);
    chunkView.setUint32(0, stored.length);
    chunk.set([73, 68, 65, 84], 4);
    chunk.set(stored, 8);
    chunkView.setUint32(8 + stored.length, crc32(chunk.subarray(4, 8 + stored.length)));
    kept[data] = chunk;
  }
  kept.push(Uint8Array.of(0, 0, 0, 0, 73, 69, 78, 68, 174, 66, 96, 130));
  const out = new Uint8Array(kept.reduce((sum, part) => sum + part.length, 0));
  kept.reduce((at, part) => (out.set(part, at), at + part.length), 0);
  return out;
}

// A PNG's samples as the file holds them (tools/world/png_reader.h): { result:
// "read", width, height, colourType, bitDepth, samples (a Uint16Array, one
// sample an element, row-major), palette (RGB bytes), paletteAlpha (the tRNS
// alphas, one an entry, 255 past the chunk's; empty without one), key (a
// grey or RGB picture's tRNS colour, or null) }. A picture of more pixels than
// MAXPIXELS comes back as { result: "header", ... } with the header's fields
// alone and empty samples, taken from the header before any pixel is decoded.
// { result: "unreadable", message } for a file that is no PNG or is damaged:
// nothing throws. fast-png gives 8-bit samples as bytes, 16-bit as numbers,
// and below 8 bits packed in rows of whole bytes, unpacked here.
function decodePngSamples(bytes, maxPixels) {
  try {
    return readSamples(bytes, maxPixels);
  } catch (error) {
    return { result: "unreadable", message: String(error.message || error) };
  }
}

function readSamples(bytes, maxPixels) {
  const header = pngHeader(bytes);
  const { width, height, colourType, bitDepth } = header;
  if (width * height > maxPixels) {
    return { result: "header", ...header, samples: new Uint16Array(0), palette: new Uint8Array(0),
             paletteAlpha: new Uint8Array(0), key: null };
  }
  const png = decode(samplesChunks(bytes, header), { checkCrc: true });
  const count = width * height * channels[colourType];
  const rowBytes = Math.ceil(width * channels[colourType] * bitDepth / 8);
  if (png.data.length !== (bitDepth >= 8 ? count : rowBytes * height)) {
    throw new Error("the picture's data is not the size of the picture");
  }
  const samples = new Uint16Array(count);
  if (bitDepth >= 8) {
    samples.set(png.data);
  } else {
    const mask = (1 << bitDepth) - 1;
    for (let y = 0, at = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const bit = x * bitDepth;
        samples[at++] = (png.data[y * rowBytes + (bit >> 3)] >> (8 - bitDepth - (bit & 7))) & mask;
      }
    }
  }
  let palette = new Uint8Array(0);
  let paletteAlpha = new Uint8Array(0);
  if (colourType === 3) {
    if (!png.palette) throw new Error("Missing PLTE before IDAT");
    if (png.palette.length === 0 || png.palette.length > 256) throw new Error("PLTE: invalid");
    // Entries past those the bit depth can name are dropped, as libpng does.
    const colours = png.palette.slice(0, 1 << bitDepth);
    palette = new Uint8Array(colours.length * 3);
    colours.forEach((colour, i) => palette.set(colour.slice(0, 3), 3 * i));
    if (colours[0].length === 4) paletteAlpha = Uint8Array.from(colours, (c) => c[3]);
  }
  const key = (colourType === 0 || colourType === 2) && png.transparency
    ? Array.from(png.transparency) : null;
  return { result: "read", ...header, samples, palette, paletteAlpha, key };
}

// The indexed PNG, 8 bits a pixel, of a picture: PALETTE (RGB bytes, 1 to 256
// entries) and INDICES (width * height); throws for a picture it cannot be.
function encodeIndexedPng(width, height, palette, indices) {
  const entries = palette.length / 3;
  if (!Number.isInteger(entries) || entries < 1 || entries > 256) {
    throw new Error(`a palette of ${palette.length} bytes`);
  }
  const colours = Array.from({ length: entries }, (_, i) => Array.from(palette.subarray(3 * i, 3 * i + 3)));
  return encode({ width, height, data: indices, depth: 8, channels: 1, palette: colours },
                { zlib: { level: 9 } });
}

// Raw DEFLATE (no zlib or gzip wrapping) of a Uint8Array, and back; inflateRaw
// throws on what is no raw deflate, and inflates no more than LIMIT + 1
// bytes (more than LIMIT: the data holds more, and is cut there).
function deflateRaw(bytes) {
  return deflateSync(bytes, { level: 9 });
}

function inflateRaw(bytes, limit = 2 ** 32) {
  return inflateUpTo(bytes, limit);
}

// A zip of MEMBERS ([name, Uint8Array] in order), deflated (a PNG, which is
// compressed already, stored as it is), every member dated 1980-01-01 00:00
// (the zip's earliest time, the same fields in every time zone): the
// workshop's worlds (web/workshop.js).
function zip(members) {
  const when = new Date(1980, 0, 1, 0, 0, 0);
  const files = {};
  for (const [name, bytes] of members) {
    files[name] = [bytes, { level: name.endsWith(".png") ? 0 : 9, mtime: when }];
  }
  return zipSync(files);
}

globalThis.raywalkCodecs = { listZip, readZip, decodePngSamples, encodeIndexedPng, deflateRaw,
                             inflateRaw, zip };
