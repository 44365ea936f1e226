import * as support from "./test/support.mjs";
const browser = await support.launchBrowser();
const server = await support.servePage();
const page = await support.openPage(browser, server.url + (process.argv[2] || ""));
await page.waitForFunction(() => window.raywalkFrames > 0, { timeout: 20000 });
await new Promise((r) => setTimeout(r, 2000));
const s = await page.createCDPSession();
await s.send("Performance.enable");
await s.send("Profiler.enable");
await s.send("Profiler.setSamplingInterval", { interval: 100 });
const m0 = (await s.send("Performance.getMetrics")).metrics;
await s.send("Profiler.start");
await new Promise((r) => setTimeout(r, 5000));
const { profile } = await s.send("Profiler.stop");
const m1 = (await s.send("Performance.getMetrics")).metrics;
for (const name of ["TaskDuration", "ScriptDuration", "LayoutDuration", "RecalcStyleDuration", "TaskOtherDuration"]) {
  const a = m0.find((m) => m.name === name), b = m1.find((m) => m.name === name);
  if (a) console.log(name, ((b.value - a.value) / 5 * 100).toFixed(2) + "%");
}
const self = new Map();
const dt = profile.timeDeltas; const byId = new Map(profile.nodes.map((n) => [n.id, n]));
for (let i = 0; i < profile.samples.length; i++) {
  const n = byId.get(profile.samples[i]);
  const key = n.callFrame.functionName + " " + n.callFrame.url.slice(-20) + ":" + n.callFrame.lineNumber;
  self.set(key, (self.get(key) || 0) + (dt[i] || 0));
}
const total = [...self.values()].reduce((a, b) => a + b, 0);
console.log([...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 12).map(([k, v]) => `${(100 * v / total).toFixed(1)}% ${(v/1000).toFixed(0)}ms ${k}`).join("\n"));
await browser.close(); server.close();
