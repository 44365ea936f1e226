// limits.test.mjs: what the page is handed up to the native programs' limits
// it takes as they do, and past them it gives their message, where it ran out
// of memory ("Aborted(OOM)"): a walk's link whose recording is just under the
// key script's 16 MiB, and one just over.
import assert from "node:assert/strict";
import zlib from "node:zlib";
import { describe, test } from "node:test";
import * as support from "../test-support/support.mjs";

const session = support.useBrowser();

const kKeyScriptLimit = 16 << 20;

// A recording of BYTES bytes: a walk of a few passes and comment lines (kept
// whole by the reader) up to the size.
function scriptOf(bytes) {
  const keys = "1 48\n20 c8\n30 01 81\n";
  const comment = "# " + "x".repeat(77) + "\n";
  const fill = bytes - keys.length;
  const text = comment.repeat(Math.floor(fill / comment.length));
  return text + "#".padEnd(fill - text.length - 1, " ") + "\n" + keys;
}

const linkTo = (text) => zlib.deflateRawSync(Buffer.from(text)).toString("base64url");

describe("the page at the native limits", () => {
  test("a walk's link of a recording up to the key script's limit plays; past it, the native message", async () => {
    const under = scriptOf(kKeyScriptLimit);
    assert.equal(under.length, kKeyScriptLimit);
    const native = support.replay(under);
    assert.equal(native.status, 0, native.stderr);
    const played = await session.run(`${session.url}?hashes=1#walk=${linkTo(under)}`);
    assert.equal(played.result.status, 0, played.result.stderr);
    assert.deepEqual(played.result.frames, native.frames);

    const over = scriptOf(kKeyScriptLimit + 1);
    const refused = support.replay(over);
    assert.equal(refused.status, 2);
    const message = / is too long \(more than 16 MiB\)\n$/;
    assert.match(refused.stderr, message);
    const page = await session.run(`${session.url}#walk=${linkTo(over)}`);
    assert.equal(page.result.status, 2);
    assert.equal(page.result.stderr, "raywalk: the key script '#walk=' is too long (more than 16 MiB)\n");
  });
});
