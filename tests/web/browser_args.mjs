import path from 'node:path';
import puppeteer from 'puppeteer-core';

// How the tests start Debian's chromium: headless, without the network
// services a browser calls home with (the machine may have no network),
// and without the sandbox only where it cannot run, as root.
export function browserArgs() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// Debian's chromium (or $CHROMIUM), headless and muted, with its crash
// reports' settings and its desktop settings' cache in the test's own
// folder `work`, not in the home of whoever runs the test.
export function launchChromium(work) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...browserArgs(), '--mute-audio', '--window-size=1000,760'],
    env: { ...process.env, XDG_CONFIG_HOME: path.join(work, 'config'), XDG_CACHE_HOME: path.join(work, 'cache') },
  });
}
