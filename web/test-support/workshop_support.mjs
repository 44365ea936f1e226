// workshop_support.mjs: what the workshop's browser tests share: the workshop
// opened in a tab, the pointer on its cells, its map and live view, and
// raywalk-map frame for the same view.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import * as support from "./support.mjs";

export const mapTool = path.join(path.dirname(support.replayPath), "raywalk-map");
export const kSide = 64;

// The workshop in a tab of SESSION (support.useBrowser) with nothing kept in
// the browser, ready, at 10 pixels a cell (on a large screen unless VIEWPORT
// gives another).
export async function openWorkshop(session, query = {}, { touch = false, viewport = null } = {}) {
  const page = await session.newPage({
    viewport: viewport || { width: 1500, height: 1000, hasTouch: touch } });
  const url = support.withQuery(session.url, query) + "#make";
  await page.goto(url);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
  return page;
}

// Does what `action` does and waits for the live view to be drawn after it.
export async function drawnAfter(page, action) {
  const drawn = await page.evaluate(() => window.raywalkWorkshopDrawn || 0);
  await action();
  await page.waitForFunction((n) => (window.raywalkWorkshopDrawn || 0) > n, {}, drawn);
}

export async function cellPoint(page, column, row) {
  const box = await page.$eval("#ws-marks", (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / 64 };
  });
  return { x: box.left + (column + 0.5) * box.scale, y: box.top + (row + 0.5) * box.scale };
}

export async function drag(page, from, to) {
  const a = await cellPoint(page, ...from);
  const b = await cellPoint(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 8 });
  await page.mouse.up();
}

export async function click(page, column, row) {
  const p = await cellPoint(page, column, row);
  await page.mouse.click(p.x, p.y);
}

export const cellsOf = (page) => page.evaluate(() => window.raywalkWorkshop.cells());
export const at = (cells, column, row) => cells[column + row * kSide];
export function room() {
  const cells = new Array(kSide * kSide).fill(0);
  for (let i = 0; i < kSide; ++i) {
    cells[i] = cells[i + 63 * kSide] = cells[i * kSide] = cells[i * kSide + 63] = 1;
  }
  return cells;
}
export async function setWorld(page, cells, view = { x: 96, y: 96, angle: 0 }, darkness = 0) {
  await drawnAfter(page, () => page.evaluate((c, v, d) => window.raywalkWorkshop.set(c, v, d),
                                             cells, view, darkness));
}

// raywalk-map frame of CELLS (as the workshop's world.map) on the data set
// DATA, its RGB rows' SHA-256.
export function nativeFrame(mapText, view, darkness, data = support.dataDir) {
  const dir = support.temporaryDirectory();
  fs.writeFileSync(path.join(dir, "world.map"), mapText);
  const out = path.join(dir, "frame.png");
  const run = spawnSync(mapTool, ["frame", path.join(dir, "world.map"), out, "--view",
                                  `${view.x},${view.y},${view.angle}`, "--darkness",
                                  String(darkness), "--data", data],
                        { encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  const hash = support.sha256(support.pngRows(out));
  fs.rmSync(dir, { recursive: true, force: true });
  return hash;
}

export async function viewHash(page) {
  const rgb = await page.$eval("#ws-view", (canvas) => {
    const pixels = canvas.getContext("2d").getImageData(0, 0, 320, 200).data;
    const out = [];
    for (let i = 0; i < pixels.length; i += 4) out.push(pixels[i], pixels[i + 1], pixels[i + 2]);
    return out;
  });
  return support.sha256(Buffer.from(rgb));
}
