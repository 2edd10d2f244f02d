// The browser build's page in the machine's own headless Chromium, at a phone's size and at a desktop's: the title
// is drawn, touches land where the finger is, the bot plays, a purchase survives a reload, the tab being hidden
// pauses a run, the back gesture is the game's back key, a refused storage is one notice, and the installed
// service worker serves the page with the server gone.
//
//   SNOWLANE_WEB_DIR   the built page (default: build-web at the top of the repository)
//   SNOWLANE_SHOTS     a folder to write the pictures of the page into (none by default)
//   CHROMIUM           the browser (default: chromium on the PATH, else /usr/bin/chromium)
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

import { StaticServer } from './static_server.mjs';
import { Layout, pixelAt, looksLike, differs } from './screen.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.env.SNOWLANE_WEB_DIR ?? path.join(here, '..', '..', 'build-web'));
const shotsDir = process.env.SNOWLANE_SHOTS ? path.resolve(process.env.SNOWLANE_SHOTS) : null;

function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim() || '/usr/bin/chromium';
  } catch {
    return '/usr/bin/chromium';
  }
}

// The places of the title's and the store's buttons, in the game's virtual units (720 x 1280, origin at the centre,
// y up), and the colours they are drawn in.
const PLAY = { x: 0, y: 40 };
const STORE = { x: 0, y: -90 };
const UNLOCK_ALL = { x: 0, y: -240 };
const SKIP = { x: 280, y: 450 };
const GREEN_BUTTON = { r: 70, g: 170, b: 80 };
const BLUE_BUTTON = { r: 50, g: 120, b: 200 };

const SIZES = [
  { name: 'phone 390 x 844 at 3', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'desktop 1280 x 800 at 1', width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: true },
];

const PREFS = '/saves/snowlane/prefs.json';
const TRACE = '/tmp/snowlane-trace.jsonl';

let server;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `no built page in ${webDir}: run make web first`);
  server = new StaticServer(webDir);
  await server.start();
});

after(async () => {
  await server?.stop();
});

async function launch(profile) {
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profile, args });
}

/// Opens the page at `query` and waits until the title is on the screen; returns the page and the time it took.
async function openTitle(browser, size, query = '') {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  page.log = log;
  await page.emulate({ viewport: size, userAgent: await browser.userAgent() });
  await page.goto(server.url + query, { waitUntil: 'load' });
  const titleMs = await waitForTitle(page, size);
  return { page, titleMs };
}

async function layoutOf(page, size) {
  const box = await page.$eval('#canvas', (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, backing: [c.width, c.height] };
  });
  return new Layout(box, size.deviceScaleFactor);
}

/// The colours of the screen at virtual points, from one small screenshot around them.
async function colours(page, size, points) {
  const layout = await layoutOf(page, size);
  const css = points.map((p) => layout.cssPoint(p));
  const margin = 3;
  const left = Math.floor(Math.min(...css.map((p) => p.x)) - margin);
  const top = Math.floor(Math.min(...css.map((p) => p.y)) - margin);
  const clip = {
    x: left, y: top,
    width: Math.ceil(Math.max(...css.map((p) => p.x)) + margin) - left,
    height: Math.ceil(Math.max(...css.map((p) => p.y)) + margin) - top,
  };
  const shot = await page.screenshot({ type: 'png', clip, captureBeyondViewport: false });
  const k = size.deviceScaleFactor;
  return css.map((p) => pixelAt(shot, { x: Math.round((p.x - left) * k), y: Math.round((p.y - top) * k) }));
}

/// Waits for the title's two buttons in their colours; the milliseconds from navigation to the frame seen.
async function waitForTitle(page, size, timeoutMs = 20000) {
  const start = Date.now();
  for (;;) {
    const [play, store] = await colours(page, size, [PLAY, STORE]);
    if (looksLike(play, GREEN_BUTTON) && looksLike(store, BLUE_BUTTON)) {
      return page.evaluate(() => performance.now());
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error('the title did not come up; the page said:\n' + page.log.join('\n'));
    }
    await new Promise((r) => setTimeout(r, 10));
  }
}

async function touch(page, size, at) {
  const layout = await layoutOf(page, size);
  const p = layout.cssPoint(at);
  await page.touchscreen.tap(p.x, p.y);
}

async function readFile(page, file) {
  return page.evaluate((f) => {
    Module.snowlanePage.flushFiles();
    try {
      return FS.readFile(f, { encoding: 'utf8' });
    } catch {
      return null;
    }
  }, file);
}

async function navigations(page) {
  const trace = (await readFile(page, TRACE)) ?? '';
  return trace.split('\n').filter((l) => l.includes('"ev":"nav"')).map((l) => JSON.parse(l));
}

/// Hides or shows the tab as far as the page can tell, as switching tabs or apps does.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function waitFor(what, check, timeoutMs = 15000) {
  const start = Date.now();
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() - start > timeoutMs) {
      throw new Error('timed out waiting for ' + what);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function shoot(page, name) {
  if (shotsDir) {
    fs.mkdirSync(shotsDir, { recursive: true });
    await page.screenshot({ path: path.join(shotsDir, name + '.png') });
  }
}

const figures = [];

test('the first visit downloads at most 2.5 MB gzipped: every file the offline copy lists', () => {
  const worker = fs.readFileSync(path.join(webDir, 'service-worker.js'), 'utf8');
  const listed = [...worker.matchAll(/'\.\/([^']+)'/g)].map((m) => m[1]);
  assert.ok(listed.includes('index.wasm') && listed.includes('index.data'), 'the worker lists the game itself');
  let total = 0;
  const parts = [];
  for (const file of listed) {
    const bytes = zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), { level: 9 }).length;
    total += bytes;
    parts.push(`${file} ${(bytes / 1024).toFixed(0)} KiB`);
  }
  figures.push(`first visit ${(total / 1e6).toFixed(2)} MB gzipped (${parts.join(', ')})`);
  assert.ok(total <= 2.5e6, `${total} bytes gzipped`);
});

for (const size of SIZES) {
  describe(size.name, () => {
    let browser;
    let profile;

    before(async () => {
      profile = fs.mkdtempSync(path.join(os.tmpdir(), 'snowlane-chromium-'));
      browser = await launch(profile);
    });

    after(async () => {
      await browser?.close();
      fs.rmSync(profile, { recursive: true, force: true });
    });

    test('the canvas is the largest 9:16 box, centred, its backing store at the device pixels', async () => {
      const { page, titleMs } = await openTitle(browser, size);
      figures.push(`${size.name}: title on screen ${titleMs.toFixed(0)} ms after navigation`);
      const layout = await layoutOf(page, size);
      const expectedWidth = Math.min(size.width, (size.height * 9) / 16);
      assert.ok(Math.abs(layout.box.width - expectedWidth) <= 1, `width ${layout.box.width}, not ${expectedWidth}`);
      assert.ok(Math.abs(layout.box.height - (expectedWidth * 16) / 9) <= 1, `height ${layout.box.height}`);
      assert.ok(Math.abs(layout.box.left - (size.width - layout.box.width) / 2) <= 1, 'centred across');
      assert.ok(Math.abs(layout.box.top - (size.height - layout.box.height) / 2) <= 1, 'centred down');
      const [bw, bh] = layout.box.backing;
      assert.ok(Math.abs(bw - layout.box.width * size.deviceScaleFactor) <= 2, `backing width ${bw}`);
      assert.ok(Math.abs(bh - layout.box.height * size.deviceScaleFactor) <= 2, `backing height ${bh}`);
      const page_ = await page.evaluate(() => ({
        scrollable: document.scrollingElement.scrollHeight > innerHeight || document.scrollingElement.scrollWidth > innerWidth,
        touchAction: getComputedStyle(document.body).touchAction,
        userSelect: getComputedStyle(document.body).userSelect,
        viewport: document.querySelector('meta[name=viewport]').content,
      }));
      assert.equal(page_.scrollable, false, 'nothing to scroll');
      assert.equal(page_.touchAction, 'none');
      assert.equal(page_.userSelect, 'none');
      assert.match(page_.viewport, /user-scalable=no/);
      await shoot(page, `title-${size.width}x${size.height}@${size.deviceScaleFactor}`);
      await page.close();
    });

    test('a touch on Play starts the intro, and one on Store opens the store', async () => {
      for (const [button, screen] of [[PLAY, 'Cinimatics'], [STORE, 'StoreScene']]) {
        const { page } = await openTitle(browser, size, `?trace=${TRACE}`);
        const [before] = await colours(page, size, [button]);
        await touch(page, size, button);
        const pushed = await waitFor(`${screen} on the screen stack`, async () =>
          (await navigations(page)).find((n) => n.op === 'push' && n.stack.at(-1) === screen));
        assert.ok(pushed);
        await waitFor('the screen to change', async () => differs(before, (await colours(page, size, [button]))[0]));
        await shoot(page, `${screen}-${size.width}x${size.height}@${size.deviceScaleFactor}`);
        await page.close();
      }
    });

    test('a purchase in the store survives a reload made right after it', async () => {
      const { page } = await openTitle(browser, size, `?trace=${TRACE}`);
      await touch(page, size, STORE);
      await waitFor('the store', async () => (await navigations(page)).at(-1)?.stack.at(-1) === 'StoreScene');
      await waitFor('the unlock saved', async () => {
        // The store's buttons slide in: touched until the unlock is in the preferences.
        await touch(page, size, UNLOCK_ALL);
        return JSON.parse((await readFile(page, PREFS)) ?? '{}').UnlockAll === 1;
      });
      // No waiting for the page to be hidden or left: the save was written through as it was made.
      await page.reload({ waitUntil: 'load' });
      await waitForTitle(page, size);
      const prefs = JSON.parse((await readFile(page, PREFS)) ?? '{}');
      assert.equal(prefs.UnlockAll, 1, 'the unlock came back from the browser storage');
      await page.close();
    });

    test('the bot plays 1,200 frames', async () => {
      const { page } = await openTitle(browser, size, `?autoplay&frames=1200&trace=${TRACE}`);
      const frames = await waitFor('1,200 frames', async () => {
        const trace = (await readFile(page, TRACE)) ?? '';
        return trace.includes('"ev":"end"') ? trace : null;
      }, 120000);
      const lines = frames.trim().split('\n').map((l) => JSON.parse(l));
      assert.ok(lines.some((l) => l.ev === 'nav' && l.stack.includes('MainMenuScene')), 'the bot reached a run');
      assert.ok(lines.at(-1).frame >= 1199, `the session ended at frame ${lines.at(-1).frame}`);
      await page.close();
    });

    test('hiding the tab pauses a run as leaving the window does on the desktop', async () => {
      const { page } = await openTitle(browser, size, `?trace=${TRACE}`);
      await touch(page, size, PLAY);
      await waitFor('the intro', async () => (await navigations(page)).some((n) => n.stack.at(-1) === 'Cinimatics'));
      // The intro's skip button comes in with it: touched until the run is on.
      await waitFor('the run', async () => {
        if ((await navigations(page)).some((n) => n.stack.at(-1) === 'MainMenuScene')) {
          return true;
        }
        await touch(page, size, SKIP);
        return false;
      });
      const clicks = async () => ((await readFile(page, TRACE)) ?? '').split('\n')
        .filter((l) => l.includes('"ev":"click"') && l.includes('PauseButton')).length;
      assert.equal(await clicks(), 0, 'not paused yet');
      await setHidden(page, true);
      await new Promise((r) => setTimeout(r, 300));
      await setHidden(page, false);
      await waitFor('the pause', async () => (await clicks()) === 1);
      await shoot(page, `paused-${size.width}x${size.height}@${size.deviceScaleFactor}`);
      await page.close();
    });

    test('the back gesture is the game\'s back key and never leaves the page', async () => {
      const { page } = await openTitle(browser, size, `?trace=${TRACE}`);
      const url = page.url();
      for (let round = 0; round < 2; round++) {
        await touch(page, size, STORE);
        await waitFor('the store', async () => (await navigations(page)).at(-1)?.stack.at(-1) === 'StoreScene');
        await page.goBack();
        await waitFor('back to the title', async () => (await navigations(page)).at(-1).stack.at(-1) === 'StartScene');
        assert.equal(page.url(), url, 'still on the game');
        await waitForTitle(page, size);
      }
      await page.close();
    });

    test('a storage the browser refuses is one notice, and play goes on with saves in memory', async () => {
      const page = await browser.newPage();
      await page.emulate({ viewport: size, userAgent: await browser.userAgent() });
      await page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
      });
      page.log = [];
      await page.goto(server.url, { waitUntil: 'load' });
      await waitForTitle(page, size);
      const notice = await page.$eval('#notice', (n) => ({ hidden: n.hidden, text: n.textContent }));
      assert.equal(notice.hidden, false);
      assert.match(notice.text, /keeps no saves/);
      await touch(page, size, STORE);
      await waitFor('the unlock kept in memory', async () => {
        await touch(page, size, UNLOCK_ALL);
        return JSON.parse((await readFile(page, PREFS)) ?? '{}').UnlockAll === 1;
      });
      assert.equal(await page.evaluate(() => Module.snowlanePage.storage.failed), 0, 'no write tried after the refusal');
      await page.close();
    });

    test('the installed service worker serves the page with the server stopped', async () => {
      const { page } = await openTitle(browser, size);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await waitFor('every file in the offline copy', () => page.evaluate(async () => {
        const names = await caches.keys();
        return names.some((n) => n.startsWith('snowlane-'));
      }));
      await server.stop();
      try {
        await page.reload({ waitUntil: 'load' });
        await waitForTitle(page, size);
      } finally {
        await server.start();
      }
      await page.close();
    });
  });
}

after(() => {
  for (const line of figures) {
    console.log('figure: ' + line);
  }
});
