// Makes the static site of the browser build: the folder SITE (build-web/site) that any web
// host serves as it is. Run after the link, from the build folder:
//   node site.mjs SOURCE-DIR SITE
// Every file the page loads is named by a hash of its contents (chomp.3fa9c2d1.wasm), so a
// host may keep it for a year; only index.html, sw.js and the manifest keep their names and
// are revalidated. Each text and binary file also comes compressed beside it (.br, .gz) for
// hosts that send precompressed files. sw.js keeps the build for offline play.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { recompressPng } from './pack-assets.mjs';

const [source, site] = process.argv.slice(2);
if (!source || !site) {
  console.error('usage: node site.mjs SOURCE-DIR SITE');
  process.exit(2);
}
const page = join(source, 'src/platform/web');
const icons = join(source, 'assets/web');

rmSync(site, { recursive: true, force: true });
mkdirSync(site, { recursive: true });

const hashOf = bytes => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
// Copies `from` into the site under a name with its hash; returns that name.
const hashed = (from, name = basename(from)) => {
  const bytes = from.endsWith('.png') ? recompressPng(readFileSync(from)) : readFileSync(from);
  const ext = extname(name);
  const out = `${name.slice(0, -ext.length)}.${hashOf(bytes)}${ext}`;
  writeFileSync(join(site, out), bytes);
  return { name: out, size: bytes.length };
};

const program = {
  'chomp.js': hashed('chomp.js'),
  'chomp.wasm': hashed('chomp.wasm'),
  'chomp.data': hashed('chomp.data'),
};
const script = hashed(join(page, 'page.js'));
const icon = {};
for (const f of readdirSync(icons).filter(f => f.endsWith('.png')).sort()) icon[f] = hashed(join(icons, f)).name;

const theme = '#0b2239';
const manifest = {
  id: './',
  name: 'Chomp',
  short_name: 'Chomp',
  description: 'Steer a shark around a city, eat what fits in its jaws, outgrow the rivals.',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  display_override: ['fullscreen', 'standalone'],
  orientation: 'portrait',
  background_color: theme,
  theme_color: theme,
  categories: ['games'],
  icons: [
    ...[192, 512].map(s => ({ src: icon[`icon-${s}.png`], sizes: `${s}x${s}`, type: 'image/png', purpose: 'any' })),
    ...[192, 512].map(s => ({ src: icon[`icon-maskable-${s}.png`], sizes: `${s}x${s}`, type: 'image/png', purpose: 'maskable' })),
  ],
};
writeFileSync(join(site, 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');

// The page: the hashed names go into it, with the sizes the progress bar counts to.
let html = readFileSync(join(page, 'index.html'), 'utf8');
// The downloads start as the page is read, not once its script runs.
const links = [
  `<link rel="preload" href="${program['chomp.wasm'].name}" as="fetch" crossorigin="anonymous">`,
  `<link rel="preload" href="${program['chomp.data'].name}" as="fetch" crossorigin="anonymous">`,
  `<link rel="preload" href="${program['chomp.js'].name}" as="script">`,
  '<link rel="manifest" href="manifest.webmanifest">',
  `<link rel="icon" type="image/png" sizes="48x48" href="${icon['favicon.png']}">`,
  `<link rel="apple-touch-icon" href="${icon['apple-touch-icon.png']}">`,
].join('\n');
const files = JSON.stringify(program).replace(/</g, '\\u003c');
const replace = (from, to) => {
  if (!html.includes(from)) throw new Error(`index.html has no ${from}`);
  html = html.replace(from, to);
};
replace('<link rel="icon" href="data:,">', links);
replace('<script src="page.js"></script>',
  `<script id="chomp-files" type="application/json">${files}</script>\n<script src="${script.name}"></script>`);
writeFileSync(join(site, 'index.html'), html);

// The service worker: the build's own list of files, so a new build is a new worker. The
// icons are left to the browser, which keeps those it installs with.
const keep = [...Object.values(program).map(f => f.name), script.name, 'manifest.webmanifest'];
const build = hashOf(keep.join('\n') + html);
const worker = readFileSync(join(page, 'sw.js'), 'utf8')
  .replace('self.CHOMP_BUILD', JSON.stringify({ id: build, files: keep }));
writeFileSync(join(site, 'sw.js'), worker);

// For hosts that cache by these rules (Netlify, Cloudflare Pages); others: see the README.
writeFileSync(join(site, '_headers'), [
  '/*', '  Cache-Control: no-cache',
  ...[...keep, ...Object.values(icon)].filter(f => f !== 'manifest.webmanifest')
    .flatMap(f => [`/${f}`, '  Cache-Control: public, max-age=31536000, immutable']),
].join('\n') + '\n');

// Precompressed copies of all but the pictures (already compressed).
for (const f of readdirSync(site)) {
  if (f.endsWith('.png') || f === '_headers') continue;
  const bytes = readFileSync(join(site, f));
  writeFileSync(join(site, f + '.br'), brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24,
              [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }));
  writeFileSync(join(site, f + '.gz'), gzipSync(bytes, { level: 9 }));
}
console.log(site);
