// Serves the browser build's site (build-web/site) over HTTP, or HTTPS for a phone on the
// same network.
//   node tools/web/serve.mjs [--dir build-web/site] [--host 127.0.0.1] [--port 18080]
//        [--https] [--cert-dir DIR]
// Prints the address once it listens. As a web host would: files named by their contents
// (chomp.3fa9c2d1.wasm) are cached for a year, everything else is revalidated (ETag, 304); a
// file's precompressed copy (.br, .gz) goes out when the browser takes it, else gzip made here.
import { createServer as createHttp } from 'node:http';
import { createServer as createHttps } from 'node:https';
import { readFile, stat } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { basename, extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { localCertificate } from './cert.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
  '.crt': 'application/x-x509-ca-cert',
};
// The site's names for files that never change: NAME.HASH.EXT.
export const isHashed = path => /\.[0-9a-f]{12}\.[a-z0-9]+$/.test(basename(path));

// `https`: { key, cert, ca } in PEM; the CA's certificate is also served at /chomp-ca.crt for
// a phone to trust. `log(method, path, status, bytes)` hears of every answer.
export async function serve({ dir = 'build-web/site', host = '127.0.0.1', port = 18080, https = null,
                              log = () => {} } = {}) {
  const root = resolve(dir);
  const made = new Map();  // path -> { mtimeMs, body }: gzip made here
  const find = async (file, encodings) => {
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!encodings.includes(enc)) continue;
      try {
        const st = await stat(file + ext);
        if (st.isFile()) return { path: file + ext, st, encoding: enc };
      } catch { /* none precompressed */ }
    }
    return null;
  };
  const handler = async (req, res) => {
    let rel = req.url;
    try {
      const url = new URL(req.url, 'http://x');
      rel = decodeURIComponent(url.pathname);
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405, { Allow: 'GET, HEAD', 'Content-Type': 'text/plain' });
        res.end('method not allowed\n');
        log(req.method, rel, 405, 0);
        return;
      }
      if (https && rel === '/chomp-ca.crt') {
        res.writeHead(200, { 'Content-Type': TYPES['.crt'], 'Cache-Control': 'no-cache' });
        res.end(req.method === 'HEAD' ? undefined : https.ca);
        log(req.method, rel, 200, https.ca.length);
        return;
      }
      if (rel.endsWith('/')) rel += 'index.html';
      const file = normalize(join(root, rel));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      const st = await stat(file);
      if (!st.isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const accepts = String(req.headers['accept-encoding'] || '').split(',').map(s => s.trim().split(';')[0]);
      const compressible = !/\.(png|br|gz)$/.test(file);
      const pre = compressible ? await find(file, accepts) : null;
      const encoding = pre ? pre.encoding : compressible && accepts.includes('gzip') ? 'gzip' : null;
      const version = `${st.size.toString(36)}-${Math.floor(st.mtimeMs).toString(36)}-${encoding || 'identity'}`;
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': isHashed(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        ETag: `"${version}"`,
        Vary: 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      const match = String(req.headers['if-none-match'] || '').split(',').map(s => s.trim().replace(/^W\//, ''));
      if (match.includes(headers.ETag)) {
        res.writeHead(304, headers);
        res.end();
        log(req.method, rel, 304, 0);
        return;
      }
      let body;
      if (pre) {
        body = await readFile(pre.path);
      } else if (encoding) {
        let g = made.get(file);
        if (!g || g.mtimeMs !== st.mtimeMs) {
          g = { mtimeMs: st.mtimeMs, body: gzipSync(await readFile(file), { level: 6 }) };
          made.set(file, g);
        }
        body = g.body;
      } else {
        body = await readFile(file);
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      log(req.method, rel, 200, req.method === 'HEAD' ? 0 : body.length);
    } catch (e) {
      const code = e.code === 'ENOENT' || e.code === 'ENOTDIR' ? 404 : e instanceof URIError ? 400 : 500;
      res.writeHead(code, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-cache' });
      res.end(code === 404 ? 'not found\n' : code === 400 ? 'bad address\n' : 'error\n');
      log(req.method, rel, code, 0);
    }
  };
  const server = https ? createHttps({ key: https.key, cert: https.cert }, handler) : createHttp(handler);
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, ok);
  });
  return server;
}

export function lanAddresses() {
  const out = [];
  for (const list of Object.values(networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const opts = { dir: 'build-web/site', host: '127.0.0.1', port: 18080 };
  let secure = false, certDir = '';
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--dir') opts.dir = argv[++i];
    else if (a === '--host') opts.host = argv[++i];
    else if (a === '--port') opts.port = Number(argv[++i]);
    else if (a === '--https') secure = true;
    else if (a === '--cert-dir') certDir = argv[++i];
    else { console.error(`serve: unknown option ${a}`); process.exit(2); }
  }
  if (!Number.isInteger(opts.port) || opts.port <= 0 || opts.port > 65535 || !opts.host) {
    console.error('serve: --port takes a port number and --host an address');
    process.exit(2);
  }
  const everywhere = opts.host === '0.0.0.0' || opts.host === '::';
  const shown = everywhere ? ['127.0.0.1', ...lanAddresses()] : [opts.host];
  let cert = null;
  if (secure) {
    try {
      cert = localCertificate({ dir: certDir || undefined, addresses: shown });
    } catch (e) {
      console.error(`serve: cannot make the certificate (${e.message})`);
      process.exit(1);
    }
    opts.https = cert;
  }
  try {
    await serve(opts);
  } catch (e) {
    console.error(`serve: cannot listen on ${opts.host}:${opts.port} (${e.code || e.message})`);
    process.exit(1);
  }
  const scheme = secure ? 'https' : 'http';
  for (const h of shown) console.log(`Chomp is at ${scheme}://${h.includes(':') ? `[${h}]` : h}:${opts.port}/`);
  if (secure) {
    console.log(`A phone trusts it once it has installed this computer's certificate authority:`);
    console.log(`  ${cert.caFile} (also at /chomp-ca.crt on the addresses above; see the README)`);
  } else if (everywhere) {
    console.log('A phone sees a page that is not secure there (no offline play, no install): add --https.');
  }
  console.log('Ctrl-C stops the server.');
}
