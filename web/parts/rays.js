// rays.js: the page's map panel (X, or its button): the walk seen from above
// with the 320 rays of the frame on the canvas, and any one screen column
// taken apart, its casting stepped through line by line on the map.
//
// Every number is the engine's own, read from the program's module
// (tools/page_map.cpp) while the program waits for the browser: the view of
// the frame on the canvas, the frame caster's cast of it, one column's walks
// through the casters and its strip as the renderer draws it. Nothing here
// computes what the engine computes; the map and the lines are only drawn.
//
// The page (page/walk.js) tells the panel of its program: begin (a new run),
// memory (its memory), turn (each time the program waits for the browser),
// shown (the picture shown or not) and toggle (the X key the program did not
// get). window.raywalkRays.state() is what the browser tests read.
"use strict";
// The layouts of the module's tables (page_map.cpp) and the world's sizes.
import {
  kCastFields, kCasterFields, kColumnFields, kColumns, kColumnXCaster, kFarthestDistance as kFarthest,
  kFullTurn, kMapSide, kMapSpan as kSpan, kMaxCrossings, kScreenHeight, kShownFields as kShown,
  kWalkFields,
} from "../contract.js";
import { parts, settingsPanel } from "./settings.js";

export const rays = (function () {
  const kHistory = 4096;
  const kMaxWalk = 2 * kMaxCrossings;

  let module = null; // the running program, while it shows its picture
  let memory = null; // its memory (which never grows)
  let hearsKeys = true; // the program hears the document's keys (and X never reaches it)
  let live = false; // the program shows its picture
  let running = false; // and has waited for the browser once (its functions are there)
  let open = new URLSearchParams(window.location.search).get("map") === "1";
  let view = null; // the view of the frame drawn on the map
  let entries = null; // its cast, column by column
  let rays = null;
  let colours = null;
  let cells = null;
  let selected = 160;
  let detail = null;
  let walk = null;
  let stepping = null; // the step-through: { walk, detail, at } (at: lines shown)
  let drawQueued = false;
  let lastFrame = -1;
  const history = [];

  // ---------------------------------------------------------- the panel's elements
  const style = document.createElement("style");
  style.textContent = `
  #rays-toggle { font-size: 14px; padding: 4px 12px; }
  #rays-toggle kbd { color: inherit; border-color: #888; }
  /* Open, the panel takes its room from the picture's (page/style.css's --room-width and
     --room-height): beside it, or below it on a narrow screen in portrait, there above
     the buttons on a touch screen; it never covers the picture or the buttons. */
  :root { --rays-width: 430px; }
  #rays { position: fixed; top: 0; right: 0; bottom: 0; width: var(--rays-width);
          box-sizing: border-box; overflow-y: auto; padding: 10px 12px; background: #161618;
          border-left: 1px solid #333; color: #ccc; z-index: 5;
          font: 13px/1.4 system-ui, sans-serif; }
  body.rays-open main { margin-right: var(--rays-width); }
  body.rays-open { --room-width: calc(100vw - var(--rays-width) - 16px); }
  body.rays-open #controls .side {
    right: calc(var(--rays-width) + 12px + env(safe-area-inset-right)); }
  #rays h2 { font-size: 15px; margin: 0 0 6px; color: #fff; display: flex;
             justify-content: space-between; align-items: center; }
  #rays-map { display: block; width: 100%; aspect-ratio: 1; background: #0b0b0d;
              image-rendering: auto; }
  #rays-view { margin: 6px 0; font-family: ui-monospace, monospace; font-size: 12px; }
  #rays-bar { display: flex; gap: 6px; align-items: center; margin: 6px 0; flex-wrap: wrap; }
  #rays-bar button { min-width: 32px; }
  #rays-detail { width: 100%; border-collapse: collapse; font-size: 12px; }
  #rays-detail th { text-align: left; vertical-align: top; color: #999; font-weight: normal;
                    padding: 2px 8px 2px 0; white-space: nowrap; }
  #rays-detail td { font-family: ui-monospace, monospace; padding: 2px 0; }
  #rays-steps { margin: 6px 0 0; padding-left: 22px; font: 12px/1.35 ui-monospace, monospace;
                max-height: 160px; overflow-y: auto; }
  #rays-steps li.hit { color: #ffd75a; }
  #rays-outline { position: absolute; pointer-events: none; box-sizing: border-box;
                  border: 1px solid #4ff; box-shadow: 0 0 0 1px #000; }
  .rays-note { color: #888; }
  @media (max-width: 900px) and (orientation: landscape) {
    :root { --rays-width: 40vw; }
    #rays-map { width: min(100%, 80vh); margin: 0 auto; }
  }
  @media (max-width: 900px) and (orientation: portrait) {
    #rays { left: 0; width: auto; top: auto; bottom: var(--touch-room); height: 36vh;
            border-left: 0; border-top: 1px solid #333; }
    body.rays-open main { margin-right: 0; }
    body.rays-open { --room-width: calc(100vw - 16px);
                     --room-height: calc(64vh - 24px - var(--touch-room)); }
    body.rays-open #controls .side { right: calc(12px + env(safe-area-inset-right)); }
    #rays-map { width: min(100%, 26vh); margin: 0 auto; }
  }`;
  document.head.appendChild(style);

  const screen = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  const toggleButton = document.createElement("button");
  toggleButton.id = "rays-toggle";
  toggleButton.type = "button";
  toggleButton.setAttribute("aria-controls", "rays");
  toggleButton.innerHTML = "The map and its rays <kbd>X</kbd>";
  screen.insertAdjacentElement("afterend", toggleButton);

  const panel = document.createElement("aside");
  panel.id = "rays";
  panel.hidden = true;
  panel.setAttribute("aria-label", "The map and the rays of the frame");
  panel.innerHTML = `
    <h2>The map and the rays of the frame <button type="button" id="rays-close"
        aria-label="Close the map">&times;</button></h2>
    <canvas id="rays-map" width="640" height="640" role="img"
            aria-label="The map from above with the rays of the frame"></canvas>
    <div id="rays-view"></div>
    <div id="rays-bar">
      <button type="button" id="rays-left" aria-label="The column to the left">&#9664;</button>
      <span id="rays-column">column 160</span>
      <button type="button" id="rays-right" aria-label="The column to the right">&#9654;</button>
      <button type="button" id="rays-step">Step through</button>
      <label>zoom <select id="rays-zoom">
        <option value="1">whole map</option><option value="2">2&times;</option>
        <option value="4" selected>4&times;</option><option value="8">8&times;</option>
      </select></label>
    </div>
    <table id="rays-detail"></table>
    <ol id="rays-steps" hidden></ol>
    <p class="rays-note">Hover over or tap a column of the picture to take it apart.</p>`;
  document.body.appendChild(panel);
  const outline = document.createElement("div");
  outline.id = "rays-outline";
  outline.hidden = true;
  screen.appendChild(outline);

  const mapCanvas = panel.querySelector("#rays-map");
  const map = mapCanvas.getContext("2d");
  const viewLine = panel.querySelector("#rays-view");
  const columnLabel = panel.querySelector("#rays-column");
  const stepButton = panel.querySelector("#rays-step");
  const detailTable = panel.querySelector("#rays-detail");
  const stepList = panel.querySelector("#rays-steps");
  const zoomSelect = panel.querySelector("#rays-zoom");

  // ---------------------------------------------------------- numbers as the tools print them
  // A 16.16 value in world units, exactly (raywalk-map's form).
  function fixed(value) {
    const negative = value < 0;
    let magnitude = Math.abs(value);
    let text = (negative ? "-" : "") + Math.floor(magnitude / 65536);
    let fraction = magnitude % 65536;
    if (fraction !== 0) {
      text += ".";
      while (fraction !== 0) {
        fraction *= 10;
        text += Math.floor(fraction / 65536);
        fraction %= 65536;
      }
    }
    return text;
  }
  const degrees = (angle) => (angle * 360 / kFullTurn).toFixed(4);
  const linesName = (lines) => (lines === 1 ? "x" : lines === 2 ? "y" : "-");
  const unsigned = (value) => value >>> 0;

  // ---------------------------------------------------------- reading the module
  function table(pointer, count) {
    return Array.from(new Int32Array(memory.buffer, pointer, count));
  }

  function follow(on) {
    if (!module || !live || !running) return null;
    const pointer = module._RaywalkMapFollow(on ? 1 : 0);
    return pointer ? table(pointer, kShown) : null;
  }

  // The view of the frame on the canvas, noted in the history when it is new.
  function noteView() {
    const shown = follow(true);
    if (!shown || shown[0] === 0) return null;
    const [, frame, x, y, angle, darkness] = shown;
    if (frame !== lastFrame) {
      lastFrame = frame;
      history.push({ frame, x, y, angle, darkness });
      if (history.length > kHistory) history.splice(0, history.length - kHistory);
    }
    return { frame, x, y, angle, darkness };
  }

  function readCast() {
    const pointer = module._RaywalkMapCast();
    if (!pointer) return false;
    const values = table(pointer, kColumns * kCastFields);
    entries = [];
    for (let i = 0; i < kColumns; i++) {
      const v = values.slice(i * kCastFields, (i + 1) * kCastFields);
      entries.push({ wall: v[0], texColumn: v[1], distIndex: v[2], angle: v[3], lines: v[4],
                     byte: v[5], length: v[6], hitX: v[7], hitY: v[8], corrected: unsigned(v[9]) });
    }
    return true;
  }

  function readCaster(v, at) {
    return { cast: v[at] === 1, byte: v[at + 1], line: v[at + 2], cross: v[at + 3],
             length: v[at + 4], corrected: unsigned(v[at + 5]), cellColumn: v[at + 6],
             cellRow: v[at + 7] };
  }

  function readColumn(i) {
    const pointer = module._RaywalkMapColumn(i);
    if (!pointer) return null;
    const v = table(pointer, kColumnFields);
    const column = { column: v[0], angle: v[1], x: v[2], y: v[3], viewAngle: v[4], darkness: v[5],
                     lines: v[6], corrected: unsigned(v[7]), distIndex: v[8], wall: v[9],
                     texColumn: v[10], textured: v[11] === 1, height: v[12], step: v[13],
                     top: v[14], rows: v[15], firstTexel: v[16], lastTexel: v[17], shade: v[18],
                     lowering: v[19], darkened: v[20], xCaster: readCaster(v, kColumnXCaster),
                     yCaster: readCaster(v, kColumnXCaster + kCasterFields) };
    const walkPointer = module._RaywalkMapWalk();
    const count = new Int32Array(memory.buffer, walkPointer, 1)[0];
    const steps = table(walkPointer + 4, Math.min(count, kMaxWalk) * kWalkFields);
    walk = [];
    for (let k = 0; k < steps.length; k += kWalkFields) {
      walk.push({ lines: steps[k], line: steps[k + 1], cross: steps[k + 2], index: steps[k + 3],
                  byte: steps[k + 4] });
    }
    return column;
  }

  function readMap() {
    const pointer = module._RaywalkMapCells();
    if (!pointer) return false;
    cells = new Uint8Array(memory.buffer.slice(pointer, pointer + kMapSide * kMapSide));
    const colourPointer = module._RaywalkMapColours();
    colours = table(colourPointer, 17).map((c) =>
      c < 0 ? "#ff00ff" : "#" + c.toString(16).padStart(6, "0"));
    return true;
  }

  // ---------------------------------------------------------- the rays
  function direction(angle) {
    const theta = angle * 2 * Math.PI / kFullTurn;
    return [Math.cos(theta), Math.sin(theta)];
  }

  // Where a ray that met no wall leaves the map.
  function mapEdge(x, y, angle) {
    const [dx, dy] = direction(angle);
    let t = Infinity;
    if (dx > 1e-9) t = Math.min(t, (kSpan - x) / dx);
    if (dx < -1e-9) t = Math.min(t, -x / dx);
    if (dy > 1e-9) t = Math.min(t, (kSpan - y) / dy);
    if (dy < -1e-9) t = Math.min(t, -y / dy);
    return [x + dx * t, y + dy * t];
  }

  function makeRays() {
    rays = entries.map((entry) => {
      if (entry.lines === 0) {
        const [x1, y1] = mapEdge(view.x, view.y, entry.angle);
        return { x1, y1, faint: true, hit: false };
      }
      return { x1: entry.hitX / 65536, y1: entry.hitY / 65536,
               faint: entry.corrected > kFarthest, hit: true };
    });
  }

  // ---------------------------------------------------------- drawing
  function transform() {
    const zoom = Number(zoomSelect.value);
    const k = mapCanvas.width / kSpan * zoom;
    let tx = 0;
    let ty = 0;
    if (zoom > 1 && view) {
      const half = mapCanvas.width / 2;
      const clamp = (v) => Math.min(0, Math.max(mapCanvas.width - kSpan * k, v));
      tx = clamp(half - view.x * k);
      ty = clamp(half - view.y * k);
    }
    return { k, tx, ty };
  }

  function strokeCell(column, row, colour, width, k) {
    map.strokeStyle = colour;
    map.lineWidth = width / k;
    map.strokeRect(column * 64, row * 64, 64, 64);
  }

  // The map's cells, a pixel each (open floor dark, each wall its texture's
  // colour), drawn once a run.
  let cellCanvas = null;
  function cellPicture() {
    if (cellCanvas) return cellCanvas;
    cellCanvas = document.createElement("canvas");
    cellCanvas.width = cellCanvas.height = kMapSide;
    const picture = cellCanvas.getContext("2d");
    picture.fillStyle = "#26262b";
    picture.fillRect(0, 0, kMapSide, kMapSide);
    for (let row = 0; row < kMapSide; row++) {
      for (let column = 0; column < kMapSide; column++) {
        const value = cells[row * kMapSide + column];
        if (value === 0) continue;
        picture.fillStyle = colours[value & 63] || "#ff00ff";
        picture.fillRect(column, row, 1, 1);
      }
    }
    return cellCanvas;
  }

  function drawMap() {
    const { k, tx, ty } = transform();
    map.setTransform(1, 0, 0, 1, 0, 0);
    map.fillStyle = "#0b0b0d";
    map.fillRect(0, 0, mapCanvas.width, mapCanvas.height);
    if (!cells || !view) return;
    map.setTransform(k, 0, 0, k, tx, ty);
    map.imageSmoothingEnabled = false;
    map.drawImage(cellPicture(), 0, 0, kSpan, kSpan);
    // The grid lines the casters walk, where a cell is big enough to show them.
    if (k * 64 >= 6) {
      map.strokeStyle = "rgba(255, 255, 255, 0.08)";
      map.lineWidth = 1 / k;
      map.beginPath();
      for (let line = 0; line <= kSpan; line += 64) {
        map.moveTo(line, 0);
        map.lineTo(line, kSpan);
        map.moveTo(0, line);
        map.lineTo(kSpan, line);
      }
      map.stroke();
    }
    // The rays: fainter where they met no wall or the wall lies beyond the farthest distance.
    for (const faint of [true, false]) {
      map.strokeStyle = faint ? "rgba(255, 236, 64, 0.12)" : "rgba(255, 236, 64, 0.4)";
      map.lineWidth = 1 / k;
      map.beginPath();
      for (const ray of rays) {
        if (ray.faint !== faint) continue;
        map.moveTo(view.x, view.y);
        map.lineTo(ray.x1, ray.y1);
      }
      map.stroke();
    }
    // The player's cell, position and heading.
    strokeCell(view.x >> 6, view.y >> 6, "#4cf", 1.5, k);
    const [dx, dy] = direction(view.angle);
    map.strokeStyle = "#fff";
    map.lineWidth = 2 / k;
    map.beginPath();
    map.moveTo(view.x, view.y);
    map.lineTo(view.x + dx * 12 / k, view.y + dy * 12 / k);
    map.stroke();
    map.fillStyle = "#f44";
    map.beginPath();
    map.arc(view.x, view.y, 3.5 / k, 0, 2 * Math.PI);
    map.fill();
    drawSelected(k);
  }

  function drawSelected(k) {
    if (!detail || !rays) return;
    const origin = stepping ? stepping.detail : detail;
    if (stepping) {
      drawSteps(k);
      return;
    }
    const ray = rays[selected];
    map.strokeStyle = "#4ff";
    map.lineWidth = 2 / k;
    map.beginPath();
    map.moveTo(origin.x, origin.y);
    map.lineTo(ray.x1, ray.y1);
    map.stroke();
    const caster = detail.lines === 1 ? detail.xCaster : detail.lines === 2 ? detail.yCaster : null;
    if (caster && caster.cellColumn >= 0) strokeCell(caster.cellColumn, caster.cellRow, "#4ff", 2, k);
  }

  // The point of a line crossing, in world units.
  function crossingPoint(step) {
    return step.lines === 1 ? [step.line, step.cross / 65536] : [step.cross / 65536, step.line];
  }

  // The segment a crossing read: 64 units of its line, within one cell row or column.
  function segment(step) {
    const along = Math.floor(step.cross / 65536 / 64) * 64;
    return step.lines === 1 ? [step.line, along, step.line, along + 64]
                            : [along, step.line, along + 64, step.line];
  }

  function drawSteps(k) {
    const { detail: d, walk: steps, at } = stepping;
    const far = mapEdge(d.x, d.y, d.angle);
    map.strokeStyle = "rgba(68, 255, 255, 0.35)";
    map.lineWidth = 1 / k;
    map.beginPath();
    map.moveTo(d.x, d.y);
    map.lineTo(far[0], far[1]);
    map.stroke();
    for (let s = 0; s < Math.min(at, steps.length); s++) {
      const step = steps[s];
      const [x, y] = crossingPoint(step);
      const [sx0, sy0, sx1, sy1] = segment(step);
      const current = s === at - 1;
      map.strokeStyle = step.byte !== 0 ? "#f55" : current ? "#6f6" : "rgba(102, 255, 102, 0.5)";
      map.lineWidth = (current ? 3 : 2) / k;
      map.beginPath();
      map.moveTo(sx0, sy0);
      map.lineTo(sx1, sy1);
      map.stroke();
      map.fillStyle = step.lines === 1 ? "#f9f" : "#9cf";
      map.beginPath();
      map.arc(x, y, (current ? 3.5 : 2.5) / k, 0, 2 * Math.PI);
      map.fill();
    }
    if (at > steps.length) {
      // The end: the column's hit, as the frame caster chose it.
      const entry = stepping.entry;
      if (entry.lines !== 0) {
        map.strokeStyle = "#ffd75a";
        map.lineWidth = 2 / k;
        map.beginPath();
        map.moveTo(d.x, d.y);
        map.lineTo(entry.hitX / 65536, entry.hitY / 65536);
        map.stroke();
      }
    }
  }

  // ---------------------------------------------------------- the numbers
  function casterText(name, c) {
    if (!c.cast) {
      return `not cast: the ray runs along the ${name === "x" ? "y" : "x"}-axis`;
    }
    if (c.byte === 0) return "no wall before the ray leaves the map";
    const point = name === "x" ? `(${c.line}, ${fixed(c.cross)})` : `(${fixed(c.cross)}, ${c.line})`;
    const cell = c.cellColumn >= 0 ? `cell (${c.cellColumn}, ${c.cellRow})` : "off the map";
    return `${name}-line ${c.line}: wall byte ${c.byte}, ${cell}, point ${point}, ` +
           `length ${c.length} (distance ${c.corrected})`;
  }

  function whyText(d) {
    const x = d.xCaster;
    const y = d.yCaster;
    const xHit = x.cast && x.byte !== 0;
    const yHit = y.cast && y.byte !== 0;
    if (d.lines === 0) return "neither: the ray leaves the map (ceiling and floor only)";
    if (xHit && yHit) {
      const a = unsigned(x.length);
      const b = unsigned(y.length);
      const note = x.length < 0 || y.length < 0 ? " (lengths compared unsigned)" : "";
      if (d.lines === 1) {
        return a === b ? `x-line: equal lengths ${a}, the x-line hit stays`
                       : `x-line: nearer, ${a} < ${b}${note}`;
      }
      return `y-line: nearer, ${b} < ${a}${note}`;
    }
    if (d.lines === 1) return y.cast ? "x-line: the only hit" : "x-line: the only caster cast";
    return x.cast ? "y-line: the only hit" : "y-line: the only caster cast";
  }

  function row(name, value, key) {
    const tr = document.createElement("tr");
    const th = document.createElement("th");
    th.textContent = name;
    const td = document.createElement("td");
    td.textContent = value;
    td.dataset.key = key;
    tr.append(th, td);
    return tr;
  }

  function showDetail() {
    columnLabel.textContent = `column ${selected}`;
    detailTable.replaceChildren();
    outline.hidden = !open || !detail;
    if (!detail) return;
    const d = detail;
    const entry = entries[selected];
    const bottom = d.top + d.rows - 1;
    const cut = d.height > kScreenHeight ? `, cut to the screen (from texel row ${d.firstTexel} to ${d.lastTexel})` : "";
    detailTable.append(
      row("ray", `angle ${d.angle} (${degrees(d.angle)}\u00b0)`, "angle"),
      row("x-lines", casterText("x", d.xCaster), "x"),
      row("y-lines", casterText("y", d.yCaster), "y"),
      row("chosen", whyText(d), "chosen"),
      row("hit point", d.lines === 0 ? "none" : `(${fixed(entry.hitX)}, ${fixed(entry.hitY)})`, "hit"),
      row("distance index", `${d.corrected} corrected, held to 10..2047: ${d.distIndex}`, "distance"),
      row("slice", `height ${d.height} (wallHeight[${d.distIndex}]), screen rows ${d.top}..${bottom}${cut}`,
          "slice"),
      row("texture", d.wall === 0 ? "none (no wall)"
                                  : `wall ${d.wall}${d.textured ? "" : " (no texture)"}, ` +
                                    `texture column ${d.texColumn}`, "texture"),
      row("shade", `${d.shade} at darkness ${d.darkness}, lowering ${d.lowering}`, "shade"),
      row("darkened", d.textured ? `${d.darkened} of the ${d.rows} texels drawn` : "nothing drawn",
          "darkened"));
    placeOutline();
  }

  function placeOutline() {
    if (!detail || !open || canvas.clientWidth === 0) {
      outline.hidden = true;
      return;
    }
    const c = canvas.getBoundingClientRect();
    const s = screen.getBoundingClientRect();
    const w = c.width / kColumns;
    const h = c.height / kScreenHeight;
    const rows = detail.textured ? detail.rows : kScreenHeight;
    const top = detail.textured ? detail.top : 0;
    outline.style.left = `${c.left - s.left + selected * w - 1}px`;
    outline.style.width = `${Math.max(w, 1) + 2}px`;
    outline.style.top = `${c.top - s.top + top * h}px`;
    outline.style.height = `${rows * h}px`;
    outline.hidden = false;
  }

  function stepText(step) {
    const grid = step.lines === 1 ? "xzWalls" : "yzWalls";
    const where = step.lines === 1 ? `x-line ${step.line} at y ${fixed(step.cross)}`
                                   : `y-line ${step.line} at x ${fixed(step.cross)}`;
    return `${where}: ${grid}[${step.index}] = ${step.byte}${step.byte !== 0 ? ", a wall" : ""}`;
  }

  function showSteps() {
    stepList.hidden = !stepping;
    if (!stepping) {
      stepButton.textContent = "Step through";
      return;
    }
    const { walk: steps, at, entry } = stepping;
    stepList.replaceChildren();
    for (let s = 0; s < Math.min(at, steps.length); s++) {
      const li = document.createElement("li");
      li.textContent = stepText(steps[s]);
      stepList.append(li);
    }
    if (at > steps.length) {
      const li = document.createElement("li");
      li.className = "hit";
      li.textContent = entry.lines === 0 ? "hit: none, the ray leaves the map"
                                         : `hit: ${linesName(entry.lines)}-line at ` +
                                           `(${fixed(entry.hitX)}, ${fixed(entry.hitY)}), chosen`;
      stepList.append(li);
    }
    stepList.scrollTop = stepList.scrollHeight;
    stepButton.textContent = at > steps.length ? "Step through again" : "Next line";
  }

  function showView() {
    if (!view) {
      viewLine.textContent = "No frame yet.";
      return;
    }
    viewLine.textContent = `frame ${view.frame}: cell (${view.x >> 6}, ${view.y >> 6}), ` +
                           `position (${view.x}, ${view.y}), facing ${view.angle} ` +
                           `(${degrees(view.angle)}\u00b0), darkness ${view.darkness}`;
  }

  // ---------------------------------------------------------- following the walk
  // The frame on the canvas cast again and drawn, at most once a display frame.
  // A view seen again (a walk standing still) is only renumbered.
  const sameView = (a, b) =>
    a.x === b.x && a.y === b.y && a.angle === b.angle && a.darkness === b.darkness;
  function refresh() {
    drawQueued = false;
    if (!open || !module || !live || !running) return;
    const shown = noteView();
    if (!shown) return;
    if (!cells && !readMap()) return;
    if (view && entries && sameView(view, shown)) {
      view = shown;
      showView();
      return;
    }
    view = shown;
    if (!readCast()) return;
    makeRays();
    detail = readColumn(selected);
    drawMap();
    showView();
    showDetail();
  }

  function queueRefresh() {
    if (drawQueued || !open) return;
    drawQueued = true;
    requestAnimationFrame(refresh);
  }

  function setOpen(value) {
    open = value;
    panel.hidden = !open || !live;
    const wasOpen = document.body.classList.contains("rays-open");
    document.body.classList.toggle("rays-open", open && live);
    // The picture's room changed: whole-number scaling measures it again.
    if (wasOpen !== (open && live)) {
      for (const part of parts) part.layout?.();
      placeOutline();
    }
    toggleButton.setAttribute("aria-pressed", open ? "true" : "false");
    if (!open) {
      stepping = null;
      showSteps();
      outline.hidden = true;
      follow(false);
    } else {
      queueRefresh();
    }
  }

  function select(column) {
    const next = Math.max(0, Math.min(kColumns - 1, column));
    if (next !== selected) {
      selected = next;
      stepping = null;
      showSteps();
    }
    if (module && live && running && entries) {
      detail = readColumn(selected);
      drawMap();
      showDetail();
    }
  }

  function step() {
    if (!detail || !walk) return;
    if (!stepping || stepping.at > stepping.walk.length) {
      stepping = { detail, walk, entry: entries[selected], at: 1 };
    } else {
      stepping.at += 1;
    }
    drawMap();
    showSteps();
  }

  // ---------------------------------------------------------- the page's events
  toggleButton.addEventListener("click", () => {
    toggleButton.blur();
    setOpen(!open);
  });
  panel.querySelector("#rays-close").addEventListener("click", () => setOpen(false));
  panel.querySelector("#rays-left").addEventListener("click", () => select(selected - 1));
  panel.querySelector("#rays-right").addEventListener("click", () => select(selected + 1));
  stepButton.addEventListener("click", step);
  zoomSelect.addEventListener("change", () => {
    zoomSelect.blur();
    drawMap();
  });
  // Buttons of the panel give the focus back, so that the walk's keys go on working.
  for (const button of panel.querySelectorAll("button")) {
    button.addEventListener("mouseup", () => button.blur());
  }
  function columnAt(event) {
    const rect = canvas.getBoundingClientRect();
    return Math.floor((event.clientX - rect.left) * kColumns / rect.width);
  }
  canvas.addEventListener("pointermove", (event) => {
    if (open && event.pointerType === "mouse") select(columnAt(event));
  });
  canvas.addEventListener("pointerdown", (event) => {
    if (open) select(columnAt(event));
  });
  window.addEventListener("resize", placeOutline);
  // X, where the program does not hear the document's keys (a walk played or scripted).
  document.addEventListener("keydown", (event) => {
    if (event.code !== "KeyX" || event.repeat || event.ctrlKey || event.metaKey || event.altKey ||
        !live || hearsKeys || !settingsPanel.mapKeyFree() ||
        /^(INPUT|TEXTAREA|SELECT)$/.test(event.target.tagName)) {
      return;
    }
    setOpen(!open);
  });

  return {
    // A new run of the program; `keys`: whether it hears the document's keys.
    begin(runModule, keys) {
      module = runModule;
      running = false;
      hearsKeys = keys;
      view = null;
      entries = null;
      rays = null;
      cells = null;
      cellCanvas = null;
      colours = null;
      detail = null;
      stepping = null;
      lastFrame = -1;
      history.length = 0;
      showSteps();
    },
    memory(heap) {
      memory = heap;
    },
    // The program waits for the browser: the frame on the canvas is complete.
    turn() {
      running = true;
      if (!open || !live) return;
      noteView();
      queueRefresh();
    },
    // The picture is shown (the program in graphics mode) or not (text mode,
    // its end): the panel reads the program only while it is shown.
    shown(graphics) {
      live = graphics;
      setOpen(open);
      if (!graphics) outline.hidden = true;
    },
    toggle() {
      setOpen(!open);
    },
    select,
    step,
    state() {
      return { open, live, view, selected, entries, rays, detail, walk,
               stepping: stepping ? { at: stepping.at, walk: stepping.walk } : null,
               history: history.slice(),
               text: Object.fromEntries(Array.from(detailTable.querySelectorAll("td"),
                                                   (td) => [td.dataset.key, td.textContent])),
               steps: Array.from(stepList.querySelectorAll("li"), (li) => li.textContent) };
    },
  };
})();
// For the tests: the panel's state.
window.raywalkRays = rays;
