// walks.test.mjs: walks recorded in the page and checked natively, native
// recordings played in the page with their verdict, and walks shared as links.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

// Holds the key for several frames, then leaves several frames before the next.
async function press(page, code) {
  await page.keyboard.down(code);
  await support.framesPass(page, 4);
  await page.keyboard.up(code);
  await support.framesPass(page, 4);
}

// A walk of the page's own keys, every frame hashed; the page left open.
async function walkInThePage() {
  const page = await session.open(support.withQuery(session.url, { hashes: "1" }));
  await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
  for (const code of ["ArrowUp", "ArrowLeft", "Equal", "ArrowUp"]) await press(page, code);
  await press(page, "Escape");
  return { page, run: await support.waitForResult(page) };
}

const windowPath = path.join(support.dataDir, "..", "raywalk");

// raywalk-replay --verify on the file TEXT (or, with `args`, another program on
// it): its status and output.
function runNatively(text, args = [support.replayPath, "--data", support.dataDir, "--verify"],
                     env = {}) {
  const dir = support.temporaryDirectory();
  const file = path.join(dir, "walk.keys");
  fs.writeFileSync(file, text);
  const run = spawnSync(args[0], [...args.slice(1), file],
                        { encoding: "utf8", env: { ...process.env, XDG_CONFIG_HOME: dir, ...env } });
  fs.rmSync(dir, { recursive: true, force: true });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

// A walk recorded by `raywalk --record` on SDL's dummy driver, ended by
// SIGTERM after two seconds (as the window takes the close button).
function nativeRecording() {
  const dir = support.temporaryDirectory();
  const file = path.join(dir, "walk.keys");
  const run = spawnSync("/usr/bin/timeout",
                        ["--preserve-status", "-s", "TERM", "2", windowPath,
                         "--data", support.dataDir, "--record", file],
                        { encoding: "utf8",
                          env: { ...process.env, SDL_VIDEODRIVER: "dummy", XDG_CONFIG_HOME: dir } });
  assert.equal(run.status, 0, run.stderr);
  const text = fs.readFileSync(file, "utf8");
  fs.rmSync(dir, { recursive: true, force: true });
  return text;
}

async function verdictOf(page) {
  return page.$eval("#verdict", (element) => (element.hidden ? null : element.textContent));
}

// A recording played in the page in test mode (unpaced, every frame hashed).
async function playInThePage(script) {
  const page = await session.open(support.withQuery(session.url, { keys: script }));
  const run = await support.waitForResult(page);
  const verdict = await verdictOf(page);
  await page.close();
  return { run, verdict };
}

const closing = /^# end: (\d+) frames shown, the last one's SHA-256 ([0-9a-f]{64})$/;

describe("a walk in the page", () => {
  test("is recorded as raywalk --record records, and holds natively", async () => {
    const { page, run } = await walkInThePage();
    const recording = run.keys;
    const lines = recording.trimEnd().split("\n");
    assert.match(lines[0], /^# raywalk \d+\.\d+\.\d+ key script, recorded \d{4}-\d\d-\d\d /);
    assert.match(lines[1], /^# data set SHA-256: [0-9a-f]{64}$/);
    const [, frames, last] = closing.exec(lines[lines.length - 1]) || [];
    assert.equal(Number(frames), run.result.frames.length, lines[lines.length - 1]);
    assert.equal(last, run.result.frames[run.result.frames.length - 1]);
    assert.match(lines[lines.length - 2], /^# every frame's XXH3-64: 1:[0-9a-f]{16} /);
    assert.match(lines[lines.length - 3], / 81$/, "the quit, the last key line");
    // No verdict for a walk of one's own keys, and none on standard error.
    assert.equal(await verdictOf(page), null);
    assert.doesNotMatch(run.result.stderr, /verified|differs/);

    const native = runNatively(recording);
    assert.equal(native.stdout, `verified: ${frames} frames, every one identical\n`, native.stderr);
    assert.equal(native.status, 0);
    // raywalk --play, on SDL's dummy driver, says so after its report.
    const played = runNatively(recording, [windowPath, "--data", support.dataDir, "--play"],
                                  { SDL_VIDEODRIVER: "dummy", RAYWALK_FPS: "0" });
    assert.equal(played.status, 0, played.stderr);
    assert.match(played.stdout, /^Memory: /);
    assert.equal(played.stderr, `raywalk: verified: ${frames} frames, every one identical\n`);

    // "Download the recording" gives the same text.
    const downloads = await support.downloadsOf(page);
    await page.click("#download");
    const names = await downloads.named(".keys");
    await page.close();
    assert.equal(names.length, 1);
    assert.match(names[0], /^raywalk-\d{8}-\d{6}\.keys$/);
    assert.equal(fs.readFileSync(path.join(downloads.dir, names[0]), "utf8"), recording);
    downloads.remove();
  });
});

describe("a recording played in the page", () => {
  const recording = nativeRecording();

  test("made by raywalk --record is verified, with raywalk-replay's frames", async () => {
    const frames = Number(closing.exec(recording.trimEnd().split("\n").pop())[1]);
    const { run, verdict } = await playInThePage(recording);
    assert.equal(run.result.status, 0);
    assert.equal(verdict, `verified: ${frames} frames, every one identical`);
    assert.equal(run.result.stderr, "");
    assert.deepEqual(run.result.frames, support.replay(recording).frames);
  });

  test("changed, or cut short, is judged as raywalk-replay --verify judges it", async () => {
    const firstKeys = recording.search(/^\d/m);
    const cases = [
      recording.slice(0, firstKeys) + "0 e0 48\n" + recording.slice(firstKeys),
      recording.slice(0, recording.lastIndexOf("# end:")),
    ];
    for (const script of cases) {
      const native = runNatively(script);
      const { run, verdict } = await playInThePage(script);
      assert.equal(run.result.status, 0);
      if (native.status === 2) {
        assert.match(verdict, /^not checked: no closing line/);
      } else {
        assert.equal(native.status, 1);
        assert.equal(verdict + "\n", native.stdout);
      }
      assert.doesNotMatch(run.result.stderr, /differs|checked/);
    }
  });

  // The walk under way ends first, as its quit key would end it (Esc, or Q
  // where the settings give quit Q alone); then the recording plays.
  for (const keys of [null, "quit=KeyQ\n"]) {
    test(`picked as a file plays at once and shows its verdict${keys ? ", Q the quit key" : ""}`,
         async () => {
      const dir = support.temporaryDirectory();
      const file = path.join(dir, "walk.keys");
      fs.writeFileSync(file, recording);
      const page = await session.open(support.withQuery(session.url, { fps: "0" }), {
        beforeLoad: keys && `localStorage.setItem("raywalk.keys", ${JSON.stringify(keys)})` });
      await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
      const input = await page.$("#walk-file");
      await input.uploadFile(file);
      await page.waitForFunction(() => !document.getElementById("verdict").hidden,
                                 { timeout: 60000 });
      assert.match(await verdictOf(page), /^verified: \d+ frames, every one identical$/);
      await page.evaluate(() => localStorage.clear());
      await page.close();
      fs.rmSync(dir, { recursive: true, force: true });
    });
  }
});

describe("a shared walk", () => {
  test("reopened from its link gives the same verdict and frames", async () => {
    const { page, run } = await walkInThePage();
    await page.click("#share");
    const link = await page.$eval("#share-link", (element) => element.value);
    await page.close();
    const [base, walk] = link.split("#");
    assert.equal(base, session.url);
    assert.match(walk, /^walk=[A-Za-z0-9_-]+$/);
    const frames = closing.exec(run.keys.trimEnd().split("\n").pop())[1];

    // Played at its own frame rate, every frame hashed.
    const again = await session.open(`${base}?hashes=1#${walk}`);
    const played = await support.waitForResult(again);
    const verdict = await verdictOf(again);
    await again.close();
    assert.equal(verdict, `verified: ${frames} frames, every one identical`);
    assert.deepEqual(played.result.frames, run.result.frames);
    assert.equal(played.keys, run.keys, "the walk's recording is the one shared");
  });

  test("stops on Esc, and its verdict says how far it got", async () => {
    const { page, run } = await walkInThePage();
    await page.close();
    // The quit a thousand passes later: a walk of some thirty seconds at 35 f/s.
    const lines = run.keys.trimEnd().split("\n");
    const quit = lines.length - 3; // before the hash of every frame and the end line
    const [pass, ...bytes] = lines[quit].split(" ");
    lines[quit] = [Number(pass) + 1000, ...bytes].join(" ");
    const recorded = Number(closing.exec(lines[lines.length - 1])[1]);
    const walk = zlib.deflateRawSync(lines.join("\n") + "\n").toString("base64url");
    const played = await session.open(`${session.url}#walk=${walk}`);
    // Esc once the walk has gone well past the frames the walk recorded
    // showed (its quit moved on): the verdict cannot then be the recording's.
    const margin = 10;
    await played.waitForFunction((past) => window.raywalkFrames > past, { timeout: 60000 },
                                 recorded + margin);
    await played.keyboard.press("Escape");
    const stopped = await support.waitForResult(played, 10000);
    const verdict = await verdictOf(played);
    await played.close();
    assert.equal(stopped.result.status, 0);
    const [, said, shown] = /^differs: (\d+) frames recorded, (\d+) shown$/.exec(verdict) || [];
    assert.equal(Number(said), recorded, verdict);
    assert.ok(Number(shown) > recorded + margin && Number(shown) < recorded + 1000, verdict);
  });

  test("that cannot be read is refused with a message, and nothing runs", async () => {
    for (const link of ["not*base64url", "A", ""]) {
      const run = await session.run(`${session.url}#walk=${link}`);
      assert.equal(run.result.status, null, link);
      assert.match(run.statusLine, /^This link's walk cannot be read/);
    }
  });

  test("that inflates past a key script's limit is refused as natively, no further inflated",
       async () => {
    // 1 GiB of walk in some 1 MiB of deflate: a MiB deflated to a full flush
    // (its blocks stand alone) a thousand times, then an empty final block.
    const mib = zlib.deflateRawSync(Buffer.alloc(1 << 20, "0"),
                                    { finishFlush: zlib.constants.Z_FULL_FLUSH });
    const bomb = Buffer.concat([...Array(1024).fill(mib), Buffer.from([3, 0])]);
    const run = await session.run(`${session.url}#walk=${bomb.toString("base64url")}`);
    assert.equal(run.result.status, 2, "the program's own refusal, as raywalk-replay's");
    assert.equal(run.result.stderr,
                 "raywalk: the key script '#walk=' is too long (more than 16 MiB)\n");
  });

  test("of a script that is not one names the link in the message", async () => {
    const page = await session.open(session.url);
    const link = await page.evaluate(() => {
      const bytes = raywalkCodecs.deflateRaw(new TextEncoder().encode("0 48\n1 zz\n"));
      return btoa(String.fromCharCode(...bytes)).replace(/\+/g, "-").replace(/\//g, "_")
          .replace(/=+$/, "");
    });
    await page.close();
    const run = await session.run(`${session.url}#walk=${link}`);
    assert.equal(run.result.status, 2);
    assert.equal(run.result.stderr,
                 "raywalk: key script '#walk=' line 2: 'zz' is not a hexadecimal byte (00 to ff)\n");
  });
});
