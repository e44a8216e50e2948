// A match played by touch in one browser, shared as a link, opened in a second browser (a
// profile of its own), where the replay ends with the same score; then the link's race, its
// ghost beside the player. Run by ./run-tests after the build:
//   node tools/web/share-test.mjs [--dir build-web] [--shots DIR]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchPhone, openGame, drag, tap, nextFrames, stateOf, freePort, checks, expect } from './phone.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const argv = process.argv.slice(2);
const opt = (name, def) => { const i = argv.indexOf(name); return i >= 0 ? argv[i + 1] : def; };
const dir = resolve(opt('--dir', join(here, '../../build-web')));
const shots = opt('--shots', '');
if (shots) mkdirSync(shots, { recursive: true });

const { check, finish } = checks();
const waitFor = (page, fn, arg, timeout = 30000) => page.waitForFunction(fn, arg, { timeout, polling: 100 });
const gm = d => { for (const o of d.objects) for (const c of o.components) if (c.type === 'gameManage') return c; return null; };
const scoreOf = page => stateOf(page, d => {
  const p = d.objects.find(o => o.tag === 'Player');
  const c = p && p.components.find(x => x.type === 'playerControl');
  return c ? c.score : null;
});
const positionOf = page => stateOf(page, d => d.objects.find(o => o.tag === 'Player').position);
const over = page => page.evaluate(`(${gm.toString()})(chompPage.dump())`).then(g => !!(g && g.isEndGame));
async function tapOn(phone, path) {
  const at = await phone.page.evaluate(p => chompPage.locate(p), path);
  expect(at, `${path} is not on screen`);
  await tap(phone, at.x, at.y);
}

const port = await freePort(18090, 18099);
const server = await serve({ dir, port });
const base = `http://127.0.0.1:${port}/`;
const profiles = [];
const newProfile = () => { const p = mkdtempSync(join(tmpdir(), 'chomp-share-test-')); profiles.push(p); return p; };
const started = Date.now();
let a = null, b = null;
try {
  a = await launchPhone(newProfile());
  await a.ctx.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base.slice(0, -1) });
  let link = '', score = -1, at = null;
  await check('a match played by touch is shared as a link, copied with "Link copied"', async () => {
    await openGame(a.page, base + '?seed=4&render-scale=50&scene=game');
    // Steering about until the clock runs out: drags from the lower screen, where the
    // joystick is, in turn up, right, down and left.
    const ways = [[0, -1], [1, 0], [0, 1], [-1, 0]];
    for (let i = 0; !(await over(a.page)); ++i) {
      const [dx, dy] = ways[i % 4];
      await drag(a, [0, 1, 2, 3, 4].map(k => [180 + dx * 25 * k, 520 + dy * 25 * k]), { hold: true });
      await nextFrames(a.page, 40);
      await a.touch('touchEnd', []);
      expect(Date.now() - started < 120000, 'the match did not end');
    }
    const touches = await a.page.evaluate(() => chompPage.touches);
    expect(touches >= 2, `${touches} touches were counted`);
    await waitFor(a.page, () => { const o = chompPage.dump().objects.find(x => x.path === 'Canvas/GameOverUI/Panel/Share'); return o && o.activeInHierarchy; });
    score = await scoreOf(a.page);
    at = await positionOf(a.page);
    await tapOn(a, 'Canvas/GameOverUI/Panel/Share');
    await waitFor(a.page, () => chompPage.lastShare !== '' && !document.getElementById('toast').classList.contains('hidden'));
    link = await a.page.evaluate(() => chompPage.lastShare);
    expect(link.startsWith(base + '#replay='), `the link is ${link.slice(0, 80)}`);
    expect(await a.page.evaluate(() => document.getElementById('toast').textContent) === 'Link copied', 'no "Link copied"');
    expect(await a.page.evaluate(() => navigator.clipboard.readText()) === link, 'the clipboard holds another text');
    console.log(`     score ${score}, a link of ${link.length} characters`);
  });

  b = await launchPhone(newProfile());
  await check('the link opened in a second browser replays to the same score', async () => {
    expect(link, 'no link');
    await openGame(b.page, link).catch(e => { throw new Error(`${e.message}; the log: ${b.log.slice(-6).join(' | ')}`); });
    // Twice the speed (the replay's Right), to keep the test short.
    await b.page.keyboard.press('ArrowRight');
    await waitFor(b.page, () => chompPage.raceOffered, null, 90000);
    const got = await scoreOf(b.page), where = await positionOf(b.page);
    expect(got === score, `the replay ended with ${got}, the match with ${score}`);
    // Where the shark ended, too: a replay that went another way ends elsewhere.
    expect(where.every((v, i) => Math.abs(v - at[i]) < 1e-3), `the replay's shark ended at ${where}, the match's at ${at}`);
    expect(!b.log.some(l => /the replay ended differently/.test(l)), 'the replay says it ended differently');
  });

  await check('its race sets the ghost beside the player, on the board and in the world', async () => {
    await b.page.click('#screen-button');
    await b.page.waitForURL(/\?ghost#replay=/);
    await openGame(b.page, null);
    await waitFor(b.page, () => { const o = chompPage.dump().objects.find(x => x.path === 'Ghost'); return o && o.activeInHierarchy; });
    // Away from where the ghost goes, so both are seen.
    await drag(b, [[180, 520], [150, 500], [120, 480]], { hold: true });
    await nextFrames(b.page, 90);
    await b.touch('touchEnd', []);
    const rows = await stateOf(b.page, d => d.objects.filter(o => o.components.some(c => c.type === 'Text' && /^Ghost$|\(ghost\)$/.test(c.text))).length);
    expect(rows >= 1, 'no ghost row on the board');
    if (shots) writeFileSync(join(shots, 'race-from-link.png'), await b.page.screenshot({ scale: 'css' }));
  });
} finally {
  if (a) await a.close();
  if (b) await b.close();
  server.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true });
}
console.log(`share test at 360x640, 3x: ${((Date.now() - started) / 1000).toFixed(1)} s`);
finish();
