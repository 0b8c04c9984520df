// Figures of the web page for docs/performance.md: what it downloads (raw
// and gzip -9), how long from the start of loading to the first picture on
// the canvas, and the browser's processor share (all of chromium's
// processes, as a share of one core) on a blank page, on one that listens
// for game controllers as the game does, on the browser's floors under a
// match (a canvas changed as often, a sound graph playing), and then on
// each screen of the game, in a match and in a paused one, in the same
// browser, over several runs.
//
//   node tests/web/measure.mjs <site folder> [runs] [seconds per screen]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { browserArgs } from './browser_args.mjs';
import { treeSeconds } from './processor.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 5);
const seconds = Number(process.argv[4] || 20);

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.json': 'application/manifest+json', '.webmanifest': 'application/manifest+json' };
// A match changes its picture 4.6 times a second.
const MATCH_PAINT_MS = 217;
const FLOORS = {
  '/paint.html': ['text/html', '<!doctype html><title>paint</title>' +
    '<canvas width="320" height="200" style="width:960px;height:720px;image-rendering:pixelated"></canvas><script>' +
    'const c = document.querySelector("canvas").getContext("2d"), picture = new ImageData(320, 200); let n = 0;' +
    `setInterval(() => { picture.data.fill(++n % 255); c.putImageData(picture, 0, 0); }, ${MATCH_PAINT_MS});</script>`],
  '/sound.html': ['text/html', '<!doctype html><title>sound</title><script>addEventListener("keydown", () => {' +
    'const ac = new AudioContext({ sampleRate: 44100 }); ac.audioWorklet.addModule("/tone.js").then(() =>' +
    'new AudioWorkletNode(ac, "tone", { numberOfInputs: 0, outputChannelCount: [1] }).connect(ac.destination)); }, { once: true })</script>'],
  '/tone.js': ['text/javascript', 'registerProcessor("tone", class extends AudioWorkletProcessor {' +
    'process(inputs, outputs) { outputs[0][0].forEach((_, i, out) => { out[i] = i % 100 < 50 ? 0.1 : -0.1; }); return true; } });'],
};
let served = 0;
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  if (name === '/blank.html') return res.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>blank</title>');
  // A blank page that listens for game controllers, as the game's does:
  // chromium then polls the controllers all along, whatever the page does.
  if (name === '/pads.html') {
    return res.writeHead(200, { 'Content-Type': 'text/html' })
      .end('<!doctype html><title>pads</title><script>addEventListener("gamepadconnected", () => {})</script>');
  }
  // The browser's own floors under a match, on pages of a few lines: a
  // canvas of the game's picture enlarged to the page and changed as often
  // as a match changes its picture, and a sound graph that plays what an
  // AudioWorklet makes (started by a key, as the game's sound is).
  if (FLOORS[name]) return res.writeHead(200, { 'Content-Type': FLOORS[name][0] }).end(FLOORS[name][1]);
  const file = path.join(site, name === '/' ? 'index.html' : name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end();
  const body = fs.readFileSync(file);
  served += body.length;
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' }).end(body);
});
// The first free port from 8180 (another run, or the browser test, may hold one).
const port = await new Promise((resolve, reject) => {
  const tryPort = (p) => {
    if (p > 8189) return reject(new Error('no free port in 8180..8189'));
    const taken = () => {
      server.off('listening', listening);
      tryPort(p + 1);
    };
    const listening = () => {
      server.off('error', taken);
      resolve(p);
    };
    server.once('error', taken);
    server.once('listening', listening);
    server.listen(p, '127.0.0.1');
  };
  tryPort(8180);
});
const origin = `http://127.0.0.1:${port}`;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function share(pid) {
  // What the last step set going settles: the audio rests 3 s after the
  // last sound.
  await sleep(4000);
  const cpu0 = treeSeconds(pid), wall0 = Date.now();
  await sleep(seconds * 1000);
  return 100 * (treeSeconds(pid) - cpu0) / ((Date.now() - wall0) / 1000);
}

// The screens in the order a player meets them, with the key that leads on.
const LATER = 'joystick screen, half a minute after the load';
const LATER_MS = 26000;
const SCREENS = [['joystick screen', null], ['adapter question', 'Enter'], ['setup screen', 'KeyV'], ['match', 'Enter'],
  ['match paused', 'F9']];
const firstPicture = [], bytes = [], shares = { blank: [], 'blank listening for controllers': [],
  'a canvas changed as often as a match\'s picture': [], 'a sound graph playing from an AudioWorklet': [] };
for (const [name] of SCREENS) shares[name] = [];
shares[LATER] = [];
for (let run = 0; run < runs; ++run) {
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args: [...browserArgs(), '--mute-audio'] });
  const pid = browser.process().pid;
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 760 });
  await page.goto(origin + '/blank.html');
  shares.blank.push(await share(pid));
  await page.goto(origin + '/pads.html');
  shares['blank listening for controllers'].push(await share(pid));
  await page.goto(origin + '/paint.html');
  shares['a canvas changed as often as a match\'s picture'].push(await share(pid));
  await page.goto(origin + '/sound.html');
  await page.keyboard.press('KeyA');
  shares['a sound graph playing from an AudioWorklet'].push(await share(pid));
  served = 0;
  await page.goto(origin + '/');
  let first = null;
  while (first === null) {
    await sleep(20);
    first = await page.evaluate(() => window.fudbal.firstPictureMs());
  }
  firstPicture.push(first);
  bytes.push(served);
  const loaded = Date.now();
  for (const [name, key] of SCREENS) {
    if (key) await page.keyboard.press(key);
    shares[name].push(await share(pid));
    if (key) continue;
    // The same still screen once the page's first half minute (the wasm's
    // optimising compile among it) is over.
    await sleep(Math.max(0, loaded + LATER_MS - Date.now()));
    shares[LATER].push(await share(pid));
  }
  await browser.close();
}
server.close();

const stats = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return `min ${s[0].toFixed(2)}, median ${s[Math.floor(s.length / 2)].toFixed(2)}, max ${s[s.length - 1].toFixed(2)}`;
};
const files = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile())
  .map((f) => { const body = fs.readFileSync(path.join(site, f)); return [f, body.length, zlib.gzipSync(body, { level: 9 }).length]; });
console.log('files: ' + files.map(([f, n, z]) => `${f} ${n} (${z} gzipped)`).join(', '));
console.log(`in all ${files.reduce((t, [, n]) => t + n, 0)} bytes, ${files.reduce((t, [, , z]) => t + z, 0)} gzipped`);
console.log(`bytes served per page load: ${stats(bytes)}`);
console.log(`first picture on the canvas, ms after the page began to load: ${stats(firstPicture)} (${runs} loads)`);
for (const [name, values] of Object.entries(shares)) {
  const above = name === 'blank' ? '' : `; above the blank page ${stats(values.map((v, i) => v - shares.blank[i]))}`;
  console.log(`chromium's share over ${seconds} s, % of one core, ${name}: ${stats(values)}${above}`);
}
