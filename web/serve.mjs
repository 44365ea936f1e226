// serve.mjs: serves the page (build-web/raywalk.html) on 127.0.0.1.
//
//   node web/serve.mjs [PORT]     (PORT 0 or none: a free one)
//
// Used by `./run.sh web` and by the browser tests. The page is one file: the
// server gives it alone, at /raywalk.html and at /, to GET and HEAD, brotli-
// or gzip-compressed where the browser accepts it (the page carries its icon,
// so nothing else is asked for).
import fs from "node:fs";
import http from "node:http";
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

// Resolves to { url, close } once the server listens.
export async function servePage(port = 0) {
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, "http://127.0.0.1");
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
    server.listen(port, "127.0.0.1", resolve);
  });
  return { url: `http://127.0.0.1:${server.address().port}/raywalk.html`,
           close: () => server.close() };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const port = Number(process.argv[2] || 0);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve.mjs: '${process.argv[2]}' is not a port number (0 to 65535)`);
    process.exit(2);
  }
  if (!fs.existsSync(pagePath)) {
    console.error(`serve.mjs: no page at ${pagePath}: build it with ` +
                  "`cmake --preset web && cmake --build --preset web`");
    process.exit(1);
  }
  servePage(port).then(({ url }) => {
    console.log(`raywalk is served at ${url} (Ctrl+C stops the server)`);
  }, (error) => {
    console.error(`serve.mjs: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
