// The game on its web page in a real browser: Debian's chromium, headless,
// driven through the DevTools protocol (puppeteer-core), the page served
// from a local server on 127.0.0.1.
//
//   node tests/web/browser_test.mjs <site folder> <native build folder>
//
// - Every determinism script, given to the page, gives the trace that the
//   native headless run of the same script gives, byte for byte.
// - The joystick screen, the adapter question, the setup screen and the
//   match, snapshotted from the canvas at set moments of a scripted run,
//   equal the native headless snapshots at the same moments, pixel for pixel.
// - In real time a script's first seconds (the screens and the start of the
//   match) give the native headless trace too.
// - In real time, key presses reach the game: Enter, V and Enter lead from
//   the joystick screen through the adapter question and the setup screen
//   (each on the canvas as the native snapshot shows it) to the match, whose
//   sound comes out of the page's audio graph; a hidden page stops the
//   match, which goes on when the page is shown again.
// - The canvas is the largest 4:3 box of the game area, centred; F11 puts
//   the game area in full screen with the canvas fitted to it, and back.
// - The game's options come in the page's address (--integer-scale).
// - The keyboard layout's character reaches the game: on a German layout
//   the key where a US keyboard has Y types z into a team's name, as the
//   native run of a script with that key and character shows.
// - A game controller that the page sees through the Gamepad API is
//   joystick 1: pressing its button on the joystick screen announces it, as
//   the native run of a script with that button shows.
// - The still joystick screen paints nothing, and once it has been still a
//   second the game sleeps past the timer's ticks (a few wakes a second);
//   the audio rests after a few silent seconds and the sound line says so.
// - A controller alone passes the screens to a match (Start, Back); its
//   D-pad steers. The browser keeps its own keys, the game takes its.
// - Pause, the screenshot, fast forward and the volume (kept) work.
// - A replay link of a native recording plays it to the native trace; a bad
//   option and a page opened as a file are said in words; the page reloads
//   and plays offline, and has a manifest.
// - A whole match is played by touch alone at a phone's and a tablet's
//   size, kept in the Games list with a link to it, and its recording
//   played natively gives the page's trace; held upright the phone is told
//   to turn.
// - No page writes an error on the console, and every request a page makes
//   goes to its own server.
// - In Firefox ESR (WebDriver BiDi) every determinism script gives the
//   native trace, and keys lead to a match that moves and sounds (through
//   Firefox's stand-in sound device), as touches on the screens' buttons
//   lead to a match.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import zlib from 'node:zlib';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { launchChromium } from './browser_args.mjs';
import { check, results } from './checks.mjs';
import { firstDifference, readPng } from './png.mjs';
import { serveSiteFile, siteAndBuild } from './site_files.mjs';

const { site, build } = siteAndBuild('browser_test.mjs');
const scriptsDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../determinism');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fudbal-web-'));
const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';

// The moments of the picture check (ms of the two-people script): the
// joystick screen, the adapter question, the setup screen as it first
// comes, the match's walk-on and play.
const SNAP_SCRIPT = 'two_people.txt';
const SNAP_AT = [400, 1400, 2400, 12000, 30000, 61000];
const SCREENS = ['joystick screen', 'adapter question', 'setup screen', 'walk-on', 'match', 'match later'];
// How long a real-time step may take to show before the test gives up.
const STEP_WAIT_MS = 15000;
// The scripted run in real time: its first seconds.
const REAL_TIME_MS = 26000;
// The longest a match played by touch may take, its halves ended early.
const MATCH_BY_TOUCH_MS = 150000;
// A phone and a tablet held sideways, in CSS pixels.
const TOUCH_DEVICES = { phone: { width: 844, height: 390, deviceScaleFactor: 3 },
  tablet: { width: 1180, height: 820, deviceScaleFactor: 2 } };
// How long after a screen is shown the test presses the next key.
const KEY_AFTER_MS = 500;


// ---- the local server: the site folder, nothing else
function serve() {
  const server = http.createServer((req, res) => serveSiteFile(site, req, res));
  return new Promise((resolve, reject) => {
    // A port taken by another run is tried no more: its listening callback
    // would fire with the next port's.
    const tryPort = (port) => {
      if (port > 8179) return reject(new Error('no free port in 8170..8179'));
      const taken = () => {
        server.off('listening', listening);
        tryPort(port + 1);
      };
      const listening = () => {
        server.off('error', taken);
        resolve({ server, origin: `http://127.0.0.1:${port}` });
      };
      server.once('error', taken);
      server.once('listening', listening);
      server.listen(port, '127.0.0.1');
    };
    tryPort(8170);
  });
}

// ---- the native game, for the reference traces and snapshots
function native(script, out, extra = []) {
  execFileSync(path.join(build, 'fudbal'), ['--headless', '--data', path.join(build, 'data'), '--script', script,
    '--trace', out, ...extra], { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(out);
}

// ---- one page, watched: console errors, page errors, requests elsewhere
async function openPage(browser, origin, query, beforeLoad, viewport = { width: 1000, height: 760 }) {
  // Each page in a context of its own: what one page keeps (its settings,
  // its games) is not the next one's.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport(viewport);
  const trouble = [];
  page.on('console', (m) => {
    if (m.type() === 'error') trouble.push('console error: ' + m.text());
    // The page, on its own server's origin, is a secure context: its sound
    // goes through a worklet, not the deprecated ScriptProcessorNode.
    if (/ScriptProcessor/.test(m.text())) trouble.push('console: ' + m.text());
  });
  page.on('pageerror', (e) => trouble.push('page error: ' + e.message));
  page.on('request', (r) => {
    if (!r.url().startsWith(origin + '/') && !r.url().startsWith('data:')) trouble.push('request elsewhere: ' + r.url());
  });
  page.on('requestfailed', (r) => trouble.push('request failed: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) trouble.push(`request answered ${r.status()}: ${r.url()}`); });
  await page.goto(origin + '/' + query);
  await page.evaluate(() => window.fudbal.ready);
  return { page, trouble };
}

// Runs a script in virtual time on a fresh page: its exit code, its trace
// and the canvas's snapshots (name: PNG bytes).
async function runInPage(browser, origin, scriptText, extra) {
  const { page, trouble } = await openPage(browser, origin, '?test');
  const result = await page.evaluate(async (text, extraArgs) => {
    const code = await window.fudbal.start(['--headless', '--script', '/run/script.txt', '--trace', '/run/trace.jsonl',
      ...extraArgs], { '/run/script.txt': text });
    return { code, trace: window.fudbal.readFile('/run/trace.jsonl'), snapshots: window.fudbal.snapshots };
  }, scriptText, extra);
  await page.close();
  const snapshots = new Map(result.snapshots.map((s) => [path.basename(s.name),
    Buffer.from(s.url.slice(s.url.indexOf(',') + 1), 'base64')]));
  return { code: result.code, trace: Buffer.from(result.trace, 'utf8'), snapshots, trouble };
}

async function canvasPicture(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return readPng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// Waits for the canvas to show `expected`; the last difference when it
// does not within STEP_WAIT_MS.
async function awaitPicture(page, expected) {
  let difference = 'nothing shown';
  for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS;) {
    difference = firstDifference(await canvasPicture(page), expected);
    if (!difference) return null;
    await new Promise((r) => setTimeout(r, 100));
  }
  return difference;
}

async function awaitSound(page) {
  let loudest = 0;
  for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS;) {
    loudest = Math.max(loudest, await page.evaluate(() => window.fudbal.audioLevel()));
    if (loudest > 0.01) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  return loudest;
}

// Snapshot names in the order they were taken: by the frame, then the
// second, third ... at the same frame (000012.png, 000012-2.png, ...).
function byTime(a, b) {
  const key = (n) => n.match(/^(\d+)(?:-(\d+))?\.png$/).slice(1).map((v) => Number(v || 1));
  const [fa, sa] = key(a), [fb, sb] = key(b);
  return fa - fb || sa - sb;
}

// Null when the canvas is a 4:3 box that spans the game area's width or
// height, centred, with `fullScreen` telling whether the area fills the
// screen; else what is wrong.
async function canvasFits(page, fullScreen) {
  const at = await page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; };
    return { canvas: box(document.getElementById('screen')), area: box(document.getElementById('area')),
      full: document.fullscreenElement === document.getElementById('area') };
  });
  const [cx, cy, cw, ch] = at.canvas, [ax, ay, aw, ah] = at.area;
  const near = (a, b) => Math.abs(a - b) <= 1;
  const what = `canvas ${at.canvas}, area ${at.area}, full screen ${at.full}`;
  if (at.full !== fullScreen) return what;
  if (!near(cw * 3, ch * 4) && !near(cw * 3 / 4, ch)) return 'not 4:3: ' + what;
  if (!near(cw, aw) && !near(ch, ah)) return 'smaller than it could be: ' + what;
  if (!near(cx - ax, ax + aw - cx - cw) || !near(cy - ay, ay + ah - cy - ch)) return 'not centred: ' + what;
  return null;
}

// The page as the browser shows a tab that is put away or brought back.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Null once the canvas shows something other than it showed at first.
async function awaitMotion(page) {
  const before = await canvasPicture(page);
  for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS;) {
    await new Promise((r) => setTimeout(r, 100));
    if (firstDifference(await canvasPicture(page), before)) return null;
  }
  return 'the canvas stayed as it was';
}

// The timer's ticks in a second of machine time.
const TICKS_A_SECOND = 1193182 / 65536;
// A screen still this long has the game sleeping past its ticks (with room).
const QUIET_AFTER_MS = 1500;

// Null when the game has drawn the line `id` (a canvas) over the picture:
// shown, within the picture, white letters on a black band.
async function lineDrawn(page, id) {
  return page.evaluate((id) => {
    const line = document.getElementById(id);
    if (line.hidden) return 'no line shown';
    const at = line.getBoundingClientRect(), picture = document.getElementById('screen').getBoundingClientRect();
    if (at.left < picture.left || at.right > picture.right || at.top < picture.top || at.bottom > picture.bottom) {
      return `the line (${at.left}, ${at.top}, ${at.width} x ${at.height}) is not within the picture`;
    }
    const dots = line.getContext('2d').getImageData(0, 0, line.width, line.height).data;
    let ink = 0, paper = 0;
    for (let i = 0; i < dots.length; i += 4) {
      const rgb = (dots[i] << 16) | (dots[i + 1] << 8) | dots[i + 2];
      if (rgb === 0xFFFFFF) ++ink; else if (rgb === 0) ++paper;
    }
    return ink > 0 && paper > ink ? null : `${ink} white and ${paper} black dots`;
  }, id);
}

// The game's wake-ups and the page's paints over two seconds of machine
// time, as counted by the page.
async function idleness(page) {
  const before = await page.evaluate(() => ({ ...window.fudbal.counts(), ms: window.fudbal.machineMs() }));
  let after = before;
  for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS && after.ms - before.ms < 2000;) {
    await new Promise((r) => setTimeout(r, 200));
    after = await page.evaluate(() => ({ ...window.fudbal.counts(), ms: window.fudbal.machineMs() }));
  }
  const seconds = (after.ms - before.ms) / 1000;
  return { seconds, paints: after.paints - before.paints, wakesPerSecond: (after.waits - before.waits) / seconds };
}

// The audio context's state once it is `state`, or as it is after a
// generous wait.
async function awaitAudioState(page, state) {
  let now = null;
  for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS;) {
    now = await page.evaluate(() => window.fudbal.audioState());
    if (now === state) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return now;
}

// Null once the audio context is suspended for silence, with the sound
// line telling it.
async function awaitAudioRest(page) {
  let state = null;
  for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS;) {
    state = await page.evaluate(() => ({ audio: window.fudbal.audioState(), line: document.getElementById('sound').textContent }));
    if (state.audio === 'suspended' && /resting/.test(state.line)) return null;
    await new Promise((r) => setTimeout(r, 200));
  }
  return JSON.stringify(state);
}

// A recording as the page's replay links carry it, and back.
const squeeze = (text) => zlib.deflateRawSync(Buffer.from(text)).toString('base64url');
const unsqueeze = (link) => zlib.inflateRawSync(Buffer.from(link.slice(link.indexOf('#replay=') + 8), 'base64url')).toString();

// The page's game screen, as the game last named it.
const screenOf = (page) => page.evaluate(() => document.body.dataset.screen || '');

async function awaitScreen(page, name, waitMs = STEP_WAIT_MS) {
  for (const start = Date.now(); Date.now() - start < waitMs;) {
    if (await screenOf(page) === name) return null;
    await new Promise((r) => setTimeout(r, 100));
  }
  return `still on "${await screenOf(page)}" screen, not "${name}"`;
}

// The centre of an element, in the page's CSS pixels.
async function centreOf(page, selector) {
  return page.evaluate((sel) => {
    const r = document.querySelector(sel).getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2, shown: r.width > 0 && r.height > 0 };
  }, selector);
}

// Fingers on the screen through the DevTools protocol: `points` are all
// the fingers down after the event ({x, y, id}).
function touches(cdp, type, points) {
  return cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

// A match played by touch alone on a device of `size`: the screens' own
// buttons, the stick and kick with two fingers at once, the half ended by
// holding its button, until the next setup screen. Null when it went so,
// and the recording of the run (the keys the touches gave), else what
// went wrong.
// The setup screen by touch: the Names button brings up the device's
// keyboard (a text field), whose letter goes into the first name; Esc ends
// the editing and a kit key changes the kit, as the native run of the same
// keys shows. Null when all is well.
async function namesByTouch(browser, origin, size, expected) {
  const { page, trouble } = await openPage(browser, origin, '', null, { ...size, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  const tap = async (label) => {
    const at = await page.evaluate((text) => {
      const b = [...document.querySelectorAll('#screen-keys button, #kit-keys button')].find((e) => e.textContent === text);
      if (!b) return null;
      const r = b.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, label);
    if (!at) return `no "${label}" button`;
    await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
    await touches(cdp, 'touchStart', [{ ...at, id: 1 }]);
    await touches(cdp, 'touchEnd', []);
    return null;
  };
  let wrong = await awaitScreen(page, 'joystick');
  for (const [label, next] of [['Start', 'adapter'], ['VGA', 'setup']]) wrong = wrong || await tap(label) || await awaitScreen(page, next);
  wrong = wrong || await tap('Names');
  if (!wrong) {
    const focused = await page.evaluate(() => document.activeElement.id);
    if (focused !== 'name-input') wrong = `Names leaves the keyboard on "${focused}"`;
  }
  if (!wrong) {
    await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
    await cdp.send('Input.insertText', { text: 'z' });
    const kept = await page.evaluate(() => document.getElementById('name-input').value);
    if (kept !== '') wrong = `the text field keeps "${kept}"`;
  }
  wrong = wrong || await tap('Esc') || await tap('▼') || await awaitPicture(page, expected);
  await page.close();
  return wrong || (trouble.length > 0 ? trouble.join('; ') : null);
}

// The touch controls step aside for a keyboard's key and come back for a
// finger on the game area, and the page keeps the choice for its next
// load. Null when all is well.
async function touchControlsKept(browser, origin, size) {
  const { page, trouble } = await openPage(browser, origin, '', null, { ...size, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  const shown = async () => (await centreOf(page, '#stick')).shown;
  const reload = async () => {
    await page.reload();
    await page.evaluate(() => window.fudbal.ready);
  };
  let wrong = await awaitScreen(page, 'joystick');
  if (!wrong && !await shown()) wrong = 'no touch controls at first';
  if (!wrong) {
    await page.keyboard.press('ShiftLeft');
    await reload();
    if (await shown()) wrong = 'after a key and a reload the touch controls are shown';
  }
  if (!wrong) {
    const at = await centreOf(page, '#screen');
    await touches(cdp, 'touchStart', [{ x: at.x, y: at.y, id: 1 }]);
    await touches(cdp, 'touchEnd', []);
    if (!await shown()) wrong = 'a finger on the picture does not bring the touch controls back';
  }
  if (!wrong) {
    await reload();
    if (!await shown()) wrong = 'brought back, the touch controls are hidden after a reload';
  }
  await page.close();
  return wrong || (trouble.length > 0 ? trouble.join('; ') : null);
}

async function playByTouch(browser, origin, size) {
  const { page, trouble } = await openPage(browser, origin, '?options=--trace%20/tmp/touch.jsonl', null,
    { ...size, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  const tap = async (label) => {
    const at = await page.evaluate((text) => {
      const b = [...document.querySelectorAll('#screen-keys button')].find((e) => e.textContent.startsWith(text));
      if (!b) return null;
      const r = b.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, label);
    if (!at) return `no "${label}" button`;
    await touches(cdp, 'touchStart', [{ ...at, id: 1 }]);
    await new Promise((r) => setTimeout(r, 120));
    await touches(cdp, 'touchEnd', []);
    return null;
  };
  try {
    const stick = await centreOf(page, '#stick');
    const kick = await centreOf(page, '#fire [data-key="Enter"]');
    if (!stick.shown || !kick.shown) return 'no touch controls shown';
    const fits = await canvasFits(page, false);
    if (fits) return fits;
    for (const [label, next] of [['Start', 'adapter'], ['VGA', 'setup'], ['Play', 'match']]) {
      await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
      const wrong = (await tap(label)) || (await awaitScreen(page, next));
      if (wrong) return `${label}: ${wrong}`;
    }
    // Run right with one finger and kick with another meanwhile.
    const right = { x: stick.x + 40, y: stick.y, id: 1 };
    await touches(cdp, 'touchStart', [right]);
    await touches(cdp, 'touchStart', [right, { ...kick, id: 2 }]);
    await new Promise((r) => setTimeout(r, 600));
    await touches(cdp, 'touchEnd', [right]);
    await touches(cdp, 'touchEnd', []);
    // Each half ends while its button is held, with a finger on fast
    // forward all along; then the next setup screen.
    const fast = { ...(await centreOf(page, '#fast')), id: 4 };
    await touches(cdp, 'touchStart', [fast]);
    for (const start = Date.now(); await screenOf(page) === 'match';) {
      if (Date.now() - start > MATCH_BY_TOUCH_MS) return 'the match did not end';
      const hold = await page.evaluate(() => {
        const b = document.querySelector('#screen-keys button[data-key="Escape"]');
        if (!b) return null;
        const r = b.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2, id: 3 };
      });
      if (hold) await touches(cdp, 'touchStart', [fast, hold]);
      await new Promise((r) => setTimeout(r, 1000));
      if (hold) await touches(cdp, 'touchEnd', [fast]);
      await new Promise((r) => setTimeout(r, 300));
    }
    await touches(cdp, 'touchEnd', []);
    const wrong = await awaitScreen(page, 'setup');
    if (wrong) return `after the match: ${wrong}`;
    const result = await lineDrawn(page, 'line-head');
    if (result) return `after the match, the result over the picture: ${result}`;
    // The game is kept, and its link carries its recording.
    await page.click('#games');
    await page.waitForSelector('#games-list li button', { timeout: STEP_WAIT_MS });
    const buttons = await page.$$('#games-list li:first-child button');
    await buttons[2].click();
    await page.waitForFunction(() => document.getElementById('games-link').value !== '', { timeout: STEP_WAIT_MS });
    const kept = await page.evaluate(async () => ({ link: document.getElementById('games-link').value,
      text: (await window.fudbalGames.list())[0].text, line: document.querySelector('#games-list li').textContent }));
    if (!/PARTIZAN 0 : 0 C\. ZVEZDA/.test(kept.line)) return `the kept game is listed as "${kept.line}"`;
    const recording = await page.evaluate(() => window.fudbal.readFile('/games/recording.txt'));
    const trace = await page.evaluate(() => window.fudbal.readFile('/tmp/touch.jsonl'));
    for (const key of ['Enter', 'V', 'KP6', 'Esc']) {
      if (!new RegExp(`^\\d+ (down|tap) ${key}\\b`, 'm').test(recording)) return `no ${key} in the recording`;
    }
    if (!kept.link.startsWith(origin + '/?options=') || unsqueeze(kept.link) !== kept.text || !recording.startsWith(kept.text)) {
      return `the kept game's link does not carry its recording: ${kept.link.slice(0, 80)}`;
    }
    // The page's recording played natively gives the page's trace.
    const file = path.join(work, `touch-${size.width}.txt`);
    fs.writeFileSync(file, recording);
    const nativeTrace = native(file, file + '.jsonl').toString();
    const whole = trace.slice(0, trace.lastIndexOf('\n') + 1);
    if (whole.length < 1000 || !nativeTrace.startsWith(whole)) return 'the recording played natively gives another trace';
    return trouble.length > 0 ? trouble.join('; ') : null;
  } finally {
    await page.close();
  }
}

// The window's keys on the page, and its buttons: pause (the machine's
// time stands, the screenshot of the paused picture is that picture at the
// adapter's size, a download), fast forward while Tab is held, the volume
// kept for the next visit. [what, null or what went wrong] for each.
async function playersControls(page) {
  const results = [];
  const folder = fs.mkdtempSync(path.join(work, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder,
    browserContextId: page.browserContext().id });
  await page.keyboard.press('F9');
  const pausedAt = await machineMs(page);
  await new Promise((r) => setTimeout(r, 1000));
  const still = await machineMs(page);
  const pausedLine = await lineDrawn(page, 'line-foot');
  const pausedAudio = await awaitAudioState(page, 'suspended');
  results.push(['F9 pauses, and the picture says so (for screen readers too)', still === pausedAt && !pausedLine &&
    /Paused/.test(await page.evaluate(() => window.fudbal.message())) ? null
    : `machine time ${pausedAt} then ${still} ms; ${pausedLine}`]);
  await page.click('#shot');
  let shot = null;
  for (const start = Date.now(); !shot && Date.now() - start < STEP_WAIT_MS;) {
    await new Promise((r) => setTimeout(r, 100));
    shot = fs.readdirSync(folder).find((f) => /^fudbal-.*\.png$/.test(f));
  }
  const difference = shot ? firstDifference(readPng(fs.readFileSync(path.join(folder, shot))), await canvasPicture(page))
    : 'no download';
  results.push(['the Screenshot button downloads the picture at the adapter\'s size', difference]);
  await page.keyboard.press('F9');
  results.push(['F9 again goes on', await awaitMotion(page)]);
  const goneOnAudio = await awaitAudioState(page, 'running');
  results.push(['the audio rests while paused and runs again after', pausedAudio === 'suspended' &&
    goneOnAudio === 'running' ? null : `paused: ${pausedAudio}, gone on: ${goneOnAudio}`]);
  await page.keyboard.down('Tab');
  const fastRate = await page.evaluate(() => window.fudbal.clockRate());
  await page.keyboard.up('Tab');
  const afterRate = await page.evaluate(() => window.fudbal.clockRate());
  results.push(['Tab held runs the clock fast, let go at its pace again',
    fastRate === 8 && afterRate === 1 ? null : `rates ${fastRate} and ${afterRate}`]);
  await page.keyboard.press('F7');
  const kept = await page.evaluate(() => ({ line: window.fudbal.message(), kept: localStorage.getItem('fudbal.settings') }));
  results.push(['F7 is softer, said on the picture and kept for the next visit',
    /Volume 90 %/.test(kept.line) && JSON.parse(kept.kept).volume === 90 ? null : JSON.stringify(kept)]);
  await page.keyboard.press('F8');
  await page.keyboard.press('F6');
  const mutedAudio = await awaitAudioState(page, 'suspended');
  await page.keyboard.press('F6');
  const unmutedAudio = await awaitAudioState(page, 'running');
  results.push(['the audio rests while the sound is off (F6) and runs again with it', mutedAudio === 'suspended' &&
    unmutedAudio === 'running' ? null : `off: ${mutedAudio}, on again: ${unmutedAudio}`]);
  return results;
}

const machineMs = (page) => page.evaluate(() => window.fudbal.machineMs());

// Hides the page: null when the machine's time then stands still for a
// second.
async function hiddenStandsStill(page) {
  await setHidden(page, true);
  await new Promise((r) => setTimeout(r, 300));
  const before = await machineMs(page);
  await new Promise((r) => setTimeout(r, 1000));
  const after = await machineMs(page);
  return after === before ? null : `the machine's time went from ${before} to ${after} ms`;
}

// Shows the page again: null when the machine's time and the match on the
// canvas go on.
async function shownMovesOn(page) {
  const before = await machineMs(page);
  await setHidden(page, false);
  const moving = await awaitMotion(page);
  const after = await machineMs(page);
  return moving || (after > before ? null : `the machine's time stayed at ${before} ms`);
}

function distinctColours(picture) {
  return new Set(picture.pixels).size;
}

// Another server already on the port would answer in the test's place.
async function servesThisSite(origin) {
  const page = await fetch(origin + '/').then((r) => r.arrayBuffer());
  return Buffer.from(page).equals(fs.readFileSync(path.join(site, 'index.html')));
}

// Firefox made a touch device, held sideways at a phone's size: fingers on
// the screens' buttons (WebDriver BiDi's touch actions) lead to a match
// that moves. `wrong` is null when it went so.
async function firefoxTouch(browser, origin) {
  const { width, height } = TOUCH_DEVICES.phone;
  const { page, trouble } = await openPage(browser, origin, '', null, { width, height });
  const tap = async (label) => {
    const at = await page.evaluate((text) => {
      const b = [...document.querySelectorAll('#screen-keys button')].find((e) => e.textContent.startsWith(text));
      const r = b ? b.getBoundingClientRect() : null;
      return r && r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
    }, label);
    if (!at) return `no "${label}" button shown`;
    await page.touchscreen.tap(at.x, at.y);
    return null;
  };
  let wrong = await awaitScreen(page, 'joystick');
  for (const [label, next] of [['Start', 'adapter'], ['VGA', 'setup'], ['Play', 'match']]) {
    if (wrong) break;
    await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
    wrong = (await tap(label)) || (await awaitScreen(page, next));
    if (wrong) wrong = `${label}: ${wrong}`;
  }
  wrong = wrong || (await awaitMotion(page));
  await page.close();
  return { wrong, trouble };
}

// The same page in Firefox ESR, through WebDriver BiDi: every determinism
// script gives the native trace, and in real time Enter and V lead through
// the screens (as the native snapshots show them) to a match that moves
// and sounds.
async function firefoxChecks(origin, scripts, nativeSnapshots) {
  if (!fs.existsSync(firefox)) {
    check(false, `Firefox ESR: ${firefox} is there`, 'install firefox-esr (make test-web does)');
    return;
  }
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true,
    // Firefox's stand-in sound device: a headless Firefox with no sound
    // card of its own would keep every audio context suspended.
    // Its testing preference for touch points makes it a touch device.
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.cubeb.force_mock_context': true,
      'dom.maxtouchpoints.testing.value': 5, 'dom.w3c_touch_events.enabled': 1 },
    env: { ...process.env, HOME: path.join(work, 'firefox-home') } });
  try {
    const trouble = [];
    for (const name of scripts) {
      const expected = fs.readFileSync(path.join(work, name + '.jsonl'));
      const got = await runInPage(browser, origin, fs.readFileSync(path.join(scriptsDir, name), 'utf8'), []);
      trouble.push(...got.trouble);
      check(got.code === 0 && got.trace.equals(expected), `Firefox: ${name}: the page's trace is the native trace`,
        `code ${got.code}, ${got.trace.length} bytes against ${expected.length}`);
    }
    const { page, trouble: keysTrouble } = await openPage(browser, origin, '');
    let difference = await awaitPicture(page, nativeSnapshots[0]);
    for (const [key, screen] of [['Enter', 1], ['KeyV', 2]]) {
      if (difference) break;
      await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
      await page.keyboard.press(key);
      difference = await awaitPicture(page, nativeSnapshots[screen]);
    }
    check(!difference, 'Firefox, real time: Enter and V lead to the setup screen, as natively', difference);
    await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
    await page.keyboard.press('Enter');
    const walking = await awaitMotion(page);
    check(!walking, 'Firefox, real time: Enter starts the match, which moves', walking);
    const loudest = await awaitSound(page);
    const sound = await page.evaluate(() => ({ state: window.fudbal.audioState(),
      line: document.getElementById('sound').textContent }));
    check(sound.state === 'running' && loudest > 0.01, 'Firefox, real time: the match sounds',
      JSON.stringify({ ...sound, loudest }));
    trouble.push(...keysTrouble);
    await page.close();
    const touched = await firefoxTouch(browser, origin);
    check(!touched.wrong, 'Firefox, touch: the screens\' buttons lead to a match, which moves', touched.wrong);
    trouble.push(...touched.trouble);
    check(trouble.length === 0, 'Firefox: no console error, every request to the page\'s own server',
      trouble.slice(0, 5).join('; '));
  } finally {
    await browser.close();
  }
}

async function main() {
  const { server, origin } = await serve();
  if (!(await servesThisSite(origin))) throw new Error(`${origin} answers with another site`);
  const browser = await launchChromium(work);
  try {
    const pageTrouble = [];

    // The same game: every determinism script, the picture check on one.
    const scripts = fs.readdirSync(scriptsDir).filter((f) => f.endsWith('.txt')).sort();
    let nativeSnapshots = null;
    for (const name of scripts) {
      const script = path.join(scriptsDir, name);
      const snapping = name === SNAP_SCRIPT;
      const snapDir = path.join(work, name + '.snap');
      const snapArgs = snapping ? ['--snap', snapDir, '--snap-at', SNAP_AT.join(',')] : [];
      const expected = native(script, path.join(work, name + '.jsonl'), snapArgs);
      const got = await runInPage(browser, origin, fs.readFileSync(script, 'utf8'),
        snapping ? ['--snap', '/snap', '--snap-at', SNAP_AT.join(',')] : []);
      pageTrouble.push(...got.trouble);
      check(got.code === 0, `${name}: the page's run ends with 0`, `code ${got.code}`);
      let line = 0;
      if (!got.trace.equals(expected)) {
        const a = got.trace.toString().split('\n'), b = expected.toString().split('\n');
        while (line < a.length && a[line] === b[line]) ++line;
      }
      check(got.trace.equals(expected), `${name}: the page's trace is the native trace (${expected.length} bytes)`,
        `first different line ${line + 1}: ${got.trace.toString().split('\n')[line]?.slice(0, 160)}`);
      if (!snapping) continue;
      const names = fs.readdirSync(snapDir).sort(byTime);
      nativeSnapshots = names.map((n) => readPng(fs.readFileSync(path.join(snapDir, n))));
      check(names.length === SNAP_AT.length && got.snapshots.size === names.length,
        `${name}: a snapshot at each moment`, `native ${names.length}, page ${got.snapshots.size}`);
      names.forEach((n, i) => {
        const page = got.snapshots.get(n);
        const difference = page ? firstDifference(readPng(page), nativeSnapshots[i]) : 'no such snapshot';
        check(!difference && distinctColours(nativeSnapshots[i]) > 1,
          `${name}: the ${SCREENS[i]} at ${SNAP_AT[i]} ms on the canvas is the native snapshot ${n}`, difference);
      });
    }

    // Real time with a script: the same trace as the native headless run.
    const firstSeconds = fs.readFileSync(path.join(scriptsDir, SNAP_SCRIPT), 'utf8').split('\n')
      .filter((l) => !/^\d/.test(l) || Number(l.split(' ')[0]) < REAL_TIME_MS).join('\n') + `\n${REAL_TIME_MS} quit\n`;
    const firstScript = path.join(work, 'first-seconds.txt');
    fs.writeFileSync(firstScript, firstSeconds);
    const firstExpected = native(firstScript, path.join(work, 'first-seconds.jsonl'));
    const realRun = await openPage(browser, origin, '?test');
    const real = await realRun.page.evaluate(async (text) => {
      const code = await window.fudbal.start(['--script', '/run/script.txt', '--trace', '/run/trace.jsonl'],
        { '/run/script.txt': text });
      return { code, trace: window.fudbal.readFile('/run/trace.jsonl') };
    }, firstSeconds);
    pageTrouble.push(...realRun.trouble);
    await realRun.page.close();
    check(real.code === 0 && Buffer.from(real.trace, 'utf8').equals(firstExpected),
      `real time: the first ${REAL_TIME_MS / 1000} s of ${SNAP_SCRIPT} give the native trace`,
      `code ${real.code}, ${real.trace.length} bytes against ${firstExpected.length}`);

    // Real time: keys reach the game, the screens come, the match sounds.
    const { page, trouble } = await openPage(browser, origin, '', () => {
      // The page's listeners for game controllers, as the page holds them.
      const listeners = new Set();
      window.padListeners = () => listeners.size;
      const add = window.addEventListener, remove = window.removeEventListener;
      window.addEventListener = function (type, listener, ...rest) {
        if (type === 'gamepadconnected') listeners.add(listener);
        return add.call(this, type, listener, ...rest);
      };
      window.removeEventListener = function (type, listener, ...rest) {
        if (type === 'gamepadconnected') listeners.delete(listener);
        return remove.call(this, type, listener, ...rest);
      };
    });
    const padListeners = [];
    const steps = [
      { key: null, screen: 0 },
      { key: 'Enter', screen: 1 },
      { key: 'KeyV', screen: 2 },
    ];
    check(await canvasFits(page, false) === null, 'real time: the canvas is the 4:3 box of the game area',
      await canvasFits(page, false));
    await page.keyboard.press('F11');
    await new Promise((r) => setTimeout(r, 300));
    check(await canvasFits(page, true) === null, 'real time: F11 puts the game in full screen, the canvas fitted',
      await canvasFits(page, true));
    await page.keyboard.press('F11');
    await new Promise((r) => setTimeout(r, 300));
    check(await canvasFits(page, false) === null, 'real time: F11 again leaves full screen', await canvasFits(page, false));
    for (const step of steps) {
      // A player presses the next key a moment after the screen is shown.
      if (step.key) {
        await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
        await page.keyboard.press(step.key);
      }
      const difference = nativeSnapshots ? await awaitPicture(page, nativeSnapshots[step.screen]) : 'no snapshot';
      check(!difference, `real time: ${step.key ? step.key + ' brings' : 'the page opens on'} the ${SCREENS[step.screen]}`,
        difference);
      padListeners.push(await page.evaluate(() => window.padListeners()));
      if (step.screen === 0) {
        await new Promise((r) => setTimeout(r, QUIET_AFTER_MS));
        const idle = await idleness(page);
        check(idle.paints === 0 && idle.wakesPerSecond < TICKS_A_SECOND / 4,
          'real time: on the still joystick screen the page paints nothing and the game sleeps past the ticks',
          JSON.stringify(idle));
      }
    }
    // The browser polls its controllers while the page listens for them:
    // past the joystick screen with none announced, it listens no more.
    check(padListeners.join() === '1,0,0',
      'real time: the page listens for controllers on the joystick screen, and no more once past it with none',
      `listeners on the three screens: ${padListeners}`);
    const resting = await awaitAudioRest(page);
    check(resting === null, 'real time: after a few silent seconds the page\'s audio rests, and the sound line says so',
      resting);
    await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
    await page.keyboard.press('Enter');
    const walking = await awaitMotion(page);
    const loudest = await awaitSound(page);
    check(!walking && loudest > 0.01, 'real time: Enter starts the match, which moves on the canvas and whose sound ' +
      'comes out of the audio graph', `${walking || 'moving'}, loudest sample ${loudest}`);
    const still = await hiddenStandsStill(page);
    check(still === null, 'real time: while the page is hidden the match stands still', still);
    const moving = await shownMovesOn(page);
    check(moving === null, 'real time: shown again, the match goes on', moving);
    const controls = await playersControls(page);
    for (const [what, wrong] of controls) check(wrong === null, `real time, the page's controls: ${what}`, wrong);
    pageTrouble.push(...trouble);
    await page.close();

    // The game's options in the address: --integer-scale keeps the picture
    // to whole multiples of 320 x 240.
    const wholePage = await openPage(browser, origin, '?options=--integer-scale');
    await awaitPicture(wholePage.page, nativeSnapshots[0]);
    const whole = await wholePage.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return [r.width * devicePixelRatio, r.height * devicePixelRatio];
    });
    check(whole[0] > 0 && whole[0] % 320 === 0 && whole[1] * 4 === whole[0] * 3,
      'real time: with ?options=--integer-scale the picture is a whole multiple of 320 x 240', `${whole}`);
    pageTrouble.push(...wholePage.trouble);
    await wholePage.page.close();

    // The layout's character: E edits the names, and the German layout's
    // z, on the US keyboard's Y key, goes into the first name.
    const layoutScript = path.join(work, 'layout.txt');
    fs.writeFileSync(layoutScript, '500 tap Enter\n1500 tap V\n2500 tap E\n3000 down Y z\n3060 up Y\n');
    const layoutDir = path.join(work, 'layout.snap');
    native(layoutScript, path.join(work, 'layout.jsonl'), ['--snap', layoutDir, '--snap-at', '2900,3500', '--max-ms', '3600']);
    const [editing, typed] = fs.readdirSync(layoutDir).sort(byTime).map((n) => readPng(fs.readFileSync(path.join(layoutDir, n))));
    const layoutPage = await openPage(browser, origin, '');
    let layoutDifference = await awaitPicture(layoutPage.page, nativeSnapshots[0]);
    for (const [key, screen] of [['Enter', nativeSnapshots[1]], ['KeyV', nativeSnapshots[2]], ['KeyE', editing]]) {
      if (layoutDifference) break;
      await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
      await layoutPage.page.keyboard.press(key);
      layoutDifference = await awaitPicture(layoutPage.page, screen);
    }
    if (!layoutDifference) {
      await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
      const cdp = await layoutPage.page.createCDPSession();
      const german = { code: 'KeyY', key: 'z', windowsVirtualKeyCode: 90 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: 'z', ...german });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...german });
      layoutDifference = await awaitPicture(layoutPage.page, typed);
    }
    check(!layoutDifference, 'real time: the German layout\'s z on the Y key goes into a team\'s name as z',
      layoutDifference);
    pageTrouble.push(...layoutPage.trouble);
    await layoutPage.page.close();

    // A controller alone: the page's Gamepad API answers with one standard
    // pad whose buttons the test holds. Its first button announces joystick
    // 1; Start leads through the joystick screen and the graphics question
    // (VGA); Back gives team 1 the joystick on the setup screen; Start
    // starts the match. Each screen is the native run's with those keys.
    const padScript = path.join(work, 'pad.txt');
    fs.writeFileSync(padScript, '100 button 1 1 down\n200 button 1 1 up\n500 tap Enter\n1500 tap V\n2500 tap F1\n');
    const padDir = path.join(work, 'pad.snap');
    native(padScript, path.join(work, 'pad.jsonl'), ['--snap', padDir, '--snap-at', '400,1400,2400,3000', '--max-ms', '3100']);
    const padScreens = fs.readdirSync(padDir).sort(byTime).map((n) => readPng(fs.readFileSync(path.join(padDir, n))));
    const padPage = await openPage(browser, origin, '', () => {
      window.fakePad = { held: new Set() };
      navigator.getGamepads = () => [{ connected: true, id: 'test pad', mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, (_, i) => ({ pressed: window.fakePad.held.has(i), value: 0 })) }];
    });
    const pressPad = async (button) => {
      await padPage.page.evaluate((b) => window.fakePad.held.add(b), button);
      await new Promise((r) => setTimeout(r, 150));
      await padPage.page.evaluate((b) => window.fakePad.held.delete(b), button);
    };
    await padPage.page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    const padSteps = [[0, 'its first button announces joystick 1'], [9, 'Start passes the joystick screen'],
      [9, 'Start answers the graphics question with VGA'], [8, 'Back gives team 1 the joystick']];
    let padDifference = null;
    for (const [i, [button, what]] of padSteps.entries()) {
      await pressPad(button);
      padDifference = await awaitPicture(padPage.page, padScreens[i]);
      check(!padDifference, `real time, a controller alone: ${what}`, padDifference);
      if (padDifference) break;
      await new Promise((r) => setTimeout(r, KEY_AFTER_MS));
    }
    if (!padDifference) {
      await pressPad(9);
      const moving = await awaitMotion(padPage.page);
      check(!moving, 'real time, a controller alone: Start starts the match', moving);
    }
    const steering = await padPage.page.evaluate(() => {
      const read = (buttons) => {
        window.fakePad.held = new Set(buttons);
        const state = new Float32Array(10);
        Module.page.readGamepads(state);
        return [state[1], state[2]];
      };
      return [read([15]), read([12, 14]), read([13]), read([])];
    });
    check(JSON.stringify(steering) === JSON.stringify([[1, 0], [-1, -1], [0, 1], [0, 0]]),
      'a controller\'s D-pad steers as its left stick does', JSON.stringify(steering));
    pageTrouble.push(...padPage.trouble);
    await padPage.page.close();

    // Keys the browser keeps: its commands with Ctrl, Alt or Meta, reload,
    // its tools, Shift+Tab to the page's buttons, and on a button the keys
    // that use it; the game's keys elsewhere are the game's.
    const keysPage = await openPage(browser, origin, '');
    await awaitPicture(keysPage.page, nativeSnapshots[0]);
    const kept = await keysPage.page.evaluate(() => {
      const cases = [['KeyR', { ctrlKey: true }], ['Equal', { ctrlKey: true }], ['KeyF', { metaKey: true }],
        ['KeyL', { altKey: true }], ['F5', {}], ['F12', {}], ['Tab', { shiftKey: true }], ['Enter', {}, 'full'],
        ['Space', {}, 'full'], ['Tab', {}, 'full'], ['KeyV', {}], ['Enter', {}], ['Escape', {}]];
      return cases.map(([code, mods, focus]) => {
        if (focus) document.getElementById(focus).focus(); else document.activeElement.blur();
        const e = new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true, ...mods });
        document.activeElement.dispatchEvent(e);
        window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true, cancelable: true, ...mods }));
        return `${Object.keys(mods).join('+')}${code}${focus ? ' on a button' : ''}: ${e.defaultPrevented ? 'game' : 'browser'}`;
      });
    });
    const keptWanted = kept.map((k) => k.replace(/: .*/, '')).map((k, i) => `${k}: ${i >= 10 ? 'game' : 'browser'}`);
    check(JSON.stringify(kept) === JSON.stringify(keptWanted), 'real time: the browser keeps its own keys, the game takes its',
      kept.filter((k, i) => k !== keptWanted[i]).join(', '));
    pageTrouble.push(...keysPage.trouble);
    await keysPage.page.close();

    // A native recording in a replay link: the page plays it back, to the
    // native trace.
    const replayScript = path.join(work, 'replay.txt');
    fs.writeFileSync(replayScript, '500 tap Enter\n1500 tap V\n2500 tap F3\n3000 tap F1\n3500 quit\n');
    const replayExpected = native(replayScript, replayScript + '.jsonl');
    const replayPage = await openPage(browser, origin,
      `?options=--trace%20/tmp/replay.jsonl#replay=${squeeze(fs.readFileSync(replayScript, 'utf8'))}`);
    const replayed = await replayPage.page.evaluate(async () => ({ code: await window.fudbal.finished,
      trace: window.fudbal.readFile('/tmp/replay.jsonl'), watching: !document.getElementById('watching').hidden }));
    check(replayed.code === 0 && replayed.watching && Buffer.from(replayed.trace).equals(replayExpected),
      'a replay link plays a native recording back, watched, to the native trace',
      `code ${replayed.code}, watching ${replayed.watching}, ${replayed.trace.length} bytes against ${replayExpected.length}`);
    pageTrouble.push(...replayPage.trouble);
    await replayPage.page.close();

    // Failures said in words: a refused option in the program's own, a page
    // opened as a file with how to serve it.
    const badPage = await openPage(browser, origin, '?options=--bogus');
    const bad = await badPage.page.evaluate(async () => ({ code: await window.fudbal.finished,
      line: document.getElementById('status').textContent }));
    check(bad.code === 2 && bad.line.includes("unknown option '--bogus'"),
      'a bad ?options= is shown on the page in the program\'s words', JSON.stringify(bad));
    await badPage.page.close();
    const filePage = await (await browser.createBrowserContext()).newPage();
    await filePage.goto('file://' + path.join(site, 'index.html'));
    let fileLine = '';
    for (const start = Date.now(); Date.now() - start < STEP_WAIT_MS && !/web server/.test(fileLine);) {
      await new Promise((r) => setTimeout(r, 100));
      fileLine = await filePage.evaluate(() => document.getElementById('status').textContent);
    }
    check(/web server.*http\.server/.test(fileLine), 'opened as a file, the page says to serve its folder and how', fileLine);
    await filePage.close();

    // Installed and offline: after the first visit the service worker has
    // every file, and the page reloaded without the network plays.
    const offline = await openPage(browser, origin, '');
    await offline.page.evaluate(() => navigator.serviceWorker.ready);
    await offline.page.reload();
    await offline.page.evaluate(() => window.fudbal.ready);
    const controlled = await offline.page.evaluate(() => navigator.serviceWorker.controller !== null);
    await offline.page.setOfflineMode(true);
    await offline.page.reload();
    await offline.page.evaluate(() => window.fudbal.ready);
    const offlineDifference = await awaitPicture(offline.page, nativeSnapshots[0]);
    check(controlled && !offlineDifference, 'offline after the first visit, the page reloads and plays',
      `service worker in control ${controlled}; ${offlineDifference}`);
    const manifest = await offline.page.evaluate(async () => {
      const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      return { name: m.name, icon: (await fetch(m.icons[0].src)).ok, display: m.display };
    });
    check(manifest.name === 'fudbal' && manifest.icon && manifest.display === 'fullscreen',
      'the page has a web app manifest with its icon', JSON.stringify(manifest));
    await offline.page.close();

    // Touch alone, on a phone and a tablet.
    for (const [device, size] of Object.entries(TOUCH_DEVICES)) {
      const wrong = await playByTouch(browser, origin, size);
      check(!wrong, `touch, on a ${device} (${size.width} x ${size.height}): a whole match played by touch alone`, wrong);
    }
    const namesScript = path.join(work, 'names.txt');
    fs.writeFileSync(namesScript, '500 tap Enter\n1500 tap V\n2500 tap E\n3000 down Z z\n3060 up Z\n3500 tap Esc\n' +
      '4000 tap Down\n');
    const namesDir = path.join(work, 'names.snap');
    native(namesScript, path.join(work, 'names.jsonl'), ['--snap', namesDir, '--snap-at', '4500', '--max-ms', '4600']);
    const [named] = fs.readdirSync(namesDir).map((n) => readPng(fs.readFileSync(path.join(namesDir, n))));
    const namesWrong = await namesByTouch(browser, origin, TOUCH_DEVICES.phone, named);
    check(!namesWrong, 'touch, on a phone: a letter typed on the device\'s keyboard goes into a name, and Esc and a kit key ' +
      'work as their keys', namesWrong);
    const keptWrong = await touchControlsKept(browser, origin, TOUCH_DEVICES.phone);
    check(!keptWrong, 'touch: a key puts the touch controls aside, a finger brings them back, and a reload keeps each',
      keptWrong);
    const portrait = await openPage(browser, origin, '', null,
      { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const turn = await portrait.page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
    check(turn !== 'none', 'touch, on a phone held upright: the page says to turn it', turn);
    pageTrouble.push(...portrait.trouble);
    await portrait.page.close();

    check(pageTrouble.length === 0, 'no console error, no page error, every request to the page\'s own server',
      pageTrouble.slice(0, 5).join('; '));
    await browser.close();
    await firefoxChecks(origin, scripts, nativeSnapshots);
  } finally {
    await browser.close().catch(() => {});
    server.close();
  }
  if (results.failed === 0) fs.rmSync(work, { recursive: true, force: true });
  else console.log(`runs kept in ${work}`);
  console.log(`${results.passed} passed, ${results.failed} failed`);
  process.exit(results.failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`not ok - the test could not run: ${e.stack || e}`);
  console.log(`${results.passed} passed, ${results.failed + 1} failed`);
  process.exit(1);
});
