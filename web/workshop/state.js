// state.js: the workshop's state, which its modules share: the map's sizes,
// the storage's keys and the history's bounds, the elements it draws on, and
// `ws`, the world being made and how it is being made (one object, so that
// every module reads and sets the same).
import {
  kFullTurn as kTurn, kMapCells, kMapSide, kScreenHeight, kScreenWidth, kStartColumn as kColumn,
  kStartRow as kRow, kTextureSide,
} from "../contract.js";

export const kSide = kMapSide;
export const kCells = kMapCells;
export const kFullTurn = kTurn;
export const kStartColumn = kColumn;
export const kStartRow = kRow;
export const kTurnStep = 40; // a key or a wheel notch turns the viewpoint by this much
export const kStorage = "raywalk.workshop";
// The undo and redo history is kept beside it: its newest edits (those to
// undo first, then those to redo), at most this many and this many
// characters, the oldest dropped, so that it never fills the storage.
export const kHistoryStorage = "raywalk.workshop.history";
export const kHistoryEdits = 200;
export const kHistoryChars = 128 * 1024;
export const kStoredPictures = "raywalk.workshop.pictures";
export const kProblemsShown = 200;
// The pictures: 0 the title (320 x 200), 1..16 the textures (64 x 64).
export const kPictures = 17;
export const pictureWidth = (k) => (k === 0 ? kScreenWidth : kTextureSide);
export const pictureHeight = (k) => (k === 0 ? kScreenHeight : kTextureSide);

export const $ = (id) => document.getElementById(id);

// The elements, looked up when the workshop first needs them (the rules of
// geometry.js, storage.js and history.js run without a document).
export const section = globalThis.document ? $("workshop") : null;
export const grid = globalThis.document ? $("ws-grid") : null;
export const marks = globalThis.document ? $("ws-marks") : null;
export const gridBox = globalThis.document ? $("ws-grid-box") : null;
export const gridContext = grid && grid.getContext("2d");
export const marksContext = marks && marks.getContext("2d");
export const viewContext = globalThis.document &&
    $("ws-view").getContext("2d", { willReadFrequently: true });

export const ws = {
  cells: new Uint8Array(kCells),
  view: { x: 96, y: 96, angle: 0 }, // world units (64 a cell), 0..1919
  darkness: 0,
  brush: 1, // 0 open floor, 1..16 a texture
  tool: "paint",
  zoom: 10, // pixels a cell
  undoStack: [],
  redoStack: [],
  dirty: false, // changed since it was started, saved or shared
  started: false, // a world is in the workshop
  problems: { errors: [], warnings: [], marked: new Uint8Array(kCells),
              unreached: new Uint8Array(kCells) },
  selected: -1, // the cell of the problem clicked, outlined
  module: null, // the workshop's module
  textures: [], // 1..16: 64 x 64 canvases
  names: [],
  // The PNG a slot's picture was made from ({ name, bytes, image: as decoded,
  // ImageData }), shown beside it and brought in again when Dither changes.
  dropped: [],
  // The importer's message beside each slot.
  messages: [],
  preview: null, // the cells a rectangle being dragged would paint
  // The world's own palette and pictures are kept apart from its map (base64,
  // null for a built-in one), written again only when they change: whether
  // they are kept as they stand.
  picturesKept: false,
  // Another tab of this browser has since kept its own world in this one's
  // place (storage.js).
  elsewhere: false,
};

// The keyboard's and game controllers' part (keys.js, through the workshop's
// tools) and the views of the pictures: what each draws over the marks
// (marks(context, zoom)), hears of the pointer (pointer(p)) and redraws when
// the world's pictures change (pictures()).
export const hooks = [];
