// support.mjs: what the browser tests share: the page, a server for it on
// 127.0.0.1, Chromium through puppeteer-core with the tabs each test opens
// (useBrowser), and raywalk-replay for the same walks with its frames hashed
// as the page hashes its canvas.
import { spawnSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import zlib from "node:zlib";
import { after, afterEach, before, beforeEach } from "node:test";
import omggif from "omggif";
import puppeteer from "puppeteer-core";
import { pagePath, servePage } from "../serve.mjs";

export { pagePath, servePage };

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const nativeBuild = process.env.RAYWALK_NATIVE_BUILD || path.join(root, "build");
export const replayPath = path.join(nativeBuild, "raywalk-replay");
export const dataDir = path.join(nativeBuild, "data");

export function temporaryDirectory() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "raywalk-web-"));
}

// What PAGE downloads, in a directory of its own: file(NAME) waits up to ten
// seconds for NAME there and gives its path; named(SUFFIX) waits as long for
// a file whose name ends so and gives the names that do; remove() takes the
// directory away.
export async function downloadsOf(page) {
  const dir = temporaryDirectory();
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
  const wait = () => new Promise((resolve) => setTimeout(resolve, 100));
  return {
    dir,
    async file(name) {
      const file = path.join(dir, name);
      for (let tries = 0; tries < 100 && !fs.existsSync(file); tries++) await wait();
      return file;
    },
    async named(suffix) {
      let names = [];
      for (let tries = 0; tries < 100; tries++) {
        names = fs.readdirSync(dir).filter((name) => name.endsWith(suffix));
        if (names.length > 0) break;
        await wait();
      }
      return names;
    },
    remove() {
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Debian's Chromium, headless, with an empty profile and nothing of its own
// going to the network. The sandbox needs a user other than root.
export async function launchBrowser() {
  const profile = temporaryDirectory();
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
                                           args, ignoreDefaultArgs: ["--headless=new"] });
  // Chromium may still be writing the profile as it goes: removed with retries, never an error.
  browser.on("disconnected", () => {
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
    } catch {
      // left in the temporary directory
    }
  });
  return browser;
}

export const fileUrl = pathToFileURL(pagePath).href;

// Waits until PAGE's walk has shown COUNT frames more than it had when asked
// (window.raywalkFrames), or has ended: a margin counted in frames, whatever
// the machine's speed. Not for a walk that is paused or hidden, whose frames
// do not come.
export async function framesPass(page, count, timeout = 20000) {
  const from = await page.evaluate(() => window.raywalkFrames || 0);
  await page.waitForFunction((until) => window.raywalkFrames >= until ||
                                        document.getElementById("result").textContent !== "",
                             { timeout }, from + count);
}

export function withQuery(base, settings) {
  const query = new URLSearchParams(settings).toString();
  return query ? `${base}?${query}` : base;
}

// Waits for the program's end and returns the page's result with the bytes
// the program's handler got (a key script) and what the console panel shows.
export async function waitForResult(page, timeout = 60000) {
  await page.waitForFunction(() => document.getElementById("result").textContent !== "",
                             { timeout });
  return page.evaluate(() => ({
    result: JSON.parse(document.getElementById("result").textContent),
    keys: document.getElementById("keys").textContent,
    output: document.getElementById("output").textContent,
    statusLine: document.getElementById("status").textContent,
    consoleShown: !document.getElementById("console").hidden,
    screenShown: !document.getElementById("screen").hidden,
  }));
}

// A browser test file's set-up, at its top: `const session = useBrowser();`
// starts the page's server and Chromium before the file's first test and
// closes both after its last. session.url is the page on the server;
// session.newPage() a blank tab (with `viewport` set and `beforeLoad` run in
// every document it loads, when given); session.open(url) that tab at URL,
// past the click-to-start overlay where it shows (a page opened without the
// focus); session.run(url) the page's result once the program ends. A page
// opened in a test is closed when that test ends, passed or failed, so that
// one test's page never runs on under the next; one opened in a suite's
// before hook stays open for the suite's tests.
export function useBrowser() {
  let inTest = false;
  let opened = [];
  const session = {
    browser: null,
    server: null,
    get url() {
      return session.server.url;
    },
    async newPage({ viewport, beforeLoad } = {}) {
      const page = await session.browser.newPage();
      if (inTest) opened.push(page);
      if (viewport) await page.setViewport(viewport);
      if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
      return page;
    },
    async open(url, options) {
      const page = await session.newPage(options);
      await page.goto(url);
      if (await page.$eval("#start", (element) => !element.hidden)) await page.click("#start");
      return page;
    },
    async run(url) {
      const page = await session.open(url);
      try {
        return await waitForResult(page);
      } finally {
        await page.close();
      }
    },
  };
  before(async () => {
    session.browser = await launchBrowser();
    session.server = await servePage();
  });
  after(async () => {
    await session.browser?.close();
    session.server?.close();
  });
  beforeEach(() => {
    inTest = true;
  });
  afterEach(async () => {
    inTest = false;
    const pages = opened;
    opened = [];
    for (const page of pages) {
      if (!page.isClosed()) await page.close().catch(() => {});
    }
  });
  return session;
}

// For a tab's beforeLoad (session.newPage): navigator.getGamepads scripted.
// window.setPad(index, state) plugs in, changes or (state null) unplugs a
// controller of the standard layout.
export function scriptedGamepads() {
  const pads = [];
  navigator.getGamepads = () => pads.slice();
  window.setPad = (index, state) => {
    if (state === null) {
      pads[index] = null;
      return;
    }
    const buttons = Array.from({ length: 17 }, (_, i) => {
      const value = state.buttons?.[i] ?? 0;
      return { pressed: value > 0.5, touched: value > 0, value };
    });
    const axes = [0, 1, 2, 3].map((i) => state.axes?.[i] ?? 0);
    pads[index] = { index, id: "scripted", connected: true, mapping: "standard", buttons, axes,
                    timestamp: performance.now() };
  };
}

// The RGB rows of an 8-bit RGB or RGBA PNG (the PNG writer's, a canvas's),
// alpha left out.
export function pngRows(file) {
  const data = fs.readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const chunks = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString("latin1", offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) {
        throw new Error(`${file}: not 8-bit RGB or RGBA`);
      }
    } else if (type === "IDAT") {
      chunks.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  if (channels === 3) return pixels;
  const rows = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3) pixels.copy(rows, j, i, i + 3);
  return rows;
}

export function sha256(bytes) {
  return crypto.createHash("sha256").update(bytes).digest("hex");
}

// raywalk-replay on the native data set: its status, output and, for every
// frame it wrote with --png, the SHA-256 of the RGB rows.
export function replay(script, { passes, env } = {}) {
  const pngDir = temporaryDirectory();
  const args = ["--data", dataDir, "--png", pngDir];
  if (passes !== undefined) args.push("--passes", String(passes));
  const run = spawnSync(replayPath, args, { input: script, encoding: "utf8",
                                            env: { ...process.env, ...env } });
  const frames = fs.readdirSync(pngDir).filter((name) => name.endsWith(".png")).sort()
      .map((name) => sha256(pngRows(path.join(pngDir, name))));
  fs.rmSync(pngDir, { recursive: true, force: true });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr, frames };
}

// raywalk-replay --gif (at --gif-scale SCALE) on the native data set: the GIF's bytes.
export function replayGif(script, { passes, scale = 1 } = {}) {
  const dir = temporaryDirectory();
  const file = path.join(dir, "walk.gif");
  const args = ["--data", dataDir, "--gif", file, "--gif-scale", String(scale)];
  if (passes !== undefined) args.push("--passes", String(passes));
  const run = spawnSync(replayPath, args, { input: script });
  if (run.status !== 0) throw new Error(`raywalk-replay --gif: status ${run.status}: ${run.stderr}`);
  const bytes = fs.readFileSync(file);
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// A GIF decoded (omggif's reader) and laid frame over frame as a viewer shows
// it: its size, loop count and, for every frame, its rectangle, delay and
// disposal with the SHA-256 of the whole picture's RGB rows after it.
export function decodeGif(bytes) {
  const reader = new omggif.GifReader(new Uint8Array(bytes));
  const rgba = new Uint8Array(reader.width * reader.height * 4);
  const frames = [];
  for (let i = 0; i < reader.numFrames(); i++) {
    const info = reader.frameInfo(i);
    reader.decodeAndBlitFrameRGBA(i, rgba);
    const rgb = new Uint8Array(reader.width * reader.height * 3);
    for (let p = 0, q = 0; p < rgba.length; p += 4, q += 3) rgb.set(rgba.subarray(p, p + 3), q);
    frames.push({ rect: [info.x, info.y, info.width, info.height], delay: info.delay,
                  disposal: info.disposal, hash: sha256(rgb) });
  }
  return { width: reader.width, height: reader.height, loops: reader.loopCount(), frames };
}

// The frame rate of the closing report is measured on the clock: the one line
// two runs of the same walk need not share.
export function withoutRate(report) {
  return report.replace(/^Frame rate: .*$/m, "Frame rate: (measured)");
}
