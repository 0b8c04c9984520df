// What the browser tests share of the site under test: the folders their
// command lines name, and its files as a static server gives them.
import fs from 'node:fs';
import path from 'node:path';

// <site folder> <native build folder> of `test`'s command line, made whole.
export function siteAndBuild(test) {
  const [siteArg, buildArg] = process.argv.slice(2);
  if (!siteArg || !buildArg) {
    console.error(`usage: node ${test} <site folder> <native build folder>`);
    process.exit(2);
  }
  return { site: path.resolve(siteArg), build: path.resolve(buildArg) };
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };

// Answers `req` with the file of `site` it names (index.html for /), or 404
// for anything else: nothing outside the folder, no listing.
export function serveSiteFile(site, req, res) {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(site, name === '/' ? 'index.html' : name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
}
