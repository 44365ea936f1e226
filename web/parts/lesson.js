// lesson.js: the map panel's lesson on the page (rays.js holds it): the
// legend of the map's marks, the numbered steps that take one column apart
// from the player to the pixel with Back and Next (buttons, the arrow keys
// within the lesson, a finger's swipe), each step's plain words (a rounded
// number shows its exact value when clicked) and the engine's numbers in a
// fold, the marks the step draws on the map, its pictures (the wall's texture
// with the column read, the strip before and after darkening) and what the
// step outlines on the picture.
//
// The words are lesson_words.js's; the numbers are the column as rays.js
// reads it from the program. This module draws and lays out only.
import * as words from "./lesson_words.js";

let column = null; // { d, walk, entry, strip, palette, texture } of the column taken apart
let places = words.lessonPlaces(0, 0);
let at = 0; // the place shown, an index of places
let changed = () => {};

const style = document.createElement("style");
style.textContent = `
  #rays-legend { list-style: none; margin: 6px 0; padding: 0; display: grid;
                 grid-template-columns: repeat(auto-fill, minmax(190px, 1fr)); gap: 1px 10px;
                 font-size: 12px; color: #bbb; }
  #rays-legend li { display: flex; align-items: center; gap: 6px; }
  #rays-legend li.step { color: #fff; font-weight: 600; }
  #rays-legend .swatch { flex: none; width: 14px; height: 6px; border-radius: 2px; }
  #rays-legend .swatch.walls { height: 10px; background: linear-gradient(90deg, #8a5a3c 0 33%,
                               #6c7a86 33% 66%, #5e7b3e 66%); }
  #lesson { margin: 8px 0; padding: 8px 10px; background: #1f1f23; border-radius: 6px; }
  #lesson-head { display: flex; align-items: center; justify-content: space-between; gap: 8px; }
  #lesson-head button { min-width: 84px; min-height: 32px; }
  #lesson-where { color: #999; font-size: 12px; text-align: center; }
  #lesson h3 { margin: 6px 0 4px; font-size: 15px; color: #fff; }
  #lesson-words { margin: 0 0 6px; font-size: 14px; line-height: 1.5; color: #e4e4e4; }
  .lesson-number { font: inherit; color: #ffd75a; background: none; border: 0;
                   border-bottom: 1px dotted #ffd75a; padding: 0; cursor: pointer; }
  .lesson-number.exact { color: #7fe0ff; border-bottom-color: #7fe0ff; }
  #lesson-crossings { margin: 0 0 6px; padding-left: 22px; font: 12px/1.35 ui-monospace, monospace;
                      color: #aaa; }
  #lesson-crossings li.marked { color: #ff8080; }
  #lesson-pictures { display: flex; gap: 16px; align-items: flex-end; margin: 4px 0 6px; }
  #lesson-pictures figure { margin: 0; }
  #lesson-pictures figcaption { font-size: 11px; color: #999; max-width: 160px; }
  #lesson-texture { width: 128px; height: 128px; image-rendering: pixelated; display: block; }
  #lesson-strip { width: 24px; height: 150px; image-rendering: pixelated; display: block;
                  background: #000; }
  #lesson-engine summary { cursor: pointer; color: #aaa; font-size: 12px; }
  #lesson-engine ul { margin: 4px 0 0; padding-left: 18px; font: 12px/1.4 ui-monospace, monospace;
                      overflow-wrap: anywhere; }
  @media (pointer: coarse) {
    #lesson-head button { min-height: 44px; }
    .lesson-number { min-height: 0; }
  }`;
document.head.appendChild(style);

const root = document.createElement("section");
root.id = "lesson";
root.setAttribute("aria-label", "How this column is drawn, step by step");
root.innerHTML = `
  <div id="lesson-head">
    <button type="button" id="lesson-back" aria-label="The step before">&#9664; Back</button>
    <span id="lesson-where" aria-live="polite"></span>
    <button type="button" id="lesson-next" aria-label="The next step">Next &#9654;</button>
  </div>
  <h3 id="lesson-title"></h3>
  <p id="lesson-words"></p>
  <ol id="lesson-crossings"></ol>
  <div id="lesson-pictures" hidden>
    <figure id="lesson-texture-figure"><canvas id="lesson-texture" width="64" height="64"></canvas>
      <figcaption></figcaption></figure>
    <figure id="lesson-strip-figure"><canvas id="lesson-strip" width="2" height="200"></canvas>
      <figcaption>the slice at full brightness and as drawn</figcaption></figure>
  </div>
  <details id="lesson-engine"><summary>The engine's numbers</summary><ul></ul></details>`;

const legend = document.createElement("ul");
legend.id = "rays-legend";
legend.setAttribute("aria-label", "What the marks on the map mean");
for (const key of words.kLegendOrder) {
  const mark = words.kMarks[key];
  const li = document.createElement("li");
  li.dataset.mark = key;
  const swatch = document.createElement("span");
  swatch.className = "swatch";
  if (mark.colour) swatch.style.background = mark.colour;
  else swatch.classList.add("walls");
  li.append(swatch, document.createTextNode(mark.words));
  legend.append(li);
}

const $ = (id) => root.querySelector(`#${id}`);
const backButton = $("lesson-back");
const nextButton = $("lesson-next");
const where = $("lesson-where");
const title = $("lesson-title");
const sentence = $("lesson-words");
const crossingList = $("lesson-crossings");
const engineList = root.querySelector("#lesson-engine ul");
const pictures = $("lesson-pictures");
const textureFigure = $("lesson-texture-figure");
const textureCanvas = $("lesson-texture");
const stripFigure = $("lesson-strip-figure");
const stripCanvas = $("lesson-strip");

// The marks each step draws, bold in the legend while it is shown.
const kStepMarks = [["player", "floor", "wall"], ["player", "column"],
                    ["column", "open", "marked", "xCrossing"], ["column", "open", "marked", "yCrossing"],
                    ["xCrossing", "yCrossing", "hit"], ["hit", "ahead"], ["hit"], ["hit"], ["hit"]];

// The elements for the panel to place: the legend, and the lesson.
export const legendElement = legend;
export const lessonElement = root;

// The panel is told of each change of the place shown.
export function onChange(callback) {
  changed = callback;
}

export const place = () => places[at];
export const placeAt = () => at;
export const placeCount = () => places.length;

// A number as read, its exact value shown on a click (or Enter) and hidden
// on the next.
function numberElement(part) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "lesson-number";
  button.textContent = part.text;
  button.title = `exactly ${part.exact}`;
  button.setAttribute("aria-label", `${part.text}, exactly ${part.exact}`);
  button.addEventListener("click", () => {
    const exact = button.classList.toggle("exact");
    button.textContent = exact ? part.exact : part.text;
  });
  return button;
}

function show() {
  if (!column) {
    where.textContent = "";
    title.textContent = "Take a column apart";
    sentence.textContent = "Hover over or tap a column of the picture.";
    crossingList.replaceChildren();
    engineList.replaceChildren();
    pictures.hidden = true;
    backButton.disabled = nextButton.disabled = true;
    return;
  }
  const { d, walk, entry } = column;
  const p = places[at];
  const said = words.stepWords(p.step, p.crossing, d, walk, entry);
  const count = words.kSteps.length;
  const mine = walk.filter((c) => c.lines === (p.step === 3 ? 1 : 2)).length;
  where.textContent = `step ${p.step} of ${count}` +
                      (p.crossing > 0 ? ` · line ${p.crossing} of ${mine}` : "");
  title.textContent = said.title;
  sentence.replaceChildren(...said.plain.map((part) =>
    typeof part === "string" ? document.createTextNode(part) : numberElement(part)));
  // The lines the walk crossed before this one, in short.
  crossingList.replaceChildren(...said.crossings.slice(0, -1).map((c) => {
    const li = document.createElement("li");
    li.textContent = words.crossingWords(c).engine;
    li.className = c.byte !== 0 ? "marked" : "open";
    return li;
  }));
  crossingList.hidden = said.crossings.length < 2;
  engineList.replaceChildren(...said.engine.map((line) => {
    const li = document.createElement("li");
    li.textContent = line;
    return li;
  }));
  backButton.disabled = at === 0;
  nextButton.disabled = at === places.length - 1;
  const marks = kStepMarks[p.step - 1];
  for (const li of legend.children) li.classList.toggle("step", marks.includes(li.dataset.mark));
  showPictures(p.step);
}

// The texture of the wall hit with the column read outlined (step 8), the
// strip at full brightness beside the strip as drawn (step 9).
function showPictures(step) {
  const { d, strip, palette, texture } = column;
  const textureShown = step === 8 && texture !== null;
  const stripShown = step === 9 && strip.length > 0;
  pictures.hidden = !textureShown && !stripShown;
  textureFigure.hidden = !textureShown;
  stripFigure.hidden = !stripShown;
  const rgb = (index) => {
    const c = palette[index];
    return [(c >> 16) & 255, (c >> 8) & 255, c & 255, 255];
  };
  if (textureShown) {
    const picture = textureCanvas.getContext("2d");
    const image = picture.createImageData(64, 64);
    for (let t = 0; t < 64; t++) {
      for (let r = 0; r < 64; r++) {
        const lit = t === d.texColumn;
        const colour = rgb(texture[64 * t + r]);
        image.data.set(lit ? colour : colour.map((v, i) => (i < 3 ? v * 0.45 : v)),
                       4 * (64 * r + t));
      }
    }
    picture.putImageData(image, 0, 0);
    textureFigure.querySelector("figcaption").textContent =
      `wall ${d.wall}'s picture, column ${d.texColumn} bright`;
  }
  if (stripShown) {
    const picture = stripCanvas.getContext("2d");
    const image = picture.createImageData(2, 200);
    for (const row of strip) {
      image.data.set(rgb(row.plain), 4 * (2 * row.screenRow));
      image.data.set(rgb(row.shaded), 4 * (2 * row.screenRow + 1));
    }
    picture.putImageData(image, 0, 0);
  }
}

// A new column taken apart (null: none). The place is kept where the column
// has it: the same step, its crossing held to the new walk.
export function setColumn(next) {
  const p = places[at];
  column = next;
  places = next ? words.lessonPlaces(next.walk.filter((c) => c.lines === 1).length,
                                     next.walk.filter((c) => c.lines === 2).length)
                : words.lessonPlaces(0, 0);
  at = words.placeIndex(places, p.step, p.crossing);
  show();
}

// The place of step `step` (1..9) and crossing.
export function goTo(step, crossing = 0) {
  at = words.placeIndex(places, step, crossing);
  show();
  changed();
}

function go(index) {
  const next = Math.max(0, Math.min(places.length - 1, index));
  if (next === at) return;
  at = next;
  show();
  changed();
}
export const next = () => go(at + 1);
export const back = () => go(at - 1);

backButton.addEventListener("click", back);
nextButton.addEventListener("click", next);
// The arrow keys step within the lesson, and stay its own (the walk does not
// get them there); so do Space and Enter on its buttons.
root.addEventListener("keydown", (event) => {
  if (event.code === "ArrowRight" || event.code === "ArrowLeft") {
    (event.code === "ArrowRight" ? next : back)();
    event.preventDefault();
    event.stopPropagation();
  } else if (event.code === "Space" || event.code === "Enter" || event.code === "NumpadEnter") {
    event.stopPropagation();
  }
});
// A swipe across the lesson, to the left the next step, to the right the one before.
let swipe = null;
root.addEventListener("touchstart", (event) => {
  swipe = event.touches.length === 1 ? [event.touches[0].clientX, event.touches[0].clientY]
                                     : null;
}, { passive: true });
root.addEventListener("touchend", (event) => {
  if (!swipe || event.changedTouches.length !== 1) return;
  const dx = event.changedTouches[0].clientX - swipe[0];
  const dy = event.changedTouches[0].clientY - swipe[1];
  swipe = null;
  if (Math.abs(dx) > 60 && Math.abs(dx) > 2 * Math.abs(dy)) (dx < 0 ? next : back)();
});

// What the step outlines on the picture: the whole column (steps 1 to 6) or
// the strip's rows (from step 7, where the height is known).
export function outlined() {
  const step = places[at].step;
  if (!column) return null;
  const { d } = column;
  return step >= 7 && d.textured ? { top: d.top, rows: d.rows } : { top: 0, rows: 200 };
}

// ---------------------------------------------------------- the step's marks on the map
// Drawn in world units on the map's context `map`, `k` CSS pixels of the map
// as shown a world unit (its marks' sizes are CSS pixels); `edge(x, y, angle)` is where a ray leaves the map; `note(mark, x, y)`
// is told where each mark of the legend is drawn.
export function drawMarks(map, k, edge, note) {
  if (!column) return;
  const { d, walk, entry } = column;
  const step = places[at].step;
  const crossing = places[at].crossing;
  const m = words.kMarks;
  const line = (x0, y0, x1, y1, colour, width, dash = []) => {
    map.strokeStyle = colour;
    map.lineWidth = width / k;
    map.setLineDash(dash.map((v) => v / k));
    map.beginPath();
    map.moveTo(x0, y0);
    map.lineTo(x1, y1);
    map.stroke();
    map.setLineDash([]);
  };
  const dot = (x, y, name, radius) => {
    const colour = m[name].colour;
    note(name, x, y);
    map.fillStyle = colour;
    map.beginPath();
    map.arc(x, y, radius / k, 0, 2 * Math.PI);
    map.fill();
  };
  const cell = (c, r, colour) => {
    map.strokeStyle = colour;
    map.lineWidth = 2.5 / k;
    map.strokeRect(c * 64, r * 64, 64, 64);
  };
  const hitX = entry.hitX / 65536;
  const hitY = entry.hitY / 65536;
  const hit = d.lines !== 0;
  const hitCaster = d.lines === 1 ? d.xCaster : d.yCaster;
  if (step === 1) {
    cell(d.x >> 6, d.y >> 6, m.player.colour);
    return;
  }
  const [fx, fy] = edge(d.x, d.y, d.angle);
  if (step <= 4 || !hit) {
    line(d.x, d.y, fx, fy, m.column.colour, step === 2 ? 3 : 1.5, step === 2 ? [] : [6, 4]);
    if (step === 2) {
      const length = Math.hypot(fx - d.x, fy - d.y) || 1;
      const near = Math.min(length, 20 / k); // 20 pixels from the player
      note("column", d.x + (fx - d.x) * near / length, d.y + (fy - d.y) * near / length);
    }
  }
  if (step === 2) return;
  if (step === 3 || step === 4) {
    // The walk's lines so far: the segment read (open or marked) and the crossing.
    const lines = step === 3 ? 1 : 2;
    const mine = walk.filter((c) => c.lines === lines).slice(0, Math.max(crossing, 0));
    if (step === 4) {
      // The vertical walk's hit, for the comparison to come.
      const x = d.xCaster;
      if (x.cast && x.byte !== 0) dot(x.line, x.cross / 65536, "xCrossing", 4);
    }
    mine.forEach((c, i) => {
      const [px, py] = c.lines === 1 ? [c.line, c.cross / 65536] : [c.cross / 65536, c.line];
      const along = Math.floor(c.cross / 65536 / 64) * 64;
      const current = i === mine.length - 1;
      const colour = c.byte !== 0 ? m.marked.colour : m.open.colour;
      if (c.lines === 1) line(c.line, along, c.line, along + 64, colour, current ? 3.5 : 2);
      else line(along, c.line, along + 64, c.line, colour, current ? 3.5 : 2);
      if (current) {
        note(c.byte !== 0 ? "marked" : "open", c.lines === 1 ? c.line : along + 8,
             c.lines === 1 ? along + 8 : c.line);
      }
      if (current && c.intoColumn >= 0) cell(c.intoColumn, c.intoRow, colour);
      dot(px, py, c.lines === 1 ? "xCrossing" : "yCrossing", current ? 4.5 : 3);
    });
    return;
  }
  if (!hit) return;
  if (step === 5) {
    for (const [c, name, lines] of [[d.xCaster, "xCrossing", 1], [d.yCaster, "yCrossing", 2]]) {
      if (!c.cast || c.byte === 0) continue;
      const [px, py] = lines === 1 ? [c.line, c.cross / 65536] : [c.cross / 65536, c.line];
      line(d.x, d.y, px, py, m[name].colour, 1, [4, 4]);
      dot(px, py, name, 4.5);
    }
    line(d.x, d.y, hitX, hitY, m.hit.colour, 3);
    dot(hitX, hitY, "hit", 5);
    return;
  }
  line(d.x, d.y, hitX, hitY, m.hit.colour, 2.5);
  dot(hitX, hitY, "hit", 4.5);
  if (step === 6) {
    // Straight ahead: the view's direction as far as the wall lies ahead,
    // and across from there to the hit.
    const theta = d.viewAngle * 2 * Math.PI / words.kFullTurn;
    const ahead = Math.min(d.corrected, 8192);
    const ax = d.x + Math.cos(theta) * ahead;
    const ay = d.y + Math.sin(theta) * ahead;
    line(d.x, d.y, ax, ay, m.ahead.colour, 2.5);
    line(ax, ay, hitX, hitY, m.ahead.colour, 1.5, [5, 4]);
    dot(ax, ay, "ahead", 4.5);
  } else if (step === 8) {
    // The face the texture is laid on: its 64 units along the line hit.
    const start = Math.floor(hitCaster.cross / 65536 / 64) * 64;
    if (d.lines === 1) line(hitCaster.line, start, hitCaster.line, start + 64, m.hit.colour, 5);
    else line(start, hitCaster.line, start + 64, hitCaster.line, m.hit.colour, 5);
  }
  if (step >= 7 && hitCaster.cellColumn >= 0) {
    cell(hitCaster.cellColumn, hitCaster.cellRow, m.hit.colour);
  }
}

export function state() {
  const p = places[at];
  return { step: p.step, crossing: p.crossing, at, places: places.length,
           where: where.textContent, title: title.textContent, words: sentence.textContent,
           engine: Array.from(engineList.children, (li) => li.textContent),
           crossings: Array.from(crossingList.children, (li) => li.textContent),
           pictures: { texture: !textureFigure.hidden && !pictures.hidden,
                       strip: !stripFigure.hidden && !pictures.hidden } };
}

show();
