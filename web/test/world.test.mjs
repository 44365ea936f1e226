// world.test.mjs: worlds of one file in the page. A bundle made by
// raywalk-assets --bundle, opened as a link (#world=), dropped on the page or
// picked with the file button, walks to raywalk-replay --world's frames; bad
// bundles get the native programs' messages, and the page stays usable.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { after, before, describe, test } from "node:test";
import { decode as decodePng } from "fast-png";
import { unzipSync, zipSync } from "fflate";
import * as support from "../test-support/support.mjs";

const nativeBuild = path.dirname(support.replayPath);
const assetsPath = path.join(nativeBuild, "raywalk-assets");
const root = path.resolve(nativeBuild, "..");

const session = support.useBrowser();
let work;
let ownWorld; // a .raywalk with three textures, the title and a name of its own
let defaultWorld; // the built-in set's

function run(program, args, input = "") {
  return spawnSync(program, args, { input, encoding: "utf8" });
}

function assets(...args) {
  const made = run(assetsPath, args);
  assert.equal(made.status, 0, made.stderr);
}

before(() => {
  work = support.temporaryDirectory();
  const pictures = path.join(work, "pictures");
  assets("--export", support.dataDir, pictures);
  const own = path.join(work, "own");
  assets(own, "--texture", `1=${pictures}/gold.png`, "--texture", `5=${pictures}/hedge.png`,
         "--texture", `16=${pictures}/books.png`, "--title",
         path.join(root, "docs/screenshot.png"));
  ownWorld = path.join(work, "Gold Hall.raywalk");
  assets("--bundle", own, ownWorld, "--author", "A. Walker", "--description", "Gold and hedges");
  defaultWorld = path.join(work, "default.raywalk");
  assets("--bundle", support.dataDir, defaultWorld);
});

after(() => {
  if (work) fs.rmSync(work, { recursive: true, force: true });
});

// raywalk-replay --world FILE: status, streams and each frame's hash.
function replayWorld(file, script) {
  const pngDir = support.temporaryDirectory();
  const native = run(support.replayPath, ["--world", file, "--png", pngDir], script);
  const frames = fs.readdirSync(pngDir).filter((name) => name.endsWith(".png")).sort()
      .map((name) => support.sha256(support.pngRows(path.join(pngDir, name))));
  fs.rmSync(pngDir, { recursive: true, force: true });
  return { status: native.status, stdout: native.stdout, stderr: native.stderr, frames };
}

const link = (file) => "#world=" + fs.readFileSync(file).toString("base64url");

// Drops FILE's bytes (named NAME) on the page, as a file from the desktop.
async function drop(page, bytes, name) {
  await page.evaluate((data, fileName) => {
    document.getElementById("result").textContent = "";
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], fileName));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }, [...bytes], name);
  return support.waitForResult(page);
}

const script = "0 48\n30 c8 4d\n46 cd 48\n80 c8\n";

function assertSameWalk(result, native) {
  assert.equal(native.status, 0, native.stderr);
  assert.equal(result.status, 0, result.stderr);
  assert.equal(support.withoutRate(result.stdout), support.withoutRate(native.stdout));
  assert.equal(result.stderr, native.stderr);
  assert.deepEqual(result.frames, native.frames);
}

describe("a world of one file walks as raywalk-replay --world walks it", () => {
  test("opened as a link", async () => {
    const native = replayWorld(ownWorld, script);
    assert.notDeepEqual(native.frames, support.replay(script).frames);
    const { result } = await session.run(
        support.withQuery(session.url, { keys: script }) + link(ownWorld));
    assertSameWalk(result, native);
  });

  test("dropped on the page, and picked with the file button", async () => {
    const native = replayWorld(ownWorld, script);
    const page = await session.open(support.withQuery(session.url, { keys: script }));
    const builtIn = await support.waitForResult(page);
    assert.deepEqual(builtIn.result.frames, support.replay(script).frames);
    const dropped = await drop(page, fs.readFileSync(ownWorld), "Gold Hall.raywalk");
    assertSameWalk(dropped.result, native);
    await page.evaluate(() => { document.getElementById("result").textContent = ""; });
    await (await page.$("#world-file")).uploadFile(defaultWorld);
    const picked = await support.waitForResult(page);
    assertSameWalk(picked.result, replayWorld(defaultWorld, script));
  });

  test("the default world's link is about 1 800 characters", () => {
    const length = link(defaultWorld).length - "#world=".length;
    assert.ok(length > 1000 && length < 2600, `${length} characters`);
  });
});

// ------------------------------------------------------------ a world given, remixed and saved

describe("a world given to the page, remixed and saved", () => {
  // The world walked from its link: "Save this world" gives its own file, and
  // "Make a world from this one" opens it in the workshop, whose Save gives
  // back every member as the world had it (its map, palette, pictures, name,
  // author and description).
  test("a linked world saved as it is, and remixed in the workshop to its own members",
       async () => {
    const page = await session.open(session.url + link(ownWorld));
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 20000 });
    assert.equal(await page.$eval("#this-world", (bar) => bar.hidden), false);
    assert.equal(await page.$eval("#this-world-name", (name) => name.textContent), "Gold Hall");
    const downloads = await support.downloadsOf(page);
    await page.click("#save-world");
    const saved = fs.readFileSync(await downloads.file("Gold-Hall.raywalk"));
    assert.ok(saved.equals(fs.readFileSync(ownWorld)), "its own bytes");

    await page.click("#remix");
    await page.waitForFunction(() => window.raywalkWorkshopReady &&
        /^Opened /.test(document.getElementById("ws-note").textContent), { timeout: 20000 });
    assert.equal(await page.$eval("#ws-name", (field) => field.value), "Gold Hall");
    assert.equal(await page.$eval("#ws-note", (note) => note.textContent),
                 "Opened Gold-Hall.raywalk, by A. Walker: Gold and hedges.");
    downloads.remove();
    const again = await support.downloadsOf(page);
    await page.click("#ws-save");
    const remixed = unzipSync(fs.readFileSync(await again.file("Gold-Hall.raywalk")));
    again.remove();
    const own = ownMembers();
    assert.deepEqual(Object.keys(remixed).sort(), Object.keys(own).sort());
    for (const name of Object.keys(own)) {
      if (name.endsWith(".png")) {
        // The same picture: its pixels and palette (the page's encoder deflates a
        // picture as large as the title a few bytes otherwise than libpng does).
        const [was, is] = [own[name], remixed[name]].map((bytes) => decodePng(bytes));
        assert.deepEqual([is.width, is.height, is.palette], [was.width, was.height, was.palette],
                         name);
        assert.ok(Buffer.from(is.data).equals(Buffer.from(was.data)), `${name}'s pixels`);
      } else {
        assert.equal(Buffer.from(remixed[name]).toString(), Buffer.from(own[name]).toString(),
                     `${name} as it was`);
      }
    }
  });
});

// ------------------------------------------------------------ bad bundles

// The default world's members, spoiled one way each.
function spoiled(spoil) {
  const members = unzipSync(fs.readFileSync(defaultWorld));
  spoil(members);
  return Buffer.from(zipSync(members));
}

const encoder = new TextEncoder();
const ownMembers = () => unzipSync(fs.readFileSync(ownWorld));
const badBundles = [
  { name: "a bad map",
    bytes: () => spoiled((m) => {
      const text = new TextDecoder().decode(m["world.txt"]);
      m["world.txt"] = encoder.encode(text.slice(0, -65) + "?" + text.slice(-64));
    }) },
  { name: "a title of the wrong size",
    bytes: () => spoiled((m) => { m["title.png"] = ownMembers()["brick.png"]; }) },
  { name: "a texture that is not indexed",
    bytes: () => spoiled((m) => {
      m["brick.png"] = fs.readFileSync(path.join(root, "docs/screenshot.png"));
    }) },
  { name: "a member leaving its folder",
    bytes: () => spoiled((m) => { m["../evil.txt"] = encoder.encode("x"); }) },
  { name: "a zip bomb",
    bytes: () => spoiled((m) => {
      for (const name of ["title.png", "brick.png", "stone.png", "planks.png", "metal.png"]) {
        m[name] = new Uint8Array(1 << 20);
      }
    }) },
  { name: "a newer format",
    bytes: () => spoiled((m) => {
      m["world.json"] = encoder.encode('{"format": 2, "raywalk": "9.0.0"}');
    }) },
  { name: "no zip at all", bytes: () => Buffer.from("PK\u0003\u0004 not a zip") },
];

// ZIP (a Uint8Array) with CHANGE made to the member NAME's headers:
// CHANGE(view, local, central), the offsets of its local header and of its
// entry in the central directory.
function patched(zip, name, change) {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  const end = zip.length - 22;
  for (let at = view.getUint32(end + 16, true), i = 0; i < view.getUint16(end + 10, true); i++) {
    const nameLength = view.getUint16(at + 28, true);
    const entry = new TextDecoder().decode(zip.subarray(at + 46, at + 46 + nameLength));
    if (entry === name) change(view, view.getUint32(at + 42, true), at);
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  return Buffer.from(zip);
}
const defaultZip = (spoil = () => {}) => {
  const members = unzipSync(fs.readFileSync(defaultWorld));
  spoil(members);
  return zipSync(members);
};
const crcOf = (bytes) => zlib.crc32(bytes);
// The zip and its readers' own faults, as libzip finds them natively.
badBundles.push(
  { name: "a member whose CRC is wrong",
    bytes: () => patched(defaultZip(), "world.json", (view, local, central) => {
      for (const at of [local + 14, central + 16]) view.setUint32(at, view.getUint32(at, true) ^ 1, true);
    }) },
  { name: "a member running on 2 MiB past its stated size (the map's)",
    bytes: () => {
      let map;
      const zip = defaultZip((m) => {
        map = m["world.txt"];
        m["world.txt"] = Buffer.concat([map, Buffer.alloc(2 << 20, " ")]);
      });
      return patched(zip, "world.txt", (view, local, central) => {
        for (const at of [local + 14, central + 16]) view.setUint32(at, crcOf(map), true);
        for (const at of [local + 22, central + 24]) view.setUint32(at, map.length, true);
      });
    } },
  { name: "an encrypted member",
    bytes: () => patched(defaultZip(), "world.txt", (view, local, central) => {
      for (const at of [local + 6, central + 8]) view.setUint16(at, view.getUint16(at, true) | 1, true);
    }) },
  { name: "junk before the zip",
    bytes: () => Buffer.concat([Buffer.alloc(3000, "j"), defaultZip()]) },
  { name: "a NUL in a member's name",
    bytes: () => {
      const zip = Buffer.from(defaultZip((m) => { m["world.jsonXevil"] = encoder.encode("x"); }));
      for (let at = zip.indexOf("world.jsonXevil"); at >= 0; at = zip.indexOf("world.jsonXevil")) {
        zip[at + 10] = 0;
      }
      return zip;
    } },
);

// The native message for FILE with its name as the page names it.
function nativeMessage(file, label) {
  const native = replayWorld(file, "");
  assert.equal(native.status, 1);
  return native.stderr.replace("raywalk-replay: ", "raywalk: ").split(`'${file}'`).join(`'${label}'`);
}

describe("bad worlds get the native message, status 1, and the page stays usable", () => {
  for (const bad of badBundles) {
    test(bad.name, async () => {
      const bytes = bad.bytes();
      const file = path.join(work, "bad.raywalk");
      fs.writeFileSync(file, bytes);
      const asLink = await session.run(
          support.withQuery(session.url, { keys: script }) +
                       "#world=" + bytes.toString("base64url"));
      assert.equal(asLink.result.status, 1);
      assert.equal(asLink.result.stderr, nativeMessage(file, "#world="));
      assert.deepEqual(asLink.result.frames, []);
      assert.ok(asLink.consoleShown);

      const page = await session.open(support.withQuery(session.url, { keys: script }));
      await support.waitForResult(page);
      const dropped = await drop(page, bytes, "bad.raywalk");
      assert.equal(dropped.result.status, 1);
      assert.equal(dropped.result.stderr, nativeMessage(file, "bad.raywalk"));
      // A good world dropped next walks.
      const good = await drop(page, fs.readFileSync(ownWorld), "Gold Hall.raywalk");
      assertSameWalk(good.result, replayWorld(ownWorld, script));
    });
  }

  test("a damaged or cut link", async () => {
    const text = fs.readFileSync(defaultWorld).toString("base64url");
    const cases = [
      { hash: "#world=" + text.slice(0, 100) + "*" + text.slice(101),
        stderr: "raywalk: '#world=' is damaged: its character 101 is not one of base64url " +
                "(A-Z a-z 0-9 - _)\n" },
      { hash: "#world=" + text.slice(0, text.length - 40),
        stderr: "raywalk: '#world=' is damaged or is no raywalk world (no zip file)\n" },
    ];
    for (const c of cases) {
      const { result } = await session.run(
          support.withQuery(session.url, { keys: script }) + c.hash);
      assert.equal(result.status, 1);
      assert.equal(result.stderr, c.stderr);
    }
  });
});

// ------------------------------------------------------------ walks shared on a world

describe("a walk on a world of one's own", () => {
  test("is shared with its world, and the link reopened holds", async () => {
    const page = await session.open(support.withQuery(session.url, { hashes: "1" }) +
                                                 link(ownWorld));
    await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 10000 });
    for (const code of ["ArrowUp", "ArrowRight", "Escape"]) {
      await page.keyboard.down(code);
      await support.framesPass(page, 4);
      await page.keyboard.up(code);
    }
    const walked = await support.waitForResult(page);
    await page.click("#share");
    const shared = await page.$eval("#share-link", (element) => element.value);
    await page.close();
    const [base, fragment] = shared.split("#");
    assert.equal(fragment.split("&world=")[1], link(ownWorld).slice("#world=".length));

    const frames = walked.result.frames.length;
    const again = await session.open(`${base}?hashes=1#${fragment}`);
    const played = await support.waitForResult(again);
    const verdict = await again.$eval("#verdict", (element) => element.textContent);
    await again.close();
    assert.equal(verdict, `verified: ${frames} frames, every one identical`);
    assert.deepEqual(played.result.frames, walked.result.frames);

    // raywalk-replay --world --verify: the recording names the world's own set.
    const file = path.join(work, "walk.keys");
    fs.writeFileSync(file, walked.keys);
    const native = run(support.replayPath, ["--world", ownWorld, "--verify", file]);
    assert.equal(native.stdout, `verified: ${frames} frames, every one identical\n`, native.stderr);
    const other = run(support.replayPath, ["--data", support.dataDir, "--verify", file]);
    assert.equal(other.status, 1);
    assert.match(other.stdout, /^differs: recorded on data set [0-9a-f]{4,}…, this is /);
  });
});
