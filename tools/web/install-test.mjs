// The browser build as a phone installs it: the site's caching, its manifest and icons, the
// service worker (a second visit downloads nothing unchanged, the game starts offline, a new
// build takes over), HTTPS with a certificate made here, the first visit's size and the
// progress bar on a slow link. Headless chromium at a phone's viewport; every byte counted is
// what the server sent. Run by ./run-tests after the build:
//   node tools/web/install-test.mjs [--dir build-web/site] [--shots DIR]
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { localCertificate } from './cert.mjs';
import { CHROMIUM, checks, chromiumFlags, expect, freePort, launchPhone, openGame } from './phone.mjs';
import { isHashed, serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web/site')));
const shots = opt('--shots', '');
// The first visit's goal, compressed, and the link the progress bar is watched on.
const FIRST_VISIT_BYTES = 2e6;
const SLOW_LINK = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 2e6 / 8 };

const { check, finish } = checks();

// A server of a copy of the site (the update check rewrites it) that counts what it sends.
const temp = mkdtempSync(join(tmpdir(), 'chomp-install-'));
const site = join(temp, 'site');
cpSync(dir, site, { recursive: true });
let sent = [];
const log = (method, path, status, bytes) => sent.push({ method, path, status, bytes });
const bytesSent = () => sent.reduce((a, r) => a + r.bytes, 0);
const port = await freePort(18090, 18099);
let server = await serve({ dir: site, port, log });
const base = `http://127.0.0.1:${port}/`;
const stopServer = () => new Promise(ok => { server.closeAllConnections(); server.close(() => ok()); });
// The server back at the same address (the browser may hold the port a moment longer).
async function restartServer() {
  for (let i = 0; ; ++i) {
    try { server = await serve({ dir: site, port, log }); return; } catch (e) {
      if (e.code !== 'EADDRINUSE' || i >= 50) throw e;
      await new Promise(ok => setTimeout(ok, 100));
    }
  }
}

const get = (path, headers = {}) => fetch(base + path.replace(/^\//, ''), { headers });
const workerReady = page => page.waitForFunction(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return !!(r && r.active && r.active.state === 'activated' && navigator.serviceWorker.controller);
}, null, { timeout: 30000, polling: 100 });

const started = Date.now();
const phone = await launchPhone(join(temp, 'profile'));
const { page } = phone;
try {
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  const loads = [...html.matchAll(/(?:src|href)="([^"]+)"/g)].map(m => m[1]).filter(f => !/^(data:|https?:)/.test(f));

  await check('the site names what it loads by content and caches it for good, the page revalidated', async () => {
    const page0 = await get('/', { 'accept-encoding': 'br, gzip' });
    expect(page0.ok, `the page: ${page0.status}`);
    const cc = page0.headers.get('cache-control') || '';
    expect(/no-cache/.test(cc) && !/no-store/.test(cc), `the page is sent with Cache-Control: ${cc}`);
    const tag = page0.headers.get('etag');
    expect(tag, 'the page has no ETag');
    const again = await get('/', { 'accept-encoding': 'br, gzip', 'if-none-match': tag });
    expect(again.status === 304, `revalidating the page gave ${again.status}`);
    const build = JSON.parse(html.match(/<script id="chomp-files" type="application\/json">(.*?)<\/script>/)[1]);
    const files = [...loads, ...Object.values(build).map(f => f.name)];
    for (const f of ['chomp.js', 'chomp.wasm', 'chomp.data']) expect(build[f], `the page does not list ${f}`);
    for (const f of files.filter(f => !/manifest/.test(f))) {
      expect(isHashed(f), `${f} is not named by its contents`);
      const r = await get(f, { 'accept-encoding': 'br, gzip' });
      expect(r.ok, `${f}: ${r.status}`);
      expect(/max-age=31536000/.test(r.headers.get('cache-control')) && /immutable/.test(r.headers.get('cache-control')),
        `${f} is sent with Cache-Control: ${r.headers.get('cache-control')}`);
      if (!/\.png$/.test(f)) expect(r.headers.get('content-encoding') === 'br', `${f} is not sent as brotli`);
    }
    const wasm = await get(build['chomp.wasm'].name, { 'accept-encoding': 'gzip' });
    expect(wasm.headers.get('content-type') === 'application/wasm' && wasm.headers.get('content-encoding') === 'gzip',
      `the wasm as gzip: ${wasm.headers.get('content-type')}, ${wasm.headers.get('content-encoding')}`);
    // A host that sends no precompressed files still serves the same bytes.
    const plain = Buffer.from(await (await get(build['chomp.data'].name, { 'accept-encoding': 'identity' })).arrayBuffer());
    expect(plain.length === build['chomp.data'].size, `chomp.data is ${plain.length} bytes, the page expects ${build['chomp.data'].size}`);
  });

  let manifest = null;
  await check('the manifest makes it installable: name, colours, portrait, full screen, icons and maskable icons', async () => {
    sent = [];
    await openGame(page, base + '?scene=game&seed=3');
    const m = await phone.cdp.send('Page.getAppManifest');
    expect(m.url && m.errors.length === 0, `manifest ${m.url || 'missing'}: ${JSON.stringify(m.errors)}`);
    manifest = JSON.parse(m.data);
    expect(manifest.name === 'Chomp' && manifest.short_name, 'no name');
    expect(['standalone', 'fullscreen'].includes(manifest.display), `display ${manifest.display}`);
    expect(manifest.orientation === 'portrait', `orientation ${manifest.orientation}`);
    const theme = await page.evaluate(() => document.querySelector('meta[name=theme-color]').content);
    expect(manifest.theme_color === theme && manifest.background_color === theme, 'the colours are not the page\'s');
    for (const purpose of ['any', 'maskable'])
      for (const size of [192, 512]) {
        const icon = manifest.icons.find(i => i.purpose === purpose && i.sizes === `${size}x${size}`);
        expect(icon, `no ${purpose} icon of ${size}`);
        const png = readFileSync(join(site, icon.src));
        const w = png.readUInt32BE(16), h = png.readUInt32BE(20);
        expect(w === size && h === size, `${icon.src} is ${w}x${h}, not ${size}`);
      }
    const errs = await phone.cdp.send('Page.getInstallabilityErrors');
    expect(errs.installabilityErrors.length === 0, `chromium: ${JSON.stringify(errs.installabilityErrors)}`);
    const apple = await page.evaluate(() => (document.querySelector('link[rel=apple-touch-icon]') || {}).href);
    expect(apple && existsSync(join(site, new URL(apple).pathname)), 'no icon for iPhones');
  });

  await check('the program and its data download from the start, not after the page script', async () => {
    const t = await page.evaluate(() => performance.getEntriesByType('resource').map(e => ({ name: e.name, start: e.startTime, end: e.responseEnd })));
    const of = re => t.find(e => re.test(new URL(e.name).pathname)) || null;
    const script = of(/\/page\.[0-9a-f]+\.js$|\/page\.js$/), wasm = of(/\.wasm$/), data = of(/\.data$/);
    expect(script && wasm && data, `resources: ${t.map(e => e.name).join(', ')}`);
    expect(wasm.start < script.end && data.start < script.end,
      `page script done at ${script.end.toFixed(0)} ms, the wasm asked for at ${wasm.start.toFixed(0)}, the data at ${data.start.toFixed(0)}`);
  });

  await check('the first visit downloads under 2 MB compressed, once', async () => {
    await workerReady(page);
    // The worker takes what the page downloaded from the browser's cache.
    await page.waitForFunction(async () => (await caches.keys()).length > 0, null, { timeout: 30000 });
    const first = bytesSent();
    const twice = sent.filter((r, i) => r.status === 200 && isHashed(r.path) && sent.findIndex(s => s.path === r.path && s.status === 200) !== i);
    expect(twice.length === 0, `downloaded twice: ${twice.map(r => r.path).join(', ')}`);
    console.log(`     first visit: ${(first / 1e6).toFixed(2)} MB in ${sent.filter(r => r.status === 200).length} files`);
    expect(first < FIRST_VISIT_BYTES, `${(first / 1e6).toFixed(3)} MB: ${sent.map(r => `${r.path} ${r.bytes}`).join(', ')}`);
  });

  await check('a second visit downloads nothing unchanged, and the game starts offline', async () => {
    sent = [];
    await openGame(page, base + '?scene=game&seed=4');
    const fresh = sent.filter(r => r.status !== 304);
    expect(fresh.length === 0, `the second visit downloaded ${fresh.map(r => `${r.path} (${r.status}, ${r.bytes} bytes)`).join(', ')}`);
    await stopServer();
    try {
      const r = await openGame(page, base + '?scene=game&seed=5');
      expect(r.scene === 'game', `offline the scene is ${r.scene}`);
    } finally {
      await restartServer();
    }
  });

  await check('a new build served takes over from the kept one, offline too', async () => {
    // A rebuild as the site step makes it: a changed page script under its new name, the page
    // and the worker naming it.
    const old = readdirSync(site).find(f => /^page\.[0-9a-f]{12}\.js$/.test(f));
    const next = old.replace(/[0-9a-f]{12}/, 'abcdef012345');
    writeFileSync(join(site, next), readFileSync(join(site, old), 'utf8') + '\nwindow.chompRebuilt = true;\n');
    for (const f of ['index.html', 'sw.js']) writeFileSync(join(site, f), readFileSync(join(site, f), 'utf8').replaceAll(old, next));
    for (const f of readdirSync(site).filter(f => /^(index\.html|sw\.js)\.(br|gz)$/.test(f)))
      rmSync(join(site, f));
    const oldCaches = await page.evaluate(() => caches.keys());
    await openGame(page, base + '?scene=game&seed=3');
    expect(await page.evaluate(() => window.chompRebuilt === true), 'the reload still runs the old build');
    await page.waitForFunction(async k => {
      const now = await caches.keys();
      return now.length === 1 && !k.includes(now[0]) && (await (await caches.open(now[0])).keys()).some(r => /abcdef012345/.test(r.url));
    }, oldCaches, { timeout: 30000, polling: 200 });
    await stopServer();
    try {
      await openGame(page, base + '?scene=game&seed=6');
      expect(await page.evaluate(() => window.chompRebuilt === true), 'offline the old build came back');
    } finally {
      await restartServer();
    }
  });

  await check('the progress bar moves while a slow link loads', async () => {
    const slow = await launchPhone(join(temp, 'slow'));
    try {
      await slow.cdp.send('Network.enable');
      await slow.cdp.send('Network.emulateNetworkConditions', SLOW_LINK);
      await slow.page.goto(base + '?scene=game&seed=3', { waitUntil: 'commit' });
      // The bar's filled share, every 50 ms until the loading screen goes.
      const shares = [];
      while (shares.length < 400) {
        const w = await slow.page.evaluate(() => {
          const f = document.getElementById('fill'), b = document.getElementById('bar');
          return f && !document.getElementById('loading').classList.contains('hidden')
            ? f.getBoundingClientRect().width / b.getBoundingClientRect().width : null;
        }).catch(() => undefined);
        if (w === null && shares.length) break;
        if (typeof w === 'number') shares.push(w);
        await new Promise(ok => setTimeout(ok, 50));
      }
      const steps = new Set(shares.map(x => Math.round(x * 100))).size;
      expect(steps >= 5 && shares[0] < 0.25 && Math.max(...shares) > 0.75,
        `the bar showed ${steps} steps, from ${shares[0]} to ${Math.max(...shares)}`);
      await openGame(slow.page, null);
    } finally {
      await slow.close();
    }
  });

  await check('over HTTPS with a certificate made here the page is a secure origin for a phone', async () => {
    const certDir = join(temp, 'cert');
    const cert = localCertificate({ dir: certDir, addresses: ['chomp.test'] });
    // openssl made a CA that signs a server certificate naming the served addresses.
    const text = execFileSync('openssl', ['x509', '-in', join(certDir, 'server.crt'), '-noout', '-text'], { encoding: 'utf8' });
    expect(/DNS:chomp\.test/.test(text) && /IP Address:127\.0\.0\.1/.test(text), 'the certificate does not name the addresses');
    const sport = await freePort(18190, 18199);
    const secure = await serve({ dir: site, port: sport, host: '127.0.0.1', https: cert });
    try {
      // What a phone does once it trusts the CA: the chain and the name check out.
      const status = await new Promise((ok, fail) => {
        const r = request({ host: '127.0.0.1', port: sport, path: '/', servername: 'chomp.test', ca: cert.ca },
                          res => { res.resume(); ok(res.statusCode); });
        r.on('error', fail);
        r.end();
      });
      expect(status === 200, `HTTPS gave ${status}`);
      const ca = await (await fetch(`http://127.0.0.1:${port}/chomp-ca.crt`)).text().catch(() => '');
      expect(!/BEGIN CERTIFICATE/.test(ca), 'the plain server hands out the CA');
      // A phone on the network reaches the computer by a name or an address that is not this
      // one's own: chromium maps the name to the loopback address and trusts the key.
      const spki = execFileSync('sh', ['-c', `openssl x509 -in '${join(certDir, 'server.crt')}' -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64`], { encoding: 'utf8' }).trim();
      const ctx = await chromium.launchPersistentContext(join(temp, 'lan'), {
        executablePath: CHROMIUM, headless: false,
        args: [...chromiumFlags(), '--host-resolver-rules=MAP chomp.test 127.0.0.1', `--ignore-certificate-errors-spki-list=${spki}`],
        viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      });
      try {
        const lan = ctx.pages()[0] || await ctx.newPage();
        await lan.goto(`http://chomp.test:${port}/?scene=game&seed=3`);
        expect(!(await lan.evaluate(() => window.isSecureContext)), 'plain HTTP by name counts as secure');
        await openGame(lan, `https://chomp.test:${sport}/?scene=game&seed=3`);
        expect(await lan.evaluate(() => window.isSecureContext), 'HTTPS is not a secure origin');
        await workerReady(lan);
        const crt = await lan.evaluate(async () => (await fetch('/chomp-ca.crt')).text());
        expect(crt === cert.ca.toString(), 'the CA is not offered for the phone to install');
      } finally {
        await ctx.close();
      }
    } finally {
      secure.closeAllConnections();
      secure.close();
    }
  });

  if (shots && manifest) {
    // The icon as a phone's home screen shows it: the maskable one cut round, the other as is.
    const icon = s => manifest.icons.find(i => i.purpose === s && i.sizes === '512x512').src;
    await page.goto(base + 'manifest.webmanifest');
    await page.setContent(`<meta name="viewport" content="width=device-width, initial-scale=1">
      <body style="margin:0;height:100vh;background:linear-gradient(#23405f,#0b2239);
      font:14px sans-serif;color:#fff;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:40px">
      <div style="display:flex;gap:48px">${['maskable', 'any'].map(p => `<div style="text-align:center">
        <img src="${base}${icon(p)}" style="width:72px;height:72px;${p === 'maskable' ? 'border-radius:50%' : ''}"><br>Chomp</div>`).join('')}
      </div><div style="opacity:.7">${manifest.name}: ${manifest.display}, ${manifest.orientation}</div></body>`);
    await page.waitForFunction(() => [...document.images].every(i => i.complete && i.naturalWidth > 0));
    writeFileSync(join(shots, 'install-icon.png'), await page.screenshot({ scale: 'css' }));
  }
} finally {
  await phone.close();
  await stopServer();
  rmSync(temp, { recursive: true, force: true });
}
console.log(`install test at 360x640, 3x: ${((Date.now() - started) / 1000).toFixed(1)} s`);
finish();
