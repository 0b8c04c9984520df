// How the tests start Debian's chromium: headless, without the network
// services a browser calls home with (the machine may have no network),
// and without the sandbox only where it cannot run, as root.
export function browserArgs() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}
