// Figures of the web page for docs/performance.md: what it downloads, how
// long from the start of loading to the first picture on the canvas, and
// the browser's processor share during a match in real time (all of
// chromium's processes, as a share of one core), over several page loads.
//
//   node tests/web/measure.mjs <site folder> [runs] [seconds of play]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 5);
const playSeconds = Number(process.argv[4] || 20);
const TICKS = 100;  // clock ticks a second in /proc/<pid>/stat

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
let served = 0;
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  const file = path.join(site, name === '/' ? 'index.html' : name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file)) return res.writeHead(404).end();
  const body = fs.readFileSync(file);
  served += body.length;
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' }).end(body);
});
await new Promise((resolve) => server.listen(8179, '127.0.0.1', resolve));

// Processor time of a process and all its descendants, in seconds.
function treeSeconds(root) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(pid), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const walk = (pid) => (children.get(pid) || []).forEach((c) => { total += c.ticks; walk(c.pid); });
  walk(root);
  try {
    const own = fs.readFileSync(`/proc/${root}/stat`, 'utf8');
    const f = own.slice(own.lastIndexOf(')') + 2).split(' ');
    total += Number(f[11]) + Number(f[12]);
  } catch { /* gone */ }
  return total / TICKS;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const firstPicture = [], share = [], bytes = [];
for (let run = 0; run < runs; ++run) {
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--mute-audio'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 760 });
  served = 0;
  await page.goto('http://127.0.0.1:8179/');
  let first = null;
  while (first === null) {
    await sleep(20);
    first = await page.evaluate(() => window.fudbal.firstPictureMs());
  }
  firstPicture.push(first);
  bytes.push(served);
  for (const key of ['Enter', 'KeyV', 'Enter']) {
    await sleep(1000);
    await page.keyboard.press(key);
  }
  await sleep(3000);  // into the walk-on
  const pid = browser.process().pid;
  const cpu0 = treeSeconds(pid), wall0 = Date.now();
  await sleep(playSeconds * 1000);
  share.push(100 * (treeSeconds(pid) - cpu0) / ((Date.now() - wall0) / 1000));
  await browser.close();
}
server.close();

const stats = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return `min ${s[0].toFixed(1)}, median ${s[Math.floor(s.length / 2)].toFixed(1)}, max ${s[s.length - 1].toFixed(1)}`;
};
const files = fs.readdirSync(site).map((f) => [f, fs.statSync(path.join(site, f)).size]);
console.log('files: ' + files.map(([f, n]) => `${f} ${n}`).join(', ') +
  `; in all ${files.reduce((t, [, n]) => t + n, 0)} bytes`);
console.log(`bytes served per page load: ${stats(bytes)}`);
console.log(`first picture on the canvas, ms after the page began to load: ${stats(firstPicture)} (${runs} loads)`);
console.log(`chromium's processor share during ${playSeconds} s of a match, % of one core: ${stats(share)} (${runs} runs)`);
