// The browser build played in headless chromium at a phone's viewport, with touches sent
// through the DevTools protocol. Waits on the page's state and the program's log, never on
// fixed sleeps. Run by ./run-tests after the build:
//   node tools/web/browser-test.mjs [--dir build-web] [--shots DIR]
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchPhone, openGame, drag, tap, nextFrames, stateOf, playerOf, blankness, freePort } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web')));
const shots = opt('--shots', '');
// The menu and its name field come with the front end's scenes; until then the match starts
// straight from the address.
const hasMenu = existsSync(join(source, 'assets/scenes/main.json'));
const hasShop = existsSync(join(source, 'assets/scenes/Shop.json'));

let passed = 0, failed = 0;
const results = [];
async function check(name, fn) {
  const t0 = Date.now();
  try {
    await fn();
    passed++;
    results.push(`ok   ${name} (${Date.now() - t0} ms)`);
  } catch (e) {
    failed++;
    results.push(`FAIL ${name}: ${e && e.message || e}`);
  }
  console.log(results[results.length - 1]);
}
function expect(cond, what) { if (!cond) throw new Error(what); }

const port = await freePort(18080, 18089);
const server = await serve({ dir, port });
const profile = mkdtempSync(join(tmpdir(), 'chomp-web-test-'));
const phone = await launchPhone(profile);
const { page } = phone;
const base = `http://127.0.0.1:${port}/`;
const started = Date.now();
try {
  const first = `?seed=3&render-scale=80${hasMenu ? '' : '&scene=game'}`;
  // Latin with a diacritic and Cyrillic: scripts the bundled font draws.
  const name = 'Zoë Кит';
  const fieldText = () => stateOf(page, d => {
    const o = d.objects.find(x => x.path === 'Canvas/Menu/Name');
    const f = o && o.components.find(c => c.type === 'InputField');
    return f ? f.text : null;
  });
  await check('loads and draws its first frame', async () => {
    await openGame(page, base + first);
    if (shots) writeFileSync(join(shots, 'first-frame.png'), await page.screenshot({ scale: 'css' }));
    expect(phone.log.some(l => /\[info\] window: emscripten, OpenGL ES 3\.0/.test(l)), 'no window log line');
    expect(!phone.log.some(l => /^\[error\]/.test(l)), 'errors in the log: ' + phone.log.filter(l => /^\[error\]/.test(l)).join(' | '));
  });
  if (shots) mkdirSync(shots, { recursive: true });

  if (hasMenu) {
    await check('the splash gives way to the menu', async () => {
      await page.waitForFunction(() => chompPage.dump().scene === 'main', null, { timeout: 30000, polling: 100 });
    });
    await check('the name field opens the keyboard and takes the name', async () => {
      const at = await page.evaluate(() => chompPage.locate('Canvas/Menu/Name'));
      expect(at, 'the name field is not on screen');
      await tap(phone, at.x, at.y);
      await page.waitForFunction(() => document.activeElement === document.getElementById('text'), null, { timeout: 10000 });
      await page.keyboard.type(name + 'x');
      await page.keyboard.press('Backspace');
      await page.waitForFunction(n => {
        const o = chompPage.dump().objects.find(x => x.path === 'Canvas/Menu/Name');
        return o.components.find(c => c.type === 'InputField').text === n;
      }, name, { timeout: 10000, polling: 100 });
      if (shots) writeFileSync(join(shots, 'menu.png'), await page.screenshot({ scale: 'css' }));
    });
    await check('Start opens a match and keeps the name', async () => {
      const at = await page.evaluate(() => chompPage.locate('Canvas/Menu/Start'));
      expect(at, 'the Start button is not on screen');
      await tap(phone, at.x, at.y);
      await page.waitForFunction(() => chompPage.dump().scene === 'game', null, { timeout: 30000, polling: 100 });
      expect((await stateOf(page, d => d.store.yourName) || {}).string === name, 'the name was not stored');
      await page.waitForFunction(() => document.activeElement !== document.getElementById('text'), null, { timeout: 10000 });
    });
  }

  await check('a drag steers the shark', async () => {
    const still = await playerOf(page);
    expect(still, 'no player in the scene');
    // Untouched, the shark stays where it is: what moves it next is the finger.
    await nextFrames(page, 30);
    const before = await playerOf(page);
    expect(Math.hypot(before.position[0] - still.position[0], before.position[2] - still.position[2]) < 0.05,
      `the shark moved by itself from ${still.position} to ${before.position}`);
    // A drag up from the middle of the screen, then held; a second finger lands meanwhile.
    await drag(phone, [[180, 420], [180, 380], [180, 330], [180, 300]], { hold: true });
    await phone.touch('touchStart', [{ x: 180, y: 300, id: 1 }, { x: 300, y: 600, id: 2 }]);
    await page.waitForFunction(([x0, z0]) => {
      const d = chompPage.dump();
      const p = d.objects.find(o => o.tag === 'Player');
      return p && Math.hypot(p.position[0] - x0, p.position[2] - z0) > 1.5;
    }, [before.position[0], before.position[2]], { timeout: 60000, polling: 100 });
    await phone.touch('touchEnd', []);
    expect(await page.evaluate(() => chompPage.touches) >= 2, 'the page counted no touches');
  });

  await check('frames are drawn, not blank', async () => {
    const png = await page.screenshot();
    if (shots) writeFileSync(join(shots, 'match.png'), await page.screenshot({ scale: 'css' }));
    const b = await blankness(page, png);
    expect(b.colours > 200 && b.spread > 20, `the picture looks blank (${JSON.stringify(b)})`);
  });

  await check('sound starts after the first touch', async () => {
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running', null, { timeout: 10000 });
  });

  await check('coins picked up in a match are stored', async () => {
    // The shark on its own picks up what eaten things drop.
    await openGame(page, base + '?seed=3&scene=game&autopilot');
    await page.waitForFunction(() => ((chompPage.dump().store.CoinGame || {}).int || 0) > 0, null, { timeout: 90000, polling: 250 });
  });

  await check('the store survives a reload', async () => {
    expect((await stateOf(page, s => s.store.renderScale || null) || {}).int === 80, 'the address did not set the render scale');
    const kept = await stateOf(page, s => s.store);
    // Every write has gone to IndexedDB once the page has no save pending.
    await page.waitForFunction(() => { const s = Module.chompStore.state; return s.ok && s.timer === null && !s.busy && s.saves > 0; }, null, { timeout: 10000 });
    // The address no longer sets the render scale: what comes back is what was kept.
    await openGame(page, base + (hasMenu ? '?seed=4' : '?seed=4&scene=game'));
    if (hasMenu) {
      await page.waitForFunction(() => chompPage.dump().scene === 'main', null, { timeout: 30000, polling: 100 });
      expect(await fieldText() === name, `the menu shows ${JSON.stringify(await fieldText())}`);
    }
    const now = await stateOf(page, s => s.store);
    for (const key of ['yourName', 'CoinGame', 'renderScale'])
      expect(JSON.stringify(now[key]) === JSON.stringify(kept[key]), `${key} was ${JSON.stringify(kept[key])}, after the reload ${JSON.stringify(now[key])}`);
    expect((now.renderScale || {}).int === 80, 'the render scale was not kept');
    expect(((now.CoinGame || {}).int || 0) > 0, 'the coins were not kept');
    if (hasMenu) expect((now.yourName || {}).string === name, 'the name was not kept');
  });

  if (hasShop) {
    await check("a sideways swipe in the shop moves its pages", async () => {
      const shop = await launchPhone(mkdtempSync(join(tmpdir(), 'chomp-web-test-')));
      try {
        await openGame(shop.page, base + '?seed=3&scene=Shop');
        // The pages scroll sideways inside a list that scrolls up and down; a sideways swipe
        // hands the scrolling to the pages.
        const views = () => stateOf(shop.page, d => {
          const snap = d.objects.find(x => x.activeInHierarchy && x.components.some(c => c.type === 'SnapScrollRect'));
          if (!snap) return null;
          const sv = snap.components.find(c => c.type === 'ScrollView');
          const pages = d.objects.find(x => x.path === sv.content);
          const outer = d.objects.find(x => x.path !== snap.path && snap.path.startsWith(x.path + '/') &&
                                            x.components.some(c => c.type === 'ScrollView'));
          const layout = pages.components.find(c => c.type === 'RectLayout');
          return { path: snap.path, pagesX: layout ? layout.anchoredPosition[0] : pages.position[0],
                   outerOn: outer ? outer.components.find(c => c.type === 'ScrollView').enabled : null };
        });
        const before = await views();
        expect(before && before.outerOn === true, `no carousel inside a scrolling list: ${JSON.stringify(before)}`);
        const at = await shop.page.evaluate(p => chompPage.locate(p), before.path);
        expect(at, 'the carousel is not on screen');
        await drag(shop, [[at.x + 120, at.y], [at.x + 60, at.y], [at.x, at.y], [at.x - 60, at.y], [at.x - 120, at.y]]);
        await nextFrames(shop.page, 2);
        const after = await views();
        expect(after.outerOn === false, 'the list still scrolls after a sideways swipe');
        expect(after.pagesX < before.pagesX - 0.01, `the pages did not move left (${before.pagesX} -> ${after.pagesX})`);
      } finally {
        await shop.close();
      }
    });
  }

  await check('a browser that refuses storage still plays, and says so once', async () => {
    const refusing = await phone.ctx.newPage();
    const scene = hasMenu ? 'main' : 'game';
    const lines = [];
    refusing.on('console', m => lines.push(m.text()));
    // As in a private window with no quota: opening the database fails.
    await refusing.addInitScript(() => {
      indexedDB.open = function () {
        const req = {};
        setTimeout(() => req.onerror && req.onerror.call(req, { preventDefault() {} }));
        Object.defineProperty(req, 'error', { value: new DOMException('refused', 'QuotaExceededError') });
        return req;
      };
    });
    await openGame(refusing, base + `?seed=3&scene=${scene}`);
    await nextFrames(refusing, 5);
    const said = lines.filter(l => /store: .*progress will not be kept/.test(l));
    await refusing.close();
    expect(said.length === 1, `wanted one line on the store, got ${JSON.stringify(said)}`);
  });

  await check('the render scale sizes the canvas, turned either way', async () => {
    const c = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight, devicePixelRatio]);
    const want = 0.8;
    expect(Math.abs(c[0] - c[2] * c[4] * want) <= 1 && Math.abs(c[1] - c[3] * c[4] * want) <= 1, `canvas ${c}`);
    // Turned on its side, the page follows.
    await page.setViewportSize({ width: 640, height: 360 });
    await page.waitForFunction(k => Math.abs(canvas.width - canvas.clientWidth * devicePixelRatio * k) <= 1 &&
      canvas.clientWidth === 640 && Math.abs(canvas.height - canvas.clientHeight * devicePixelRatio * k) <= 1,
      want, { timeout: 10000, polling: 'raf' });
    await nextFrames(page, 2);
    await page.setViewportSize({ width: 360, height: 640 });
  });
} finally {
  await phone.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(`browser test at 360x640, 3x: ${((Date.now() - started) / 1000).toFixed(1)} s`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
