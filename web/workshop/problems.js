// problems.js: the map's problems as the program finds them (init/maprules.h
// and the cells the start does not reach), listed beside the map with the
// verdict on whether the world can be walked; a problem clicked shows its cell.
import { $, gridBox, kCells, kProblemsShown, kSide, ws } from "./state.js";
import { moduleText, toModule } from "./program.js";
import { drawMarks } from "./drawing.js";

export function findProblems() {
  if (!ws.module) return; // the workshop's module stopped
  toModule();
  const count = ws.module._RaywalkWorkshopProblems();
  const table = ws.module.HEAP32.subarray(ws.module._RaywalkWorkshopProblemTable() >> 2);
  const unreachedAt = ws.module._RaywalkWorkshopUnreached();
  const found = { errors: [], warnings: [], marked: new Uint8Array(kCells),
                  unreached: ws.module.HEAPU8.slice(unreachedAt, unreachedAt + kCells) };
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
                          moduleText(ws.module._RaywalkWorkshopFaultReason(kind)) });
    }
  }
  ws.problems = found;
  showProblems();
}
function showProblems() {
  const list = $("ws-problems");
  list.textContent = "";
  const all = ws.problems.errors.map((p) => ({ ...p, warning: false }))
      .concat(ws.problems.warnings.map((p) => ({ ...p, warning: true })));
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
  const errors = ws.problems.errors.length;
  if (errors > 0) {
    verdict.textContent = "This world cannot be walked: " + errors +
                          (errors === 1 ? " problem" : " problems") + " (below) must be mended.";
    verdict.className = "cannot";
  } else {
    verdict.textContent = "This world can be walked" +
                          (ws.problems.warnings.length > 0 ? " (see the warnings below)." : ".");
    verdict.className = "can";
  }
  $("ws-walk").disabled = $("ws-share").disabled = $("ws-save").disabled = errors > 0;
}
function showCell(cell) {
  ws.selected = cell;
  const x = (cell % kSide + 0.5) * ws.zoom, y = (Math.floor(cell / kSide) + 0.5) * ws.zoom;
  gridBox.scrollLeft = x - gridBox.clientWidth / 2;
  gridBox.scrollTop = y - gridBox.clientHeight / 2;
  // Below the map on a narrow screen: the map is brought back into sight.
  gridBox.scrollIntoView({ block: "nearest" });
  drawMarks();
}
