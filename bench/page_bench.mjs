// page_bench.mjs: what the page costs in Chromium, beside raywalk-replay on the
// same walk, in one run. Run by hand (it takes about 12 minutes with the
// default heap soak), after the Release build and the page:
//
//   node bench/page_bench.mjs [--native DIR] [--heap-minutes M] [--only NAMES]
//
//   --native DIR      the native build whose raywalk-replay and data set are
//                     measured (default build-release: a Release build)
//   --heap-minutes M  how long the heap soak walks at ?fps=0 (default 10)
//   --only NAMES      some of: walk,live,paced,heap,load,size,workshop,watch
//                     (comma-separated)
//
// The page is RAYWALK_PAGE or build-web/raywalk.html, served by web/serve.mjs.
// Figures:
//   walk   the same 20 000-pass key script, unpaced: raywalk-replay and the
//          page without and with frame hashes (?hashes=0 and 1), each the best
//          of three runs; frames a second from each one's closing report, and
//          the page's frame time as a multiple of the native one
//   live   the page at ?fps=0 with no script for 10 s: frames a second
//   paced  the page at its default 35 f/s for 20 s: the page's main-thread
//          share (DevTools' task time), all of Chromium's processor time (every
//          process of the browser, from /proc), and the spread of the frame
//          times (the canvas's putImageData calls); beside it, in the same
//          way, a bare page that only puts a 320 x 200 picture on a canvas of
//          the same size at the same pace (what the 2D canvas itself costs)
//   heap   the retained JavaScript heap (after a collection) 10 s into a walk
//          at ?fps=0 and after M minutes
//   load   start-up: navigation to the title picture on the canvas (the
//          first frame), the page opened from disk (file://), from 127.0.0.1
//          and over DevTools' "Fast 3G" link; best of three
//   size   the page's bytes and gzip'd bytes (zlib's default level)
//   workshop  one edit of a cell in the workshop (raywalk.html#make) with
//          what the next display frame draws of it (the engine's frame of the
//          viewpoint, the grid's marks), timed in blocks of 100 edits (the
//          browser's clock counts in 0.1 ms): the median and slowest block's
//          time an edit, against the 28.6 ms of a frame at 35 f/s and against
//          the native redraw (raywalk-bench's WorkshopEdit/kept, in the same
//          run); then the same with a texture of one's own (the view drawn from
//          the world's own set)
//   watch  one frame back (',') in a walk watched from its link, paused at
//          frame N (10 000, 10 241: the farthest from a checkpoint, 50 000),
//          from the key to the frame before shown (in the page's own clock);
//          beside it the page's way before checkpoints, the walk run unseen
//          to N - 1 (a seek there from frame 0 in a fresh run); best of three
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import zlib from "node:zlib";
import * as support from "../web/test-support/support.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { values: options } = parseArgs({
  options: {
    native: { type: "string", default: path.join(root, "build-release") },
    "heap-minutes": { type: "string", default: "10" },
    only: { type: "string", default: "walk,live,paced,heap,load,size,workshop,watch" },
  },
});
const wanted = new Set(options.only.split(","));
const heapMinutes = Number(options["heap-minutes"]);
const replayPath = path.join(options.native, "raywalk-replay");
const dataDir = path.join(options.native, "data");
if (!fs.existsSync(replayPath) || !fs.existsSync(support.pagePath)) {
  console.error(`page_bench.mjs: needs ${replayPath} and ${support.pagePath}: build both first`);
  process.exit(2);
}

const kPasses = 20000;
const kWorkshopBlocks = 15; // the workshop's edits: blocks of kWorkshopBlock, each timed whole
const kWorkshopBlock = 100;
// DevTools' "Fast 3G": 1.6 Mbit/s down, 0.75 up, each at 90 %, and its latency.
const kFast3g = { download: (1.6e6 / 8) * 0.9, upload: (0.75e6 / 8) * 0.9, latency: 150 * 3.75 };
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Up held for the whole walk; a quarter turn to the right every 200 passes and a
// darkness step every 1000, so that the view keeps changing.
function walkScript() {
  const lines = ["0 e0 48"];
  for (let pass = 100; pass < kPasses; pass += 200) {
    lines.push(`${pass} e0 4d`, `${pass + 16} e0 cd`);
    if (pass % 1000 === 100) lines.push(`${pass + 50} ${pass % 2000 === 100 ? "4e" : "4a"}`);
    if (pass % 1000 === 100) lines.push(`${pass + 51} ${pass % 2000 === 100 ? "ce" : "ca"}`);
  }
  return lines.join("\n") + "\n";
}

function reportRate(stdout) {
  const match = /^Frame rate: +([\d.]+) f\/s$/m.exec(stdout);
  if (!match) throw new Error(`no frame rate in the report: ${stdout}`);
  return Number(match[1]);
}

// Every process of the browser (its own and its descendants): user + system ticks.
function processTicks(rootPid) {
  const children = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  const stack = [rootPid];
  while (stack.length > 0) {
    const pid = stack.pop();
    total += ticks.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}
const clockTicks = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout) || 100;

// Before the page's own script: the time of every putImageData, and of the
// first one with a picture that is not all black (the title).
function watchCanvas() {
  window.benchPuts = [];
  window.benchTitleAt = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const now = performance.now();
    window.benchPuts.push(now);
    if (window.benchTitleAt === null) {
      const data = image.data;
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] | data[i + 1] | data[i + 2]) {
          window.benchTitleAt = now;
          break;
        }
      }
    }
    return put.call(this, image, ...rest);
  };
}

async function withBrowser(body) {
  const browser = await support.launchBrowser();
  try {
    return await body(browser);
  } finally {
    await browser.close();
  }
}

async function openWatched(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchCanvas);
  await page.goto(url);
  const start = await page.$("#start");
  if (start && await start.evaluate((element) => !element.hidden)) await start.click();
  return page;
}

async function taskSeconds(session) {
  const { metrics } = await session.send("Performance.getMetrics");
  return metrics.find((metric) => metric.name === "TaskDuration").value;
}

async function retainedHeap(session) {
  await session.send("HeapProfiler.collectGarbage");
  return (await session.send("Runtime.getHeapUsage")).usedSize;
}

// The yardstick of the paced figures: a 320 x 200 picture put on a canvas shown
// as the page shows its own, 35 times a second, and nothing else.
const bareCanvasPage = "data:text/html," + encodeURIComponent(`<!doctype html>
<body style="margin:0;background:#111"><canvas width="320" height="200"
style="width:960px;aspect-ratio:4/3;image-rendering:pixelated"></canvas><script>
const context = document.querySelector("canvas").getContext("2d");
const image = new ImageData(320, 200);
const words = new Uint32Array(image.data.buffer);
const start = performance.now();
let frame = 0;
function show() {
  frame++;
  for (let i = 0; i < words.length; i++) words[i] = 0xff000000 | (frame * 40503 + i * 7);
  context.putImageData(image, 0, 0);
  window.raywalkFrames = frame;
  setTimeout(show, Math.max(0, start + frame * 1000 / 35 - performance.now()));
}
show();
</script>`);

// 20 s at 35 f/s, after 3 s to settle: main thread, all of Chromium, the frames' spacing.
async function pacedFigures(browser, url) {
  const page = await openWatched(browser, url);
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 20000 });
  await pause(3000);
  const pid = browser.process().pid;
  const start = { task: await taskSeconds(session), ticks: processTicks(pid),
                  wall: performance.now(), puts: await page.evaluate(() => benchPuts.length) };
  await pause(20000);
  const end = { task: await taskSeconds(session), ticks: processTicks(pid),
                wall: performance.now() };
  const puts = await page.evaluate((from) => benchPuts.slice(from), start.puts);
  const seconds = (end.wall - start.wall) / 1000;
  const gaps = puts.slice(1).map((time, i) => time - puts[i]);
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  const spread = Math.sqrt(gaps.reduce((a, b) => a + (b - mean) ** 2, 0) / gaps.length);
  await page.close();
  return { mainThread: (end.task - start.task) / seconds,
           chromium: (end.ticks - start.ticks) / clockTicks / seconds,
           frameMs: mean, spreadMs: spread, frames: gaps.length + 1 };
}

const figures = {};
const server = await support.servePage();

try {
  if (wanted.has("walk")) {
    const script = walkScript();
    const rates = [];
    for (let run = 0; run < 3; run++) {
      const native = spawnSync(replayPath, ["--data", dataDir, "--passes", String(kPasses)],
                               { input: script, encoding: "utf8" });
      if (native.status !== 0) throw new Error(`raywalk-replay: ${native.stderr}`);
      rates.push(reportRate(native.stdout));
    }
    const nativeRate = Math.max(...rates);
    figures.walk = { native: nativeRate };
    await withBrowser(async (browser) => {
      for (const [name, hashes] of [["page, no hashes", "0"], ["page, hashed", "1"]]) {
        const url = support.withQuery(server.url, { keys: script, passes: String(kPasses), hashes });
        let best = null;
        for (let run = 0; run < 3; run++) {
          const page = await openWatched(browser, url);
          const { result } = await support.waitForResult(page, 600000);
          await page.close();
          if (result.status !== 0) throw new Error(`${name}: ${result.stderr}`);
          const rate = reportRate(result.stdout);
          if (!best || rate > best.rate) {
            best = { rate, ratio: nativeRate / rate, hashes: result.frames.length };
          }
        }
        figures.walk[name] = best;
      }
    });
  }

  if (wanted.has("live")) {
    await withBrowser(async (browser) => {
      const page = await openWatched(browser, support.withQuery(server.url, { fps: "0" }));
      await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 20000 });
      await pause(10000);
      await page.keyboard.press("Escape");
      const { result } = await support.waitForResult(page);
      figures.live = { rate: reportRate(result.stdout),
                       ratio: figures.walk ? figures.walk.native / reportRate(result.stdout) : null };
    });
  }

  if (wanted.has("paced")) {
    for (const [name, url] of [["page", server.url], ["bare", bareCanvasPage]]) {
      await withBrowser(async (browser) => {
        figures[name] = await pacedFigures(browser, url);
      });
    }
  }


  if (wanted.has("heap")) {
    await withBrowser(async (browser) => {
      const page = await openWatched(browser, support.withQuery(server.url, { fps: "0" }));
      const session = await page.createCDPSession();
      await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 20000 });
      await pause(10000);
      const early = { heap: await retainedHeap(session),
                      frames: await page.evaluate(() => window.raywalkFrames) };
      await pause(heapMinutes * 60000);
      const late = { heap: await retainedHeap(session),
                     frames: await page.evaluate(() => window.raywalkFrames) };
      figures.heap = { early: early.heap, late: late.heap, minutes: heapMinutes,
                       frames: late.frames - early.frames,
                       perFrame: (late.heap - early.heap) / Math.max(1, late.frames - early.frames) };
      await page.keyboard.press("Escape");
    });
  }

  if (wanted.has("load")) {
    figures.load = {};
    await withBrowser(async (browser) => {
      for (const [name, url, link] of [["file://", support.fileUrl, null],
                                       ["127.0.0.1", server.url, null],
                                       ["Fast 3G", server.url, kFast3g]]) {
        const times = [];
        for (let run = 0; run < 3; run++) {
          const page = await browser.newPage();
          await page.evaluateOnNewDocument(watchCanvas);
          await page.setCacheEnabled(false);
          if (link) await page.emulateNetworkConditions(link);
          await page.goto(url);
          await page.waitForFunction(() => window.benchTitleAt !== null, { timeout: 60000 });
          times.push(await page.evaluate(() => window.benchTitleAt));
          await page.close();
        }
        figures.load[name] = Math.min(...times);
      }
    });
  }

  if (wanted.has("workshop")) {
    // The native redraw of an edit (raywalk-bench's WorkshopEdit/kept), the
    // reference of the page's figure.
    const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "page-bench-"));
    const out = path.join(outDir, "bench.json");
    const bench = spawnSync(path.join(options.native, "raywalk-bench"),
                            ["--benchmark_filter=WorkshopEdit/kept", `--benchmark_out=${out}`,
                             "--benchmark_out_format=json"], { encoding: "utf8" });
    if (bench.status === 0) {
      const run = JSON.parse(fs.readFileSync(out, "utf8")).benchmarks[0];
      figures.workshopNative = run.real_time / { ns: 1e6, us: 1e3, ms: 1 }[run.time_unit];
    }
    fs.rmSync(outDir, { recursive: true, force: true });
    await withBrowser(async (browser) => {
      const page = await browser.newPage();
      await page.goto(server.url + "#make");
      await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 20000 });
      // The same with texture 5 of one's own, drawn from the world's own set.
      // Chromium's clock counts in 0.1 ms: blocks of kBlock edits are timed.
      for (const own of [false, true]) {
        const times = await page.evaluate((withPicture, blocks, block) => {
          const workshop = window.raywalkWorkshop;
          if (withPicture) workshop.picture(5, Uint8Array.from({ length: 4096 }, (_, i) => 32 + (i & 15)));
          const out = [];
          for (let b = 0; b < blocks; ++b) {
            const start = performance.now();
            for (let k = 0; k < block; ++k) {
              workshop.edit(64 * 20 + 10 + (k % 40), k % 2 ? 0 : 5); // in sight of the start
              workshop.drawView();
              workshop.drawMarks();
            }
            out.push((performance.now() - start) / block);
          }
          return out.sort((a, b) => a - b);
        }, own, kWorkshopBlocks, kWorkshopBlock);
        figures[own ? "workshopOwn" : "workshop"] = { median: times[times.length >> 1],
                                                      slowest: times[times.length - 1] };
      }
    });
  }

  if (wanted.has("watch")) {
    const script = "# frame rate: 35 frames a second\n0 4b\n200000 cb\n";
    const link = zlib.deflateRawSync(Buffer.from(script)).toString("base64url");
    // From a control given in the page to frame FRAME shown, paused: ms.
    const timed = (page, act, frame) => page.evaluate((act, frame) => new Promise((resolve) => {
      const bar = document.getElementById("watch");
      const start = performance.now();
      const observer = new MutationObserver(() => {
        if (bar.dataset.frame === String(frame) && bar.dataset.state === "paused") {
          observer.disconnect();
          resolve(performance.now() - start);
        }
      });
      observer.observe(bar, { attributes: true });
      if (act === "back") {
        document.dispatchEvent(new KeyboardEvent("keydown", { code: "Comma", bubbles: true }));
        document.dispatchEvent(new KeyboardEvent("keyup", { code: "Comma", bubbles: true }));
      } else {
        const slider = document.getElementById("watch-timeline");
        slider.value = String(frame);
        slider.dispatchEvent(new Event("input"));
      }
    }), act, frame);
    const paused = (page, frame) => page.waitForFunction((frame) => {
      const bar = document.getElementById("watch");
      return !bar.hidden && bar.dataset.frame === String(frame) && bar.dataset.state === "paused";
    }, { timeout: 600000 }, frame);
    figures.watch = [];
    await withBrowser(async (browser) => {
      for (const n of [10000, 10241, 50000]) {
        const best = { back: Infinity, before: Infinity };
        for (let run = 0; run < 3; run++) {
          let page = await openWatched(browser, `${server.url}?hashes=0#walk=${link}&frame=${n}`);
          await paused(page, n);
          best.back = Math.min(best.back, await timed(page, "back", n - 1));
          await page.close();
          page = await openWatched(browser, `${server.url}?hashes=0#walk=${link}&frame=0`);
          await paused(page, 0);
          best.before = Math.min(best.before, await timed(page, "seek", n - 1));
          await page.close();
        }
        figures.watch.push({ n, ...best });
      }
    });
  }

  if (wanted.has("size")) {
    const bytes = fs.readFileSync(support.pagePath);
    figures.size = { bytes: bytes.length, gzip: zlib.gzipSync(bytes).length };
  }
} finally {
  server.close();
}

// ---------------------------------------------------------------- the table
const lines = [];
const f = (value, digits = 0) => value.toLocaleString("en-US", { maximumFractionDigits: digits,
                                                                  minimumFractionDigits: digits });
if (figures.walk) {
  const walk = figures.walk;
  lines.push(`walk of ${f(kPasses)} passes, unpaced (frames a second; page frame ÷ native frame):`,
             `  raywalk-replay      ${f(walk.native).padStart(8)} f/s  (best of three)`);
  for (const name of ["page, no hashes", "page, hashed"]) {
    const run = walk[name];
    lines.push(`  ${name.padEnd(18)}  ${f(run.rate).padStart(8)} f/s  ${f(run.ratio, 2)} ×` +
               `  (best of three; ${f(run.hashes)} hashes)`);
  }
}
if (figures.live) {
  lines.push(`page at ?fps=0, live: ${f(figures.live.rate)} f/s` +
             (figures.live.ratio ? `  (${f(figures.live.ratio, 1)} × the native frame)` : ""));
}
for (const [name, label] of [["page", "page       "], ["bare", "bare canvas"]]) {
  const paced = figures[name];
  if (!paced) continue;
  lines.push(`${label} at 35 f/s over 20 s: main thread ${f(100 * paced.mainThread, 1)} %, ` +
             `all of Chromium ${f(100 * paced.chromium, 1)} % of a core; ` +
             `${f(paced.frames)} frames, ${f(paced.frameMs, 2)} ms apart ± ${f(paced.spreadMs, 2)}`);
}
if (figures.heap) {
  const heap = figures.heap;
  lines.push(`retained JavaScript heap at ?fps=0: ${f(heap.early / 1024, 1)} KiB after 10 s, ` +
             `${f(heap.late / 1024, 1)} KiB ${f(heap.minutes)} min later ` +
             `(${f(heap.late - heap.early)} B over ${f(heap.frames)} frames, ` +
             `${f(heap.perFrame, 2)} B a frame)`);
}
if (figures.load) {
  lines.push("navigation to the title: " + Object.entries(figures.load)
      .map(([name, ms]) => `${f(ms)} ms from ${name}`).join(", "));
}
if (figures.size) {
  lines.push(`page: ${f(figures.size.bytes)} bytes, ${f(figures.size.gzip)} gzip'd`);
}
if (figures.workshop) {
  const native = figures.workshopNative;
  const against = (ms) => (native ? `, ${f(ms / native, 1)} × the native redraw` : "");
  lines.push(`workshop: an edit and its redraw ${f(figures.workshop.median, 3)} ms (median of ` +
             `${kWorkshopBlocks} blocks of ${kWorkshopBlock}; slowest block ` +
             `${f(figures.workshop.slowest, 3)} ms an edit${against(figures.workshop.median)}) ` +
             `of the 28.57 ms of a frame`);
  lines.push(`workshop with a texture of one's own: ${f(figures.workshopOwn.median, 3)} ms ` +
             `(slowest block ${f(figures.workshopOwn.slowest, 3)} ms` +
             `${against(figures.workshopOwn.median)})`);
  if (native) lines.push(`  native redraw of an edit (raywalk-bench WorkshopEdit/kept): ` +
                         `${f(native * 1000, 1)} µs`);
}
if (figures.watch) {
  lines.push("one frame back in a walk watched, paused at frame N (best of three):");
  for (const { n, back, before } of figures.watch) {
    lines.push(`  at ${f(n).padStart(6)}: ${f(back, 1).padStart(6)} ms from a checkpoint; the walk ` +
               `run unseen to ${f(n - 1)} (before checkpoints) ${f(before, 1)} ms, ${f(back / before, 3)} ×`);
  }
}
console.log(lines.join("\n"));
