// codecs.mjs: the zip and PNG codecs beneath the page's worlds, and the raw
// deflate of its links to walks (#walk=), from npm (fflate, fast-png), bundled
// into the page at build time as the global raywalkCodecs. The program
// (tools/world/bundle_web.cpp) calls the zip and PNG codecs through
// src/platform/platform_web_world.cpp and keeps every rule of a bundle and of
// a picture itself;
// the page (shell.html) calls deflateRaw and inflateRaw, the workshop zip.
import { deflateSync, inflateSync, unzipSync, zipSync } from "fflate";
import { decode, encode } from "fast-png";

// The members of a zip as its central directory states them; throws when it
// is no zip that can be read.
function listZip(bytes) {
  const members = [];
  unzipSync(bytes, {
    filter(file) {
      members.push({ name: file.name, size: file.originalSize });
      return false;
    },
  });
  return members;
}

// Member INDEX unpacked (a Uint8Array), or null when it cannot be.
function readZip(bytes, index) {
  let at = 0;
  let name = null;
  try {
    const files = unzipSync(bytes, {
      filter(file) {
        if (at++ !== index) return false;
        name = file.name;
        return true;
      },
    });
    return name === null ? null : files[name];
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

// The chunks of a PNG its samples come from, as libpng reads them: the
// header, a palette picture's palette, a tRNS where it means something and
// is whole, and the pixel data, up to IEND or the last whole chunk of a file
// cut short (with an IEND put after them). Every other ancillary chunk
// (colour management, text, ...) is left out unread, so that a damaged one
// changes nothing; an unknown critical chunk throws.
function samplesChunks(bytes, colourType) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const kept = [bytes.subarray(0, 8)];
  let entries = 0; // the palette's, once it has come
  let data = false; // pixel data has come
  // A tRNS libpng takes: before the pixel data, whole, of one grey or RGB
  // colour, or of no more alphas than the palette has entries.
  const transparency = (length, whole) => !data && whole() &&
    (colourType === 0 ? length === 2 : colourType === 2 ? length === 6
                      : colourType === 3 && length > 0 && length <= entries);
  for (let at = 8; at + 12 <= bytes.length;) {
    const length = view.getUint32(at);
    if (length > 0x7fffffff) throw new Error("PNG unsigned integer out of range");
    if (at + 12 + length > bytes.length) break;
    const chunk = bytes.subarray(at, at + 12 + length);
    const type = String.fromCharCode(...chunk.subarray(4, 8));
    at += 12 + length;
    if (type === "IEND") break;
    const whole = () => crc32(chunk.subarray(4, 8 + length)) === view.getUint32(at - 4);
    if (type === "IHDR" || type === "IDAT" || (type === "PLTE" && colourType === 3) ||
        (type === "tRNS" && transparency(length, whole))) {
      kept.push(chunk);
      if (type === "PLTE") entries = length / 3;
      if (type === "IDAT") data = true;
    } else if ((chunk[4] & 0x20) === 0 && type !== "PLTE") {
      throw new Error(`${type}: unknown critical chunk`);
    }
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
  const png = decode(samplesChunks(bytes, colourType), { checkCrc: true });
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
// throws on what is no raw deflate.
function deflateRaw(bytes) {
  return deflateSync(bytes, { level: 9 });
}

function inflateRaw(bytes) {
  return inflateSync(bytes);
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
