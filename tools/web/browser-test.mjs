// The browser build played in headless chromium at a phone's viewport, with touches sent
// through the DevTools protocol. Waits on the page's state and the program's log, never on
// fixed sleeps. Run by ./run-tests after the build:
//   node tools/web/browser-test.mjs [--dir build-web] [--shots DIR]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchPhone, drive, openGame, drag, tap, nextFrames, stateOf, playerOf, blankness, freePort,
         peek, waitPeek, quietTap, browserBack, checks, expect } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(source, 'build-web')));
const shots = opt('--shots', '');
// The desktop program makes the store a shop test starts from (coins to spend).
const chompBin = resolve(opt('--chomp', join(source, 'build/chomp')));
// The menu and its name field come with the front end's scenes; until then the match starts
// straight from the address.
const hasMenu = existsSync(join(source, 'assets/scenes/main.json'));
const hasShop = existsSync(join(source, 'assets/scenes/Shop.json'));

const { check, finish } = checks();

const objectAt = (page, path) => page.evaluate(p => chompPage.dump().objects.find(o => o.path === p) || null, path);
const shown = (page, path) => page.evaluate(p => { const o = chompPage.dump().objects.find(x => x.path === p); return !!(o && o.activeInHierarchy); }, path);
const waitFor = (page, fn, arg, timeout = 30000) => page.waitForFunction(fn, arg, { timeout, polling: 100 });
const waitShown = (page, path, on = true, timeout = 30000) => waitFor(page, ([p, want]) => {
  const o = chompPage.dump().objects.find(x => x.path === p);
  return !!(o && o.activeInHierarchy) === want;
}, [path, on], timeout);
const storeOf = page => stateOf(page, d => d.store);
const intOf = (store, key) => (store[key] || {}).int;
async function tapOn(phone, path) {
  const at = await phone.page.evaluate(p => chompPage.locate(p), path);
  expect(at, `${path} is not on screen`);
  await tap(phone, at.x, at.y);
}
// The page's own screens (another tab, a stopped program, held sideways).
const screenOf = page => page.evaluate(() => {
  const s = document.getElementById('screen'), t = document.getElementById('turn');
  return { shown: !s.classList.contains('hidden'), title: document.getElementById('screen-title').textContent,
           button: document.getElementById('screen-button').textContent, turn: !t.classList.contains('hidden') };
});
// Hidden as when the phone shows another app: the page's visibility says so and the event comes.
const setVisibility = (page, state) => page.evaluate(v => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => v });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => v === 'hidden' });
  document.dispatchEvent(new Event('visibilitychange'));
}, state);
// A store made by the desktop program's own command line, put where the page keeps its
// store before the game first starts on this profile.
function storeFile(ints) {
  const d = mkdtempSync(join(tmpdir(), 'chomp-web-store-'));
  for (const [k, v] of Object.entries(ints))
    execFileSync(chompBin, ['--data-dir', d, 'prefs', 'set-int', k, String(v)], { stdio: 'pipe' });
  const bytes = readFileSync(join(d, 'prefs.db'));
  rmSync(d, { recursive: true, force: true });
  return bytes.toString('latin1');
}
async function seedStore(phone, url, ints) {
  await phone.page.goto(url + 'chomp-files.json');
  await phone.page.evaluate(b => localStorage.setItem('chomp-file:/data/prefs.db', b), storeFile(ints));
}
// A death's vibration, in ms (PlayerCues::kDeathBuzzMs); a hit's is 40.
const PlayerDeathBuzzMs = 250;
// The vibrations asked of the browser, recorded (a desktop browser has no vibrator).
const recordVibrations = () => { window.chompVibrations = []; navigator.vibrate = ms => { window.chompVibrations.push(ms); return true; }; };
// Every focus of the hidden text field, with the event being handled when it was made.
const recordFocus = () => {
  window.chompFocusCalls = [];
  const focus = HTMLElement.prototype.focus;
  HTMLElement.prototype.focus = function (...a) {
    if (this.id === 'text') window.chompFocusCalls.push(window.event ? window.event.type : 'none');
    return focus.apply(this, a);
  };
};

const port = await freePort(18080, 18089);
const server = await serve({ dir, port });
const profiles = [];
const newProfile = () => { const p = mkdtempSync(join(tmpdir(), 'chomp-web-test-')); profiles.push(p); return p; };
const profile = newProfile();
let phone = await launchPhone(profile);
let { page } = phone;
await phone.ctx.addInitScript(recordVibrations);
await phone.ctx.addInitScript(recordFocus);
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
  const fieldFocused = () => page.evaluate(() => document.activeElement === document.getElementById('text'));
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
    await check('the name field opens the keyboard inside the touch and edits as a native field', async () => {
      const at = await page.evaluate(() => chompPage.locate('Canvas/Menu/Name'));
      expect(at, 'the name field is not on screen');
      await tap(phone, at.x, at.y);
      await page.waitForFunction(() => document.activeElement === document.getElementById('text'), null, { timeout: 10000 });
      const calls = await page.evaluate(() => window.chompFocusCalls);
      expect(calls.length >= 1 && calls.every(t => /^(touchstart|touchend|click|mouseup|pointerup)$/.test(t)),
        `the field was focused outside a touch's handler: ${JSON.stringify(calls)}`);
      const textIs = want => page.waitForFunction(n => {
        const o = chompPage.dump().objects.find(x => x.path === 'Canvas/Menu/Name');
        return o.components.find(c => c.type === 'InputField').text === n;
      }, want, { timeout: 10000, polling: 100 });
      // Typed and deleted.
      await page.keyboard.type('Zoe Кит' + 'x');
      await page.keyboard.press('Backspace');
      await textIs('Zoe Кит');
      // Autocorrect replaces a word before the caret: "Zoe" becomes "Zoë".
      await page.evaluate(() => { const t = document.getElementById('text'); t.setSelectionRange(0, 3); });
      await page.keyboard.insertText('Zoë');
      await textIs(name);
      // Pasted at the end, then taken back.
      await page.evaluate(() => { const t = document.getElementById('text'); t.setSelectionRange(t.value.length, t.value.length); });
      await page.keyboard.insertText('!');
      await textIs(name + '!');
      await page.keyboard.press('Backspace');
      await textIs(name);
      // The keyboard takes the lower half of the screen: the game keeps its size and the field
      // stays above the keyboard.
      const height = await page.evaluate(() => canvas.clientHeight);
      await page.setViewportSize({ width: 360, height: 260 });
      try {
        await page.waitForFunction(() => {
          const f = chompPage.locate('Canvas/Menu/Name');
          const vv = window.visualViewport;
          return f && f.y > 0 && f.y < (vv ? vv.height : innerHeight);
        }, null, { timeout: 10000, polling: 100 });
        expect(await page.evaluate(() => canvas.clientHeight) === height, 'the game shrank under the keyboard');
      } finally {
        await page.setViewportSize({ width: 360, height: 640 });
      }
      // The keyboard's "done" ends the edit.
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.activeElement !== document.getElementById('text'), null, { timeout: 10000 });
      await nextFrames(page, 3);
      expect(!await fieldFocused(), 'the keyboard opened again');
      if (shots) writeFileSync(join(shots, 'menu.png'), await page.screenshot({ scale: 'css' }));
    });
    await check('Start opens a match and keeps the name', async () => {
      await tapOn(phone, 'Canvas/Menu/Start');
      await page.waitForFunction(() => chompPage.dump().scene === 'game', null, { timeout: 30000, polling: 100 });
      expect((await stateOf(page, d => d.store.yourName) || {}).string === name, 'the name was not stored');
      await page.waitForFunction(() => document.activeElement !== document.getElementById('text'), null, { timeout: 10000 });
    });
  } else {
    await openGame(page, base + '?seed=3&scene=game');
  }

  await check('a drag steers the shark the way it points', async () => {
    const still = await playerOf(page);
    expect(still, 'no player in the scene');
    // Untouched, the shark stays where it is: what moves it next is the finger.
    await nextFrames(page, 30);
    const before = await playerOf(page);
    expect(Math.hypot(before.position[0] - still.position[0], before.position[2] - still.position[2]) < 0.05,
      `the shark moved by itself from ${still.position} to ${before.position}`);
    // The screen's up and right on the ground, as the camera sees it (left-handed axes: y up,
    // right is up x forward). Each way in a match of its own: a second drag in one match is
    // now and then not taken here (seen with main's build too).
    const ways = [{ name: 'up', dx: 0, dy: -1, want: f => f }, { name: 'right', dx: 1, dy: 0, want: f => [f[1], -f[0]] }];
    for (const w of ways) {
      if (w.name !== 'up') {
        await openGame(page, base + '?seed=3&scene=game');
        await nextFrames(page, 30);
      }
      const from = await playerOf(page);
      const cam = await stateOf(page, d => d.objects.find(o => o.tag === 'MainCamera'));
      const fx = from.position[0] - cam.position[0], fz = from.position[2] - cam.position[2];
      const want = w.want([fx / Math.hypot(fx, fz), fz / Math.hypot(fx, fz)]);
      // Away from the middle, where the shark's own labels may take the touch.
      const pts = [0, 1, 2, 3].map(i => [120 + w.dx * 40 * i, 540 + w.dy * 40 * i]);
      const moved = () => page.waitForFunction(([x0, z0]) => {
        const p = chompPage.dump().objects.find(o => o.tag === 'Player');
        return p && Math.hypot(p.position[0] - x0, p.position[2] - z0) > 1;
      }, [from.position[0], from.position[2]], { timeout: 10000, polling: 100 }).then(() => true, () => false);
      // A drag on a slow machine is now and then not taken as a whole; the way it steers is
      // what is checked here, so a drag that moved nothing is made once more.
      let ok = false;
      for (let attempt = 0; attempt < 2 && !ok; ++attempt) {
        await drag(phone, pts, { hold: true });
        const end = pts[pts.length - 1];
        // A second finger lands meanwhile: the first one steers.
        if (w.name === 'right') await phone.touch('touchMove', [{ x: end[0], y: end[1] }, { x: 300, y: 600, id: 2 }]);
        ok = await moved();
        await phone.touch('touchEnd', []);
        await nextFrames(page, 5);
      }
      if (!ok) throw new Error(`a drag ${w.name} left the shark at ${(await playerOf(page)).position} from ${from.position}`);
      const to = await playerOf(page);
      const mx = to.position[0] - from.position[0], mz = to.position[2] - from.position[2];
      const along = (mx * want[0] + mz * want[1]) / Math.hypot(mx, mz);
      expect(along > 0.7, `a drag ${w.name} moved the shark by ${[mx.toFixed(2), mz.toFixed(2)]}, not ${want.map(v => v.toFixed(2))} (${along.toFixed(2)})`);
      await nextFrames(page, 10);
    }
    expect(await page.evaluate(() => chompPage.touches) >= 2, 'the page counted no touches');
  });

  await check('frames are drawn, not blank', async () => {
    const png = await page.screenshot();
    if (shots) writeFileSync(join(shots, 'match.png'), await page.screenshot({ scale: 'css' }));
    const b = await blankness(page, png);
    expect(b.colours > 200 && b.spread > 20, `the picture looks blank (${JSON.stringify(b)})`);
  });

  const ad = 'HouseAdInterstitial';
  await check('Pause shows its overlay and an ad; the ad closes; Resume plays on', async () => {
    // A match of its own, whose clock (wall-clock time) has not run out under the checks
    // before; from the menu, as a player starts one, so the ads are there.
    if (hasMenu) {
      await openGame(page, base + '?seed=3');  // the splash makes the ads
      await waitFor(page, () => chompPage.dump().scene === 'main', null, 60000);
      await nextFrames(page, 5);
      await tapOn(phone, 'Canvas/Menu/Start');
      await waitFor(page, () => chompPage.dump().scene === 'game', null, 60000);
      await nextFrames(page, 5);
    }
    await tapOn(phone, 'Canvas/HUD/PauseButton');
    await waitShown(page, 'Canvas/PauseUI');
    expect((await stateOf(page, d => d.timeScale)) === 0, 'the match runs on under the pause');
    await waitShown(page, ad, true, 10000);
    await waitShown(page, ad + '/Close', true, 15000);
    await tapOn(phone, ad + '/Close');
    await waitShown(page, ad, false, 10000);
    await tapOn(phone, 'Canvas/PauseUI/Panel/Resume');
    await waitShown(page, 'Canvas/PauseUI', false);
    expect((await stateOf(page, d => d.timeScale)) === 1, 'the time scale stayed at 0');
  });

  await check('Back in a match pauses it, and on the pause resumes it', async () => {
    await openGame(page, base + '?seed=3&scene=game');  // a match whose clock has time left
    await page.keyboard.press('Shift');  // a key arms Back as the browser counts it
    await browserBack(phone);
    await waitShown(page, 'Canvas/PauseUI');
    const adUp = await shown(page, ad);
    if (adUp) { await waitShown(page, ad + '/Close', true, 15000); await tapOn(phone, ad + '/Close'); await waitShown(page, ad, false); }
    await page.keyboard.press('Shift');
    await browserBack(phone);
    await waitShown(page, 'Canvas/PauseUI', false);
    expect(page.url().startsWith(base), `the page left for ${page.url()}`);
  });

  await check('a hidden page pauses the match without an ad and stops its sound', async () => {
    // A match of its own: the last one's clock has run on through its pauses.
    await openGame(page, base + '?seed=3&scene=game');
    await page.keyboard.press('Shift');  // the sound starts at a key
    await waitFor(page, () => Module.SDL2.audioContext.state === 'running', null, 10000);
    await setVisibility(page, 'hidden');
    await waitShown(page, 'Canvas/PauseUI');
    expect((await stateOf(page, d => d.timeScale)) === 0, 'the match runs on while hidden');
    await waitFor(page, () => Module.SDL2.audioContext.state !== 'running', null, 10000);
    await setVisibility(page, 'visible');
    await nextFrames(page, 10);
    expect(await shown(page, 'Canvas/PauseUI'), 'the pause screen went');
    expect(!await shown(page, ad), 'the pause showed an ad');
    if (shots) writeFileSync(join(shots, 'hidden-pause.png'), await page.screenshot({ scale: 'css' }));
    await tapOn(phone, 'Canvas/PauseUI/Panel/Resume');
    await waitShown(page, 'Canvas/PauseUI', false);
  });

  await check('held sideways the game waits under a hint, upright it is as it was', async () => {
    await page.setViewportSize({ width: 640, height: 360 });
    await waitFor(page, () => !document.getElementById('turn').classList.contains('hidden'), null, 10000);
    const held = await stateOf(page, d => ({ time: d.time, frames: d.frames }));
    await new Promise(r => setTimeout(r, 1000));
    const later = await stateOf(page, d => ({ time: d.time, frames: d.frames }));
    expect(later.frames === held.frames, `the game ran on sideways (${held.frames} -> ${later.frames} frames)`);
    if (shots) writeFileSync(join(shots, 'sideways.png'), await page.screenshot({ scale: 'css' }));
    await page.setViewportSize({ width: 360, height: 640 });
    await waitFor(page, () => document.getElementById('turn').classList.contains('hidden'), null, 10000);
    await nextFrames(page, 3);
    const after = await stateOf(page, d => ({ time: d.time, scene: d.scene, frames: d.frames }));
    // Game time moved on only by the frames since (a frame steps at most 0.1 s).
    expect(after.scene === 'game' && after.time - later.time <= 0.1 * (after.frames - later.frames) + 1e-3,
      `the game came back changed: ${JSON.stringify([later, after])}`);
  });

  await check('coins are stored, hits vibrate, and the results screen\'s Next or Restart starts a match', async () => {
    // The shark on its own, careless, picks up what eaten things drop and is soon hit; the
    // match ends on its clock.
    await openGame(page, base + '?seed=5&scene=game&autopilot&careless');
    const stage = intOf(await storeOf(page), 'CurrentLevel') || 0;
    await waitShown(page, 'Canvas/GameOverUI', true, 150000);
    const st = await storeOf(page);
    expect((intOf(st, 'CoinGame') || 0) > 0, 'no coins were stored');
    const hits = await stateOf(page, d => d.objects.find(o => o.tag === 'Player').components.find(c => c.type === 'PlayerCues').hitsTaken);
    const v = await page.evaluate(() => window.chompVibrations);
    // The match in the browser does not always bring a hit (its frames are not the
    // desktop's); a hit there must have vibrated.
    if (hits > 0) expect(v.includes(40), `no vibration at ${hits} hits (${JSON.stringify(v)})`);
    else console.log('     (no hit in this match: the vibration went unchecked)');
    // Next is offered to the winner only; Restart plays the same stage again.
    const next = await shown(page, 'Canvas/GameOverUI/Panel/Next');
    await tapOn(phone, `Canvas/GameOverUI/Panel/${next ? 'Next' : 'Restart'}`);
    await waitShown(page, 'Canvas/GameOverUI', false);
    const now = intOf(await storeOf(page), 'CurrentLevel') || 0;
    expect(now === stage + (next ? 1 : 0), `${next ? 'Next' : 'Restart'} left the stage at ${now}`);
    await openGame(page, base + '?seed=3&scene=main');
  });

  await check('a death vibrates, and not with the sound switched off', async () => {
    // Seed 3, careless, at 1/10 s frames: the shark dies within 50 s of the match, as on the
    // desktop (`chomp --headless --autopilot --careless --seed 3 --frame-time 0.1`). Played in a phone of its own, once as it comes and once with the
    // sound switched off in its settings.
    const deaths = await launchPhone(newProfile());
    try {
      await deaths.ctx.addInitScript(recordVibrations);
      const match = async () => {
        await deaths.page.goto(base + '?headless&autopilot&careless&seed=3&scene=game&seconds=60&frame-time=0.1&dump=/tmp/death.json');
        await waitFor(deaths.page, () => window.chompPage && chompPage.exitStatus !== null, null, 120000);
        const died = await deaths.page.evaluate(() => JSON.parse(Module.FS.readFile('/tmp/death.json', { encoding: 'utf8' }))
          .objects.find(o => o.tag === 'Player').components.find(c => c.type === 'playerControl').died);
        expect(died === true, 'the shark did not die in this match (the game changed: choose a seed whose careless autopilot dies)');
        return deaths.page.evaluate(() => window.chompVibrations);
      };
      const on = await match();
      expect(on.includes(PlayerDeathBuzzMs), `no vibration at the death (${JSON.stringify(on)})`);
      await deaths.page.evaluate(() => localStorage.setItem('chomp-file:/data/settings.json', '{"sound": false}'));
      const off = await match();
      expect(off.length === 0, `the sound is off, yet the phone vibrated ${JSON.stringify(off)}`);
    } finally {
      await deaths.close();
    }
  });

  if (hasMenu) {
    await check('Back on the menu keeps it with nothing before the page, else leaves as Back does', async () => {
      const p2 = await drive(phone.ctx, await phone.ctx.newPage());
      try {
        const menu = async () => {
          await waitFor(p2.page, () => window.chompPage && chompPage.frames > 0 && chompPage.dump().scene === 'main', null, 30000);
          await p2.page.keyboard.press('Shift');  // a key arms Back as the browser counts it
        };
        // A tab opened on the game: nothing is before it. Only one tab plays: this one takes
        // the store over.
        await p2.page.goto(base + '?seed=3');
        await waitFor(p2.page, () => !document.getElementById('screen').classList.contains('hidden'), null, 10000);
        await p2.page.click('#screen-button');
        await menu();
        await browserBack(p2);
        await nextFrames(p2.page, 10);
        expect(p2.page.url() === base + '?seed=3', `the page left for ${p2.page.url()}`);
        expect((await stateOf(p2.page, d => d.scene)) === 'main', 'the menu went');
        expect(await p2.page.evaluate(() => chompPage.exitStatus === null), 'the program ended');
        // The first tab stopped when this one took over.
        expect((await screenOf(page)).shown, 'the first tab played on');
        // With a page before it, Back leaves for that page.
        await p2.page.goto(base + 'chomp-files.json');
        await p2.page.goto(base + '?seed=3');
        await menu();
        await browserBack(p2);
        await p2.page.waitForURL(/chomp-files\.json$/, { timeout: 10000 });
      } finally {
        await p2.close();
      }
    });
    await check('a program that ended shows a way back into the game', async () => {
      await page.goto(base + '?seed=3&frames=20');
      await waitFor(page, () => window.chompPage && chompPage.exitStatus !== null, null, 30000);
      const sc = await screenOf(page);
      expect(sc.shown && /stopped/.test(sc.title) && sc.button, `no way back: ${JSON.stringify(sc)}`);
      await page.evaluate(() => { window.chompBefore = true; });
      await page.click('#screen-button');
      await waitFor(page, () => !window.chompBefore && window.chompPage && chompPage.frames > 0, null, 60000);
    });
  }

  await check('the store survives a reload', async () => {
    await openGame(page, base + (hasMenu ? '?seed=4' : '?seed=4&scene=game') + '&render-scale=80');
    // The program stands still from the snapshot on, so the snapshot is the last write it made
    // (a match or the menu would otherwise write on until the page goes); then at once, with
    // no wait for the page's other saves, the reload.
    const kept = await page.evaluate(() => { Module.pauseMainLoop(); return chompPage.dump().store; });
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

  await check('the render scale sizes the canvas', async () => {
    const c = await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight, devicePixelRatio]);
    const want = 0.8;
    expect(Math.abs(c[0] - c[2] * c[4] * want) <= 1 && Math.abs(c[1] - c[3] * c[4] * want) <= 1, `canvas ${c}`);
  });

  if (hasShop) {
    // A phone of its own, with coins to spend in its store.
    const shopProfile = newProfile();
    const shopPhone = await launchPhone(shopProfile);
    const sp = shopPhone.page;
    const card = i => `Canvas/ScrollRectPet/Content/ScrollRectFull/Pages/Page0/Card${i}`;
    let bought = null;
    try {
      await seedStore(shopPhone, base, { CoinGame: 1000 });
      await check('Buy takes the coins and keeps the shark through a reload at once', async () => {
        await openGame(sp, base + '?seed=3&scene=Shop');
        await nextFrames(sp, 5);
        await tapOn(shopPhone, card(2) + '/Buy');
        await waitFor(sp, () => ((chompPage.dump().store.UnlockedPlayer2 || {}).int) === 1, null, 10000);
        // Reloaded the moment the purchase shows.
        await sp.reload();
        await openGame(sp, null);
        bought = await storeOf(sp);
        expect(intOf(bought, 'UnlockedPlayer2') === 1 && intOf(bought, 'CoinGame') === 701 && intOf(bought, 'IndexPlayerGame') === 2,
          `after the reload: ${JSON.stringify(bought)}`);
      });
      await check('Select chooses a shark already owned', async () => {
        await nextFrames(sp, 5);
        await tapOn(shopPhone, card(0));
        await waitFor(sp, () => ((chompPage.dump().store.IndexPlayerGame || {}).int) === 0, null, 10000);
      });
      await check('a sideways swipe in the shop moves its pages', async () => {
        // The pages scroll sideways inside a list that scrolls up and down; a sideways swipe
        // hands the scrolling to the pages.
        const views = () => stateOf(sp, d => {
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
        const at = await sp.evaluate(p => chompPage.locate(p), before.path);
        expect(at, 'the carousel is not on screen');
        await drag(shopPhone, [[at.x + 120, at.y], [at.x + 60, at.y], [at.x, at.y], [at.x - 60, at.y], [at.x - 120, at.y]]);
        await nextFrames(sp, 2);
        const after = await views();
        expect(after.outerOn === false, 'the list still scrolls after a sideways swipe');
        expect(after.pagesX < before.pagesX - 0.01, `the pages did not move left (${before.pagesX} -> ${after.pagesX})`);
      });
      await check('Back in the shop goes to the menu', async () => {
        await sp.keyboard.press('Shift');
        await browserBack(shopPhone);
        await waitFor(sp, () => chompPage.dump().scene === 'main', null, 10000);
      });
      await check('a second tab waits with a screen, and takes the store over losing nothing', async () => {
        const second = await drive(shopPhone.ctx, await shopPhone.ctx.newPage());
        try {
          await second.page.goto(base + '?seed=3&scene=Shop');
          await waitFor(second.page, () => !document.getElementById('screen').classList.contains('hidden'), null, 10000);
          const sc = await screenOf(second.page);
          expect(sc.title === 'Chomp is open in another tab' && sc.button, `the second tab shows ${JSON.stringify(sc)}`);
          expect(await second.page.evaluate(() => !window.Module || !Module.calledRun), 'the second tab started a program');
          if (shots) writeFileSync(join(shots, 'other-tab.png'), await second.page.screenshot({ scale: 'css' }));
          // The first tab writes (the shark chosen), and the second takes over the moment it
          // shows. (Were the first tab to close or reload, the second would start by itself.)
          await tapOn(shopPhone, 'Canvas/Menu/Shop');
          await waitFor(sp, () => chompPage.dump().scene === 'Shop', null, 10000);
          await nextFrames(sp, 5);
          await tapOn(shopPhone, card(1));
          await waitFor(sp, () => ((chompPage.dump().store.IndexPlayerGame || {}).int) === 1, null, 10000);
          await second.page.click('#screen-button');
          await openGame(second.page, null);
          const took = await storeOf(second.page);
          expect(intOf(took, 'IndexPlayerGame') === 1 && intOf(took, 'UnlockedPlayer2') === 1 && intOf(took, 'CoinGame') === 701,
            `the second tab lost a write: ${JSON.stringify(took)}`);
          const first = await screenOf(sp);
          expect(first.shown && /another tab/.test(first.title), `the first tab says ${JSON.stringify(first)}`);
          const f0 = await sp.evaluate(() => chompPage.frames);
          await nextFrames(second.page, 10);
          expect(await sp.evaluate(() => chompPage.frames) === f0, 'the first tab plays on');
          // The second writes, and the first takes the store back.
          await nextFrames(second.page, 5);
          await tapOn(second, card(0));
          await waitFor(second.page, () => ((chompPage.dump().store.IndexPlayerGame || {}).int) === 0, null, 10000);
          await sp.click('#screen-button');
          await openGame(sp, null);
          expect(intOf(await storeOf(sp), 'IndexPlayerGame') === 0, 'the first tab lost the second one\'s write');
          expect((await screenOf(second.page)).shown, 'the second tab plays on');
        } finally {
          await second.close();
        }
      });
    } finally {
      await shopPhone.close();
    }
    await check('the store survives the browser restarting on the same profile', async () => {
      const again = await launchPhone(shopProfile);
      try {
        await openGame(again.page, base + '?seed=3&scene=Shop');
        const st = await storeOf(again.page);
        expect(intOf(st, 'UnlockedPlayer2') === 1 && intOf(st, 'CoinGame') === 701 && intOf(st, 'IndexPlayerGame') === 0,
          `after the restart: ${JSON.stringify(st)}`);
      } finally {
        await again.close();
      }
    });
  }

  await check('the loading bar moves while a slow link loads', async () => {
    // A first visit on a 1.6 Mbit/s link takes some seconds: the bar shows it going, in steps.
    const slow = await launchPhone(newProfile());
    try {
      await slow.cdp.send('Network.enable');
      await slow.cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 40, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.5e6 / 8 });
      await slow.page.goto(base + '?seed=3', { waitUntil: 'commit' });
      await waitFor(slow.page, () => {
        const fill = document.getElementById('fill'), box = document.getElementById('loading');
        if (!fill || !box || box.classList.contains('hidden')) return false;
        const w = parseFloat(fill.style.width);
        window.chompWidths = window.chompWidths || new Set();
        if (w > 0 && w < 100) window.chompWidths.add(w);
        return window.chompWidths.size >= 4;
      }, null, 20000).catch(async () => {
        throw new Error(`the bar stood at ${JSON.stringify(await slow.page.evaluate(() => [...(window.chompWidths || [])]))}`);
      });
    } finally {
      await slow.close();
    }
  });

  await check('sound starts after a real touch, and only then', async () => {
    // A fresh phone read only through peek: the driver grants the page no user activation.
    const quiet = await launchPhone(newProfile());
    try {
      await quiet.page.goto(base + (hasMenu ? '?seed=3&scene=main' : '?seed=3&scene=game'));
      await waitPeek(quiet, 'window.chompPage && chompPage.frames > 10 && !!(Module.SDL2 && Module.SDL2.audioContext)', 60000, 'the first frames');
      const untouched = await peek(quiet, 'Module.SDL2.audioContext.state');
      expect(untouched !== 'running', `the sound ran before any touch (${untouched})`);
      await quietTap(quiet, 20, 20);
      await waitPeek(quiet, 'Module.SDL2.audioContext.state === "running"', 10000, 'the sound to start after a touch');
    } finally {
      await quiet.close();
    }
  });

  await check('a browser that refuses storage still plays, and says so once', async () => {
    const refusing = await phone.ctx.newPage();
    const scene = hasMenu ? 'main' : 'game';
    const lines = [];
    refusing.on('console', m => lines.push(m.text()));
    // As in a private window with no quota: opening the database fails, and so does
    // every write to localStorage.
    await refusing.addInitScript(() => {
      indexedDB.open = function () {
        const req = {};
        setTimeout(() => req.onerror && req.onerror.call(req, { preventDefault() {} }));
        Object.defineProperty(req, 'error', { value: new DOMException('refused', 'QuotaExceededError') });
        return req;
      };
      Storage.prototype.setItem = function () { throw new DOMException('refused', 'QuotaExceededError'); };
    });
    // This profile's other tab has given up its store: this one takes it.
    await refusing.goto(base + `?seed=3&scene=${scene}`);
    await refusing.waitForFunction(() => !document.getElementById('screen').classList.contains('hidden') || (window.chompPage && chompPage.frames > 0), null, { timeout: 10000 });
    if (await refusing.evaluate(() => !document.getElementById('screen').classList.contains('hidden'))) await refusing.click('#screen-button');
    await openGame(refusing, null);
    await nextFrames(refusing, 5);
    const said = lines.filter(l => /store: .*progress will not be kept/.test(l));
    await refusing.close();
    expect(said.length === 1, `wanted one line on the store, got ${JSON.stringify(said)}`);
  });
} finally {
  await phone.close();
  server.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true });
}
console.log(`browser test at 360x640, 3x: ${((Date.now() - started) / 1000).toFixed(1)} s`);
finish();
