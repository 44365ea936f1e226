// serve.mjs: serves the page (build-web/raywalk.html) on 127.0.0.1, or on an
// address of the local network that is named.
//
//   node web/serve.mjs [PORT] [--host ADDRESS]   (PORT 0 or none: a free one)
//
// Used by `./run.sh web` and by the browser tests. The page is one file: the
// server gives it alone, at /raywalk.html and at /, to GET and HEAD, brotli-
// or gzip-compressed where the browser accepts it (the page carries its icon,
// so nothing else is asked for; no other file of its folder or of the tree is
// ever served). --host ADDRESS listens on that address instead of 127.0.0.1
// (the machine's address on the local network, for a phone; 0.0.0.0 for all
// of the machine's addresses, each printed).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const pagePath = process.env.RAYWALK_PAGE || path.join(root, "build-web/raywalk.html");

// The codings a request's Accept-Encoding takes (q above 0), brotli first.
export function chooseEncoding(header) {
  const accepted = new Set();
  for (const part of (header || "").split(",")) {
    const [name, ...parameters] = part.trim().toLowerCase().split(";");
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) accepted.add(name);
  }
  if (accepted.has("br")) return "br";
  if (accepted.has("gzip")) return "gzip";
  return null;
}

const compress = {
  br: (bytes) => zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
              [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  gzip: (bytes) => zlib.gzipSync(bytes, { level: 9 }),
};

// The page as it is on disk, and its compressed forms made once for each
// version of the file (a rebuild is served without a restart).
let cached = { key: null, forms: {} };
function pageForm(encoding) {
  const status = fs.statSync(pagePath);
  const key = `${status.mtimeMs}:${status.size}`;
  if (cached.key !== key) cached = { key, forms: { identity: fs.readFileSync(pagePath) } };
  const name = encoding || "identity";
  if (!cached.forms[name]) cached.forms[name] = compress[name](cached.forms.identity);
  return cached.forms[name];
}

// The longest head of a request taken: room for the longest address Chromium
// sends (2 MiB), a test's ?keys= walk of 100 000 passes among them, where
// Node's default (16 KiB) answers 431 to a few hundred passes.
export const kMaxHeaderBytes = 4 << 20;

// The path of a request's address; null when the address cannot be read.
function pathOf(address) {
  try {
    return new URL(address, "http://127.0.0.1").pathname;
  } catch {
    return null;
  }
}

// Resolves to { url, server, close } once the server listens on HOST.
export async function servePage(port = 0, host = "127.0.0.1") {
  const server = http.createServer({ maxHeaderSize: kMaxHeaderBytes }, (request, response) => {
    const pathname = pathOf(request.url);
    if (pathname === null) {
      response.writeHead(400, { "Content-Type": "text/plain" }).end("not an address\n");
      return;
    }
    if (pathname !== "/raywalk.html" && pathname !== "/") {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { "Content-Type": "text/plain", Allow: "GET, HEAD" })
          .end("only GET and HEAD\n");
      return;
    }
    const encoding = chooseEncoding(request.headers["accept-encoding"]);
    let body;
    try {
      body = pageForm(encoding);
    } catch (error) {
      response.writeHead(500, { "Content-Type": "text/plain" }).end(`${error.message}\n`);
      return;
    }
    const headers = { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-cache",
                      "Content-Length": body.length, Vary: "Accept-Encoding" };
    if (encoding) headers["Content-Encoding"] = encoding;
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, resolve);
  });
  return { url: pageUrl(host, server.address().port), server, close: () => server.close() };
}

// The page's address on HOST at PORT (an IPv6 address in brackets).
function pageUrl(host, port) {
  return `http://${host.includes(":") ? `[${host}]` : host}:${port}/raywalk.html`;
}

// The addresses to open the page at: HOST's, or for 0.0.0.0 (or ::) every
// IPv4 address of the machine's own, those of its networks before its own
// loopback.
export function pageUrls(host, port) {
  if (host !== "0.0.0.0" && host !== "::") return [pageUrl(host, port)];
  const addresses = Object.values(os.networkInterfaces()).flat()
      .filter((entry) => entry && entry.family === "IPv4")
      .sort((a, b) => Number(a.internal) - Number(b.internal)).map((entry) => entry.address);
  return (addresses.length > 0 ? addresses : ["127.0.0.1"]).map((a) => pageUrl(a, port));
}

// The command line: [PORT] [--host ADDRESS], in either order; { port, host }
// or { error }.
export function serveArguments(args) {
  let port = null;
  let host = "127.0.0.1";
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === "--host") {
      if (i + 1 >= args.length || args[i + 1] === "") return { error: "--host names no address" };
      host = args[++i];
    } else if (port === null && /^\d+$/.test(args[i]) && Number(args[i]) <= 65535) {
      port = Number(args[i]);
    } else {
      return { error: `'${args[i]}' is not a port number (0 to 65535)` };
    }
  }
  return { port: port || 0, host };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { port, host, error } = serveArguments(process.argv.slice(2));
  if (error) {
    console.error(`serve.mjs: ${error}; usage: node web/serve.mjs [PORT] [--host ADDRESS]`);
    process.exit(2);
  }
  if (!fs.existsSync(pagePath)) {
    console.error(`serve.mjs: no page at ${pagePath}: build it with ` +
                  "`cmake --preset web && cmake --build --preset web`");
    process.exit(1);
  }
  servePage(port, host).then(({ server }) => {
    const urls = pageUrls(host, server.address().port);
    console.log(`raywalk is served at ${urls.join(" and at ")} (Ctrl+C stops the server)`);
  }, (error) => {
    console.error(`serve.mjs: cannot serve on ${host}:${port}: ${error.message}`);
    process.exit(1);
  });
}
