// Measures the browser build against the desktop program, in one run:
//  - frame time of the same autopilot match (scene game, seed 3, fixed 1/60 s steps) in
//    headless chromium and in the desktop program (SDL's offscreen driver), at the same canvas
//    size, both on Mesa's llvmpipe (and the browser also on SwiftShader, as the test runs it);
//  - the page's start-up: navigation to the first frame drawn, at a phone's viewport;
//  - the download, compressed (gzip -9) and not.
//   node tools/web/measure.mjs [--dir build-web] [--desktop build/chomp] [--frames 600]
//        [--size 540x960] [--rounds 2] [--shots DIR]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { CHROMIUM, chromiumFlags, freePort, launchPhone, openGame } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web')));
const desktop = resolve(opt('--desktop', join(source, 'build/chomp')));
const frames = Number(opt('--frames', '600'));
const warm = 60;
const [W, H] = opt('--size', '540x960').split('x').map(Number);
const shots = opt('--shots', '');
const rounds = Number(opt('--rounds', '2'));
const match = `scene=game&seed=3&autopilot`;

const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const ms = x => `${x.toFixed(1)} ms`;

// The download: what a browser fetches to start the game.
function sizes() {
  const out = [];
  for (const f of ['index.html', 'page.js', 'chomp-files.json', 'chomp.js', 'chomp.wasm', 'chomp.data']) {
    const raw = readFileSync(join(dir, f));
    out.push({ file: f, raw: raw.length, gzip: gzipSync(raw, { level: 9 }).length });
  }
  return out;
}

// Frame time in the browser: the match runs `frames` fixed steps and ends; the time from the
// warm-up frame to the end, per frame. The frame rate is not capped at the display's.
async function browserFrameTime(base, renderer) {
  const gl = renderer === 'llvmpipe'
    ? ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist']
    : ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu'];
  const flags = chromiumFlags().filter(f => !/^--(use-angle|enable-unsafe-swiftshader|disable-gpu)/.test(f));
  const profile = mkdtempSync(join(tmpdir(), 'chomp-measure-'));
  const ctx = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM, headless: false,
    args: [...flags, ...gl, '--disable-gpu-vsync', '--disable-frame-rate-limit'],
    viewport: { width: W, height: H }, deviceScaleFactor: 1,
  });
  try {
    const page = ctx.pages()[0] || await ctx.newPage();
    await openGame(page, `${base}?${match}&frames=${frames}&render-scale=100`);
    const rendererName = await page.evaluate(() => {
      const c = document.createElement('canvas').getContext('webgl2');
      const e = c && c.getExtension('WEBGL_debug_renderer_info');
      return e ? c.getParameter(e.UNMASKED_RENDERER_WEBGL) : 'unknown';
    });
    await page.waitForFunction(n => chompPage.frames >= n, warm, { timeout: 120000, polling: 'raf' });
    const canvas = await page.evaluate(() => [canvas.width, canvas.height]);
    const t0 = await page.evaluate(() => [performance.now(), chompPage.frames]);
    await page.waitForFunction(() => chompPage.exitStatus !== null, null, { timeout: 600000, polling: 50 });
    const t1 = await page.evaluate(() => [performance.now(), chompPage.frames]);
    return { perFrame: (t1[0] - t0[0]) / (t1[1] - t0[1]), canvas, renderer: rendererName };
  } finally {
    await ctx.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

// Frame time on the desktop: two runs of the same match, `warm` and `frames` frames long; the
// difference per frame leaves out the start-up.
function desktopFrameTime() {
  const run = n => {
    const data = mkdtempSync(join(tmpdir(), 'chomp-measure-'));
    const t = process.hrtime.bigint();
    const r = spawnSync(desktop, ['--data-dir', data, '--scene', 'game', '--seed', '3', '--autopilot',
      '--window', `${W}x${H}`, '--frames', String(n)], {
      env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', LIBGL_ALWAYS_SOFTWARE: '1' },
      encoding: 'utf8',
    });
    const took = Number(process.hrtime.bigint() - t) / 1e6;
    const log = readFileSync(join(data, 'chomp.log'), 'utf8');
    rmSync(data, { recursive: true, force: true });
    if (r.status !== 0) throw new Error(`${desktop} failed: ${r.stderr}`);
    return { took, log };
  };
  const short = [run(warm), run(warm), run(warm)].map(x => x.took);
  const long = [run(frames), run(frames), run(frames)].map(x => x.took);
  return { perFrame: (median(long) - median(short)) / (frames - warm) };
}

async function startup(base) {
  const out = [];
  for (let i = 0; i < 3; ++i) {
    const profile = mkdtempSync(join(tmpdir(), 'chomp-measure-'));
    const phone = await launchPhone(profile);
    try {
      const r = await openGame(phone.page, `${base}?scene=game&seed=3`);
      out.push(r.firstFrameMs);
      if (shots && i === 0) {
        mkdirSync(shots, { recursive: true });
        writeFileSync(join(shots, 'startup.png'), await phone.page.screenshot());
      }
    } finally {
      await phone.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
  return out;
}

const port = await freePort(18082, 18089);
const server = await serve({ dir, port });
const base = `http://127.0.0.1:${port}/`;
try {
  const files = sizes();
  const total = files.reduce((a, f) => ({ raw: a.raw + f.raw, gzip: a.gzip + f.gzip }), { raw: 0, gzip: 0 });
  const starts = await startup(base);
  // Rounds taken in turn, the best of each kind kept: a shared machine's other work only ever
  // adds time.
  const best = (a, b) => (!a || b.perFrame < a.perFrame ? b : a);
  let llvm, swift, desk;
  for (let r = 0; r < rounds; ++r) {
    desk = best(desk, desktopFrameTime());
    llvm = best(llvm, await browserFrameTime(base, 'llvmpipe'));
    swift = best(swift, await browserFrameTime(base, 'swiftshader'));
  }
  const mb = n => `${(n / 1e6).toFixed(2)} MB`;
  console.log(`download (${dir}):`);
  for (const f of files) console.log(`  ${f.file.padEnd(17)} ${mb(f.raw).padStart(9)}  gzip ${mb(f.gzip).padStart(9)}`);
  console.log(`  ${'total'.padEnd(17)} ${mb(total.raw).padStart(9)}  gzip ${mb(total.gzip).padStart(9)}`);
  console.log(`start-up, navigation to first frame (360x640 at 3x, SwiftShader): median ${ms(median(starts))} of ${starts.map(x => x.toFixed(0)).join(', ')} ms`);
  console.log(`frame time, autopilot match, ${frames - warm} frames after ${warm}, canvas ${W}x${H}, best of ${rounds}:`);
  console.log(`  desktop program, llvmpipe:   ${ms(desk.perFrame)}`);
  console.log(`  browser, llvmpipe:           ${ms(llvm.perFrame)} (canvas ${llvm.canvas.join('x')}; ${llvm.renderer})`);
  console.log(`  browser, SwiftShader:        ${ms(swift.perFrame)} (canvas ${swift.canvas.join('x')}; ${swift.renderer})`);
  console.log(`  browser / desktop on llvmpipe: ${(llvm.perFrame / desk.perFrame).toFixed(2)}`);
} finally {
  server.close();
}
