// Serves the browser build (build-web/) over HTTP.
//   node tools/web/serve.mjs [--dir build-web] [--host 127.0.0.1] [--port 18080] [--quiet]
// Prints the address once it listens. Files are sent gzip-compressed when the browser takes it,
// as a web host would, and never cached, so a rebuilt game is what a reload gets.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};

export async function serve({ dir = 'build-web', host = '127.0.0.1', port = 18080, log = () => {} } = {}) {
  const root = resolve(dir);
  const gzipped = new Map();  // path -> { mtimeMs, body }
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://x');
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = normalize(join(root, rel));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      const st = await stat(file);
      if (!st.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
      let body;
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        let g = gzipped.get(file);
        if (!g || g.mtimeMs !== st.mtimeMs) {
          g = { mtimeMs: st.mtimeMs, body: gzipSync(await readFile(file), { level: 6 }) };
          gzipped.set(file, g);
        }
        body = g.body;
        headers['Content-Encoding'] = 'gzip';
      } else {
        body = await readFile(file);
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      log(`${req.method} ${rel} 200 ${body.length}`);
    } catch (e) {
      const code = e.code === 'ENOENT' ? 404 : 500;
      res.writeHead(code, { 'Content-Type': 'text/plain' });
      res.end(code === 404 ? 'not found\n' : 'error\n');
      log(`${req.method} ${req.url} ${code}`);
    }
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  return server;
}

function lanAddresses() {
  const out = [];
  for (const list of Object.values(networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const opts = { dir: 'build-web', host: '127.0.0.1', port: 18080 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--dir') opts.dir = argv[++i];
    else if (a === '--host') opts.host = argv[++i];
    else if (a === '--port') opts.port = Number(argv[++i]);
    else { console.error(`serve: unknown option ${a}`); process.exit(2); }
  }
  if (!Number.isInteger(opts.port) || opts.port <= 0 || opts.port > 65535 || !opts.host) {
    console.error('serve: --port takes a port number and --host an address');
    process.exit(2);
  }
  try {
    await serve(opts);
  } catch (e) {
    console.error(`serve: cannot listen on ${opts.host}:${opts.port} (${e.code || e.message})`);
    process.exit(1);
  }
  const shown = opts.host === '0.0.0.0' || opts.host === '::' ? ['127.0.0.1', ...lanAddresses()] : [opts.host];
  for (const h of shown) console.log(`Chomp is at http://${h.includes(':') ? `[${h}]` : h}:${opts.port}/`);
  console.log('Ctrl-C stops the server.');
}
