// The same match from the same seed on the desktop and in the browser: each case is played
// headless, with the same seed and frame time, by the desktop program and by the browser
// build in headless chromium, and the two dumps (every object's place and fields, and the
// store) must be equal. Run by ./run-tests after the browser build:
//   node tools/web/same-match.mjs --native build/chomp [--dir build-web] [--keep DIR]
// --keep writes both dumps of each case there, to look at a difference.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchPhone, freePort } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web')));
const native = resolve(opt('--native', join(source, 'build/chomp')));
const keep = opt('--keep', '');

// From a fresh store, with the robot player: 20 s of a match at the usual 1/60 s frames, a
// whole match and its results at 1/10 s frames (the same physics steps, fewer frames), and
// two whole matches through the game's buttons, the second at the stage the first reached
// (the house ads between them load on the game's clock, so a series keeps its pace).
const CASES = [
  { name: 'a match, seed 3', args: { seed: 3, scene: 'game', seconds: 20 } },
  { name: 'a whole match, seed 11', args: { seed: 11, scene: 'game', seconds: 100, 'frame-time': 0.1 } },
  { name: 'two matches through the buttons, seed 11', args: { seed: 11, matches: 2, 'frame-time': 0.1 } },
];
const DUMP = '/tmp/same-match.json';
// What may differ and is no part of the match: dates, which the driven clock counts from the
// real time the run started (the match's end and the reminder's time), and the messaging
// token, which is drawn from the system's entropy on purpose.
const WALL_CLOCK_FIELDS = new Set(['lastTime', 'nowTime', 'textTime']);
const UNSEEDED_STORE_KEYS = new Set(['Notification.1', 'MessagingToken']);
function withoutWallClock(dump) {
  for (const o of dump.objects)
    for (const c of o.components)
      if (c.type === 'gameManage') for (const f of WALL_CLOCK_FIELDS) delete c[f];
  for (const k of UNSEEDED_STORE_KEYS) delete dump.store[k];
  return dump;
}

function commandLine(args) {
  const out = ['--headless', '--autopilot'];
  for (const [k, v] of Object.entries(args)) out.push('--' + k, String(v));
  return out;
}

function playNative(args) {
  const data = mkdtempSync(join(tmpdir(), 'chomp-same-'));
  try {
    const file = join(data, 'dump.json');
    const r = spawnSync(native, [...commandLine(args), '--data-dir', data, '--dump', file],
      { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`${native} ended with ${r.status}: ${r.stderr}`);
    return JSON.parse(readFileSync(file, 'utf8'));
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

async function playBrowser(phone, base, args) {
  const { page } = phone;
  const q = new URLSearchParams();
  q.set('headless', '');
  q.set('autopilot', '');
  for (const [k, v] of Object.entries(args)) q.set(k, String(v));
  q.set('dump', DUMP);
  await page.goto(base + '?' + q.toString().replace(/=(&|$)/g, '$1'));
  await page.waitForFunction(() => window.chompPage && chompPage.exitStatus !== null, null,
    { timeout: 120000, polling: 100 });
  const status = await page.evaluate(() => chompPage.exitStatus);
  const text = await page.evaluate(f => {
    try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; }
  }, DUMP);
  if (status !== 0 || text === null)
    throw new Error(`the browser build ended with ${status}${text === null ? ', no dump' : ''}: ${phone.log.slice(-8).join(' | ')}`);
  return JSON.parse(text);
}

// Where two dumps part: paths and both values, the first few.
function differences(a, b, path = '', out = []) {
  if (out.length >= 12) return out;
  if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b) || (a === null) !== (b === null)) {
    out.push(`${path}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);
  } else if (Array.isArray(a)) {
    if (a.length !== b.length) out.push(`${path}: ${a.length} items against ${b.length}`);
    for (let i = 0; i < Math.min(a.length, b.length); ++i) {
      // Objects are named by their paths, components by their types.
      const id = a[i] && (a[i].path || a[i].type);
      differences(a[i], b[i], `${path}[${id ? JSON.stringify(id) : i}]`, out);
    }
  } else if (a && typeof a === 'object') {
    for (const k of new Set([...Object.keys(a), ...Object.keys(b)]))
      differences(a[k], b[k], `${path}.${k}`, out);
  } else if (a !== b) {
    out.push(`${path}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);
  }
  return out;
}

let passed = 0, failed = 0;
const started = Date.now();
const port = await freePort(18090, 18099);
const server = await serve({ dir, port });
try {
  for (const c of CASES) {
    const t0 = Date.now();
    // Each case in a new profile: an empty store, as the desktop's fresh folder.
    const profile = mkdtempSync(join(tmpdir(), 'chomp-same-web-'));
    const phone = await launchPhone(profile);
    try {
      const mine = playNative(c.args);
      const t1 = Date.now();
      const theirs = await playBrowser(phone, `http://127.0.0.1:${port}/`, c.args);
      if (keep) {
        mkdirSync(keep, { recursive: true });
        const stem = c.name.replace(/[^a-z0-9]+/gi, '-');
        writeFileSync(join(keep, `${stem}.native.json`), JSON.stringify(mine, null, 1));
        writeFileSync(join(keep, `${stem}.web.json`), JSON.stringify(theirs, null, 1));
      }
      const diff = differences(withoutWallClock(mine), withoutWallClock(theirs));
      if (diff.length) throw new Error('the dumps differ (desktop against browser):\n  ' + diff.join('\n  '));
      passed++;
      console.log(`ok   ${c.name} (desktop ${t1 - t0} ms, browser ${Date.now() - t1} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${c.name}: ${e && e.message || e}`);
    } finally {
      await phone.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
} finally {
  server.close();
}
console.log(`same match on the desktop and in the browser: ${((Date.now() - started) / 1000).toFixed(1)} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
