// Figures of a page guest for docs/performance.md: a native headless host
// on loopback and the page it serves, joined from its link in real time,
// over a match of `seconds`: the delay and round trip chosen, the bytes a
// second each way (the host's own count of the frames), and chromium's
// processor share (all of its processes, as a share of one core) during
// the match against a blank page's.
//
//   node tests/web/measure_net.mjs <site folder> <native build folder> [seconds]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { browserArgs } from './browser_args.mjs';
import { freePort, Host, sleep } from './native_host.mjs';
import { treeSeconds } from './processor.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const build = path.resolve(process.argv[3] || 'build');
const seconds = Number(process.argv[4] || 30);
const MATCH_STARTS_MS = 4000;  // of the host's script
const SETTLE_MS = 3000;

async function share(pid, ms) {
  const cpu0 = treeSeconds(pid), wall0 = Date.now();
  await sleep(ms);
  return 100 * (treeSeconds(pid) - cpu0) / ((Date.now() - wall0) / 1000);
}

const port = await freePort();
// The host starts the match, gives team 2 to the page, taps team 1's keys
// now and then and quits after the measured stretch.
const quitMs = MATCH_STARTS_MS + SETTLE_MS + seconds * 1000 + 5000;
const lines = ['500 tap Enter', '1500 tap V', '2500 tap F2', '3500 tap Enter'];
for (let ms = MATCH_STARTS_MS + 1000; ms < quitMs; ms += 1500) lines.push(`${ms} tap KP8`);
lines.push(`${quitMs} quit`);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fudbal-webnet-figures-'));
const script = path.join(work, 'host.txt');
fs.writeFileSync(script, lines.join('\n') + '\n');

const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: [...browserArgs(), '--mute-audio'] });
const pid = browser.process().pid;
const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 760 });
await page.goto('about:blank');
const blank = await share(pid, seconds * 1000);
const host = new Host(path.join(build, 'fudbal'), build, port, ['--site', site, '--script', script],
  { FUDBAL_NET_STATS: '1' });
const { code } = await host.told();
await page.goto(`http://127.0.0.1:${port}/#join=${code}`);
while (await page.evaluate(() => document.body.dataset.screen) !== 'match') await sleep(50);
await sleep(SETTLE_MS);
// The page's player holds a direction now and then, as a person would.
const keys = (async () => {
  for (const end = Date.now() + seconds * 1000; Date.now() < end;) {
    await page.keyboard.down('KeyW');
    await sleep(700);
    await page.keyboard.up('KeyW');
    await sleep(1300);
  }
})();
const match = await share(pid, seconds * 1000);
await keys;
const exit = await host.ended(quitMs + 30000);
await browser.close();
fs.rmSync(work, { recursive: true, force: true });

const playing = /playing with .* as (.*); round trips (.*)/.exec(host.log);
const stats = /network: (.*)/.exec(host.log);
console.log(`host exit ${exit}`);
console.log(`chromium's share, % of one core: blank page ${blank.toFixed(1)}, page guest in a match ${match.toFixed(1)}`);
console.log(`the host at connect: ${playing ? playing[1] + '; round trips ' + playing[2] : 'not told'}`);
console.log(`the host's count: ${stats ? stats[1] : 'not told'}`);
