// rays.js: the page's map panel (X, or its button): the walk seen from above
// with the rays of the frame on the canvas (every one, every 8th, every 32nd
// or only one column's), the legend of the map's marks, and any one screen
// column taken apart as a lesson from the player to the pixel (lesson.js),
// its marks on the map and on the picture; the frame drawn slowly, column by
// column; and the link that opens the panel at a column and a step
// (?map=1&column=…&step=…).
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
// The layouts of the module's tables (page_map.cpp) and the world's sizes.
import {
  kCastFields, kCasterFields, kColumnFields, kColumns, kColumnXCaster, kFarthestDistance as kFarthest,
  kFullTurn, kMapSide, kMapSpan as kSpan, kMaxCrossings, kScreenHeight, kShownFields as kShown,
  kStripFields, kWalkFields,
} from "../contract.js";
import { fragment } from "../page/address.js";
import * as lesson from "./lesson.js";
import * as words from "./lesson_words.js";
import { parts, settingsPanel } from "./settings.js";

export const rays = (function () {
  const kHistory = 4096;
  const kMaxWalk = 2 * kMaxCrossings;
  const kMarks = words.kMarks;
  // The lesson's part of the address: applied once, at the first frame.
  const linked = words.parseLessonQuery(window.location.search);

  let module = null; // the running program, while it shows its picture
  let memory = null; // its memory (which never grows)
  let hearsKeys = true; // the program hears the document's keys (and X never reaches it)
  let live = false; // the program shows its picture
  let running = false; // and has waited for the browser once (its functions are there)
  let open = linked.map;
  let view = null; // the view of the frame drawn on the map
  let entries = null; // its cast, column by column
  let rays = null;
  let colours = null;
  let cells = null;
  let selected = linked.column ?? 160;
  let linkPending = linked.map && linked.step !== null;
  let raysSubset = linked.rays ?? words.kDefaultRays;
  let detail = null;
  let walk = null;
  let strip = [];
  let palette = null;
  const textures = new Map(); // wall: its texture's 4096 palette indices
  let slow = null; // the frame drawn slowly: { at (the column drawn last), speed, last }
  let drawn = []; // the marks drawn on the map for the tests: { mark, x, y } in canvas pixels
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
  #rays-map { display: block; width: min(100%, 42vh); margin: 0 auto; aspect-ratio: 1;
              background: #0b0b0d; image-rendering: auto; }
  #rays-view { margin: 6px 0; font-family: ui-monospace, monospace; font-size: 12px; }
  #rays-bar, #rays-slow-bar, #rays-link-bar { display: flex; gap: 6px; align-items: center;
                                             margin: 6px 0; flex-wrap: wrap; }
  #rays-bar button { min-width: 32px; }
  #rays-link { flex: 1 1 100%; font: 12px ui-monospace, monospace; }
  #rays-mask { position: absolute; pointer-events: none; background: rgba(0, 0, 0, 0.82); }
  #rays-all summary { cursor: pointer; color: #aaa; font-size: 12px; }
  @media (pointer: coarse) {
    #rays :is(button:not(.lesson-number), select) { min-height: 44px; min-width: 44px; }
  }
  #rays-detail { width: 100%; border-collapse: collapse; font-size: 12px; }
  #rays-detail th { text-align: left; vertical-align: top; color: #999; font-weight: normal;
                    padding: 2px 8px 2px 0; white-space: nowrap; }
  #rays-detail td { font-family: ui-monospace, monospace; padding: 2px 0; }
  #rays-outline { position: absolute; pointer-events: none; box-sizing: border-box;
                  border: 1px solid #4ff; box-shadow: 0 0 0 1px #000; }
  .rays-note { color: #888; }
  @media (max-width: 900px) and (orientation: landscape) {
    :root { --rays-width: 40vw; }
    #rays-map { width: min(100%, 80vh); margin: 0 auto; }
  }
  /* A narrow screen in portrait: the panel follows the picture in the page, which
     scrolls; nothing in it scrolls on its own. Room below it for the buttons. */
  @media (max-width: 900px) and (orientation: portrait) {
    #rays { position: static; z-index: auto; width: 100%; max-width: 640px; overflow: visible;
            border-left: 0; border-top: 1px solid #333;
            padding-bottom: calc(12px + var(--touch-room)); }
    body.rays-open main { margin-right: 0; }
    body.rays-open { --room-width: calc(100vw - 16px); }
    body.rays-open #controls .side { right: calc(12px + env(safe-area-inset-right)); }
    body.rays-open.touch.walking main { padding-bottom: 12px; }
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
      <label>rays <select id="rays-subset">${words.kRaySubsets.map((r) =>
        `<option value="${r.value}">${r.words}</option>`).join("")}</select></label>
      <label>zoom <select id="rays-zoom">
        <option value="1">whole map</option><option value="2">2&times;</option>
        <option value="4" selected>4&times;</option><option value="8">8&times;</option>
      </select></label>
    </div>
    <p class="rays-note">Hover over or tap a column of the picture to take it apart.</p>
    <div id="rays-slow-bar">
      <button type="button" id="rays-slow">Draw the frame slowly</button>
      <label>at <select id="rays-speed">
        <option value="5">5</option><option value="20" selected>20</option>
        <option value="80">80</option><option value="320">320</option>
      </select> columns a second</label>
    </div>
    <div id="rays-link-bar">
      <button type="button" id="rays-link-button">Link to this step</button>
      <span id="rays-link-status" role="status"></span>
      <input id="rays-link" readonly hidden aria-label="The link to this step">
    </div>
    <details id="rays-all"><summary>All of this column's numbers</summary>
      <table id="rays-detail"></table></details>`;
  // In the page's flow after its button (where a narrow screen shows it, below the picture).
  toggleButton.insertAdjacentElement("afterend", panel);
  panel.querySelector("#rays-view").after(lesson.legendElement);
  panel.querySelector(".rays-note").after(lesson.lessonElement);
  const outline = document.createElement("div");
  outline.id = "rays-outline";
  outline.hidden = true;
  screen.appendChild(outline);
  const mask = document.createElement("div");
  mask.id = "rays-mask";
  mask.hidden = true;
  screen.appendChild(mask);

  const mapCanvas = panel.querySelector("#rays-map");
  const map = mapCanvas.getContext("2d");
  const viewLine = panel.querySelector("#rays-view");
  const columnLabel = panel.querySelector("#rays-column");
  const detailTable = panel.querySelector("#rays-detail");
  const zoomSelect = panel.querySelector("#rays-zoom");
  const subsetSelect = panel.querySelector("#rays-subset");
  const slowButton = panel.querySelector("#rays-slow");
  const speedSelect = panel.querySelector("#rays-speed");
  const linkButton = panel.querySelector("#rays-link-button");
  const linkField = panel.querySelector("#rays-link");
  const linkStatus = panel.querySelector("#rays-link-status");
  if (linked.zoom !== null) zoomSelect.value = String(linked.zoom);
  subsetSelect.value = raysSubset;

  // ---------------------------------------------------------- numbers as the tools print them
  const fixed = words.fixedExact;
  const degrees = words.degreesExact;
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
             cellRow: v[at + 7], factor: v[at + 8] };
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
    const more = kColumnXCaster + 2 * kCasterFields;
    Object.assign(column, { correction: v[more], correctionMiddle: v[more + 1],
                            quotient: v[more + 2], texAlong: v[more + 3],
                            mirrored: v[more + 4] === 1, shadeAt: v.slice(more + 5, more + 13) });
    const walkPointer = module._RaywalkMapWalk();
    const count = new Int32Array(memory.buffer, walkPointer, 1)[0];
    const steps = table(walkPointer + 4, Math.min(count, kMaxWalk) * kWalkFields);
    walk = [];
    for (let k = 0; k < steps.length; k += kWalkFields) {
      walk.push({ lines: steps[k], line: steps[k + 1], cross: steps[k + 2], index: steps[k + 3],
                  byte: steps[k + 4], intoColumn: steps[k + 5], intoRow: steps[k + 6],
                  intoValue: steps[k + 7], fromColumn: steps[k + 8], fromRow: steps[k + 9],
                  fromValue: steps[k + 10] });
    }
    const stripPointer = module._RaywalkMapStrip();
    const rows = new Int32Array(memory.buffer, stripPointer, 1)[0];
    const values = table(stripPointer + 4, Math.min(rows, kScreenHeight) * kStripFields);
    strip = [];
    for (let k = 0; k < values.length; k += kStripFields) {
      strip.push({ screenRow: values[k], texelRow: values[k + 1], texel: values[k + 2],
                   plain: values[k + 3], shaded: values[k + 4] });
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
    palette = table(module._RaywalkMapPalette(), 256);
    textures.clear();
    return true;
  }

  function texture(wall) {
    if (!textures.has(wall)) {
      const pointer = module._RaywalkMapTexture(wall);
      textures.set(wall, pointer ? new Uint8Array(memory.buffer.slice(pointer, pointer + 4096))
                                 : null);
    }
    return textures.get(wall);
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
    picture.fillStyle = kMarks.floor.colour;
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
    // The rays shown (those drawn so far while the frame is drawn slowly): fainter where
    // they met no wall or the wall lies beyond the farthest distance.
    drawn = [];
    const shown = slow ? rays.map((_, i) => i).filter((i) => i <= slow.at)
                       : words.raysShown(raysSubset);
    for (const faint of [true, false]) {
      map.strokeStyle = kMarks.rays.colour;
      map.globalAlpha = faint ? 0.3 : 1;
      map.lineWidth = 1.5 / k;
      map.beginPath();
      for (const i of shown) {
        const ray = rays[i];
        if (ray.faint !== faint) continue;
        map.moveTo(view.x, view.y);
        map.lineTo(ray.x1, ray.y1);
      }
      map.stroke();
    }
    map.globalAlpha = 1;
    for (const i of shown) {
      const ray = rays[i];
      if (!ray.faint) mark("rays", (view.x * 0.4 + ray.x1 * 0.6), (view.y * 0.4 + ray.y1 * 0.6));
    }
    // The player's position and heading.
    const [dx, dy] = direction(view.angle);
    map.strokeStyle = "#fff";
    map.lineWidth = 2 / k;
    map.beginPath();
    map.moveTo(view.x, view.y);
    map.lineTo(view.x + dx * 12 / k, view.y + dy * 12 / k);
    map.stroke();
    drawSelected(k);
    map.fillStyle = kMarks.player.colour;
    map.beginPath();
    map.arc(view.x, view.y, 4.5 / k, 0, 2 * Math.PI);
    map.fill();
    mark("player", view.x, view.y);
  }

  // A mark drawn at (x, y) in world units, noted in canvas pixels for the tests.
  function mark(name, x, y) {
    const { k, tx, ty } = transform();
    drawn.push({ mark: name, x: x * k + tx, y: y * k + ty });
  }

  // The column taken apart: its ray, and the marks of the lesson's step; while the frame
  // is drawn slowly, the ray of the column drawn last.
  function drawSelected(k) {
    if (!detail || !rays) return;
    if (slow) {
      const ray = rays[Math.max(0, Math.floor(slow.at))];
      map.strokeStyle = kMarks.column.colour;
      map.lineWidth = 2.5 / k;
      map.beginPath();
      map.moveTo(view.x, view.y);
      map.lineTo(ray.x1, ray.y1);
      map.stroke();
      return;
    }
    // The lesson's marks sized in CSS pixels of the map as shown.
    const shownScale = mapCanvas.clientWidth > 0 ? mapCanvas.clientWidth / mapCanvas.width : 1;
    lesson.drawMarks(map, k * shownScale, mapEdge, mark);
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

  // What the lesson's step outlines on the picture (lesson.outlined), and while the frame
  // is drawn slowly the columns not drawn yet masked.
  function placeOutline() {
    const c = canvas.getBoundingClientRect();
    const s = screen.getBoundingClientRect();
    const w = c.width / kColumns;
    const h = c.height / kScreenHeight;
    const shownOn = open && live && canvas.clientWidth > 0;
    mask.hidden = !shownOn || !slow;
    if (!mask.hidden) {
      const from = Math.floor(slow.at) + 1;
      mask.style.left = `${c.left - s.left + from * w}px`;
      mask.style.width = `${(kColumns - from) * w}px`;
      mask.style.top = `${c.top - s.top}px`;
      mask.style.height = `${c.height}px`;
    }
    const part = slow ? { top: 0, rows: kScreenHeight } : lesson.outlined();
    if (!detail || !shownOn || !part) {
      outline.hidden = true;
      return;
    }
    const column = slow ? Math.floor(slow.at) : selected;
    outline.style.left = `${c.left - s.left + column * w - 1}px`;
    outline.style.width = `${Math.max(w, 1) + 2}px`;
    outline.style.top = `${c.top - s.top + part.top * h}px`;
    outline.style.height = `${part.rows * h}px`;
    outline.hidden = false;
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
    takeApart();
    showView();
  }

  // The selected column taken apart, for the lesson too (at the link's step, the first time).
  function takeApart() {
    detail = readColumn(selected);
    lesson.setColumn(detail ? { d: detail, walk, entry: entries[selected], strip, palette,
                                texture: detail.wall > 0 ? texture(detail.wall) : null } : null);
    if (detail && linkPending) {
      linkPending = false;
      lesson.goTo(linked.step, linked.crossing);
    }
    drawMap();
    showDetail();
  }
  lesson.onChange(() => {
    linkField.hidden = true;
    linkStatus.textContent = "";
    drawMap();
    placeOutline();
  });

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
      slow = null;
      outline.hidden = true;
      mask.hidden = true;
      follow(false);
    } else {
      queueRefresh();
    }
  }

  function select(column) {
    const next = Math.max(0, Math.min(kColumns - 1, column));
    const changed = next !== selected;
    selected = next;
    if (changed) {
      linkField.hidden = true;
      linkStatus.textContent = "";
    }
    if (module && live && running && entries) takeApart();
  }

  // ---------------------------------------------------------- the frame drawn slowly
  // Column by column at the speed chosen (columns a second), from the first; again to stop.
  function drawSlowly() {
    if (slow) {
      slow = null;
    } else if (entries) {
      slow = { at: 0, speed: Number(speedSelect.value), last: null };
      requestAnimationFrame(slowFrame);
    }
    slowButton.textContent = slow ? "Stop drawing" : "Draw the frame slowly";
    drawMap();
    placeOutline();
  }
  function slowFrame(time) {
    if (!slow || !open) return;
    if (slow.last !== null) slow.at += (time - slow.last) * slow.speed / 1000;
    slow.last = time;
    if (slow.at >= kColumns - 1) {
      slow = null;
      slowButton.textContent = "Draw the frame slowly";
    } else {
      requestAnimationFrame(slowFrame);
    }
    drawMap();
    placeOutline();
  }

  // ---------------------------------------------------------- the link to this step
  // The page's address with the lesson's part (column, step, zoom, rays), the world's
  // #world= kept and a played walk's #walk= at the frame shown.
  function lessonLink() {
    const base = window.location.href.split(/[?#]/)[0];
    const search = words.lessonQuery(window.location.search,
                                     { column: selected, place: detail ? lesson.place() : null,
                                       zoom: Number(zoomSelect.value), rays: raysSubset });
    const hash = view ? words.fragmentAtFrame(window.location.hash, view.frame)
                      : window.location.hash;
    return base + search + hash;
  }
  function shareLink() {
    const link = lessonLink();
    linkField.value = link;
    linkField.hidden = false;
    linkField.select();
    const played = fragment("walk") !== null;
    const note = played ? "" : " It opens the world at its start: for a view along a walk, " +
                               "share the walk and open it at its frame.";
    const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject();
    copied.then(() => { linkStatus.textContent = "The link is copied." + note; },
                () => { linkStatus.textContent = "Copy the link below." + note; });
  }

  // ---------------------------------------------------------- the page's events
  toggleButton.addEventListener("click", () => {
    toggleButton.blur();
    setOpen(!open);
  });
  panel.querySelector("#rays-close").addEventListener("click", () => setOpen(false));
  panel.querySelector("#rays-left").addEventListener("click", () => select(selected - 1));
  panel.querySelector("#rays-right").addEventListener("click", () => select(selected + 1));
  zoomSelect.addEventListener("change", () => {
    zoomSelect.blur();
    drawMap();
  });
  subsetSelect.addEventListener("change", () => {
    subsetSelect.blur();
    raysSubset = subsetSelect.value;
    drawMap();
  });
  slowButton.addEventListener("click", drawSlowly);
  speedSelect.addEventListener("change", () => {
    speedSelect.blur();
    if (slow) slow.speed = Number(speedSelect.value);
  });
  linkButton.addEventListener("click", shareLink);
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
      slow = null;
      palette = null;
      textures.clear();
      lastFrame = -1;
      history.length = 0;
      lesson.setColumn(null);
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
    goTo: (step, crossing) => lesson.goTo(step, crossing),
    next: lesson.next,
    back: lesson.back,
    state() {
      return { open, live, view, selected, entries, rays, detail, walk, strip,
               history: history.slice(),
               text: Object.fromEntries(Array.from(detailTable.querySelectorAll("td"),
                                                   (td) => [td.dataset.key, td.textContent])),
               lesson: lesson.state(), zoom: Number(zoomSelect.value), raySubset: raysSubset,
               shown: slow ? null : words.raysShown(raysSubset), drawn: drawn.slice(),
               slow: slow ? { at: Math.floor(slow.at) } : null,
               link: linkField.hidden ? null : linkField.value };
    },
  };
})();
// For the tests: the panel's state.
window.raywalkRays = rays;
