// lesson_words.js: the lesson of the map panel ("The map and its rays") in
// words: its numbered steps from the player to the pixel, the sentences of
// each step made from the engine's numbers (plain words first, rounded where
// read, each rounded number carrying its exact value; then the engine's own
// names and numbers), the marks of the map and their legend, which rays are
// drawn, and the lesson's part of the page's address (?map=1&column=…&step=…).
//
// Pure: no DOM, no program. Every number it is given is the engine's, as the
// panel reads it from tools/page_map.cpp; nothing here works out what the
// engine works out, it only says it (a difference of angles, a ratio of two
// of the engine's numbers, a position within a cell, in rounded words).

import { kColumns, kFarthestDistance as kFarthest, kFullTurn } from "../contract.js";

export { kColumns, kFullTurn };
const kMiddle = kColumns / 2;
const kNearest = 10; // render/projection.h's kNearestDistance
const kScale = 10000; // projectionScale

// ---------------------------------------------------------- numbers
// A 16.16 value in world units, exactly, as raywalk-map prints it.
export function fixedExact(value) {
  const negative = value < 0;
  const magnitude = Math.abs(value);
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

// An angle in degrees, exactly to the four places a 1920th of a turn needs.
export const degreesExact = (angle) => (angle * 360 / kFullTurn).toFixed(4);

// A number as read: at most `places` decimals, no trailing zeros; "≈" before
// it where that is not the number itself. { text, exact } for the sentences.
export function rounded(value, places, exact = String(value)) {
  const text = String(Number(value.toFixed(places)));
  const same = Number(text) === value;
  return { text: same ? text : `≈ ${text}`, exact };
}
export const roundedFixed = (value, places = 1) =>
  rounded(value / 65536, places, fixedExact(value));
export const roundedDegrees = (angle) =>
  rounded(angle * 360 / kFullTurn, 2, `${degreesExact(angle)}° (${angle} of ${kFullTurn})`);

// The parts of a sentence joined as read: rounded numbers by their text.
export const plainText = (parts) =>
  parts.map((part) => (typeof part === "string" ? part : part.text)).join("");

// ---------------------------------------------------------- the marks and their legend
// One colour for each mark, drawn as the legend says (the panel draws with
// these and the tests read them back from the map).
export const kMarks = {
  floor: { colour: "#26262b", words: "open floor" },
  wall: { colour: null, words: "a wall (its texture's colour)" },
  player: { colour: "#ff4444", words: "the player (white: the way they look)" },
  rays: { colour: "#ffec40", words: "rays of the frame, to their walls" },
  column: { colour: "#44ffff", words: "the ray of the column taken apart" },
  open: { colour: "#66ff66", words: "a grid line crossed, open" },
  marked: { colour: "#ff7a00", words: "a grid line crossed at a wall" },
  xCrossing: { colour: "#ff99ff", words: "a crossing of a vertical line" },
  yCrossing: { colour: "#99ccff", words: "a crossing of a horizontal line" },
  hit: { colour: "#ffffff", words: "the nearer hit, the one shown" },
  ahead: { colour: "#b388ff", words: "the distance straight ahead" },
};
// The legend in the order it is read, the marks of the step shown first.
export const kLegendOrder = ["player", "rays", "column", "open", "marked", "xCrossing",
                             "yCrossing", "hit", "ahead", "floor", "wall"];

// ---------------------------------------------------------- which rays are drawn
export const kRaySubsets = [
  { value: "all", words: "every ray" },
  { value: "8", words: "every 8th" },
  { value: "32", words: "every 32nd" },
  { value: "column", words: "only the column" },
];
// Every 32nd: eleven rays, readable at the default zoom (4×).
export const kDefaultRays = "32";
// The columns whose rays are drawn besides the column taken apart: every
// n-th from column 0, and the last column, so that the fan shows the view's
// edges.
export function raysShown(subset) {
  if (subset === "column") return [];
  const every = subset === "all" ? 1 : Number(subset) || Number(kDefaultRays);
  const shown = [];
  for (let i = 0; i < kColumns; i += every) shown.push(i);
  if (shown.at(-1) !== kColumns - 1) shown.push(kColumns - 1);
  return shown;
}

// ---------------------------------------------------------- the steps
export const kSteps = [
  { id: "player", title: "Where the player stands and looks" },
  { id: "ray", title: "The ray of this column" },
  { id: "xlines", title: "Walking the vertical grid lines" },
  { id: "ylines", title: "Walking the horizontal grid lines" },
  { id: "nearer", title: "The nearer hit is chosen" },
  { id: "distance", title: "The distance, corrected for the fish-eye" },
  { id: "height", title: "The slice's height from the distance" },
  { id: "texture", title: "The texture column from the hit point" },
  { id: "shade", title: "Darkening by distance" },
];

// Every place the lesson can stand at, in order: a step, and within the two
// walks each line crossed (crossing 1..n; 0 where the walk crosses none).
export function lessonPlaces(xCrossings, yCrossings) {
  const places = [];
  kSteps.forEach((step, i) => {
    const count = step.id === "xlines" ? xCrossings : step.id === "ylines" ? yCrossings : 0;
    if (count === 0) {
      places.push({ step: i + 1, crossing: 0 });
    } else {
      for (let k = 1; k <= count; k++) places.push({ step: i + 1, crossing: k });
    }
  });
  return places;
}

// The index in `places` of a step (1..9) and crossing, held to the lesson:
// a crossing beyond the walk's is its last, a step beyond the last the last.
export function placeIndex(places, step, crossing = 0) {
  const s = Math.max(1, Math.min(kSteps.length, step));
  const ofStep = places.map((p, i) => [p, i]).filter(([p]) => p.step === s);
  const match = ofStep.find(([p]) => p.crossing === crossing) ??
                (crossing > 1 ? ofStep.at(-1) : ofStep[0]);
  return match[1];
}

// A place as the address writes it: "3", or "3.2" for crossing 2 of step 3.
export const placeText = (place) =>
  place.crossing > 0 ? `${place.step}.${place.crossing}` : String(place.step);

// ---------------------------------------------------------- the lesson's address
export const kZooms = [1, 2, 4, 8];
// The lesson's part of an address's query (?map=1&column=N&step=S[.K]&zoom=Z
// &rays=R), each value checked; what is missing or not understood is null.
export function parseLessonQuery(search) {
  const params = new URLSearchParams(search);
  const whole = (name, low, high) => {
    const text = params.get(name);
    if (text === null || !/^\d+$/.test(text)) return null;
    const value = Number(text);
    return value >= low && value <= high ? value : null;
  };
  const stepText = params.get("step");
  const step = stepText !== null && /^\d+(\.\d+)?$/.test(stepText) ? stepText.split(".") : null;
  const stepNumber = step ? Number(step[0]) : null;
  const zoom = whole("zoom", 1, 8);
  const rays = params.get("rays");
  return {
    map: params.get("map") === "1",
    column: whole("column", 0, kColumns - 1),
    step: stepNumber !== null && stepNumber >= 1 && stepNumber <= kSteps.length ? stepNumber
                                                                              : null,
    crossing: step && step[1] !== undefined && stepNumber >= 1 && stepNumber <= kSteps.length
      ? Number(step[1]) : 0,
    zoom: kZooms.includes(zoom) ? zoom : null,
    rays: kRaySubsets.some((s) => s.value === rays) ? rays : null,
  };
}

// An address's query with the lesson's part written in (every other
// parameter kept as it was, in its place): the panel open at a column, a
// place of the lesson (null: none), a zoom and the rays drawn.
export function lessonQuery(search, { column, place, zoom, rays }) {
  const params = new URLSearchParams(search);
  params.set("map", "1");
  params.set("column", String(column));
  if (place) params.set("step", placeText(place));
  else params.delete("step");
  params.set("zoom", String(zoom));
  params.set("rays", rays);
  return "?" + params.toString();
}

// An address's fragment (#walk=W&world=B&frame=N) opened at `frame` where
// it plays a walk; any other fragment as it is.
export function fragmentAtFrame(hash, frame) {
  const params = new URLSearchParams(hash.replace(/^#/, ""));
  if (!params.has("walk")) return hash;
  params.set("frame", String(frame));
  return "#" + params.toString();
}

// ---------------------------------------------------------- the sentences
const cellText = (column, row) => `(${column}, ${row})`;
const lineWords = (lines) => (lines === 1 ? "vertical" : "horizontal");
const lineName = (lines) => (lines === 1 ? "x-line" : "y-line");
const angleOff = (d) => {
  let off = (d.angle - d.viewAngle) % kFullTurn;
  if (off > kFullTurn / 2) off -= kFullTurn;
  if (off < -kFullTurn / 2) off += kFullTurn;
  return off;
};
const unsigned = (value) => value >>> 0;
const offDegrees = (off) =>
  rounded(Math.abs(off) * 360 / kFullTurn, 2, `${Math.abs(off)} of ${kFullTurn}`);

// What one crossing of a walk found, in plain words and in the engine's.
export function crossingWords(c) {
  const vertical = c.lines === 1;
  const along = vertical ? "y" : "x";
  const at = roundedFixed(c.cross);
  const plain = [`The ray crosses the ${lineWords(c.lines)} grid line ${vertical ? "x" : "y"} = ` +
                 `${c.line} at ${along} ${at.text.startsWith("≈") ? "" : "= "}`, at, ", "];
  const into = c.intoColumn < 0 ? "at the edge of the map"
    : `into cell ${cellText(c.intoColumn, c.intoRow)}, ` +
      (c.intoValue === 0 ? "open floor" : `which holds wall ${c.intoValue & 63}`);
  if (c.byte === 0) {
    plain.push(`${into}: no wall, the walk goes on.`);
  } else if (c.intoValue > 0 || c.fromValue <= 0) {
    plain.push(`${into} — a wall: the walk stops here.`);
  } else {
    plain.push(`${into} — but the line borders cell ${cellText(c.fromColumn, c.fromRow)} ` +
               `behind the ray, wall ${c.fromValue & 63}: this walk sees only ` +
               `${lineWords(c.lines)} lines, so it stops here (the other walk meets that wall ` +
               "first).");
  }
  const grid = vertical ? "xzWalls" : "yzWalls";
  const engine = `${lineName(c.lines)} ${c.line} at ${along} ${fixedExact(c.cross)}: ` +
                 `${grid}[${c.index}] = ${c.byte}${c.byte !== 0 ? ", a wall" : ""}`;
  return { plain, engine };
}

// A walk's step: its crossing `k` (1..n; 0: none) and the crossings before it.
function walkStep(lines, caster, walk, k) {
  const name = lineWords(lines);
  const mine = walk.filter((c) => c.lines === lines);
  const plain = [];
  const engine = [];
  const first = lines === 1 ? "x" : "y";
  if (!caster.cast) {
    const along = lines === 1 ? "straight up or down the map" : "straight across the map";
    plain.push(`This ray runs ${along}, along the ${name} lines: it never crosses one, ` +
               "so this walk is skipped.");
    engine.push(`${lines === 1 ? "CastXLines" : "CastYLines"} is not called for this angle`);
    return { plain, engine, crossings: [] };
  }
  plain.push(`From the player the ray crosses the ${name} lines (${first} = 0, 64, 128, …) ` +
             "one after another, each 64 units further on; at each crossing the map is checked.");
  if (mine.length === 0) {
    plain.push(" It reaches the edge of the map before any line: no wall.");
    engine.push(`${lines === 1 ? "CastXLines" : "CastYLines"} = 0: no line inside the map`);
    return { plain, engine, crossings: [] };
  }
  const at = Math.max(1, Math.min(k, mine.length));
  const current = crossingWords(mine[at - 1]);
  const [first0, ...rest] = current.plain;
  plain.push(` Crossing ${at} of ${mine.length}: `, first0.replace(/^The/, "the"), ...rest);
  if (at === mine.length && mine[at - 1].byte === 0) {
    plain.push(" The next line lies off the map: this walk finds no wall.");
  }
  for (let i = 0; i < at; i++) engine.push(crossingWords(mine[i]).engine);
  if (at === mine.length && caster.byte !== 0) {
    engine.push(`${lines === 1 ? "xLineHitX" : "yLineHitY"} = ${caster.line}, ` +
                `${lines === 1 ? "xLineHitY" : "yLineHitX"} = ${fixedExact(caster.cross)}`);
  }
  return { plain, engine, crossings: mine.slice(0, at) };
}

// The sentences of step `step` (1..9) for a column taken apart: `d` the
// column as the panel reads it (page_map.cpp's column table), `walk` its
// crossings, `entry` the frame caster's cast of it. Returns { title, plain,
// engine }: plain a list of strings and rounded numbers, engine lines.
export function stepWords(step, crossing, d, walk, entry) {
  const id = kSteps[step - 1].id;
  const title = `${step}. ${kSteps[step - 1].title}`;
  const plain = [];
  const engine = [];
  const hit = d.lines === 1 ? d.xCaster : d.lines === 2 ? d.yCaster : null;
  const off = angleOff(d);
  switch (id) {
    case "player":
      plain.push(`The player stands at (${d.x}, ${d.y}), in cell ` +
                 `${cellText(d.x >> 6, d.y >> 6)} of the 64 × 64 map (each cell 64 units ` +
                 "across), and looks along ", roundedDegrees(d.viewAngle),
                 "° (0° is to the right on the map; angles turn clockwise, toward larger y).");
      engine.push(`playerX = ${d.x}, playerY = ${d.y}: cell (${d.x} >> 6, ${d.y} >> 6) = ` +
                  cellText(d.x >> 6, d.y >> 6));
      engine.push(`playerAngle = ${d.viewAngle} of ${kFullTurn} (${degreesExact(d.viewAngle)}°)`);
      break;
    case "ray": {
      const side = d.column === kMiddle ? "the middle column"
        : `${Math.abs(d.column - kMiddle)} columns ${d.column < kMiddle ? "left" : "right"} of ` +
          "the middle";
      plain.push(`Column ${d.column} of the ${kColumns} columns of the picture is ${side}. ` +
                 `Each column turns its ray by one 1920th of a turn (0.1875°), so this ray ` +
                 "points along ", roundedDegrees(d.angle), "°",
                 off === 0 ? ", straight ahead." : ": ",
                 ...(off === 0 ? [] : [offDegrees(off),
                                       `° ${off < 0 ? "left" : "right"} of where the player looks.`]));
      engine.push(`angle = (playerAngle − 160 + ${d.column}) mod 1920 = ` +
                  `(${d.viewAngle} − 160 + ${d.column}) mod 1920 = ${d.angle} ` +
                  `(${degreesExact(d.angle)}°)`);
      break;
    }
    case "xlines":
    case "ylines": {
      const w = walkStep(id === "xlines" ? 1 : 2, id === "xlines" ? d.xCaster : d.yCaster, walk,
                         crossing);
      return { title, plain: w.plain, engine: w.engine, crossings: w.crossings };
    }
    case "nearer": {
      const x = d.xCaster;
      const y = d.yCaster;
      const xHit = x.cast && x.byte !== 0;
      const yHit = y.cast && y.byte !== 0;
      const length = (c) => `${unsigned(c.length)} units`;
      if (!xHit && !yHit) {
        plain.push("Neither walk met a wall: the ray leaves the map, and this column shows " +
                   "only ceiling and floor.");
      } else {
        if (xHit) plain.push(`The vertical walk hit a wall ${length(x)} away. `);
        if (yHit) plain.push(`The horizontal walk hit a wall ${length(y)} away. `);
        const [hx, hy] = [entry.hitX, entry.hitY];
        const tie = xHit && yHit && unsigned(x.length) === unsigned(y.length);
        plain.push(xHit && yHit ? (tie ? "Both are as far: the vertical line's is kept"
                                       : `The nearer is the ${lineWords(d.lines)} line's`)
                                : `That is the only hit`,
                   `, at (`, roundedFixed(hx), ", ", roundedFixed(hy),
                   `): wall ${d.wall} is what column ${d.column} shows.`);
      }
      for (const [c, lines] of [[x, 1], [y, 2]]) {
        const position = lines === 1 ? d.x : d.y;
        const table = lines === 1 ? "xDistTable" : "yDistTable";
        if (!c.cast) engine.push(`${lineName(lines)}s: not cast`);
        else if (c.byte === 0) engine.push(`${lineName(lines)}s: no wall`);
        else {
          engine.push(`${lineName(lines)}s: length = ((${c.line} − ${position}) × ` +
                      `${table}[${d.angle}]) >> 14 = ((${c.line - position}) × ${c.factor}) >> 14 ` +
                      `= ${c.length}`);
        }
      }
      if (xHit && yHit) {
        const a = unsigned(x.length);
        const b = unsigned(y.length);
        engine.push(d.lines === 1 ? (a === b ? `${a} = ${b}: on equal lengths the x-line hit stays`
                                             : `${a} < ${b} (compared unsigned): the x-line hit`)
                                  : `${b} < ${a} (compared unsigned): the y-line hit`);
      }
      if (hit) {
        engine.push(`hit (${fixedExact(entry.hitX)}, ${fixedExact(entry.hitY)}), grid byte ` +
                    `${entry.byte}, wall = ${entry.byte} & 63 = ${d.wall}`);
      }
      break;
    }
    case "distance": {
      if (!hit) {
        plain.push("The ray met no wall: there is no distance; the column is drawn as if the " +
                   `wall were as far as can be (${kFarthest}).`);
        engine.push(`no hit: distIndex = ${d.distIndex}`);
        break;
      }
      const length = unsigned(hit.length);
      const ratio = d.correction / d.correctionMiddle;
      plain.push(`The ${length} units are measured along the ray. `);
      if (off === 0) {
        plain.push("This ray points straight ahead, so that is also how far the wall lies " +
                   "ahead: ");
      } else {
        plain.push("This ray points ", offDegrees(off),
                   "° off the middle. Were each column drawn by its own ray's length, a flat " +
                   "wall would look bowed, tallest in the middle of the picture (the " +
                   "fish-eye); instead the distance is measured straight ahead: ", `${length} × `,
                   rounded(ratio, 3, `${d.correction} / ${d.correctionMiddle}`),
                   ` (the cosine of the angle off the middle) = ${d.corrected} units: `);
      }
      if (d.corrected < kNearest) {
        plain.push(`nearer than ${kNearest}, held at ${d.distIndex}.`);
      } else if (d.corrected > kFarthest) {
        plain.push(`farther than ${kFarthest}, the farthest the tables reach, held at ` +
                   `${d.distIndex}.`);
      } else {
        plain.push(`distance ${d.distIndex}.`);
      }
      engine.push(`(length × viewCorrection[${d.column}] + 2^19) >> 20 = ` +
                  `(${length} × ${d.correction} + 524288) >> 20 = ${d.corrected}`);
      engine.push(`viewCorrection[160] = ${d.correctionMiddle} (straight ahead)`);
      engine.push(`distIndex = ${d.corrected} held to ${kNearest}..${kFarthest} = ${d.distIndex}`);
      break;
    }
    case "height": {
      const bottom = d.top + d.rows - 1;
      plain.push(`A wall ${d.distIndex} units ahead is drawn ${kScale} ÷ ${d.distIndex} = ` +
                 `${d.quotient} rows tall (whole rows, kept even: ${d.height}). `);
      if (d.height > 200) {
        plain.push(`That is taller than the picture's 200 rows: the slice is cut to rows 0 to ` +
                   `199, which show texture rows ${d.firstTexel} to ${d.lastTexel} of 64.`);
      } else {
        plain.push(`It is centred on the middle of the 200-row picture: rows ${d.top} to ` +
                   `${bottom}, ceiling above and floor below.`);
      }
      plain.push(" Down the slice the texture is read ", rounded(d.step / 65536, 2,
                                                               `${fixedExact(d.step)} (${d.step} / 65536)`),
                 " texture rows a screen row.");
      engine.push(`projectionScale / ${d.distIndex} = ${kScale} / ${d.distIndex} = ${d.quotient}; ` +
                  `& 0xFFFE: wallHeight[${d.distIndex}] = ${d.height}`);
      engine.push(`texStep[${d.distIndex}] = 0x400000 / h = ${d.step} (16.16)`);
      engine.push(`top = (200 − ${d.height}) >> 1 = ${(200 - d.height) >> 1}; rows ${d.top}..` +
                  `${bottom}; texel rows ${d.firstTexel}..${d.lastTexel}`);
      break;
    }
    case "texture": {
      if (!hit) {
        plain.push("The ray met no wall: no texture.");
        engine.push("no hit");
        break;
      }
      const along = d.lines === 1 ? entry.hitY : entry.hitX;
      const within = ((along / 65536) % 64 + 64) % 64;
      plain.push(`The ray meets the wall `, rounded(within, 2, fixedExact(along) + " mod 64"),
                 ` units along its 64-unit face. Wall ${d.wall}'s picture is 64 columns wide, ` +
                 `one a unit: column ${d.texAlong}`);
      if (d.mirrored) {
        plain.push(". Seen from this side the face runs the other way, so the picture is " +
                   `mirrored: column 63 − ${d.texAlong} = ${d.texColumn}, so that every wall ` +
                   "reads left to right.");
      } else {
        plain.push(".");
      }
      const name = d.lines === 1 ? "xLineHitY" : "yLineHitX";
      engine.push(`(${name} >> 16) & 63 = (${fixedExact(along)} >> 16) & 63 = ${d.texAlong}`);
      if (d.mirrored) {
        engine.push(d.lines === 1 ? `xLineHitX ${hit.line} < playerX ${d.x}: t = 63 − ` +
                                    `${d.texAlong} = ${d.texColumn}`
                                  : `yLineHitY ${hit.line} > playerY ${d.y}: t = 63 − ` +
                                    `${d.texAlong} = ${d.texColumn}`);
      }
      engine.push(`columns[${d.column}] = { wall ${d.wall}, texColumn ${d.texColumn}, ` +
                  `distIndex ${d.distIndex} }`);
      break;
    }
    case "shade": {
      if (d.height > 127) {
        plain.push(`The slice is ${d.height} rows tall, 128 or more: near enough to be drawn ` +
                   "at full brightness, its colours as the texture has them.");
      } else {
        plain.push(`The slice is ${d.height} rows tall, under 128: far enough to be darkened, ` +
                   "the more the smaller it is. ");
        plain.push(d.shade === 0
          ? `At darkness ${d.darkness} (keypad + and −) the shade comes to 0: nothing is darkened.`
          : `At darkness ${d.darkness} (keypad + and −) each colour moves ${d.lowering} ` +
            `${d.lowering === 1 ? "step" : "steps"} down its ramp toward black (a colour that ` +
            "would leave its ramp is drawn in palette colour 2): " +
            (d.textured ? `${d.darkened} of the slice's ${d.rows} pixels changed.`
                        : "nothing is drawn."));
      }
      engine.push(d.height > 127 ? `h = ${d.height} > 127: shade = 0`
                                 : `shade = (127 − ${d.height}) >> ${d.darkness} = ${d.shade}`);
      engine.push(`lowering = ⌊${d.shade} / 3⌋ = ${d.lowering}`);
      engine.push(`darkened: ${d.textured ? d.darkened : 0} of ${d.rows} rows; shade at ` +
                  `darkness 0..7: ${d.shadeAt.join(" ")}`);
      break;
    }
  }
  return { title, plain, engine, crossings: [] };
}
