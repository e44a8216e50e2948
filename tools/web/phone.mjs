// Debian's chromium, headless, as a phone: 360x640 CSS pixels at 3x, mobile, touch, WebGL 2 on
// SwiftShader. Shared by the browser test and the measurements.
import { createServer } from 'node:net';
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

export function chromiumFlags() {
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // WebGL on the CPU: SwiftShader through ANGLE, the same on every machine.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    // A hidden page keeps its frame rate: the measurements compare frame times.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    // Sound only after a touch, as on a phone.
    '--autoplay-policy=document-user-activation-required'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

export async function launchPhone(profileDir, { width = 360, height = 640, scale = 3, mobile = true } = {}) {
  const ctx = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM, headless: false, args: chromiumFlags(),
    viewport: { width, height }, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile,
  });
  const phone = await drive(ctx, ctx.pages()[0] || await ctx.newPage());
  return { ...phone, close: () => ctx.close() };
}

// Drives one page of a launched browser: its log, its DevTools session, real touches.
export async function drive(ctx, page) {
  const log = [];
  page.on('console', m => log.push(m.text()));
  page.on('pageerror', e => log.push('[error] page error: ' + e.message));
  const cdp = await ctx.newCDPSession(page);
  return {
    ctx, page, log, cdp,
    // A touch event with every finger still down (touchEnd: the fingers that stay).
    touch: (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(p => ({ x: p.x, y: p.y, id: p.id || 0, radiusX: 4, radiusY: 4, force: 1 })),
    }),
    close: () => page.close(),
  };
}

// Reads the page without the user activation the driver's own evaluate grants (which would
// let the page start its sound untouched): `expr` is evaluated as a script, awaited.
export async function peek(phone, expr) {
  const r = await phone.cdp.send('Runtime.evaluate', { expression: expr, returnByValue: true, awaitPromise: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(`${expr}: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
  return r.result.value;
}
export async function waitPeek(phone, expr, timeout = 30000, what = expr) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await peek(phone, expr).catch(() => undefined);
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise(r => setTimeout(r, 50));
  }
}
// A tap that waits on frames through peek only.
export async function quietTap(phone, x, y) {
  const frames = () => peek(phone, 'window.chompPage ? chompPage.frames : 0');
  let at = await frames();
  await phone.touch('touchStart', [{ x, y }]);
  await waitPeek(phone, `chompPage.frames >= ${at + 2}`);
  await phone.touch('touchEnd', []);
  at = await frames();
  await waitPeek(phone, `chompPage.frames >= ${at + 2}`);
}
// The browser's own Back, as its button does it: to the history entry before this one.
export async function browserBack(phone) {
  const h = await phone.cdp.send('Page.getNavigationHistory');
  if (h.currentIndex < 1) throw new Error('nothing to go back to');
  await phone.cdp.send('Page.navigateToHistoryEntry', { entryId: h.entries[h.currentIndex - 1].id });
}

// Loads `url` (null: the page as it is, after a reload) and waits until the program has drawn
// a frame and answers for its state.
export async function openGame(page, url, timeout = 60000) {
  if (url) await page.goto(url);
  await page.waitForFunction(() => window.chompPage && chompPage.frames > 0 && chompPage.dump() !== null,
    null, { timeout, polling: 50 });
  return page.evaluate(() => ({ firstFrameMs: chompPage.firstFrameMs, scene: chompPage.dump().scene }));
}

export async function nextFrames(page, n = 1) {
  const at = await page.evaluate(() => chompPage.frames);
  await page.waitForFunction(k => chompPage.frames >= k, at + n, { polling: 'raf' });
}

// One finger along `points` ([x, y] in CSS pixels), a frame between steps so the game sees each.
export async function drag(phone, points, { hold = false } = {}) {
  const [x0, y0] = points[0];
  await phone.touch('touchStart', [{ x: x0, y: y0 }]);
  await nextFrames(phone.page, 2);
  for (const [x, y] of points.slice(1)) {
    await phone.touch('touchMove', [{ x, y }]);
    await nextFrames(phone.page, 2);
  }
  if (!hold) await phone.touch('touchEnd', []);
}

export async function tap(phone, x, y) {
  await phone.touch('touchStart', [{ x, y }]);
  await nextFrames(phone.page, 2);
  await phone.touch('touchEnd', []);
  await nextFrames(phone.page, 2);
}

export const stateOf = (page, pick) => page.evaluate(`(${pick.toString()})(chompPage.dump())`);
export const playerOf = page => stateOf(page, d => d.objects.find(o => o.tag === 'Player') || null);

// How far a PNG is from blank: the number of distinct colours among sampled pixels and the
// spread of their brightness.
export async function blankness(page, png) {
  return page.evaluate(async b64 => {
    const bytes = Uint8Array.from(atob(b64), c => c.charCodeAt(0));
    const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const px = g.getImageData(0, 0, bmp.width, bmp.height).data;
    const colours = new Set();
    let lo = 255, hi = 0;
    for (let i = 0; i < px.length; i += 4 * 97) {
      colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      const y = (px[i] * 3 + px[i + 1] * 6 + px[i + 2]) / 10;
      lo = Math.min(lo, y); hi = Math.max(hi, y);
    }
    return { width: bmp.width, height: bmp.height, colours: colours.size, spread: Math.round(hi - lo) };
  }, png.toString('base64'));
}

// The first port in [lo, hi] free on the loopback address.
export async function freePort(lo, hi) {
  for (let p = lo; p <= hi; ++p) {
    const ok = await new Promise(res => {
      const s = createServer();
      s.once('error', () => res(false));
      s.listen(p, '127.0.0.1', () => s.close(() => res(true)));
    });
    if (ok) return p;
  }
  throw new Error(`no free port from ${lo} to ${hi}`);
}

// The checks of one test program: each prints "ok   NAME (ms)" or "FAIL NAME: why" as it
// ends; finish() prints the count and exits 1 when any failed.
export function checks() {
  let passed = 0, failed = 0;
  return {
    async check(name, fn) {
      const t0 = Date.now();
      try {
        await fn();
        passed++;
        console.log(`ok   ${name} (${Date.now() - t0} ms)`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${name}: ${e && e.message || e}`);
      }
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed ? 1 : 0);
    },
  };
}

export function expect(cond, what) { if (!cond) throw new Error(what); }
