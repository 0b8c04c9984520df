// The page as a native host serves it (fudbal --host): loaded in Debian's
// chromium from the host's own web server, under the headers it sends, the
// game's program must start (its WebAssembly compiled, its data loaded)
// with no content-security-policy violation, no failed request and no error
// on the console. The host's port is one of 28190..28199.
//
//   node tests/web/host_page.mjs <site folder> <native build folder>
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { browserArgs } from './browser_args.mjs';

const [site, build] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!site || !build) {
  console.error('usage: node tests/web/host_page.mjs <site folder> <native build folder>');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fudbal-host-page-'));

// A host waiting for its player, on the first port of the range it can open.
async function startHost() {
  for (let port = 28190; port <= 28199; ++port) {
    const host = spawn(path.join(build, 'fudbal'),
      ['--headless', '--data', path.join(build, 'data'), '--host', String(port), '--site', site],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    host.stderr.on('data', (d) => { log += d; });
    const waiting = await new Promise((resolve) => {
      const timer = setInterval(() => {
        if (log.includes('waiting for the other player')) resolve(true);
        if (host.exitCode !== null) resolve(false);
      }, 50);
      setTimeout(() => resolve(false), 20000);
      host.on('exit', () => resolve(false));
      host.once('exit', () => clearInterval(timer));
    });
    if (waiting && !log.includes('browsers cannot join') && log.includes('#join=')) return { host, port, log: () => log };
    host.kill('SIGTERM');
  }
  throw new Error('no host could open a port of 28190..28199');
}

const { host, port, log } = await startHost();
const trouble = [];
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [...browserArgs(), '--mute-audio'],
  env: { ...process.env, XDG_CONFIG_HOME: path.join(work, 'config'), XDG_CACHE_HOME: path.join(work, 'cache') },
});
let code = 0;
try {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') trouble.push('console: ' + m.text()); });
  page.on('pageerror', (e) => trouble.push('page error: ' + e.message));
  page.on('requestfailed', (r) => trouble.push('failed: ' + r.url() + ' ' + r.failure()?.errorText));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation',
      (e) => console.error(`policy violation: ${e.violatedDirective} ${e.blockedURI}`));
  });
  const answer = await page.goto(`http://127.0.0.1:${port}/`, { waitUntil: 'load' });
  const headers = answer.headers();
  if (!headers['content-security-policy']?.startsWith("default-src 'none'")) trouble.push('no policy on the page');
  // The program has started once the loading line is gone, and draws its
  // first screen.
  await page.waitForFunction(() => !document.getElementById('progress'), { timeout: 60000 });
  await page.waitForFunction(() => {
    const c = document.getElementById('screen');
    const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return pixels.some((v, i) => i % 4 !== 3 && v !== 0);
  }, { timeout: 60000 });
  const text = await page.evaluate(() => document.getElementById('status')?.textContent || '');
  if (/could not|failed/i.test(text)) trouble.push('the page says: ' + text);
} catch (e) {
  trouble.push('the page did not start: ' + e.message);
} finally {
  await browser.close();
  host.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
}
if (trouble.length > 0) {
  console.log('FAILED the page served by fudbal --host:\n  ' + trouble.join('\n  ') + '\nthe host:\n' + log());
  code = 1;
} else {
  console.log(`ok     the page served by fudbal --host on port ${port} starts under its policy, with no error`);
}
process.exit(code);
