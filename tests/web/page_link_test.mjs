// The page's own link to a host, against a WebSocket server of the test's
// that serves the site and then answers as no real host would: the page
// opened from a #join link in a headless chromium.
//
//   node tests/web/page_link_test.mjs <site folder>
//
// A table of cases: what the server does, how the page's game ends and
// what the page says. The page asks for /play with the subprotocol
// "fudbal" and says who it is in one sealed binary message; a text
// message, one over 64 KiB or the connection closed end it as a lost
// connection; messages that do not open with the game's key are dropped,
// so that the host stays silent to it; a host that comes late is found, one
// that never comes is said in words.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { WebSocketServer } from 'ws';
import { launchChromium } from './browser_args.mjs';
import { check, results } from './checks.mjs';
import { freePort, sleep } from './native_host.mjs';
import { serveSiteFile } from './site_files.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fudbal-pagelink-'));
const CODE = 'k7mp3-x9qaz';
// A sealed message's bytes besides what it carries: prefix, counter, tag.
const SEAL_OVERHEAD = 40;
const GAME_ENDS_MS = 60000;

// The site on `port`, and a WebSocket on /play that `answer` plays (none
// when it is null), taken up only `lateMs` after the start.
function serve(port, answer, lateMs) {
  const seen = { calls: [], closes: [] };
  const server = http.createServer((req, res) => serveSiteFile(site, req, res));
  const sockets = new WebSocketServer({ noServer: true, handleProtocols: (p) => (p.has('fudbal') ? 'fudbal' : false) });
  const opensAt = Date.now() + lateMs;
  server.on('upgrade', (req, socket, head) => {
    if (!answer || Date.now() < opensAt || new URL(req.url, 'http://x').pathname !== '/play') {
      socket.end('HTTP/1.1 404 Not Found\r\n\r\n');
      return;
    }
    sockets.handleUpgrade(req, socket, head, (ws) => {
      const call = { protocol: ws.protocol, messages: [] };
      seen.calls.push(call);
      ws.on('message', (data, binary) => {
        call.messages.push({ binary, bytes: data.length });
        if (call.messages.length === 1) answer(ws);
      });
      ws.on('close', (code) => seen.closes.push(code));
    });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => resolve({ server, sockets, seen })));
}

const CASES = [
  { name: 'a host that closes on the first word (a wrong code)', answer: (ws) => ws.close(), exit: 11,
    says: /lost before the game began \(is the code in the link the host's\?\)/ },
  { name: 'a text message', answer: (ws) => ws.send('hello'), exit: 11, says: /lost before the game began/,
    closedBy: 4003 },
  { name: 'a message over 64 KiB', answer: (ws) => ws.send(Buffer.alloc(65537)), exit: 11,
    says: /lost before the game began/, closedBy: 4003 },
  { name: 'forged messages, then silence', exit: 11, says: /has not answered for 5 seconds/,
    answer: (ws) => { for (let i = 0; i < 50; ++i) ws.send(Buffer.from(Array.from({ length: 60 }, (_, j) => (i * 7 + j) & 255))); } },
  { name: 'a host that comes a few seconds late', answer: (ws) => ws.close(), lateMs: 3000, exit: 11,
    says: /lost before the game began/ },
  { name: 'no host', answer: null, exit: 12,
    says: /cannot join: nobody answered at ws:\/\/127\.0\.0\.1:\d+\/play/ },
];

async function playCase(browser, row) {
  const port = await freePort();
  const { server, sockets, seen } = await serve(port, row.answer, row.lateMs || 0);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const trouble = [];
  page.on('pageerror', (e) => trouble.push('page error: ' + e.message));
  await page.goto(`http://127.0.0.1:${port}/#join=${CODE}`);
  const exit = await page.evaluate((ms) => Promise.race([window.fudbal.finished,
    new Promise((resolve) => setTimeout(() => resolve('never'), ms))]), GAME_ENDS_MS);
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  await context.close();
  // The page's closing handshake may still be on its way.
  for (let i = 0; i < 40 && seen.closes.length < seen.calls.length; ++i) await sleep(50);
  sockets.close();
  server.close();
  check(exit === row.exit, `${row.name}: the page's game ends with ${row.exit}`, `exit ${exit}`);
  check(row.says.test(status) && status.startsWith('The network game is over: '), `${row.name}: the page says why`,
    status);
  if (row.answer) {
    const first = seen.calls[0]?.messages[0];
    check(seen.calls.length === 1 && seen.calls[0].protocol === 'fudbal' && first?.binary && first.bytes > SEAL_OVERHEAD,
      `${row.name}: the page called /play as "fudbal" and said who it is in one sealed binary message`,
      JSON.stringify(seen.calls));
  }
  if (row.closedBy) {
    check(seen.closes.includes(row.closedBy), `${row.name}: the page closed the connection (${row.closedBy})`,
      JSON.stringify(seen.closes));
  }
  check(trouble.length === 0, `${row.name}: no page errors`, trouble.join('; '));
}

async function main() {
  const browser = await launchChromium(work);
  try {
    for (const row of CASES) await playCase(browser, row);
  } finally {
    await browser.close();
  }
  console.log(`${results.passed} passed, ${results.failed} failed`);
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(results.failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`not ok - the test could not run: ${e.stack || e}`);
  console.log(`${results.passed} passed, ${results.failed + 1} failed`);
  process.exit(1);
});
