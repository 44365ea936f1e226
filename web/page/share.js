// share.js: a walk that ended, shared and downloaded: the link to it (the
// page's own address, #walk=W, and the world's #world=B when it is not the
// page's own, a dropped world's file too), copied where the browser lets the
// page, and its recording as a .keys file.
import { download, fileName } from "./download.js";
import { toBase64Url, worldLinkOf } from "./links.js";
import { run } from "./walk.js";

const shareLink = document.getElementById("share-link");
const shareStatus = document.getElementById("share-status");
const utf8 = new TextEncoder();

function shareWalk() {
  const base = window.location.href.split(/[?#]/)[0];
  const walkLink = toBase64Url(raywalkCodecs.deflateRaw(utf8.encode(run.recording)));
  const worldLink = worldLinkOf(run.world);
  const link = base + "#walk=" + walkLink + (worldLink !== null ? "&world=" + worldLink : "");
  shareLink.value = link;
  shareLink.hidden = false;
  shareLink.select();
  const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject();
  copied.then(() => { shareStatus.textContent = "The link is copied."; },
              () => { shareStatus.textContent = "Copy the link below."; });
}
document.getElementById("share").addEventListener("click", (event) => {
  event.target.blur();
  shareWalk();
});
document.getElementById("download").addEventListener("click", (event) => {
  event.target.blur();
  download(new Blob([run.recording], { type: "text/plain" }), fileName(run.gif.ended, "keys"));
});
