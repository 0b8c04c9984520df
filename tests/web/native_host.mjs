// The native program hosting a network game headless, for the page to
// join: the browser tests' and their figures'.
import { spawn } from 'node:child_process';
import dgram from 'node:dgram';
import net from 'node:net';
import path from 'node:path';

// The ports a host of these tests takes, TCP and UDP alike
// (FUDBAL_TEST_PORTS=FIRST-LAST moves them).
const PORTS = (process.env.FUDBAL_TEST_PORTS || '28240-28299').split('-').map(Number);
// How long a host may take to tell its code and link.
const HOST_READY_MS = 20000;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A port of the range that nothing holds now, TCP and UDP.
export async function freePort() {
  const free = (port) => new Promise((resolve) => {
    const tcp = net.createServer();
    tcp.once('error', () => resolve(false));
    tcp.listen(port, '127.0.0.1', () => {
      const udp = dgram.createSocket('udp4');
      udp.once('error', () => tcp.close(() => resolve(false)));
      udp.bind(port, '127.0.0.1', () => udp.close(() => tcp.close(() => resolve(true))));
    });
  });
  for (let port = PORTS[0]; port <= PORTS[1]; ++port) {
    if (await free(port)) return port;
  }
  throw new Error(`no free port in ${PORTS.join('..')}`);
}

// `fudbal --headless --host PORT ...` of the native build, its output
// kept; told() gives its code and link once it has printed them.
export class Host {
  constructor(program, build, port, args, environment = {}) {
    this.log = '';
    this.child = spawn(program, ['--headless', '--data', path.join(build, 'data'), '--host', String(port), ...args],
      { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, ...environment } });
    for (const out of [this.child.stdout, this.child.stderr]) out.on('data', (d) => { this.log += d; });
    this.exit = new Promise((resolve) => this.child.on('exit', (code, signal) => resolve(signal ? -2 : code)));
  }

  async told() {
    for (const start = Date.now(); Date.now() - start < HOST_READY_MS; await sleep(50)) {
      const code = /the game's code is ([a-z0-9-]+)/.exec(this.log);
      const link = /(http:\/\/\S+\/#join=\S+)/.exec(this.log);
      if (code && link) return { code: code[1], link: link[1] };
    }
    throw new Error('the host told no code and link: ' + this.log);
  }

  // Its exit code within `ms`; else it is killed, and -1.
  async ended(ms) {
    const code = await Promise.race([this.exit, sleep(ms).then(() => -1)]);
    if (code === -1) this.child.kill('SIGKILL');
    return code;
  }
}
