// contract.js: what the page knows of the program's side, in one place: the
// world's and the screen's sizes, the watch's commands (tools/common/watch.h's
// WatchCommand), the layouts of the tables the program hands the page
// (tools/page_map.cpp's, tools/page.cpp's problem table) and the program's
// functions the page calls (each marked EMSCRIPTEN_KEEPALIVE where it is
// defined, called as module._Name). web/test/unit/contract.test.mjs reads the
// C++ and holds this file to it.

// The screen and the picture: 320 x 200, one ray a column.
export const kScreenWidth = 320; // platform.h
export const kScreenHeight = 200; // platform.h
export const kColumns = 320; // render/renderer.h
// The map: 64 x 64 cells of 64 world units; angles in 1920ths of a turn.
export const kMapSide = 64; // init/maprules.h
export const kMapCells = kMapSide * kMapSide;
export const kCellUnits = 64;
export const kMapSpan = kMapSide * kCellUnits; // init/map.h's kMapSpan
export const kFullTurn = 1920; // view/view.h
// A texture: 64 x 64 pixels (pictures/bitmaps.h); the title is the screen's size.
export const kTextureSide = 64;
// The farthest distance index a column is held to (render/projection.h).
export const kFarthestDistance = 2047;
// The walk's sound (common/sound.h): 48 kHz, 16-bit stereo.
export const kSoundRate = 48000;
// Where every walk starts: cell (1, 1), facing east.
export const kStartColumn = 1;
export const kStartRow = 1;

// The longest of what the page is handed, as the native programs read it: a
// key script (a recording dropped or picked), a .raywalk, a PNG of one's own.
// The page gives the program at most one byte more, which the program then
// refuses with the native message, and never copies more into its memory.
export const kKeyScriptMaxBytes = 16 << 20; // common/keyscript.h
export const kBundleFileLimit = 16 << 20; // world/bundle.h
export const kPngFileLimit = 16 << 20; // world/png_reader.h

// The watch's commands (RaywalkWatch), in WatchCommand's order.
export const kWatchPause = 0;
export const kWatchForward = 1;
export const kWatchBack = 2;
export const kWatchJumpOn = 3;
export const kWatchJumpBack = 4;
export const kWatchFirst = 5;
export const kWatchLast = 6;
export const kWatchFaster = 7;
export const kWatchSlower = 8;
export const kWatchTakeOver = 9;
export const kWatchSeek = 10;
export const kWatchScreenshot = 11; // the window's: the page takes its own screenshots
export const kWatchStop = 12;
export const kWatchCommands = ["kWatchPause", "kWatchForward", "kWatchBack", "kWatchJumpOn",
  "kWatchJumpBack", "kWatchFirst", "kWatchLast", "kWatchFaster", "kWatchSlower",
  "kWatchTakeOver", "kWatchSeek", "kWatchScreenshot", "kWatchStop"];

// The map panel's tables (page_map.cpp): the view of the frame shown
// (ShownField), a column's cast (CastField), a caster's walk (CasterField)
// within a column taken apart (ColumnField, the x-lines' caster at
// kColumnXCaster, the y-lines' after it, then kColumnMore fields more), a
// walk line by line (kWalkFields a line, at most 2 * kMaxCrossings lines) and
// the column's strip row by row (kStripFields a row).
export const kShownFields = 6;
export const kCastFields = 10;
export const kCasterFields = 9;
export const kColumnXCaster = 21;
export const kColumnMore = 13;
export const kColumnFields = kColumnXCaster + 2 * kCasterFields + kColumnMore;
export const kWalkFields = 11;
export const kStripFields = 5;
export const kMaxCrossings = 65; // raycast/casters.h

// The workshop's problem table (RaywalkWorkshopProblems): four numbers a
// problem (kind, column, row, value); kind 3 a region the start does not
// reach (its first cell, its size), the others init/maprules.h's MapFault.
export const kProblemFields = 4;
export const kProblemUnreached = 3;

// The program's functions the page calls (module._Name).
export const kProgramExports = [
  "RaywalkSha256Hex", "RaywalkWatch", "RaywalkSoundSettings", "RaywalkWhereAmI",
  "RaywalkTouch", "RaywalkPad", "RaywalkPadGone", "RaywalkKeysChanged",
  "RaywalkMapFollow", "RaywalkMapCells", "RaywalkMapColours", "RaywalkMapCast",
  "RaywalkMapColumn", "RaywalkMapWalk", "RaywalkMapStrip", "RaywalkMapPalette",
  "RaywalkMapTexture",
  "RaywalkWorkshopCells", "RaywalkWorkshopView", "RaywalkWorkshopPicture",
  "RaywalkWorkshopBuffer", "RaywalkWorkshopSetPicture", "RaywalkWorkshopOwnPicture",
  "RaywalkWorkshopUse", "RaywalkWorkshopImport", "RaywalkWorkshopImported",
  "RaywalkWorkshopImportOff", "RaywalkWorkshopImportFar", "RaywalkWorkshopDropped", "RaywalkWorkshopFitPicture", "RaywalkWorkshopFit",
  "RaywalkWorkshopFitted", "RaywalkWorkshopProblems", "RaywalkWorkshopProblemTable",
  "RaywalkWorkshopUnreached", "RaywalkWorkshopMapText", "RaywalkWorkshopDefaultMap",
  "RaywalkWorkshopFaultReason", "RaywalkWorkshopTextureName", "RaywalkWorkshopBundle",
  "RaywalkWorkshopOpenBundle", "RaywalkWorkshopOpened", "RaywalkWorkshopMaze", "RaywalkWorkshopPadHeld",
];
