// codecs.mjs: the zip and PNG codecs beneath the page's worlds, and the raw
// deflate of its links to walks (#walk=), from npm (fflate, fast-png), bundled
// into the page at build time as the global raywalkCodecs. The program
// (tools/world/bundle_web.cpp) calls the first through
// src/platform/platform_web_world.cpp and keeps every rule of a bundle itself;
// the page (shell.html) calls deflateRaw and inflateRaw, the workshop zip.
import { deflateSync, inflateSync, unzipSync, zipSync } from "fflate";
import { decode } from "fast-png";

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

// An 8-bit indexed PNG: { result: "read", width, height, palette (RGB bytes),
// indices }, or { result: "not-indexed" } for any other kind of PNG, or
// { result: "unreadable" }. The kind is taken from the header before the
// pixels are decoded, and a picture of more pixels than MAXPIXELS comes back
// with its size alone, as the native reader does.
function decodePng(bytes, maxPixels) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  const header = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 33 || signature.some((b, i) => bytes[i] !== b) ||
      String.fromCharCode(...bytes.subarray(12, 16)) !== "IHDR") {
    return { result: "unreadable" };
  }
  const width = header.getUint32(16);
  const height = header.getUint32(20);
  if (bytes[24] !== 8 || bytes[25] !== 3) return { result: "not-indexed" };
  if (width * height > maxPixels) {
    return { result: "read", width, height, palette: new Uint8Array(0), indices: new Uint8Array(0) };
  }
  let png;
  try {
    png = decode(bytes, { checkCrc: true });
  } catch {
    return { result: "unreadable" };
  }
  if (!png.palette) return { result: "not-indexed" };
  const palette = new Uint8Array(png.palette.length * 3);
  png.palette.forEach((colour, i) => palette.set(colour.slice(0, 3), 3 * i));
  return { result: "read", width: png.width, height: png.height, palette,
           indices: new Uint8Array(png.data.buffer, png.data.byteOffset, png.data.length) };
}

// Raw DEFLATE (no zlib or gzip wrapping) of a Uint8Array, and back; inflateRaw
// throws on what is no raw deflate.
function deflateRaw(bytes) {
  return deflateSync(bytes, { level: 9 });
}

function inflateRaw(bytes) {
  return inflateSync(bytes);
}

// A zip of MEMBERS ([name, Uint8Array] in order), deflated, every member
// dated 1980-01-01 00:00 (the zip's earliest time, the same fields in every
// time zone): the workshop's worlds (web/workshop.js).
function zip(members) {
  const when = new Date(1980, 0, 1, 0, 0, 0);
  const files = {};
  for (const [name, bytes] of members) files[name] = [bytes, { level: 9, mtime: when }];
  return zipSync(files);
}

globalThis.raywalkCodecs = { listZip, readZip, decodePng, deflateRaw, inflateRaw, zip };
