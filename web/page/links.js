// links.js: walks and worlds as links. A walk to play is a recording (a key
// script, whose frame rate line the program reads); the address's #walk=W
// holds one (W the script raw-deflated, in base64url without padding), with
// &frame=N to start paused there, and
// #world=B the world it walks (B the .raywalk's bytes in base64url, which
// the program decodes).
import { kKeyScriptMaxBytes } from "../contract.js";
import { fragment } from "./address.js";

export function toBase64Url(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// A walk to play: SCRIPT, told as NAME in messages.
export function walkOf(script, name) {
  return { script, name, frame: null };
}

// The address's walk (null: none; { unreadable: true }: one that cannot be
// read). A link's walk is inflated no further than one byte past a key
// script's most: past it the program is given that one byte more, and refuses
// it as too long with the native message and status, never the whole of it.
export function walkFromAddress() {
  const link = fragment("walk");
  if (link === null) return null;
  try {
    const bytes = fromBase64Url(link);
    if (bytes && bytes.length > 0) {
      const script = raywalkCodecs.inflateRaw(bytes, kKeyScriptMaxBytes);
      const linked = walkOf(script.length > kKeyScriptMaxBytes ? new TextDecoder().decode(script)
          : new TextDecoder("utf-8", { fatal: true }).decode(script), "#walk=");
      linked.frame = fragment("frame");
      return linked;
    }
  } catch {
    // not raw deflate, or not text
  }
  return { unreadable: true };
}

// The address's world (null: the built-in one).
export function worldFromAddress() {
  const link = fragment("world");
  return link === null ? null : { label: "#world=", link };
}

// A world's link text (#world=B's B), or null for the built-in one.
export function worldLinkOf(world) {
  return world === null ? null : world.link !== undefined ? world.link : toBase64Url(world.bytes);
}

// The program's test settings for PLAYED, watched: from its start, or unseen
// up to a frame (the link's &frame=N, paused there; RESUME, a walk run again
// to go back).
export function watchedWalk(played, resume) {
  const at = resume ? String(resume.frame) : played.frame;
  return { keys: played.script, passes: null, name: played.name, watch: "1",
           frame: at, paused: resume ? (resume.paused ? "1" : "0") : null,
           speed: resume ? String(resume.speed) : null };
}
