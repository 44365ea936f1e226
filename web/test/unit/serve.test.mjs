// The page's server in plain Node (web/serve.mjs), on a page of its own made
// here: what it answers to addresses it cannot read and to long ones, what it
// serves, and where it listens.
import assert from "node:assert/strict";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "raywalk-serve-"));
const page = path.join(dir, "raywalk.html");
fs.writeFileSync(page, "<!doctype html><title>raywalk</title>\n");
fs.writeFileSync(path.join(dir, "beside.txt"), "not served\n");
process.env.RAYWALK_PAGE = page;
const { servePage, serveArguments, pageUrls } = await import("../../serve.mjs");

// A request written as it is on the wire; the status of its answer.
function raw(url, line) {
  const { port } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1", () => socket.end(line));
    let answer = "";
    socket.on("data", (chunk) => { answer += chunk; });
    socket.on("end", () => resolve(Number(/^HTTP\/1\.1 (\d+)/.exec(answer)?.[1])));
    socket.on("error", reject);
  });
}
const get = (url, target) =>
  raw(url, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

describe("the server", () => {
  let served;
  before(async () => { served = await servePage(); });
  after(() => {
    served.close();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test("listens on 127.0.0.1 unless an address is named", () => {
    assert.equal(served.server.address().address, "127.0.0.1");
    assert.match(served.url, /^http:\/\/127\.0\.0\.1:\d+\/raywalk\.html$/);
  });

  test("answers each address: the page alone, 400 for one it cannot read, and serves on", async () => {
    const cases = [
      ["/raywalk.html", 200],
      ["/", 200],
      ["http://%zz/", 400],
      ["/raywalk.html?keys=" + "0 1 U\n".repeat(20000) .replace(/\s/g, "+"), 200],
      ["/beside.txt", 404],
      ["/../raywalk.html/../beside.txt", 404],
      ["/serve.mjs", 404],
      ["/raywalk.html", 200],
    ];
    for (const [target, status] of cases) {
      assert.equal(await get(served.url, target), status, target.slice(0, 40));
    }
  });

  test("reads its command line: a port, --host naming the address", () => {
    const cases = [
      [[], { port: 0, host: "127.0.0.1" }],
      [["8035"], { port: 8035, host: "127.0.0.1" }],
      [["8035", "--host", "192.168.1.20"], { port: 8035, host: "192.168.1.20" }],
      [["--host", "0.0.0.0", "0"], { port: 0, host: "0.0.0.0" }],
      [["--host"], { error: "--host names no address" }],
      [["65536"], { error: "'65536' is not a port number (0 to 65535)" }],
      [["80", "81"], { error: "'81' is not a port number (0 to 65535)" }],
      [["--lan"], { error: "'--lan' is not a port number (0 to 65535)" }],
    ];
    for (const [args, wanted] of cases) assert.deepEqual(serveArguments(args), wanted, args.join(" "));
  });

  test("names the addresses to open: the one named, or each of the machine's for 0.0.0.0", () => {
    assert.deepEqual(pageUrls("192.168.1.20", 8035), ["http://192.168.1.20:8035/raywalk.html"]);
    assert.deepEqual(pageUrls("::1", 8035), ["http://[::1]:8035/raywalk.html"]);
    const all = pageUrls("0.0.0.0", 8035);
    assert.ok(all.includes("http://127.0.0.1:8035/raywalk.html"), all.join(" "));
    assert.equal(all.at(-1), "http://127.0.0.1:8035/raywalk.html", "the loopback last");
  });
});
