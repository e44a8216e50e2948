// Screenshots of the browser build in headless chromium at a phone's viewport (360x640 CSS
// pixels at 3x), of every screen the assets have: the splash, the menu with a name typed, a
// match, the shop. Saved at CSS scale.
//   node tools/web/screenshots.mjs [--dir build-web/site] [--out docs/web]
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort, launchPhone, nextFrames, openGame } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web/site')));
const out = resolve(opt('--out', join(source, 'docs/web')));
const scene = name => existsSync(join(source, `assets/scenes/${name}.json`));

// What to show: the address, and how long (game seconds) to let it run first.
const screens = [];
if (scene('splash')) screens.push({ name: 'splash', query: '?seed=3', seconds: 0.5 });
if (scene('main')) {
  const typed = encodeURIComponent(JSON.stringify([
    { at: 0.3, tap: 'Canvas/Menu/Name' }, { at: 0.6, text: 'Zoë Акула' }]));
  screens.push({ name: 'menu', query: `?seed=3&scene=main&input=${typed}`, seconds: 1.5 });
}
if (scene('game')) screens.push({ name: 'match', query: '?seed=3&scene=game&autopilot', seconds: 8 });
if (scene('Shop')) screens.push({ name: 'shop', query: '?seed=3&scene=Shop', seconds: 1.5 });

const port = await freePort(18084, 18089);
const server = await serve({ dir, port });
mkdirSync(out, { recursive: true });
try {
  for (const s of screens) {
    const profile = mkdtempSync(join(tmpdir(), 'chomp-shots-'));
    const phone = await launchPhone(profile);
    try {
      await openGame(phone.page, `http://127.0.0.1:${port}/${s.query}`);
      await phone.page.waitForFunction(t => chompPage.dump().time >= t, s.seconds, { timeout: 120000, polling: 100 });
      await nextFrames(phone.page, 2);
      const file = join(out, `${s.name}.png`);
      writeFileSync(file, await phone.page.screenshot({ scale: 'css' }));
      console.log(`${file}`);
    } finally {
      await phone.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  server.close();
}
