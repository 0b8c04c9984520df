// The native program in a window hosts, a page joins it: both show the
// same picture. Under Xvfb with openbox, the window driven by real key
// presses through the screens before the match to the setup screen; the
// window's F12 screenshot and the page's picture, both at the adapter's
// size, are the same pixel for pixel.
//
//   node tests/web/window_picture_test.mjs <site folder> <native build folder>
//
// The displays it tries are FUDBAL_TEST_DISPLAYS (FIRST-LAST, 160-169
// unless told), its ports FUDBAL_TEST_PORTS as the other network tests'.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from './browser_args.mjs';
import { check, results } from './checks.mjs';
import { freePort, sleep } from './native_host.mjs';
import { firstDifference, readPng } from './png.mjs';
import { siteAndBuild } from './site_files.mjs';

const { site, build } = siteAndBuild('window_picture_test.mjs');
const DISPLAYS = (process.env.FUDBAL_TEST_DISPLAYS || '160-169').split('-').map(Number);
// Bounds on every wait, generous for a loaded machine.
const START_MS = 20000;
const SCREEN_MS = 30000;
// The picture stands still this long before both are taken.
const SETTLE_MS = 1000;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fudbal-winpic-'));
const started = [];
let browser = null;

// `command` started with its output (both streams) kept in `.log`.
function start(command, args, environment, extra = {}) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], env: environment, ...extra });
  child.log = '';
  for (const out of [child.stdout, child.stderr]) out?.on('data', (d) => { child.log += d; });
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(signal || code)));
  started.push(child);
  return child;
}

// Waits up to `ms` for `test` to give something; that, or null.
async function until(test, ms, step = 100) {
  for (const begun = Date.now(); Date.now() - begun < ms; await sleep(step)) {
    const got = await test();
    if (got) return got;
  }
  return null;
}

// An Xvfb of its own on the first free display of the range: its name.
// Xvfb writes the display's number on -displayfd once it takes clients.
async function startDisplay() {
  for (let n = DISPLAYS[0]; n <= DISPLAYS[1]; ++n) {
    const xvfb = spawn('Xvfb', [`:${n}`, '-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp',
      '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    started.push(xvfb);
    let said = '';
    xvfb.stdio[3].on('data', (d) => { said += d; });
    let gone = false;
    xvfb.on('exit', () => { gone = true; });
    if (await until(() => said.includes('\n') || gone, START_MS, 50) && !gone) return `:${n}`;
    xvfb.kill('SIGKILL');
  }
  throw new Error(`no free display in :${DISPLAYS.join('..:')}`);
}

// The window and the page, to their pictures' comparison.
async function compare() {
  const display = await startDisplay();
  // The window's program sees only the test's folders, never a user's.
  const home = path.join(work, 'home');
  const x = { ...process.env, DISPLAY: display };
  delete x.WAYLAND_DISPLAY;
  const windowed = { ...x, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'), XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'), XDG_STATE_HOME: path.join(home, 'state'), SDL_VIDEODRIVER: 'x11',
    SDL_AUDIODRIVER: 'dummy' };
  fs.mkdirSync(home);
  const xdotool = (...args) => execFileSync('timeout', ['20', 'xdotool', ...args], { env: x, encoding: 'utf8' });

  start('/usr/bin/openbox', [], { ...x, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config') });
  const port = await freePort();
  const host = start(path.join(build, 'fudbal'), ['--data', path.join(build, 'data'), '--host', String(port), '--site',
    site], windowed);
  const told = await until(() => {
    const code = /the game's code is ([a-z0-9]+-[a-z0-9]+)/.exec(host.log);
    const link = /(http:\/\/\S+\/#join=\S+)/.exec(host.log);
    return code && link && { code: code[1], link: link[1] };
  }, START_MS);
  if (!told) throw new Error('the window host told no code and link: ' + host.log);
  check(told.link.endsWith(`:${port}/#join=${told.code}`), 'the window host prints the link for its code', told.link);
  const win = xdotool('search', '--sync', '--onlyvisible', '--name', '^fudbal.*$').split('\n')[0];

  // The page, as the friend opens the link (on loopback), in real time; it
  // keeps the screens the game tells.
  browser = await launchChromium(work);
  const page = await (await browser.createBrowserContext()).newPage();
  const trouble = [];
  page.on('pageerror', (e) => trouble.push('page error: ' + e.message));
  await page.evaluateOnNewDocument(() => {
    window.screens = [];
    window.addEventListener('fudbal-screen', (e) => window.screens.push(e.detail));
  });
  await page.goto(`http://127.0.0.1:${port}/#join=${told.code}`);
  await page.evaluate(() => window.fudbal.ready);
  const pageAt = (screen) => until(async () => (await page.evaluate(() => window.screens)).includes(screen), SCREEN_MS);
  const note = () => page.evaluate(() => document.getElementById('network-note').textContent);
  check(await until(async () => /you are team 2/.test(await note()), SCREEN_MS), 'the page joins the window host as team 2',
    await note());

  // Real key presses in the focused window: Enter on the joystick screen, V
  // for the adapter; the page follows to the setup screen.
  xdotool('windowfocus', '--sync', win);
  xdotool('key', '--delay', '100', 'Return');
  check(await pageAt('adapter'), 'the page follows the window to the adapter question', host.log);
  xdotool('key', '--delay', '100', 'v');
  check(await pageAt('setup'), 'the page follows the window to the setup screen', host.log);
  await sleep(SETTLE_MS);

  // The window's screenshot, in its data folder's screenshots.
  const shots = path.join(home, 'data', 'fudbal', 'screenshots');
  xdotool('key', 'F12');
  const shot = await until(() => fs.existsSync(shots) && fs.readdirSync(shots).find((f) => f.endsWith('.png')), START_MS);
  check(shot, 'F12 writes the window\'s screenshot', host.log);
  // The page's picture at the adapter's size, as its own screenshot takes it.
  const url = await page.evaluate(() => {
    window.Module._fudbal_present();
    return document.getElementById('screen').toDataURL('image/png');
  });
  const pagePicture = readPng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  if (shot) {
    // The file is written whole before it is told; wait for the line too.
    await until(() => /fudbal: screenshot /.test(host.log), START_MS);
    const windowPicture = readPng(fs.readFileSync(path.join(shots, shot)));
    const differing = windowPicture.width === pagePicture.width && windowPicture.height === pagePicture.height
      ? windowPicture.pixels.filter((p, i) => p !== pagePicture.pixels[i]).length : 'all';
    check(differing === 0 && !firstDifference(windowPicture, pagePicture),
      `the window's screenshot and the page's picture are the same (${windowPicture.width} x ${windowPicture.height})`,
      `${differing} pixels differ, the first ${firstDifference(windowPicture, pagePicture)}`);
    // Two blank pictures would be the same too.
    const colours = new Set(windowPicture.pixels).size;
    check(colours >= 4, 'the setup screen shows a picture', `${colours} colours`);
    check(windowPicture.width === 320 && windowPicture.height === 200, 'the pictures are at the VGA adapter\'s size',
      `${windowPicture.width} x ${windowPicture.height}`);
  }
  check(trouble.length === 0, 'no page errors', trouble.join('; '));

  // F10 quits the window as a person would.
  xdotool('key', 'F10');
  const hostExit = await Promise.race([host.exited, sleep(START_MS).then(() => 'never')]);
  check(hostExit === 0, 'the window host quits with 0 on F10', `exit ${hostExit}: ${host.log}`);
}

try {
  await compare();
} catch (e) {
  check(false, 'the window and the page ran to their pictures', e.stack);
} finally {
  await browser?.close();
  for (const child of started.reverse()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
}
console.log(`${results.passed} passed, ${results.failed} failed`);
if (results.failed === 0) fs.rmSync(work, { recursive: true, force: true });
else console.log(`kept ${work}`);
process.exit(results.failed === 0 ? 0 : 1);
