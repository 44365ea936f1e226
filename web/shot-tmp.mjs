import puppeteer from "puppeteer-core";
import { encode } from "fast-png";
const [,, out, w, h, full] = process.argv;
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--headless", "--disable-gpu"], ignoreDefaultArgs: ["--headless=new"] });
const page = await browser.newPage();
const phone = Number(w) < 700;
await page.setViewport({ width: Number(w), height: Number(h), deviceScaleFactor: phone ? 2 : 1, hasTouch: phone, isMobile: phone });
await page.goto("file:///work/wt/p21b/build-web/raywalk.html#make");
await page.evaluate(() => localStorage.clear());
await page.reload();
await page.waitForFunction(() => window.raywalkWorkshopReady, { timeout: 30000 });
const tex = new Uint8Array(64 * 64 * 3);
for (let y = 0; y < 64; ++y) for (let x = 0; x < 64; ++x) tex.set([x * 4, 255 - y * 3, (x * y) & 255], 3 * (x + 64 * y));
const title = new Uint8Array(320 * 200 * 3);
for (let y = 0; y < 200; ++y) for (let x = 0; x < 320; ++x) title.set([(x * 7) & 255, y, 200 - y], 3 * (x + 320 * y));
const small = new Uint8Array(32 * 32 * 3).fill(80);
const files = [[1, "my-bricks.png", encode({ width: 64, height: 64, data: tex, channels: 3, depth: 8 })],
               [0, "my-title.png", encode({ width: 320, height: 200, data: title, channels: 3, depth: 8 })],
               [3, "small.png", encode({ width: 32, height: 32, data: small, channels: 3, depth: 8 })]];
for (const [k, name, bytes] of files) {
  await page.evaluate(async (k, name, bytes) => {
    await window.raywalkWorkshop.importFile(k, new File([new Uint8Array(bytes)], name));
  }, k, name, Array.from(bytes));
}
await new Promise((r) => setTimeout(r, 300));
if (full === "pictures") {
  const box = await page.$eval("#ws-pictures", (e) => { const r = e.getBoundingClientRect(); return { x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height }; });
  await page.screenshot({ path: out, captureBeyondViewport: true, clip: { ...box, height: Math.min(box.height, Number(process.env.CLIPH || 5000)) } });
} else {
  await page.screenshot({ path: out, fullPage: full === "full" });
}
await browser.close();
