// A friend's game from a link: the native program hosts, headless, and
// serves the page; a headless chromium opens the page and joins over its
// WebSocket, on loopback.
//
//   node tests/web/net_test.mjs <site folder> <native build folder>
//
// - A whole match, the page in virtual time with the guest's script: the
//   host's trace, the page's and one process's given the same input (the
//   two people's script, and the page's recording) are the same bytes; a
//   watcher's page, opened from a #watch link, follows to the same trace.
// - The link as a person opens it (#join=CODE), the page in real time, its
//   keys pressed through the DevTools protocol: the page says what it
//   waits for in words, shows the network status line, plays team 2, and
//   says why the game ended; host, page, a watcher's page in real time and
//   the page's recording played by one process give the same trace.
// - A game hosted through a relay (fudbal --relay): the page joins it
//   through the relay, a watcher's page from its #watch=GAMEID.CODE@RELAY
//   link, the traces the same as the host's.
// - The page reloaded during the match takes its seat again: it catches
//   up with the host and plays on to the same trace as the host's.
// - Two pages through the relay: one hosts (--host --relay-at), the other
//   joins, both in virtual time with the two people's scripts, their traces
//   the same as one process's; and a page hosting from its settings (the
//   relay's address, the host button) shows its friend's link, which opens
//   in a second page and joins it, in real time.
// - A wrong code is told on the page, and the host waits on for its guest.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from './browser_args.mjs';
import { check, results } from './checks.mjs';
import { freePort, Host, sleep } from './native_host.mjs';
import { siteAndBuild } from './site_files.mjs';

// The host serves the site under test, wherever it was built.
const { site, build } = siteAndBuild('net_test.mjs');
const program = path.join(build, 'fudbal');
const scriptsDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../determinism');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fudbal-webnet-'));
// Bounds on every wait, generous for a loaded machine.
const WHOLE_MATCH_MS = 600000;
const WORDS_MS = 30000;
// The real-time match: the host starts it, the page's keys come in its
// first seconds, and the host's script quits it.
const REAL_TIME_QUIT_MS = 16000;
// The page's player's keys, its letters and cursor keys, and the team 2
// letters they are to the game.
const PAGE_KEYS = ['KeyW', 'ArrowLeft', 'KeyA', 'KeyS', 'ArrowUp', 'KeyC'];
const TEAM2_PRESSES = ['W', 'S', 'A', 'S', 'E', 'C'];

// ---- the scripts: the two people's match, cut in two as the native
// network test cuts it. The host plays team 1 on the keypad and runs the
// screens before the match; the guest plays team 2 on its keypad and
// cursor keys, which its machine turns into team 2's letters.
const GUEST_KEY = { W: 'KP7', E: 'Up', R: 'KP9', S: 'Left', F: 'Right', X: 'KP1', C: 'Down', V: 'KP3', A: 'Enter',
  Q: 'Backspace' };
const TEAM1 = new Set(['KP1', 'KP2', 'KP3', 'KP4', 'KP6', 'KP7', 'KP8', 'KP9', 'Enter', 'Backspace']);
function matchScripts() {
  const lines = fs.readFileSync(path.join(scriptsDir, 'two_people.txt'), 'utf8').split('\n')
    .filter((l) => l && !l.startsWith('#'));
  const host = [], guest = [], one = [];
  lines.forEach((line, i) => {
    const [ms, what, key, ...rest] = line.split(' ');
    if (i < 4 || TEAM1.has(key)) {
      host.push(line);
      one.push(line);
    } else if (GUEST_KEY[key]) {
      guest.push([ms, what, GUEST_KEY[key], ...rest].join(' '));
      one.push(line);
    }
  });
  const text = (l) => l.join('\n') + '\n';
  return { host: text(host), guest: text(guest), one: text(one) };
}

// One process, headless, playing `script`: its trace.
function alone(name, scriptText) {
  const script = path.join(work, name + '.txt'), trace = path.join(work, name + '.jsonl');
  fs.writeFileSync(script, scriptText);
  execFileSync(program, ['--headless', '--data', path.join(build, 'data'), '--script', script, '--trace', trace,
    '--exit-at-setup', '2'], { stdio: ['ignore', 'ignore', 'inherit'] });
  return fs.readFileSync(trace, 'utf8');
}

// ---- the pages
// The page's words are kept as they come (a note may stand for a moment
// only): its note of what it waits for, its network status line, its
// status (the end), and the screen the game shows.
const SAID = { note: 'network-note', line: 'network', status: 'status' };
function keepWords(ids) {
  window.said = [];
  document.addEventListener('DOMContentLoaded', () => {
    for (const [field, id] of Object.entries(ids)) {
      const element = document.getElementById(id);
      new MutationObserver(() => window.said.push([field, element.textContent]))
        .observe(element, { childList: true, characterData: true, subtree: true });
    }
    window.addEventListener('fudbal-screen', (e) => window.said.push(['screen', e.detail]));
  });
}
async function openPage(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 760 });
  await page.evaluateOnNewDocument(keepWords, SAID);
  const trouble = [];
  page.on('pageerror', (e) => trouble.push('page error: ' + e.message));
  // The program's own lines on its error output: "fudbal: ..." and their
  // indented continuations.
  const lines = [];
  page.on('console', (m) => {
    if (m.type() === 'error' && /^(fudbal: | {2})/.test(m.text())) lines.push(m.text());
    else if (m.type() === 'error') trouble.push(m.text());
  });
  await page.goto(url);
  await page.evaluate(() => window.fudbal.ready);
  return { page, trouble, lines };
}
// Waits until the page has said, in `field`, words that match `pattern`:
// those words, or what it said last when it never did.
async function awaitWords(page, field, pattern, ms = WORDS_MS) {
  let said = [];
  for (const start = Date.now(); Date.now() - start < ms; await sleep(50)) {
    said = (await page.evaluate(() => window.said)).filter(([f]) => f === field).map(([, text]) => text);
    const match = said.find((text) => pattern.test(text));
    if (match !== undefined) return match;
  }
  return `never (last: ${JSON.stringify(said.slice(-3))})`;
}

// The whole match, the page in virtual time with the guest's script, and
// a watcher's page from its link.
async function wholeMatch(browser) {
  const scripts = matchScripts();
  const port = await freePort();
  const hostScript = path.join(work, 'host.txt'), hostTrace = path.join(work, 'host.jsonl');
  fs.writeFileSync(hostScript, scripts.host);
  const host = new Host(program, build, port,
    ['--site', site, '--script', hostScript, '--trace', hostTrace, '--exit-at-setup', '2']);
  const { code } = await host.told();
  const origin = `http://127.0.0.1:${port}`;
  const watcher = await openPage(browser, `${origin}/?options=${encodeURIComponent('--headless --trace /tmp/watched.jsonl --exit-at-setup 2')}#watch=${code}`);
  const waits = await awaitWords(watcher.page, 'note', /waiting for the host's game to begin/);
  check(!waits.startsWith('never'), 'a watcher\'s page says it waits for the game to begin', waits);
  const guest = await openPage(browser, `${origin}/?test`);
  const played = guest.page.evaluate(async (join, text) => {
    const exit = await window.fudbal.start(['--headless', '--join', join[0], join[1], '--script', '/run/guest.txt',
      '--trace', '/run/trace.jsonl', '--record', '/run/record.txt', '--exit-at-setup', '2'], { '/run/guest.txt': text });
    return { exit, trace: window.fudbal.readFile('/run/trace.jsonl'), record: window.fudbal.readFile('/run/record.txt') };
  }, [`127.0.0.1:${port}`, code], scripts.guest);
  const page = await Promise.race([played, sleep(WHOLE_MATCH_MS).then(() => null)]);
  const hostExit = await host.ended(WORDS_MS);
  check(page !== null && page.exit === 0, 'the page\'s whole match ends with 0', page ? `exit ${page.exit}` : 'it never ended');
  check(hostExit === 0, 'the native host\'s whole match ends with 0', `exit ${hostExit}: ${host.log}`);
  if (!page || hostExit !== 0) return;
  const hostText = fs.readFileSync(hostTrace, 'utf8');
  check(hostText.includes('"ev":"goal"') && hostText.includes('"ev":"walkoff","ms"'), 'the host\'s trace is a whole match with a goal');
  check(page.trace === hostText, `the page's trace is the host's (${hostText.length} bytes)`, firstDifference(page.trace, hostText));
  check(alone('one', scripts.one) === hostText, 'one process given both people\'s input plays the same match');
  check(alone('record', page.record) === hostText, 'the page\'s recording, played by one process, is the same match');
  const watched = await watcher.page.evaluate(async () => {
    await window.fudbal.finished;
    return window.fudbal.readFile('/tmp/watched.jsonl');
  });
  check(watched === hostText, 'the watcher\'s page followed the same match', firstDifference(watched, hostText));
  check(guest.trouble.length + watcher.trouble.length === 0, 'no page errors', [...guest.trouble, ...watcher.trouble].join('; '));
  await guest.page.close();
  await watcher.page.close();
}

function firstDifference(a, b) {
  const x = a.split('\n'), y = b.split('\n');
  let i = 0;
  while (i < x.length && x[i] === y[i]) ++i;
  return `line ${i + 1}: ${String(x[i]).slice(0, 160)} / ${String(y[i]).slice(0, 160)}`;
}

// The link as a person opens it, in real time, keys by the DevTools protocol.
// A native host in real time, serving the site: it passes the screens
// before the match, gives team 2 to the guest, starts the match, taps a
// key of team 1's now and then, and quits; the guest's keys come
// meanwhile. Its trace is written to `name`.jsonl.
function realTimeHost(port, name) {
  const hostLines = ['500 tap Enter', '1500 tap V', '2500 tap F2', '3500 tap Enter'];
  for (let ms = 5000; ms < REAL_TIME_QUIT_MS; ms += 1500) hostLines.push(`${ms} tap KP8`);
  hostLines.push(`${REAL_TIME_QUIT_MS} quit`);
  const hostScript = path.join(work, name + '.txt'), hostTrace = path.join(work, name + '.jsonl');
  fs.writeFileSync(hostScript, hostLines.join('\n') + '\n');
  return { host: new Host(program, build, port, ['--site', site, '--script', hostScript, '--trace', hostTrace]),
    hostTrace };
}

async function realTimeLink(browser) {
  const port = await freePort();
  const { host, hostTrace } = realTimeHost(port, 'rt-host');
  const { code, link } = await host.told();
  check(link === `http://${/fudbal --join (\S+):\d+/.exec(host.log)?.[1]}:${port}/#join=${code}`,
    'the host prints the link for the friend', link);
  // The printed link names the host's address on its network; on loopback
  // the same page is 127.0.0.1's. A watcher's page comes first, as a
  // person would open it, in real time too.
  const watcher = await openPage(browser,
    `http://127.0.0.1:${port}/?options=${encodeURIComponent('--trace /tmp/watched.jsonl')}#watch=${code}`);
  const { page, trouble } = await openPage(browser,
    `http://127.0.0.1:${port}/?options=${encodeURIComponent('--trace /tmp/trace.jsonl')}#join=${code}`);
  const seen = [];
  seen.push(await awaitWords(page, 'note', /waiting for the host to start the game/));
  seen.push(await awaitWords(page, 'note', /Team 2 is the computer's until the host gives it to you with F2/));
  seen.push(await awaitWords(page, 'line', /^team 2 \(guest\), input delay \d+ ms \(\d ticks?\), round trip \d+ ms$/));
  check(!seen.some((s) => s.startsWith('never')), 'the page says what it waits for, and the network status line',
    seen.join(' | '));
  // The match: the page's player runs and kicks with team 2's letters and
  // the cursor keys.
  const match = await awaitWords(page, 'screen', /^match$/);
  check(match === 'match', 'the host starts the match', match);
  for (const key of PAGE_KEYS) {
    await page.keyboard.down(key);
    await sleep(400);
    await page.keyboard.up(key);
    await sleep(200);
  }
  const end = await awaitWords(page, 'status', /^The network game is over: .+\. Reload the page to join again\.$/,
    REAL_TIME_QUIT_MS + WORDS_MS);
  check(!end.startsWith('never'), 'the page says why the game ended', end);
  const hostExit = await host.ended(WORDS_MS);
  check(hostExit === 0, 'the real-time host ends with 0', `exit ${hostExit}: ${host.log}`);
  const { trace, record } = await page.evaluate(() => ({ trace: window.fudbal.readFile('/tmp/trace.jsonl'),
    record: window.fudbal.readFile('/games/recording.txt') }));
  const hostText = fs.readFileSync(hostTrace, 'utf8');
  check(/"ev":"screen","ms":[\d.]+,"name":"match"/.test(hostText), 'the real-time game reached the match', hostText);
  const pressed = record.split('\n').map((l) => l.split(' ')).filter(([, what, key]) => what === 'down' && /^[A-Z]$/.test(key))
    .map(([, , key]) => key).filter((key) => key !== 'V');
  check(pressed.join(' ') === TEAM2_PRESSES.join(' '), 'the page\'s keys reached the game, as team 2\'s letters', pressed.join(' '));
  check(trace === hostText, `real time: the page's trace is the host's (${hostText.length} bytes)`, firstDifference(trace, hostText));
  check(alone('rt-record', record) === hostText, 'real time: the page\'s recording played by one process is the same game');
  const watched = await watcher.page.evaluate(async (ms) => {
    const exit = await Promise.race([window.fudbal.finished, new Promise((resolve) => setTimeout(() => resolve('never'), ms))]);
    return { exit, trace: exit === 'never' ? '' : window.fudbal.readFile('/tmp/watched.jsonl') };
  }, WORDS_MS);
  check(watched.exit === 0 && watched.trace === hostText, 'real time: the watcher\'s page followed the same game',
    `exit ${watched.exit}, ${firstDifference(watched.trace, hostText)}`);
  check(trouble.length + watcher.trouble.length === 0, 'real time: no page errors',
    [...trouble, ...watcher.trouble].join('; '));
  await page.close();
  await watcher.page.close();
}

// The site as any web server gives it (a page need not come from the
// host): its files by name, on loopback.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json' };
function serveSite(port) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
    const file = path.join(site, path.basename(name));
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve(server)));
}

// A relay on `port`, answering once it is up.
async function startRelay(port) {
  const relay = spawn(program, ['--relay', String(port)], { stdio: ['ignore', 'ignore', 'pipe'] });
  for (const start = Date.now(); Date.now() - start < WORDS_MS; await sleep(100)) {
    const up = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (up) return relay;
  }
  relay.kill('SIGKILL');
  throw new Error('the relay never answered');
}

// The whole match hosted through a relay: the page joins through it, and
// a watcher's page opens the relayed link the host prints.
async function throughRelay(browser) {
  const scripts = matchScripts();
  const relayPort = await freePort();
  const relay = await startRelay(relayPort);
  const server = await serveSite(await freePort());
  const sitePort = server.address().port;
  const hostScript = path.join(work, 'relay-host.txt'), hostTrace = path.join(work, 'relay-host.jsonl');
  fs.writeFileSync(hostScript, scripts.host);
  const host = new Host(program, build, relayPort, ['--relay-at', `127.0.0.1:${relayPort}`, '--script', hostScript,
    '--trace', hostTrace, '--exit-at-setup', '2']);
  try {
    let told = null;
    for (const start = Date.now(); !told && Date.now() - start < WORDS_MS; await sleep(50)) {
      told = /#join=(\S+)@(\S+)/.exec(host.log);
    }
    check(told !== null, 'the relayed host prints the page\'s link', host.log);
    if (!told) return;
    const [, name, at] = told;
    const origin = `http://127.0.0.1:${sitePort}`;
    const watcher = await openPage(browser, `${origin}/?options=${encodeURIComponent('--headless --trace /tmp/watched.jsonl --exit-at-setup 2')}#watch=${name}@${at}`);
    const guest = await openPage(browser, `${origin}/?test`);
    const played = guest.page.evaluate(async (join, text) => {
      const exit = await window.fudbal.start(['--headless', '--join', join[0], join[1], '--script', '/run/guest.txt',
        '--trace', '/run/trace.jsonl', '--exit-at-setup', '2'], { '/run/guest.txt': text });
      return { exit, trace: window.fudbal.readFile('/run/trace.jsonl') };
    }, [at, name], scripts.guest);
    const page = await Promise.race([played, sleep(WHOLE_MATCH_MS).then(() => null)]);
    const hostExit = await host.ended(WORDS_MS);
    check(page !== null && page.exit === 0, 'through the relay: the page\'s match ends with 0', page ? `exit ${page.exit}` : 'it never ended');
    check(hostExit === 0, 'through the relay: the host\'s match ends with 0', `exit ${hostExit}: ${host.log}`);
    if (!page || hostExit !== 0) return;
    const hostText = fs.readFileSync(hostTrace, 'utf8');
    check(page.trace === hostText, `through the relay: the page's trace is the host's (${hostText.length} bytes)`,
      firstDifference(page.trace, hostText));
    check(alone('relay-one', scripts.one) === hostText, 'through the relay: one process plays the same match');
    const watched = await watcher.page.evaluate(async (ms) => {
      const exit = await Promise.race([window.fudbal.finished, new Promise((resolve) => setTimeout(() => resolve('never'), ms))]);
      return { exit, trace: exit === 'never' ? '' : window.fudbal.readFile('/tmp/watched.jsonl') };
    }, WORDS_MS);
    check(watched.trace === hostText, 'through the relay: the watcher\'s page from the link followed the same match',
      `exit ${watched.exit}, ${firstDifference(watched.trace, hostText)}`);
    check(guest.trouble.length + watcher.trouble.length === 0, 'through the relay: no page errors',
      [...guest.trouble, ...watcher.trouble].join('; '));
    await guest.page.close();
    await watcher.page.close();
  } finally {
    host.child.kill('SIGKILL');
    relay.kill('SIGTERM');
    server.close();
  }
}

// The page reloaded in the middle of the match, in real time: the host
// waits for it, the reloaded page comes back into team 2's seat, catches
// up and plays on, and its trace (the whole game again) is the host's.
async function reloaded(browser) {
  const port = await freePort();
  const { host, hostTrace } = realTimeHost(port, 'reload-host');
  const { code } = await host.told();
  const { page, trouble } = await openPage(browser,
    `http://127.0.0.1:${port}/?options=${encodeURIComponent('--trace /tmp/trace.jsonl')}#join=${code}`);
  const match = await awaitWords(page, 'screen', /^match$/);
  check(match === 'match', 'before the reload: the host starts the match', match);
  await sleep(1500);
  await page.reload();
  await page.evaluate(() => window.fudbal.ready);
  const back = await awaitWords(page, 'note', /^Back in the game/);
  check(!back.startsWith('never'), 'the reloaded page says it is back in the game', back);
  check(host.log.includes('the other player is back'), 'the host took the reloaded page back into its seat', host.log);
  const end = await awaitWords(page, 'status', /^The network game is over: /, REAL_TIME_QUIT_MS + WORDS_MS);
  check(!end.startsWith('never'), 'after the reload: the page says the game ended', end);
  const hostExit = await host.ended(WORDS_MS);
  check(hostExit === 0, 'after the reload: the host ends with 0', `exit ${hostExit}: ${host.log}`);
  const trace = await page.evaluate(() => window.fudbal.readFile('/tmp/trace.jsonl'));
  const hostText = fs.readFileSync(hostTrace, 'utf8');
  check(trace === hostText, `after the reload: the page's trace is the host's (${hostText.length} bytes)`,
    firstDifference(String(trace), hostText));
  check(trouble.length === 0, 'after the reload: no page errors', trouble.join('; '));
  await page.close();
}

// Waits until `ask` answers true; a page between two documents answers
// nothing. False when it never did.
async function until(ask, ms = WORDS_MS) {
  for (const start = Date.now(); Date.now() - start < ms; await sleep(100)) {
    if (await ask().catch(() => false)) return true;
  }
  return false;
}

// Waits until one of `lines` matches `pattern`: the match, or null.
async function awaitLine(lines, pattern, ms = WORDS_MS) {
  for (const start = Date.now(); Date.now() - start < ms; await sleep(50)) {
    const found = lines.map((l) => pattern.exec(l)).find((m) => m);
    if (found) return found;
  }
  return null;
}

// Runs the page's program with `args` and the script `text`: its exit and trace.
function playOn(page, args, text) {
  return page.evaluate(async (given, script) => {
    const exit = await window.fudbal.start([...given, '--script', '/run/script.txt', '--trace', '/run/trace.jsonl',
      '--exit-at-setup', '2'], { '/run/script.txt': script });
    return { exit, trace: window.fudbal.readFile('/run/trace.jsonl') };
  }, args, text);
}

// Two pages through the relay: the one hosts, the other joins, the whole
// match in virtual time.
async function pagesThroughRelay(browser, relayAt, origin) {
  const scripts = matchScripts();
  const host = await openPage(browser, `${origin}/?test`);
  const hosted = playOn(host.page, ['--headless', '--host', '--relay-at', relayAt], scripts.host);
  const told = await awaitLine(host.lines, /^ {2}or on a page of fudbal's site: #join=(\S+)@(\S+)$/);
  check(told !== null && told[2] === relayAt, 'the hosting page prints its game\'s relayed link', host.lines.join(' | '));
  if (!told) return;
  const guest = await openPage(browser, `${origin}/?test`);
  const joined = playOn(guest.page, ['--headless', '--join', relayAt, told[1]], scripts.guest);
  const never = sleep(WHOLE_MATCH_MS).then(() => null);
  const [h, g] = await Promise.all([Promise.race([hosted, never]), Promise.race([joined, never])]);
  check(h !== null && h.exit === 0, 'two pages: the hosting page\'s match ends with 0', h ? `exit ${h.exit}` : 'never');
  check(g !== null && g.exit === 0, 'two pages: the joining page\'s match ends with 0', g ? `exit ${g.exit}` : 'never');
  if (!h || !g) return;
  check(h.trace.includes('"ev":"goal"') && h.trace.includes('"ev":"walkoff","ms"'),
    'two pages: the host page\'s trace is a whole match with a goal');
  check(g.trace === h.trace, `two pages: the guest's trace is the host's (${h.trace.length} bytes)`,
    firstDifference(g.trace, h.trace));
  check(alone('pages-one', scripts.one) === h.trace, 'two pages: one process given both people\'s input plays the same match');
  check(host.trouble.length + guest.trouble.length === 0, 'two pages: no page errors',
    [...host.trouble, ...guest.trouble].join('; '));
  await host.page.close();
  await guest.page.close();
}

// A page hosting as a person does: the relay's address typed into the
// settings, the host button, the friend's link it shows opened in a second
// page, which joins; real time, as far as the match.
async function hostedLink(browser, relayAt, origin) {
  const host = await openPage(browser, `${origin}/`);
  const shown = await host.page.evaluate(() => getComputedStyle(document.getElementById('host-links')).display);
  check(shown === 'none', 'a page that hosts nothing shows no friend\'s links', shown);
  await host.page.click('#host-game summary');
  await host.page.type('#relay-address', relayAt);
  await host.page.click('#host-button');
  // The button reloads the page at #host.
  const reloaded = await until(() => host.page.evaluate(() => performance.getEntriesByType('navigation')[0].type === 'reload'
    && location.hash === '#host' && window.fudbal !== undefined));
  check(reloaded, 'the host button reloads the page at #host');
  if (!reloaded) return;
  await host.page.evaluate(() => window.fudbal.ready);
  const kept = await host.page.evaluate(() => JSON.parse(localStorage.getItem('fudbal.settings')).relay);
  check(kept === relayAt, 'the relay\'s address is kept with the settings', kept);
  const waits = await awaitWords(host.page, 'note', /^Waiting for your friend/);
  check(!waits.startsWith('never'), 'the hosting page says it waits for its friend', waits);
  const friend = await host.page.evaluate(() => document.getElementById('friend-link').value);
  const watch = await host.page.evaluate(() => document.getElementById('watch-link').value);
  const game = /#join=([A-Za-z0-9.-]+@\S+)$/.exec(friend)?.[1];
  check(friend === `${origin}/#join=${game}` && game.endsWith(`@${relayAt}`),
    'the hosting page shows its friend\'s link, a full address of the page', friend);
  check(watch === `${origin}/#watch=${game}`, 'and a watcher\'s', watch);
  if (!game) return;
  const guest = await openPage(browser, friend);
  const seen = [await awaitWords(guest.page, 'note', /waiting for the host to start the game/)];
  // The host passes the screens before the match, giving team 2 to its friend.
  for (const key of ['Enter', 'KeyV', 'F2', 'Enter']) {
    await sleep(1000);
    await host.page.keyboard.press(key);
  }
  seen.push(await awaitWords(host.page, 'line', /^team 1 \(host\), input delay \d+ ms/));
  seen.push(await awaitWords(guest.page, 'line', /^team 2 \(guest\), input delay \d+ ms/));
  seen.push(await awaitWords(host.page, 'screen', /^match$/));
  seen.push(await awaitWords(guest.page, 'screen', /^match$/));
  check(!seen.some((s) => s.startsWith('never')), 'the friend\'s link joins: both pages play the match', seen.join(' | '));
  await host.page.close();
  const end = await awaitWords(guest.page, 'status', /^The network game is over: /);
  check(!end.startsWith('never'), 'the host page closed, its friend\'s page says the game is over', end);
  check(host.trouble.length + guest.trouble.length === 0, 'the hosted link: no page errors',
    [...host.trouble, ...guest.trouble].join('; '));
  await guest.page.close();
}

async function pagesOnly(browser) {
  const relayPort = await freePort();
  const relay = await startRelay(relayPort);
  const server = await serveSite(await freePort());
  const origin = `http://127.0.0.1:${server.address().port}`;
  try {
    await pagesThroughRelay(browser, `127.0.0.1:${relayPort}`, origin);
    await hostedLink(browser, `127.0.0.1:${relayPort}`, origin);
  } finally {
    relay.kill('SIGTERM');
    server.close();
  }
}

// A wrong code: said on the page, and the host waits on.
async function refusals(browser) {
  const port = await freePort();
  const host = new Host(program, build, port, ['--site', site]);
  const { code } = await host.told();
  const other = code.replace(/^./, (c) => (c === 'a' ? 'b' : 'a'));
  const wrong = await openPage(browser, `http://127.0.0.1:${port}/#join=${other}`);
  const told = await awaitWords(wrong.page, 'status', /^The network game is over: /);
  check(!told.startsWith('never'), 'a wrong code is told on the page', told);
  check(!host.log.includes('playing with'), 'the host kept waiting for its real guest', host.log);
  host.child.kill('SIGTERM');
  await host.ended(WORDS_MS);
  await wrong.page.close();
}

async function main() {
  const browser = await launchChromium(work);
  try {
    await wholeMatch(browser);
    await realTimeLink(browser);
    await throughRelay(browser);
    await reloaded(browser);
    await pagesOnly(browser);
    await refusals(browser);
  } finally {
    await browser.close();
  }
  console.log(`${results.passed} passed, ${results.failed} failed`);
  if (results.failed === 0) fs.rmSync(work, { recursive: true, force: true });
  else console.log(`runs kept in ${work}`);
  process.exit(results.failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`not ok - the test could not run: ${e.stack || e}`);
  console.log(`${results.passed} passed, ${results.failed + 1} failed`);
  console.log(`runs kept in ${work}`);
  process.exit(1);
});
