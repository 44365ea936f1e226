// serve.mjs: serves the page (build-web/raywalk.html) on 127.0.0.1.
//
//   node web/serve.mjs [PORT]     (PORT 0 or none: a free one)
//
// Used by `./run.sh web` and by the browser tests. The page is one file: the
// server gives it alone, at /raywalk.html and at /.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const pagePath = process.env.RAYWALK_PAGE || path.join(root, "build-web/raywalk.html");

// Resolves to { url, close } once the server listens.
export async function servePage(port = 0) {
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, "http://127.0.0.1");
    if ((pathname !== "/raywalk.html" && pathname !== "/") || request.method !== "GET") {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    fs.readFile(pagePath, (error, page) => {
      if (error) {
        response.writeHead(500, { "Content-Type": "text/plain" }).end(`${error.message}\n`);
        return;
      }
      response.writeHead(200, { "Content-Type": "text/html; charset=utf-8",
                                "Cache-Control": "no-cache" }).end(page);
    });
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
