// Names in other scripts in the browser build, at a phone's viewport in headless chromium:
// the menu's field with a name typed, then the match's leaderboard with that name, for a few
// names (mixed scripts and emoji, right to left with digits, one far too long).
//   node tools/web/text_screens.mjs [--dir build-web] [--out docs/screens]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freePort, launchPhone, nextFrames, openGame } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web')));
const out = resolve(opt('--out', join(source, 'docs/screens')));

const names = [
  { file: 'mixed', name: 'Zoë 山田 🦈' },
  { file: 'arabic', name: 'علي 2024' },
  { file: 'long', name: 'Христофор Колумб Wolfgang' },
];

const port = await freePort(18090, 18095);
const server = await serve({ dir, port });
mkdirSync(out, { recursive: true });
// Only the part that shows the name (the field, the board), so that the pictures stay small.
const shoot = async (phone, file, clip) => {
  await nextFrames(phone.page, 2);
  writeFileSync(join(out, file), await phone.page.screenshot({ scale: 'css', clip }));
  console.log(join(out, file));
};
try {
  for (const n of names) {
    const profile = mkdtempSync(join(tmpdir(), 'chomp-text-'));
    const phone = await launchPhone(profile);
    try {
      const script = encodeURIComponent(JSON.stringify([
        { at: 0.3, tap: 'Canvas/Menu/Name' }, { at: 0.6, text: n.name },
        { at: 5.0, tap: 'Canvas/Menu/Start' }]));
      await openGame(phone.page, `http://127.0.0.1:${port}/?seed=3&scene=main&input=${script}`);
      await phone.page.waitForFunction(() => chompPage.dump().time >= 1.2, null, { timeout: 120000, polling: 100 });
      await shoot(phone, `text-phone-field-${n.file}.png`, { x: 0, y: 360, width: 360, height: 95 });
      await phone.page.waitForFunction(() => chompPage.dump().scene === 'game' && chompPage.dump().time >= 3,
        null, { timeout: 120000, polling: 100 });
      await shoot(phone, `text-phone-board-${n.file}.png`, { x: 0, y: 0, width: 360, height: 160 });
    } finally {
      await phone.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  server.close();
}
