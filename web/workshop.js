// workshop.js: the page's world workshop (raywalk.html#make, "Make a world"),
// put into the page's shell by page_shell.mjs.
//
// The 64 x 64 map drawn with its textures, painted with the pointer (mouse,
// pen or touch through Pointer Events; two fingers pan and zoom): strokes,
// lines (Shift), filled and hollow rectangles, flood fill, every change undone
// and redone; beside it the engine's own frame of a viewpoint placed and
// turned on the grid, and the map's problems, both from a module of the
// program of its own that runs no walk (tools/page.cpp's RaywalkWorkshop*
// exports). Pictures of one's own: a PNG dropped or chosen for a texture's
// slot or the title's is brought into the world's palette by the program, as
// raywalk-assets --texture and --title bring it in, and the world's textures,
// view, walk and file are made with it; the world's palette is fitted to the
// pictures as raywalk-assets --fit-palette fits it. "Walk it" hands the edited world to
// the page's walk (window.raywalkShell) as a .raywalk and comes back after.
// The world being edited, its pictures too, is kept in the browser's storage
// as it changes, with its undo and redo history (the newest edits, bounded).
// The keyboard's cursor and game controllers are workshop_keys.js's, on the
// tools given here (window.raywalkWorkshopTools).
(function () {
  "use strict";
  const kSide = 64;
  const kCells = kSide * kSide;
  const kFullTurn = 1920;
  const kStartColumn = 1;
  const kStartRow = 1;
  const kTurnStep = 40; // a key or a wheel notch turns the viewpoint by this much
  const kStorage = "raywalk.workshop";
  // The undo and redo history is kept beside it: its newest edits (those to
  // undo first, then those to redo), at most this many and this many
  // characters, the oldest dropped, so that it never fills the storage.
  const kHistoryStorage = "raywalk.workshop.history";
  const kHistoryEdits = 200;
  const kHistoryChars = 128 * 1024;
  const kStoredPictures = "raywalk.workshop.pictures";
  const kProblemsShown = 200;

  const $ = (id) => document.getElementById(id);
  const section = $("workshop");
  const grid = $("ws-grid");
  const marks = $("ws-marks");
  const gridBox = $("ws-grid-box");
  const viewCanvas = $("ws-view");
  const gridContext = grid.getContext("2d");
  const marksContext = marks.getContext("2d");
  const viewContext = viewCanvas.getContext("2d", { willReadFrequently: true });

  // ---------------------------------------------------------- the state
  let cells = new Uint8Array(kCells);
  let view = { x: 96, y: 96, angle: 0 }; // world units (64 a cell), 0..1919
  let darkness = 0;
  let brush = 1; // 0 open floor, 1..16 a texture
  let tool = "paint";
  let zoom = 10; // pixels a cell
  let undoStack = [];
  let redoStack = [];
  let dirty = false; // changed since it was started, saved or shared
  let started = false; // a world is in the workshop
  let problems = { errors: [], warnings: [], marked: new Uint8Array(kCells),
                   unreached: new Uint8Array(kCells) };
  let selected = -1; // the cell of the problem clicked, outlined
  let module = null; // the workshop's module
  let textures = []; // 1..16: 64 x 64 canvases
  let names = [];
  // The pictures: 0 the title (320 x 200), 1..16 the textures (64 x 64).
  const kPictures = 17;
  const pictureWidth = (k) => (k === 0 ? 320 : 64);
  const pictureHeight = (k) => (k === 0 ? 200 : 64);
  // The PNG a slot's picture was made from ({ name, bytes, image: as decoded,
  // ImageData }), shown beside it and brought in again when Dither changes.
  let dropped = [];
  // The keyboard's and game controllers' part (workshop_keys.js, through
  // window.raywalkWorkshopTools): what it draws over the marks and hears of
  // the pointer.
  const hooks = [];

  // ---------------------------------------------------------- the module
  function moduleText(pointer) {
    const heap = module.HEAPU8;
    let end = pointer;
    while (heap[end] !== 0) ++end;
    return new TextDecoder().decode(heap.subarray(pointer, end));
  }
  function startModule() {
    const quiet = new Proxy({ hashes: false }, { get: (target, name) =>
      (name in target ? target[name] : () => {}) });
    return window.raywalkShell.startProgram({
      noInitialRun: true,
      raywalkPage: quiet,
      raywalkTest: null,
      raywalkSettings: { workshop: "1" },
      arguments: [],
      print() {},
      printErr(line) { $("ws-note").textContent = line; },
      onAbort(what) { $("ws-note").textContent = "The workshop stopped: " + what; },
    }).then((m) => {
      module = m;
      for (let wall = 1; wall <= 16; ++wall) {
        const canvas = document.createElement("canvas");
        canvas.width = canvas.height = 64;
        textures[wall] = canvas;
        names[wall] = moduleText(m._RaywalkWorkshopTextureName(wall));
      }
      readTextures();
    });
  }
  // The world's picture K as the program reads it back from the world's set.
  function pictureImage(k) {
    const pointer = module._RaywalkWorkshopPicture(k);
    if (!pointer) return null;
    const size = pictureWidth(k) * pictureHeight(k) * 4;
    return new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pointer, size).slice(),
                         pictureWidth(k), pictureHeight(k));
  }
  function readTextures() {
    for (let wall = 1; wall <= 16; ++wall) {
      const image = pictureImage(wall);
      if (image) textures[wall].getContext("2d").putImageData(image, 0, 0);
    }
  }
  function defaultCells() {
    module._RaywalkWorkshopDefaultMap();
    return module.HEAPU8.slice(module._RaywalkWorkshopCells(),
                               module._RaywalkWorkshopCells() + kCells);
  }
  function toModule() {
    module.HEAPU8.set(cells, module._RaywalkWorkshopCells());
  }
  function mapText() {
    toModule();
    return moduleText(module._RaywalkWorkshopMapText());
  }

  // ---------------------------------------------------------- worlds to start from
  function roomCells() {
    const room = new Uint8Array(kCells);
    for (let i = 0; i < kSide; ++i) {
      room[i] = room[i + (kSide - 1) * kSide] = room[i * kSide] = room[i * kSide + kSide - 1] = 1;
    }
    return room;
  }
  // The maze of a seed (its decimal digits) as raywalk-map maze --seed makes
  // it (tools/world/maze.h); null, with the program's message in the note,
  // for a seed that is none.
  function mazeCells(seed) {
    const text = new TextEncoder().encode(String(seed) + "\0");
    const at = module._malloc(text.length);
    module.HEAPU8.set(text, at);
    const made = module._RaywalkWorkshopMaze(at);
    module._free(at);
    return made ? module.HEAPU8.slice(module._RaywalkWorkshopCells(),
                                      module._RaywalkWorkshopCells() + kCells) : null;
  }

  // ---------------------------------------------------------- keeping it
  function hexOf(bytes) {
    return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  }
  function base64Of(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }
  // BASE64's bytes, when there are LENGTH of them (-1: any number); else null.
  function bytesOf(base64, length) {
    try {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      return length < 0 || bytes.length === length ? bytes : null;
    } catch {
      return null;
    }
  }
  // The world's own palette and pictures are kept apart from its map (base64,
  // null for a built-in one), written again only when they change.
  let picturesKept = false;
  // Why the world is not being kept, told under the buttons: the storage
  // refused it ("full", or "unavailable": a private window, storage turned
  // off), or refused its pictures alone; or another tab of this browser has
  // since kept its own world in this one's place (`elsewhere`), and then this
  // tab writes nothing until it is told to keep its world again. A world not
  // kept with changes not saved asks before the page is left.
  let storageFault = "";
  let picturesFault = "";
  let elsewhere = false;
  const tab = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  function store(key, value) {
    try {
      localStorage.setItem(key, value);
      return "";
    } catch (error) {
      return error && error.name === "QuotaExceededError" ? "full" : "unavailable";
    }
  }
  function picturesRecord() {
    const palette = ownPicture(-1);
    const pictures = [];
    for (let k = 0; k < kPictures; ++k) {
      const own = ownPicture(k);
      pictures.push(own && base64Of(own));
    }
    return JSON.stringify({ palette: palette && base64Of(palette), pictures });
  }
  function keep() {
    if (elsewhere) return;
    if (!picturesKept) {
      // Pictures that cannot be kept (the storage full) are not kept at all,
      // rather than those of before beside the map of now.
      picturesKept = true;
      picturesFault = store(kStoredPictures, picturesRecord());
      if (picturesFault) {
        try {
          localStorage.removeItem(kStoredPictures);
        } catch {
          // no storage: nothing is kept
        }
      }
    }
    storageFault = store(kStorage, JSON.stringify({
      cells: hexOf(cells), view: [view.x, view.y, view.angle], darkness, dirty,
      name: $("ws-name").value, kept: new Date().toISOString(), tab }));
    showKept();
  }
  function notKept() {
    return elsewhere || storageFault !== "" || picturesFault !== "";
  }
  function showKept() {
    const told = $("ws-kept");
    const text = elsewhere
      ? "Another tab has since kept the world it is making in this browser, in place of this " +
        "one: this world is no longer kept. Save it, keep it instead of the other tab's, or " +
        "open the other tab's world."
      : storageFault === "full"
        ? "This browser's storage is full: the world you are making is not being kept. " +
          "Save it to keep it."
        : storageFault
          ? "This browser keeps nothing for this page (its storage is turned off or " +
            "unavailable): the world you are making is not being kept. Save it to keep it."
          : picturesFault
            ? "This browser's storage is full: the world's map is kept, but not its pictures " +
              "of its own. Save it to keep them."
            : "";
    told.hidden = text === "";
    $("ws-kept-text").textContent = text;
    $("ws-keep-mine").hidden = $("ws-take-kept").hidden = !elsewhere;
  }
  // Another tab wrote the world kept (or its pictures): this tab's world is
  // no longer kept, unless what was written is this tab's world as it stands
  // (another tab opening the world kept writes it back as it found it).
  window.addEventListener("storage", (event) => {
    if (!started || elsewhere || (event.key !== kStorage && event.key !== kStoredPictures)) return;
    if (event.key === kStorage) {
      let stored = null;
      try {
        stored = JSON.parse(event.newValue);
      } catch {
        // damaged: another's
      }
      if (stored && (stored.tab === tab || (stored.cells === hexOf(cells) &&
          String(stored.view) === String([view.x, view.y, view.angle]) &&
          stored.darkness === darkness && stored.name === $("ws-name").value))) {
        return;
      }
    } else if (event.newValue === picturesRecord()) {
      return;
    }
    elsewhere = true;
    showKept();
  });
  window.addEventListener("beforeunload", (event) => {
    if (started && dirty && notKept()) {
      event.preventDefault();
      event.returnValue = "";
    }
  });
  function kept() {
    try {
      const stored = JSON.parse(localStorage.getItem(kStorage));
      if (!stored || typeof stored.cells !== "string" || !/^[0-9a-f]{8192}$/.test(stored.cells)) {
        return null;
      }
      const bytes = new Uint8Array(kCells);
      for (let i = 0; i < kCells; ++i) bytes[i] = parseInt(stored.cells.substr(2 * i, 2), 16);
      const [x, y, angle] = Array.isArray(stored.view) ? stored.view.map(Number) : [96, 96, 0];
      // A picture kept that cannot be read back is the built-in one.
      const storedPictures = JSON.parse(localStorage.getItem(kStoredPictures)) || {};
      const own = Array.isArray(storedPictures.pictures) ? storedPictures.pictures : [];
      const pictures = [];
      for (let k = 0; k < kPictures; ++k) {
        pictures.push(typeof own[k] === "string"
          ? bytesOf(own[k], pictureWidth(k) * pictureHeight(k)) : null);
      }
      const palette = typeof storedPictures.palette === "string"
        ? bytesOf(storedPictures.palette, 768) : null;
      return { cells: bytes, view: { x, y, angle }, darkness: Number(stored.darkness) || 0,
               dirty: !!stored.dirty, kept: String(stored.kept || ""), palette, pictures,
               name: typeof stored.name === "string" ? stored.name.slice(0, 200) : null };
    } catch {
      return null;
    }
  }

  // An edit as kept: for each cell it changed, its index (3 hexadecimal
  // digits) and its values before and after (2 each); for a picture, "p", its
  // number (2 digits, ff the palette) and its indices (or the palette's
  // bytes) before and after, raw-deflated in base64 (nothing for the built-in
  // one), a comma between; for a palette fitted, "g" and the pictures' edits
  // it made, a semicolon between.
  function editText(edit) {
    if (edit.text === undefined && edit.group !== undefined) {
      edit.text = "g" + edit.group.map(editText).join(";");
    } else if (edit.text === undefined && edit.picture !== undefined) {
      const packed = (bytes) => (bytes ? base64Of(raywalkCodecs.deflateRaw(bytes)) : "");
      edit.text = "p" + (edit.picture & 0xff).toString(16).padStart(2, "0") + packed(edit.before) +
                  "," + packed(edit.after);
    } else if (edit.text === undefined) {
      edit.text = edit.indices.map((i, k) => i.toString(16).padStart(3, "0") +
          edit.before[k].toString(16).padStart(2, "0") +
          edit.after[k].toString(16).padStart(2, "0")).join("");
    }
    return edit.text;
  }
  function pictureEditOf(text) {
    const parts = /^p([0-9a-f]{2})([A-Za-z0-9+/=]*),([A-Za-z0-9+/=]*)$/.exec(text);
    const k = !parts ? kPictures : parts[1] === "ff" ? -1 : parseInt(parts[1], 16);
    if (k >= kPictures) return null;
    const size = k < 0 ? 768 : pictureWidth(k) * pictureHeight(k);
    const unpacked = (packed) => {
      if (packed === "") return null;
      try {
        const bytes = raywalkCodecs.inflateRaw(bytesOf(packed, -1), size);
        return bytes.length === size ? bytes : undefined;
      } catch {
        return undefined;
      }
    };
    const edit = { picture: k, before: unpacked(parts[2]), after: unpacked(parts[3]), from: null,
                   text };
    return edit.before === undefined || edit.after === undefined ? null : edit;
  }
  function editOf(text) {
    if (typeof text === "string" && text[0] === "g") {
      const group = text.slice(1).split(";").map(pictureEditOf);
      return group.length > 0 && group.every((edit) => edit) ? { group, text } : null;
    }
    if (typeof text === "string" && text[0] === "p") return pictureEditOf(text);
    if (typeof text !== "string" || !/^(?:[0-9a-f]{7})+$/.test(text)) return null;
    const edit = { indices: [], before: [], after: [], text };
    for (let at = 0; at < text.length; at += 7) {
      edit.indices.push(parseInt(text.substr(at, 3), 16));
      edit.before.push(parseInt(text.substr(at + 3, 2), 16));
      edit.after.push(parseInt(text.substr(at + 5, 2), 16));
    }
    return edit;
  }
  function keepHistory() {
    if (elsewhere) return;
    let chars = kHistoryChars, edits = kHistoryEdits;
    const newest = (stack) => {
      const out = [];
      for (let k = stack.length - 1; k >= 0 && edits > 0; --k) {
        const text = editText(stack[k]);
        if (text.length > chars) break;
        chars -= text.length;
        --edits;
        out.unshift(text);
      }
      return out;
    };
    const undo = newest(undoStack);
    const redo = newest(redoStack);
    try {
      localStorage.setItem(kHistoryStorage, JSON.stringify({ undo, redo }));
    } catch {
      try {
        localStorage.removeItem(kHistoryStorage);
      } catch {
        // no storage: nothing is kept
      }
    }
  }
  // The history kept with the world, as far as it fits the world as it
  // stands: undone one by one from there, each edit must find the cells (or
  // the pictures, PICTURES by number, -1 the palette) as it left them
  // (redone, as it found them); the first that does not ends it.
  function keptHistory(world, pictures) {
    let stored = null;
    try {
      stored = JSON.parse(localStorage.getItem(kHistoryStorage));
    } catch {
      // none, or damaged
    }
    const same = (a, b) => (a === null ? b === null : b !== null && a.length === b.length &&
                                                     a.every((v, i) => v === b[i]));
    const fitting = (texts, from, to) => {
      const scratch = world.slice();
      const scratchPictures = { ...pictures };
      const out = [];
      for (let k = (Array.isArray(texts) ? texts.length : 0) - 1; k >= 0; --k) {
        const edit = editOf(texts[k]);
        const group = edit && (edit.group || (edit.picture !== undefined && [edit]));
        if (group) {
          if (group.some((part) => !same(scratchPictures[part.picture], part[from]))) break;
          for (const part of group) scratchPictures[part.picture] = part[to];
        } else {
          if (!edit || edit.indices.some((i, n) => scratch[i] !== edit[from][n])) break;
          edit.indices.forEach((i, n) => { scratch[i] = edit[to][n]; });
        }
        out.unshift(edit);
      }
      return out;
    };
    return { undo: fitting(stored && stored.undo, "after", "before"),
             redo: fitting(stored && stored.redo, "before", "after") };
  }

  // ---------------------------------------------------------- edits
  // An edit: the cells it changed with their values before and after, a
  // picture (K) with its palette indices before and after (null: the
  // built-in), or the palette fitted: a group of such (K -1 the palette) made
  // and undone together.
  function apply(changes) {
    const edit = { indices: [], before: [], after: [] };
    for (const [i, value] of changes) {
      if (cells[i] === value) continue;
      edit.indices.push(i);
      edit.before.push(cells[i]);
      edit.after.push(value);
    }
    if (edit.indices.length === 0) return;
    undoStack.push(edit);
    redoStack = [];
    setCells(edit.indices, edit.after);
  }
  function setCells(indices, values) {
    for (let k = 0; k < indices.length; ++k) {
      cells[indices[k]] = values[k];
      drawCell(indices[k]);
    }
    dirty = true;
    changed();
  }
  function applyPicture(k, after, from) {
    const before = ownPicture(k);
    if (!before && !after) return;
    undoStack.push({ picture: k, before, after, from });
    redoStack = [];
    setPicture(k, after, from);
  }
  function undo() {
    const edit = undoStack.pop();
    if (!edit) return;
    redoStack.push(edit);
    if (edit.group !== undefined) setPictures(edit.group, "before");
    else if (edit.picture !== undefined) setPicture(edit.picture, edit.before, null);
    else setCells(edit.indices, edit.before);
  }
  function redo() {
    const edit = redoStack.pop();
    if (!edit) return;
    undoStack.push(edit);
    if (edit.group !== undefined) setPictures(edit.group, "after");
    else if (edit.picture !== undefined) setPicture(edit.picture, edit.after, edit.from);
    else setCells(edit.indices, edit.after);
  }
  // Something changed: the problems at once, the view and the marks at the
  // next display frame, the world and its history kept.
  function changed() {
    findProblems();
    schedule();
    keep();
    historyChanged();
  }
  function historyChanged() {
    keepHistory();
    $("ws-undo").disabled = undoStack.length === 0;
    $("ws-redo").disabled = redoStack.length === 0;
  }
  function start(newCells, newView, newDarkness) {
    cells = newCells;
    dropped = [];
    messages = [];
    $("ws-fit-report").textContent = "";
    $("ws-fit-details").hidden = true;
    picturesChanged();
    view = newView || { x: 96, y: 96, angle: 0 };
    darkness = newDarkness || 0;
    $("ws-darkness").value = String(darkness);
    undoStack = [];
    redoStack = [];
    dirty = false;
    selected = -1;
    drawGrid();
    changed();
  }
  function mayThrowAway() {
    return !dirty || window.confirm("Throw away the changes to the world you are making?");
  }

  // The cells of a line from (c0, r0) to (c1, r1), one a step along the longer axis.
  function lineCells(c0, r0, c1, r1) {
    const steps = Math.max(Math.abs(c1 - c0), Math.abs(r1 - r0));
    const out = [];
    for (let k = 0; k <= steps; ++k) {
      const t = steps === 0 ? 0 : k / steps;
      out.push(Math.round(c0 + (c1 - c0) * t) + Math.round(r0 + (r1 - r0) * t) * kSide);
    }
    return out;
  }
  function rectangleCells(a, b, hollow) {
    const out = [];
    const [c0, c1] = [Math.min(a.column, b.column), Math.max(a.column, b.column)];
    const [r0, r1] = [Math.min(a.row, b.row), Math.max(a.row, b.row)];
    for (let r = r0; r <= r1; ++r) {
      for (let c = c0; c <= c1; ++c) {
        if (!hollow || r === r0 || r === r1 || c === c0 || c === c1) out.push(c + r * kSide);
      }
    }
    return out;
  }
  // The cells of the value at `from` that reach it across sides.
  function floodCells(from) {
    const value = cells[from];
    const seen = new Uint8Array(kCells);
    const todo = [from];
    seen[from] = 1;
    const out = [];
    while (todo.length > 0) {
      const i = todo.pop();
      out.push(i);
      const c = i % kSide, r = Math.floor(i / kSide);
      for (const [nc, nr] of [[c - 1, r], [c + 1, r], [c, r - 1], [c, r + 1]]) {
        const n = nc + nr * kSide;
        if (nc >= 0 && nr >= 0 && nc < kSide && nr < kSide && !seen[n] && cells[n] === value) {
          seen[n] = 1;
          todo.push(n);
        }
      }
    }
    return out;
  }
  const painted = (list) => list.map((i) => [i, brush]);

  // ---------------------------------------------------------- problems
  function findProblems() {
    toModule();
    const count = module._RaywalkWorkshopProblems();
    const table = module.HEAP32.subarray(module._RaywalkWorkshopProblemTable() >> 2);
    const unreachedAt = module._RaywalkWorkshopUnreached();
    const found = { errors: [], warnings: [], marked: new Uint8Array(kCells),
                    unreached: module.HEAPU8.slice(unreachedAt, unreachedAt + kCells) };
    for (let n = 0; n < count; ++n) {
      const [kind, column, row, value] = table.subarray(4 * n, 4 * n + 4);
      const cell = column + row * kSide;
      if (kind === 3) {
        found.warnings.push({ cell, text: value + (value === 1 ? " open cell" : " open cells") +
                              " from cell (" + column + ", " + row + ") on cannot be reached " +
                              "from the start" });
      } else {
        found.marked[cell] = 1;
        found.errors.push({ cell, text: "cell (" + column + ", " + row + ") holds 0x" +
                            value.toString(16).toUpperCase().padStart(2, "0") + ", " +
                            moduleText(module._RaywalkWorkshopFaultReason(kind)) });
      }
    }
    problems = found;
    showProblems();
  }
  function showProblems() {
    const list = $("ws-problems");
    list.textContent = "";
    const all = problems.errors.map((p) => ({ ...p, warning: false }))
        .concat(problems.warnings.map((p) => ({ ...p, warning: true })));
    for (const problem of all.slice(0, kProblemsShown)) {
      const item = document.createElement("li");
      const link = document.createElement("button");
      link.className = problem.warning ? "warning" : "error";
      link.textContent = (problem.warning ? "warning: " : "") + problem.text;
      link.addEventListener("click", () => showCell(problem.cell));
      item.appendChild(link);
      list.appendChild(item);
    }
    if (all.length > kProblemsShown) {
      const item = document.createElement("li");
      item.textContent = "and " + (all.length - kProblemsShown) + " more";
      list.appendChild(item);
    }
    const verdict = $("ws-verdict");
    const errors = problems.errors.length;
    if (errors > 0) {
      verdict.textContent = "This world cannot be walked: " + errors +
                            (errors === 1 ? " problem" : " problems") + " (below) must be mended.";
      verdict.className = "cannot";
    } else {
      verdict.textContent = "This world can be walked" +
                            (problems.warnings.length > 0 ? " (see the warnings below)." : ".");
      verdict.className = "can";
    }
    $("ws-walk").disabled = $("ws-share").disabled = $("ws-save").disabled = errors > 0;
  }
  function showCell(cell) {
    selected = cell;
    const x = (cell % kSide + 0.5) * zoom, y = (Math.floor(cell / kSide) + 0.5) * zoom;
    gridBox.scrollLeft = x - gridBox.clientWidth / 2;
    gridBox.scrollTop = y - gridBox.clientHeight / 2;
    // Below the map on a narrow screen: the map is brought back into sight.
    gridBox.scrollIntoView({ block: "nearest" });
    drawMarks();
  }

  // ---------------------------------------------------------- drawing
  function drawCell(i) {
    const x = (i % kSide) * zoom, y = Math.floor(i / kSide) * zoom;
    const v = cells[i], wall = v & 63;
    if (v === 0) {
      gridContext.fillStyle = "#28282c";
      gridContext.fillRect(x, y, zoom, zoom);
    } else if (wall >= 1 && wall <= 16 && textures[wall]) {
      gridContext.drawImage(textures[wall], x, y, zoom, zoom);
    } else {
      gridContext.fillStyle = "#f0f";
      gridContext.fillRect(x, y, zoom, zoom);
    }
  }
  function drawGrid() {
    grid.width = marks.width = kSide * zoom;
    grid.height = marks.height = kSide * zoom;
    gridContext.imageSmoothingEnabled = true;
    gridContext.imageSmoothingQuality = "medium";
    for (let i = 0; i < kCells; ++i) drawCell(i);
    drawMarks();
  }
  let preview = null; // the cells a rectangle being dragged would paint
  function drawMarks() {
    const c = marksContext;
    c.clearRect(0, 0, marks.width, marks.height);
    c.fillStyle = "rgba(255, 160, 0, 0.35)";
    for (let i = 0; i < kCells; ++i) {
      if (problems.unreached[i]) c.fillRect((i % kSide) * zoom, Math.floor(i / kSide) * zoom, zoom, zoom);
    }
    c.strokeStyle = "#ff3030";
    c.lineWidth = Math.max(1, zoom / 8);
    for (let i = 0; i < kCells; ++i) {
      if (problems.marked[i]) {
        c.strokeRect((i % kSide) * zoom + 1, Math.floor(i / kSide) * zoom + 1, zoom - 2, zoom - 2);
      }
    }
    if (preview) {
      c.fillStyle = "rgba(255, 255, 255, 0.35)";
      for (const i of preview) c.fillRect((i % kSide) * zoom, Math.floor(i / kSide) * zoom, zoom, zoom);
    }
    // The start: a red disc in cell (1, 1), the white stroke the way the walk starts.
    const sx = (kStartColumn + 0.5) * zoom, sy = (kStartRow + 0.5) * zoom;
    c.fillStyle = "#ff3030";
    c.beginPath();
    c.arc(sx, sy, zoom * 0.35, 0, 2 * Math.PI);
    c.fill();
    c.strokeStyle = "#fff";
    c.lineWidth = Math.max(1, zoom / 8);
    c.beginPath();
    c.moveTo(sx + zoom * 0.35, sy);
    c.lineTo(sx + zoom * 1.1, sy);
    c.stroke();
    // The viewpoint: a yellow disc, its field of view (60 degrees) and its facing.
    const vx = view.x / 64 * zoom, vy = view.y / 64 * zoom;
    const theta = view.angle * 2 * Math.PI / kFullTurn;
    c.fillStyle = "rgba(255, 236, 64, 0.18)";
    c.beginPath();
    c.moveTo(vx, vy);
    c.arc(vx, vy, zoom * 4, theta - Math.PI / 6, theta + Math.PI / 6);
    c.closePath();
    c.fill();
    c.strokeStyle = c.fillStyle = "#ffec40";
    c.beginPath();
    c.arc(vx, vy, Math.max(3, zoom * 0.3), 0, 2 * Math.PI);
    c.fill();
    c.beginPath();
    c.moveTo(vx, vy);
    c.lineTo(vx + Math.cos(theta) * zoom * 1.5, vy + Math.sin(theta) * zoom * 1.5);
    c.stroke();
    if (selected >= 0) {
      c.strokeStyle = "#fff";
      c.lineWidth = Math.max(2, zoom / 5);
      c.strokeRect((selected % kSide) * zoom - 2, Math.floor(selected / kSide) * zoom - 2,
                   zoom + 4, zoom + 4);
    }
    for (const hook of hooks) hook.marks?.(c, zoom);
  }
  // The engine's frame of the viewpoint on the map as it stands.
  function drawView() {
    toModule();
    const pointer = module._RaywalkWorkshopView(view.x, view.y, view.angle, darkness);
    if (pointer) {
      const pixels = new Uint8ClampedArray(module.HEAPU8.buffer, pointer, 320 * 200 * 4);
      viewContext.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    }
    $("ws-view-info").textContent = "From (" + view.x + ", " + view.y + ") facing " + view.angle +
        " of 1920 (raywalk-map frame --view " + view.x + "," + view.y + "," + view.angle +
        (darkness ? " --darkness " + darkness : "") + ")";
  }
  let scheduled = false;
  function schedule() {
    if (scheduled) return;
    scheduled = true;
    requestAnimationFrame(() => {
      scheduled = false;
      drawView();
      drawMarks();
      window.raywalkWorkshopDrawn = (window.raywalkWorkshopDrawn || 0) + 1;
    });
  }
  function setView(x, y, angle) {
    view = { x: Math.max(0, Math.min(4095, Math.round(x))), y: Math.max(0, Math.min(4095, Math.round(y))),
             angle: ((Math.round(angle) % kFullTurn) + kFullTurn) % kFullTurn };
    schedule();
    keep();
  }

  // ---------------------------------------------------------- the pointer
  function at(event) {
    const box = marks.getBoundingClientRect();
    const px = (event.clientX - box.left) * marks.width / box.width;
    const py = (event.clientY - box.top) * marks.height / box.height;
    return { x: px / zoom * 64, y: py / zoom * 64,
             column: Math.max(0, Math.min(kSide - 1, Math.floor(px / zoom))),
             row: Math.max(0, Math.min(kSide - 1, Math.floor(py / zoom))) };
  }
  let gesture = null;
  let lastCell = null; // the last cell painted, where a Shift+click's line starts
  // Fingers on the grid: one paints (or does what the tool does); a second
  // takes back what the first began and makes the two a pinch, which pans and
  // zooms the grid and never paints. A finger left after a pinch does nothing.
  const touches = new Map(); // pointer id -> where it is (client coordinates)
  let pinch = null;
  marks.addEventListener("pointerdown", (event) => {
    if (!module) return;
    event.preventDefault();
    marks.setPointerCapture(event.pointerId);
    marks.focus({ preventScroll: true });
    for (const hook of hooks) hook.pointer?.(at(event));
    if (event.pointerType === "touch") {
      touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (touches.size > 1) {
        cancelGesture();
        startPinch();
        return;
      }
    }
    const p = at(event);
    if (event.button === 1 || event.button === 2) {
      gesture = { kind: "pan", x: event.clientX, y: event.clientY,
                  left: gridBox.scrollLeft, top: gridBox.scrollTop };
    } else {
      startGesture(p, event.shiftKey);
    }
  });
  // What the tool does where the pointer (or the keyboard's cursor, or a
  // game controller's: workshop_keys.js) goes down at P, moves on to P and is
  // lifted (endGesture).
  function startGesture(p, shift) {
    if (tool === "view") {
      gesture = { kind: "view", from: view };
      setView(p.x, p.y, view.angle);
    } else if (tool === "paint") {
      const from = shift && lastCell ? lastCell : p;
      gesture = { kind: "paint", last: p, changes: new Map(), before: new Map() };
      for (const i of lineCells(from.column, from.row, p.column, p.row)) gesture.changes.set(i, brush);
      paintNow();
    } else if (tool === "rect" || tool === "hollow") {
      gesture = { kind: "rect", from: p, to: p };
      preview = rectangleCells(p, p, tool === "hollow");
      drawMarks();
    } else if (tool === "fill") {
      gesture = { kind: "fill", at: p }; // filled when the pointer is lifted
    }
  }
  // A stroke paints as it goes; the whole stroke is one edit.
  function paintNow() {
    let any = false;
    for (const [i, value] of gesture.changes) {
      if (!gesture.before.has(i)) gesture.before.set(i, cells[i]);
      if (cells[i] !== value) {
        cells[i] = value;
        drawCell(i);
        any = true;
      }
    }
    if (any) {
      findProblems();
      schedule();
    }
  }
  marks.addEventListener("pointermove", (event) => {
    if (touches.has(event.pointerId)) {
      touches.set(event.pointerId, { x: event.clientX, y: event.clientY });
      if (pinch) {
        movePinch();
        return;
      }
    }
    if (!gesture) return;
    if (gesture.kind === "pan") {
      gridBox.scrollLeft = gesture.left - (event.clientX - gesture.x);
      gridBox.scrollTop = gesture.top - (event.clientY - gesture.y);
    } else {
      moveGesture(at(event));
    }
  });
  function moveGesture(p) {
    if (gesture.kind === "view") {
      setView(p.x, p.y, view.angle);
    } else if (gesture.kind === "paint") {
      for (const i of lineCells(gesture.last.column, gesture.last.row, p.column, p.row)) {
        gesture.changes.set(i, brush);
      }
      gesture.last = p;
      paintNow();
    } else if (gesture.kind === "rect") {
      gesture.to = p;
      preview = rectangleCells(gesture.from, p, tool === "hollow");
      drawMarks();
    }
  }
  function endGesture() {
    if (!gesture) return;
    const done = gesture;
    gesture = null;
    if (done.kind === "paint") {
      // Back to the cells as they were, then the stroke as one edit.
      for (const [i, value] of done.before) cells[i] = value;
      apply(done.changes);
      lastCell = done.last;
    } else if (done.kind === "rect") {
      preview = null;
      apply(painted(rectangleCells(done.from, done.to, tool === "hollow")));
      drawMarks();
    } else if (done.kind === "fill") {
      apply(painted(floodCells(done.at.column + done.at.row * kSide)));
    }
  }
  // The gesture under way taken back, as if it had not begun.
  function cancelGesture() {
    if (!gesture) return;
    const done = gesture;
    gesture = null;
    if (done.kind === "paint") {
      for (const [i, value] of done.before) {
        cells[i] = value;
        drawCell(i);
      }
      findProblems();
      schedule();
    } else if (done.kind === "rect") {
      preview = null;
      drawMarks();
    } else if (done.kind === "view") {
      setView(done.from.x, done.from.y, done.from.angle);
    }
  }
  function pointerEnded(event) {
    if (touches.delete(event.pointerId) && pinch) {
      if (touches.size > 1) startPinch();
      else pinch = null;
      return;
    }
    endGesture();
  }
  marks.addEventListener("pointerup", pointerEnded);
  marks.addEventListener("pointercancel", pointerEnded);

  // A pinch: the point of the map between the first two fingers stays between
  // them, at the zoom their spread gives.
  function pinchOf() {
    const [a, b] = touches.values();
    return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2,
             spread: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)) };
  }
  function startPinch() {
    const now = pinchOf();
    const box = marks.getBoundingClientRect();
    const scale = marks.width / box.width; // canvas pixels a CSS pixel
    pinch = { spread: now.spread, zoom, scale,
              column: (now.x - box.left) * scale / zoom, row: (now.y - box.top) * scale / zoom };
  }
  function movePinch() {
    const now = pinchOf();
    const next = Math.max(4, Math.min(32, Math.round(pinch.zoom * now.spread / pinch.spread)));
    if (next !== zoom) {
      zoom = next;
      drawGrid();
    }
    const box = gridBox.getBoundingClientRect();
    gridBox.scrollLeft = pinch.column * zoom / pinch.scale - (now.x - box.left - gridBox.clientLeft);
    gridBox.scrollTop = pinch.row * zoom / pinch.scale - (now.y - box.top - gridBox.clientTop);
  }
  marks.addEventListener("contextmenu", (event) => event.preventDefault());
  marks.addEventListener("wheel", (event) => {
    if (event.ctrlKey) {
      event.preventDefault();
      setZoom(zoom + (event.deltaY < 0 ? 2 : -2));
    } else if (tool === "view" || event.altKey) {
      event.preventDefault();
      setView(view.x, view.y, view.angle + Math.sign(event.deltaY) * kTurnStep);
    }
  }, { passive: false });

  function setZoom(value) {
    const next = Math.max(4, Math.min(32, value));
    if (next === zoom) return;
    const middleX = (gridBox.scrollLeft + gridBox.clientWidth / 2) / zoom;
    const middleY = (gridBox.scrollTop + gridBox.clientHeight / 2) / zoom;
    zoom = next;
    drawGrid();
    gridBox.scrollLeft = middleX * zoom - gridBox.clientWidth / 2;
    gridBox.scrollTop = middleY * zoom - gridBox.clientHeight / 2;
  }

  // ---------------------------------------------------------- the palette and tools
  // Keys: 0 open floor, 1..9 and A..G textures 1 to 16 (as hexadecimal, G for 16).
  const brushKeys = ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G"];
  function buildPalette() {
    const palette = $("ws-palette");
    palette.textContent = "";
    for (let value = 0; value <= 16; ++value) {
      const button = document.createElement("button");
      button.dataset.brush = String(value);
      const swatch = value === 0 ? document.createElement("span") : document.createElement("canvas");
      swatch.className = "swatch";
      if (value > 0) swatch.width = swatch.height = 32;
      button.appendChild(swatch);
      const label = document.createElement("span");
      label.innerHTML = "<kbd>" + brushKeys[value] + "</kbd> ";
      const name = document.createElement("span");
      name.className = "ws-brush-name";
      name.textContent = value === 0 ? "open floor" : value + " " + names[value];
      label.appendChild(name);
      button.appendChild(label);
      button.title = value === 0 ? "Open floor (key 0)" : "Texture " + value + ", " + names[value] +
                     " (key " + brushKeys[value] + ")";
      button.addEventListener("click", () => setBrush(value));
      if (value > 0) {
        button.title += "; drop a 64 x 64 PNG here for a texture of your own";
        dropTarget(button, value);
      }
      palette.appendChild(button);
    }
    setBrush(brush);
    drawSwatches();
  }
  function drawSwatches() {
    for (const button of $("ws-palette").children) {
      const value = Number(button.dataset.brush);
      const swatch = button.firstChild;
      if (value > 0 && swatch.getContext) {
        const c = swatch.getContext("2d");
        c.imageSmoothingEnabled = true;
        c.clearRect(0, 0, 32, 32);
        c.drawImage(textures[value], 0, 0, 32, 32);
      }
    }
  }
  function setBrush(value) {
    brush = value;
    // Named under the swatches where they show no names (a narrow screen).
    $("ws-palette").dataset.chosen = value === 0 ? "open floor" : value + " " + names[value];
    for (const button of $("ws-palette").children) {
      button.classList.toggle("chosen", Number(button.dataset.brush) === value);
      button.setAttribute("aria-pressed", String(Number(button.dataset.brush) === value));
    }
  }
  const toolKeys = { p: "paint", r: "rect", h: "hollow", k: "fill", v: "view" };
  function setTool(name) {
    tool = name;
    for (const button of document.querySelectorAll("#ws-tools button")) {
      button.classList.toggle("chosen", button.dataset.tool === name);
      button.setAttribute("aria-pressed", String(button.dataset.tool === name));
    }
    marks.style.cursor = name === "view" ? "move" : "crosshair";
  }
  for (const button of document.querySelectorAll("#ws-tools button")) {
    button.addEventListener("click", () => setTool(button.dataset.tool));
  }
  document.addEventListener("keydown", (event) => {
    if (section.hidden || event.target.tagName === "INPUT") return;
    const key = event.key.length === 1 ? event.key.toUpperCase() : event.key;
    if (event.ctrlKey || event.metaKey) {
      if (key === "Z" && !event.shiftKey) undo();
      else if (key === "Y" || (key === "Z" && event.shiftKey)) redo();
      else return;
    } else if (event.altKey) {
      return;
    } else if (brushKeys.includes(key)) {
      setBrush(brushKeys.indexOf(key));
    } else if (toolKeys[key.toLowerCase()]) {
      setTool(toolKeys[key.toLowerCase()]);
    } else if (key === "[" || key === "]") {
      setView(view.x, view.y, view.angle + (key === "]" ? kTurnStep : -kTurnStep));
    } else if (key === "+" || key === "=") {
      setZoom(zoom + 2);
    } else if (key === "-") {
      setZoom(zoom - 2);
    } else {
      return;
    }
    event.preventDefault();
  });
  $("ws-undo").addEventListener("click", undo);
  $("ws-redo").addEventListener("click", redo);
  $("ws-zoom-in").addEventListener("click", () => setZoom(zoom + 2));
  $("ws-zoom-out").addEventListener("click", () => setZoom(zoom - 2));
  $("ws-turn-left").addEventListener("click", () => setView(view.x, view.y, view.angle - kTurnStep));
  $("ws-turn-right").addEventListener("click", () => setView(view.x, view.y, view.angle + kTurnStep));
  $("ws-darkness").addEventListener("input", () => {
    const value = Number($("ws-darkness").value);
    if (Number.isInteger(value) && value >= 0 && value <= 64) {
      darkness = value;
      schedule();
      keep();
    }
  });
  // A world started anew has the built-in pictures.
  function startAnew(newCells) {
    usePictures(null, []);
    start(newCells);
  }
  $("ws-new-default").addEventListener("click", () => { if (mayThrowAway()) startAnew(defaultCells()); });
  $("ws-new-room").addEventListener("click", () => { if (mayThrowAway()) startAnew(roomCells()); });
  $("ws-new-maze").addEventListener("click", () => {
    $("ws-note").textContent = "";
    const maze = mazeCells($("ws-seed").value.trim());
    if (maze && mayThrowAway()) startAnew(maze);
  });
  $("ws-seed").addEventListener("keydown", (event) => {
    if (event.key === "Enter") $("ws-new-maze").click();
  });
  $("ws-walk").addEventListener("click", () => {
    const made = bundle();
    if (!made) return;
    section.hidden = true;
    window.raywalkShell.walkWorld({ label: made.file, bytes: made.bytes }, () => {
      section.hidden = false;
      $("walk-bar").hidden = $("world-bar").hidden = true;
    });
  });
  // ---------------------------------------------------------- pictures of one's own
  // The world's own picture K (K -1: its palette) as the program holds it
  // (palette indices, row by row), or null for the built-in one.
  function ownPicture(k) {
    const pointer = module._RaywalkWorkshopOwnPicture(k);
    const size = k < 0 ? 768 : pictureWidth(k) * pictureHeight(k);
    return pointer ? module.HEAPU8.slice(pointer, pointer + size) : null;
  }
  function toProgram(k, bytes) {
    if (bytes) module.HEAPU8.set(bytes, module._RaywalkWorkshopBuffer());
    return module._RaywalkWorkshopSetPicture(k, bytes ? 1 : 0) === 1;
  }
  // The world's palette and pictures all at once (null: the built-in ones);
  // false, with them all built-in, when the program refuses them.
  function usePictures(palette, pictures) {
    let ok = toProgram(-1, palette);
    for (let k = 0; k < kPictures; ++k) ok = toProgram(k, pictures[k] || null) && ok;
    if (ok && module._RaywalkWorkshopUse() === 1) return true;
    toProgram(-1, null);
    for (let k = 0; k < kPictures; ++k) toProgram(k, null);
    module._RaywalkWorkshopUse();
    return false;
  }
  // Picture K becomes INDICES (null: the built-in one), made FROM a PNG
  // dropped (or null).
  function setPicture(k, indices, from) {
    toProgram(k, indices);
    module._RaywalkWorkshopUse();
    dropped[k] = from;
    messages[k] = "";
    dirty = true;
    picturesChanged();
    if (k > 0) drawGrid();
    changed();
  }
  // The pictures (and the palette) of a palette fitted as they were (SIDE
  // "before") or were made ("after"), each slot's PNG kept beside it.
  function setPictures(group, side) {
    for (const part of group) {
      toProgram(part.picture, part[side]);
      if (part.picture >= 0) messages[part.picture] = "";
    }
    module._RaywalkWorkshopUse();
    dirty = true;
    picturesChanged();
    drawGrid();
    changed();
  }
  function picturesChanged() {
    picturesKept = false;
    readTextures();
    drawSwatches();
    showSlots();
  }

  // A PNG file for picture K, brought in by the program as raywalk-assets
  // brings it in; a file it cannot take gets its message beside the slot,
  // and nothing else changes.
  const kPngFileLimit = 16 << 20;
  let messages = [];
  async function importFile(k, file) {
    if (!file || !module) return;
    // A file too long for any PNG is refused by its size alone, unread.
    const bytes = file.size > kPngFileLimit ? null : new Uint8Array(await file.arrayBuffer());
    importPng(k, file.name, bytes, file.size);
    window.raywalkWorkshopImports = (window.raywalkWorkshopImports || 0) + 1;
  }
  function importPng(k, name, bytes, size) {
    const label = new TextEncoder().encode(name + "\0");
    const length = bytes ? bytes.length : 0;
    const at = module._malloc(length + label.length);
    if (bytes) module.HEAPU8.set(bytes, at);
    module.HEAPU8.set(label, at + length);
    const message = moduleText(module._RaywalkWorkshopImport(
        k, at, size, $("ws-dither").checked ? 1 : 0, at + length));
    module._free(at);
    if (message !== "") {
      messages[k] = message;
      showSlots();
      return;
    }
    const pixels = pictureWidth(k) * pictureHeight(k);
    const indices = module._RaywalkWorkshopImported();
    const image = module._RaywalkWorkshopDropped();
    applyPicture(k, module.HEAPU8.slice(indices, indices + pixels), {
      name, bytes,
      image: new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, image, 4 * pixels).slice(),
                           pictureWidth(k), pictureHeight(k)) });
  }
  // Dither ticked or unticked: the pictures made from a PNG dropped are made
  // from it again (a change each).
  $("ws-dither").addEventListener("change", () => {
    if (!module) return;
    for (let k = 0; k < kPictures; ++k) {
      if (dropped[k]) importPng(k, dropped[k].name, dropped[k].bytes, dropped[k].bytes.length);
    }
  });
  // The palette fitted to the pictures, as raywalk-assets --fit-palette fits
  // it (--dither when Dither is ticked): each PNG dropped as it was decoded,
  // every other picture as the world has it; the palette and every picture
  // made in it one edit, and the fitting's account of each picture beside the
  // button.
  function fitPalette() {
    if (!module) return;
    for (let k = 0; k < kPictures; ++k) {
      if (!dropped[k]) continue;
      const rgba = dropped[k].image.data;
      const label = new TextEncoder().encode(dropped[k].name + "\0");
      const at = module._malloc(rgba.length + label.length);
      module.HEAPU8.set(rgba, at);
      module.HEAPU8.set(label, at + rgba.length);
      module._RaywalkWorkshopFitPicture(k, at, at + rgba.length);
      module._free(at);
    }
    const report = module._RaywalkWorkshopFit($("ws-dither").checked ? 1 : 0);
    if (!report) return; // the program's message is in the note
    const fitted = (k) => {
      const pointer = module._RaywalkWorkshopFitted(k);
      return module.HEAPU8.slice(pointer, pointer + (k < 0 ? 768 : pictureWidth(k) * pictureHeight(k)));
    };
    const same = (a, b) => a !== null && a.length === b.length && a.every((v, i) => v === b[i]);
    const group = [];
    for (let k = -1; k < kPictures; ++k) {
      const before = ownPicture(k);
      const after = fitted(k);
      if (!same(before, after)) group.push({ picture: k, before, after });
    }
    $("ws-fit-report").textContent = moduleText(report);
    $("ws-fit-details").hidden = false;
    if (group.length === 0) return;
    const edit = { group };
    undoStack.push(edit);
    redoStack = [];
    setPictures(group, "after");
  }
  $("ws-fit").addEventListener("click", fitPalette);
  // ELEMENT takes a PNG dropped on it for picture K.
  function dropTarget(element, k) {
    element.addEventListener("dragover", (event) => {
      event.preventDefault();
      event.stopPropagation();
      element.classList.add("drop-here");
    });
    element.addEventListener("dragleave", () => element.classList.remove("drop-here"));
    element.addEventListener("drop", (event) => {
      event.preventDefault();
      event.stopPropagation();
      element.classList.remove("drop-here");
      document.body.classList.remove("dropping");
      importFile(k, event.dataTransfer.files[0]);
    });
  }
  // The slots: each picture as the world has it, the PNG it was made from
  // beside it as dropped, a file button, the built-in picture back, and the
  // importer's message.
  function buildSlots() {
    const list = $("ws-slots");
    list.textContent = "";
    for (let k = 0; k < kPictures; ++k) {
      const slot = document.createElement("div");
      slot.className = "ws-slot" + (k === 0 ? " ws-title-slot" : "");
      slot.dataset.picture = String(k);
      slot.title = "Drop a PNG of " + (k === 0 ? "320 \u00d7 200" : "64 \u00d7 64") +
                   " pixels here, or choose one";
      const name = document.createElement("div");
      name.className = "ws-slot-name";
      name.textContent = k === 0 ? "Title, 320 \u00d7 200" : k + " " + names[k];
      const pictures = document.createElement("div");
      pictures.className = "ws-slot-pictures";
      for (const [kind, caption] of [["dropped", "your PNG"], ["own", ""]]) {
        const figure = document.createElement("figure");
        figure.className = kind;
        const canvas = document.createElement("canvas");
        canvas.width = pictureWidth(k);
        canvas.height = pictureHeight(k);
        const text = document.createElement("figcaption");
        text.textContent = caption;
        figure.append(canvas, text);
        pictures.appendChild(figure);
      }
      const buttons = document.createElement("div");
      buttons.className = "ws-slot-buttons";
      const choose = document.createElement("label");
      choose.className = "ws-choose";
      choose.textContent = "Choose a PNG";
      const input = document.createElement("input");
      input.type = "file";
      input.accept = ".png,image/png";
      input.addEventListener("change", () => {
        importFile(k, input.files[0]);
        input.value = "";
      });
      choose.appendChild(input);
      const builtIn = document.createElement("button");
      builtIn.className = "ws-built-in";
      builtIn.textContent = "Built-in";
      builtIn.title = "Put the built-in picture back (undone with Undo)";
      builtIn.addEventListener("click", () => applyPicture(k, null, null));
      buttons.append(choose, builtIn);
      const message = document.createElement("div");
      message.className = "ws-slot-message";
      message.setAttribute("role", "alert");
      slot.append(name, pictures, buttons, message);
      dropTarget(slot, k);
      list.appendChild(slot);
    }
    showSlots();
  }
  function showSlots() {
    for (const slot of $("ws-slots").children) {
      const k = Number(slot.dataset.picture);
      const own = module._RaywalkWorkshopOwnPicture(k) !== 0;
      const [droppedFigure, ownFigure] = slot.querySelectorAll("figure");
      const image = pictureImage(k);
      if (image) ownFigure.firstChild.getContext("2d").putImageData(image, 0, 0);
      ownFigure.lastChild.textContent = !own ? "built-in" : dropped[k] ? "in the palette" : "your own";
      droppedFigure.hidden = !dropped[k];
      if (dropped[k]) droppedFigure.firstChild.getContext("2d").putImageData(dropped[k].image, 0, 0);
      slot.classList.toggle("own", own);
      slot.querySelector(".ws-built-in").disabled = !own;
      slot.querySelector(".ws-slot-message").textContent = messages[k] || "";
    }
  }

  // ---------------------------------------------------------- share and save
  // The world as a .raywalk (its members from the program, zipped by the
  // page's codecs): as the address's #world=B, or as a file.
  function bundle() {
    if (problems.errors.length > 0) return null;
    const name = $("ws-name").value.trim() || "My world";
    const utf8 = new TextEncoder().encode(name + "\0");
    const at = module._malloc(utf8.length);
    module.HEAPU8.set(utf8, at);
    toModule();
    const pointer = module._RaywalkWorkshopBundle(at);
    module._free(at);
    if (!pointer) return null;
    const table = module.HEAP32.subarray(pointer >> 2);
    const members = [];
    for (let i = 0; i < table[0]; ++i) {
      const [member, bytes, size] = table.subarray(1 + 3 * i, 4 + 3 * i);
      members.push([moduleText(member), module.HEAPU8.slice(bytes, bytes + size)]);
    }
    const file = (name.replace(/[^A-Za-z0-9._-]+/g, "-").replace(/^[-.]+|-+$/g, "") || "world") +
                 ".raywalk";
    return { name, file, bytes: raywalkCodecs.zip(members) };
  }
  function base64Url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }
  // The world's name is kept with it.
  $("ws-name").addEventListener("input", () => {
    if (!started) return;
    dirty = true;
    keep();
  });
  $("ws-share").addEventListener("click", () => {
    const made = bundle();
    if (!made) return;
    const link = window.location.href.split("#")[0] + "#world=" + base64Url(made.bytes);
    const field = $("ws-link");
    field.value = link;
    field.hidden = false;
    field.select();
    dirty = false;
    keep();
    const told = (how) => {
      $("ws-share-status").textContent = how + " (" + link.length + " characters; the world " +
                                         made.bytes.length + " bytes).";
    };
    const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject();
    copied.then(() => told("The link is copied"), () => told("Copy the link below"));
  });
  $("ws-save").addEventListener("click", () => {
    const made = bundle();
    if (!made) return;
    const file = made.file;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([made.bytes], { type: "application/zip" }));
    link.download = file;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    dirty = false;
    keep();
    $("ws-share-status").textContent = "Saved " + file + " (" + made.bytes.length + " bytes).";
  });

  // A .raywalk opened into the workshop (its file button, or dropped on the
  // page while the workshop is shown): its map, palette and pictures.
  async function openFile(file) {
    if (!file || !module) return;
    if (!mayThrowAway()) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const label = new TextEncoder().encode(file.name + "\0");
    const at = module._malloc(bytes.length + label.length);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8.set(label, at + bytes.length);
    $("ws-note").textContent = "";
    const opened = module._RaywalkWorkshopOpenBundle(at, bytes.length, at + bytes.length);
    module._free(at);
    if (opened === 0) return; // the program's message is in the note
    start(module.HEAPU8.slice(module._RaywalkWorkshopCells(),
                              module._RaywalkWorkshopCells() + kCells));
    $("ws-note").textContent = "Opened " + file.name + ".";
  }
  const openButton = $("ws-open");
  openButton.addEventListener("change", () => {
    openFile(openButton.files[0]);
    openButton.value = "";
    openButton.blur();
  });

  $("ws-leave").addEventListener("click", () => {
    section.hidden = true;
    history.replaceState(null, "", window.location.href.split("#")[0]);
    window.raywalkShell.walkWorld(null, null);
  });

  // ---------------------------------------------------------- opening it
  // The world kept (BEFORE, as kept() reads it) with its history, WHAT it is
  // said in the note.
  function restore(before, what) {
    usePictures(before.palette, before.pictures);
    const own = {};
    for (let k = -1; k < kPictures; ++k) own[k] = ownPicture(k);
    const edits = keptHistory(before.cells, own);
    if (before.name !== null) $("ws-name").value = before.name;
    start(before.cells, before.view, before.darkness);
    undoStack = edits.undo;
    redoStack = edits.redo;
    historyChanged();
    dirty = before.dirty;
    keep();
    const count = (n) => n + (n === 1 ? " change" : " changes");
    const told = [];
    if (undoStack.length > 0) told.push("its last " + count(undoStack.length) + " to undo");
    if (redoStack.length > 0) told.push(count(redoStack.length) + " to redo");
    $("ws-note").textContent = what + ", as this browser kept it (" +
        before.kept.replace("T", " ").slice(0, 19) + " UTC" +
        (told.length > 0 ? ", with " + told.join(" and ") : "") +
        "). Start anew from the buttons above.";
  }
  // Told that another tab's world is kept: this one kept again in its place
  // (the other tab is told in turn), or the other's opened here.
  $("ws-keep-mine").addEventListener("click", () => {
    elsewhere = false;
    picturesKept = false;
    keep();
    keepHistory();
  });
  $("ws-take-kept").addEventListener("click", () => {
    const before = kept();
    if (!before) {
      $("ws-note").textContent = "The other tab's world can no longer be read: nothing opened.";
      return;
    }
    if (!mayThrowAway()) return;
    elsewhere = false;
    restore(before, "The other tab's world");
  });

  // The world kept is the default world as the workshop first showed it,
  // nothing made in it (no change, no picture, no history, the view where it
  // starts): it is not offered back as a world being made.
  function untouched(before) {
    let history = null;
    try {
      history = JSON.parse(localStorage.getItem(kHistoryStorage));
    } catch {
      // unreadable: as none
    }
    const edits = (list) => (Array.isArray(list) ? list.length : 0);
    const first = defaultCells();
    return !before.dirty && before.cells.every((value, i) => value === first[i]) &&
           !before.palette && before.pictures.every((picture) => !picture) &&
           before.view.x === 96 && before.view.y === 96 && before.view.angle === 0 &&
           before.darkness === 0 &&
           (before.name === null || before.name === $("ws-name").defaultValue) &&
           edits(history && history.undo) === 0 && edits(history && history.redo) === 0;
  }

  let ready = null;
  function open() {
    section.hidden = false;
    if (!/(^#|&)make(&|=|$)/.test(window.location.hash)) {
      history.replaceState(null, "", window.location.href.split("#")[0] + "#make");
    }
    if (!ready) {
      ready = startModule().then(() => {
        buildPalette();
        buildSlots();
        setTool("paint");
        const before = kept();
        if (before && !untouched(before)) restore(before, "The world you were making");
        else start(defaultCells());
        started = true;
        window.raywalkWorkshopReady = true;
      });
    }
    return ready;
  }

  // For the keyboard and game controllers (workshop_keys.js): the state, and
  // the tools at a cell as the pointer uses them.
  window.raywalkWorkshopTools = {
    shown: () => !section.hidden && module !== null,
    state: () => ({ cells, tool, brush, zoom, view, problems }),
    brushName: (value) => (value === 0 ? "open floor" : "texture " + value + ", " + names[value]),
    module: () => module,
    setBrush, setTool, setView, setZoom, undo, redo, drawMarks,
    // P: { x, y } in world units and its { column, row }.
    startGesture, moveGesture, endGesture, cancelGesture,
    gesturing: () => gesture !== null,
    listen(hook) { hooks.push(hook); },
  };

  // For the page's tests: the map and the viewpoint as they stand.
  window.raywalkWorkshop = {
    open,
    cells: () => Array.from(cells),
    set(newCells, newView, newDarkness) { start(Uint8Array.from(newCells), newView, newDarkness); },
    view: () => ({ ...view, darkness }),
    history: () => ({ undo: undoStack.length, redo: redoStack.length,
                      limits: { edits: kHistoryEdits, chars: kHistoryChars } }),
    problems: () => problems,
    mapText,
    bundle,
    mazeCells: (seed) => { const maze = mazeCells(seed); return maze && Array.from(maze); },
    // One edit of one cell, as a click makes it (bench/page_bench.mjs times
    // it with what the next display frame then draws).
    edit(cell, value) { apply([[cell, value]]); },
    openFile,
    // A file dropped on the workshop but on no slot: what it could be.
    droppedAside(file) {
      $("ws-note").textContent = /\.png$/i.test(file.name)
        ? "To make " + file.name + " a picture of the world, drop it on a texture beside the " +
          "map or on a slot under \u201cPictures of your own\u201d."
        : file.name + " is no world (.raywalk) and no picture (.png): nothing opened.";
    },
    importFile,
    ownPicture,
    // Picture K becomes INDICES (null: the built-in one), as an edit.
    picture(k, indices) { applyPicture(k, indices && Uint8Array.from(indices), null); },
    drawView,
    drawMarks,
  };
})();
