// Measures the browser build against the desktop program, in one run:
//  - frame time of the same autopilot match (scene game, seed 3, fixed 1/60 s steps) in
//    headless chromium and in the desktop program (SDL's offscreen driver), at the same canvas
//    size, both on Mesa's llvmpipe, taken in turn (desktop, browser, desktop, ...) at each size;
//    the browser once drawing every pixel of the canvas (render scale 100 %) and once at the
//    render scale it chooses itself there (half a software rasteriser's pixels each way);
//    the browser on SwiftShader too with --swiftshader;
//  - the page's start-up: navigation to the first frame drawn, at a phone's viewport, on
//    loopback and on a link throttled to 10 Mbit/s;
//  - the bytes the server sends for a first visit and a second one (the service worker's).
//   node tools/web/measure.mjs [--dir build-web/site] [--desktop build/chomp] [--frames 600]
//        [--sizes 540x960,1080x1920] [--rounds 2] [--swiftshader] [--shots DIR]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM, chromiumFlags, freePort, launchPhone, openGame } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web/site')));
const desktop = resolve(opt('--desktop', join(source, 'build/chomp')));
const frames = Number(opt('--frames', '600'));
const warm = 60;
const sizes = opt('--sizes', '540x960,1080x1920').split(',').map(s => s.split('x').map(Number));
const shots = opt('--shots', '');
const rounds = Number(opt('--rounds', '2'));
const withSwiftShader = argv.includes('--swiftshader');
const match = `scene=game&seed=3&autopilot`;

const median = xs => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const ms = x => `${x.toFixed(1)} ms`;

// Frame time in the browser: the match runs `frames` fixed steps and ends; the time from the
// warm-up frame to the end, per frame. The frame rate is not capped at the display's.
// `scale`: the render scale's percent in the address (100: a pixel for each of the desktop's),
// or null for the page's own choice on this renderer.
async function browserFrameTime(base, renderer, [W, H], scale = 100) {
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
    await openGame(page, `${base}?${match}&frames=${frames}${scale ? `&render-scale=${scale}` : ''}`);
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
function desktopFrameTime([W, H]) {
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
  const short = run(warm).took;
  return { perFrame: (run(frames).took - short) / (frames - warm) };
}

// A visit in a fresh profile (or `profile`'s): navigation to the first frame, and the bytes
// the server sent, once the service worker has kept the build.
async function visit(base, profile, link = null) {
  const phone = await launchPhone(profile);
  try {
    if (link) {
      await phone.cdp.send('Network.enable');
      await phone.cdp.send('Network.emulateNetworkConditions', link);
    }
    sent = 0;
    const r = await openGame(phone.page, `${base}?scene=game&seed=3`, 120000);
    await phone.page.waitForFunction(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && (await caches.keys()).length > 0);
    }, null, { timeout: 60000, polling: 100 });
    if (shots && !link) {
      mkdirSync(shots, { recursive: true });
      writeFileSync(join(shots, 'startup.png'), await phone.page.screenshot());
    }
    const phases = await phone.page.evaluate(() => chompPage.phases);
    return { firstFrameMs: r.firstFrameMs, bytes: sent, phases };
  } finally {
    await phone.close();
  }
}

const SLOW_LINK = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 2e6 / 8 };
let sent = 0;
const port = await freePort(18082, 18089);
const server = await serve({ dir, port, log: (m, p, status, bytes) => { sent += bytes; } });
const base = `http://127.0.0.1:${port}/`;
try {
  const fresh = [], again = [], slow = [];
  for (let i = 0; i < 3; ++i) {
    const profile = mkdtempSync(join(tmpdir(), 'chomp-measure-'));
    fresh.push(await visit(base, profile));
    again.push(await visit(base, profile));
    rmSync(profile, { recursive: true, force: true });
    const p2 = mkdtempSync(join(tmpdir(), 'chomp-measure-'));
    slow.push(await visit(base, p2, SLOW_LINK));
    rmSync(p2, { recursive: true, force: true });
  }
  const mb = n => `${(n / 1e6).toFixed(3)} MB`;
  const list = xs => `median ${ms(median(xs))} of ${xs.map(x => x.toFixed(0)).join(', ')} ms`;
  console.log(`download, as sent (brotli): first visit ${mb(median(fresh.map(v => v.bytes)))}, second visit ${mb(median(again.map(v => v.bytes)))}`);
  console.log('start-up, navigation to first frame (360x640 at 3x, SwiftShader):');
  console.log(`  loopback, first visit:        ${list(fresh.map(v => v.firstFrameMs))}`);
  console.log(`  loopback, second visit:       ${list(again.map(v => v.firstFrameMs))}`);
  console.log(`  10 Mbit/s, 40 ms, first visit: ${list(slow.map(v => v.firstFrameMs))}`);
  // Where a first visit's start-up goes: each step's end, ms from navigation (medians).
  const steps = Object.keys(fresh[0].phases).sort((a, b) => fresh[0].phases[a] - fresh[0].phases[b]);
  console.log(`  loopback, first visit, steps:  ${steps.map(k => `${k} ${median(fresh.map(v => v.phases[k]))}`).join(', ')}`);
  // Rounds taken in turn, desktop then browser at each size: each browser figure has the
  // desktop's of the same minute beside it, on a machine whose other work comes and goes.
  for (const size of sizes) {
    const pairs = [];
    for (let r = 0; r < rounds; ++r) {
      const desk = desktopFrameTime(size);
      const llvm = await browserFrameTime(base, 'llvmpipe', size);
      const own = await browserFrameTime(base, 'llvmpipe', size, null);
      const swift = withSwiftShader ? await browserFrameTime(base, 'swiftshader', size) : null;
      pairs.push({ desk, llvm, own, swift });
    }
    console.log(`frame time, autopilot match, ${frames - warm} frames after ${warm}, canvas ${size.join('x')} (${pairs[0].llvm.canvas.join('x')}), ${rounds} rounds in turn:`);
    console.log(`  desktop program, llvmpipe:     ${pairs.map(p => ms(p.desk.perFrame)).join(', ')}`);
    console.log(`  browser, llvmpipe:             ${pairs.map(p => ms(p.llvm.perFrame)).join(', ')} (${pairs[0].llvm.renderer})`);
    if (withSwiftShader) console.log(`  browser, SwiftShader:          ${pairs.map(p => ms(p.swift.perFrame)).join(', ')}`);
    const ratios = pairs.map(p => p.llvm.perFrame / p.desk.perFrame);
    console.log(`  browser / desktop on llvmpipe: ${ratios.map(x => x.toFixed(2)).join(', ')} (median ${median(ratios).toFixed(2)}), the same pixels`);
    // The page's own render scale on a software rasteriser draws fewer pixels than the canvas
    // has; the desktop program draws all of its window's.
    console.log(`  browser, its own render scale: ${pairs.map(p => ms(p.own.perFrame)).join(', ')} (drawing ${pairs[0].own.canvas.join('x')})`);
    const own = pairs.map(p => p.own.perFrame / p.desk.perFrame);
    console.log(`  that / desktop:                ${own.map(x => x.toFixed(2)).join(', ')} (median ${median(own).toFixed(2)})`);
  }
} finally {
  server.close();
}
