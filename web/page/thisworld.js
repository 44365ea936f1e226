// thisworld.js: the world given to the page (a #world= link, a .raywalk
// dropped or picked) while it is walked: its name, and the file it came as,
// to save ("Save this world": its own bytes) or to make a world from in the
// workshop ("Make a world from this one", main.js: its map, palette and
// pictures opened there as a .raywalk is).
import { download, worldFileName } from "./download.js";
import { fromBase64Url } from "./links.js";

const bar = document.getElementById("this-world");
const status = document.getElementById("save-world-status");
let walked = null; // { label, bytes } or { label, link }

// The name its world.json gives, or "" where it gives none or cannot be read.
function nameOf(bytes) {
  try {
    const members = raywalkCodecs.listZip(bytes);
    const info = JSON.parse(new TextDecoder().decode(
        raywalkCodecs.readZip(bytes, members.findIndex((member) => member.name === "world.json"))));
    return typeof info.name === "string" ? info.name : "";
  } catch {
    return "";
  }
}

// The world walked as a file: { name, bytes } (named as it came, or by its
// name), or null where there is none or its link cannot be read.
export function thisWorldFile() {
  if (walked === null) return null;
  const bytes = walked.bytes || fromBase64Url(walked.link);
  if (!bytes) return null;
  const name = /\.raywalk$/i.test(walked.label) ? walked.label
      : worldFileName(nameOf(bytes) || "world");
  return new File([bytes], name, { type: "application/zip" });
}

// WORLD walked now (null: the built-in one, or a walk of the workshop's own,
// where there is nothing to offer).
export function offerWorld(world) {
  walked = world;
  bar.hidden = world === null;
  status.textContent = "";
  if (world === null) return;
  const bytes = world.bytes || fromBase64Url(world.link);
  document.getElementById("this-world-name").textContent = (bytes && nameOf(bytes)) || world.label;
}

document.getElementById("save-world").addEventListener("click", (event) => {
  event.target.blur();
  const file = thisWorldFile();
  if (!file) {
    status.textContent = " This world's link cannot be read: nothing to save.";
    return;
  }
  download(file, file.name);
  status.textContent = " Saved " + file.name + ".";
});
