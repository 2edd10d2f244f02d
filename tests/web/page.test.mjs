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

// Places on the title's, the store's and the run's buttons, in the game's virtual units (720 x 1280, origin at the
// centre, y up), beside their labels, and the colours they are drawn in there.
const PLAY = { x: -140, y: 40 };
const STORE = { x: -140, y: -90 };
const UNLOCK_ALL = { x: 0, y: -240 };
const SETTINGS = { x: -240, y: -255 };
const RATE_US = { x: -80, y: -255 };
const RATE = { x: -140, y: -80 };
const SKIP = { x: 280, y: 450 };
const RESUME = { x: 150, y: 90 };
const RESTART = { x: 150, y: -60 };
const GREEN_BUTTON = { r: 84, g: 192, b: 100 };
const BLUE_BUTTON = { r: 57, g: 148, b: 229 };

const SIZES = [
  { name: 'phone 390 x 844 at 3', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'desktop 1280 x 800 at 1', width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: true },
];

const PREFS = '/saves/snowlane/prefs.json';

// The game's screens as the page's frame probe reports them (the game's own numbers for them).
const SCREEN = { run: 0, title: 5, store: 6, settings: 7, rateUs: 8, intro: 9 };

/// Follows the game's frames from the page's first script on: the screen each frame showed, and how many there were.
async function followFrames(page) {
  await page.evaluateOnNewDocument(() => {
    globalThis.snowlaneProbe = {
      frames: 0,
      screens: [],
      frame(screen) {
        this.frames++;
        if (this.screens.at(-1) !== screen) {
          this.screens.push(screen);
        }
      },
    };
  });
}

async function screens(page) {
  return page.evaluate(() => globalThis.snowlaneProbe?.screens ?? []);
}

async function onScreen(page, screen) {
  return (await screens(page)).at(-1) === screen;
}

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
    '--disable-quic',
    // Nothing beyond the test's own server: the store page a button opens is named, never fetched.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  ];
  if (process.getuid?.() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profile, args });
}

/// Opens the page at `query` and waits until the title is on the screen; returns the page and the time it took.
async function openTitle(browser, size, query = '', mutedUntilTouched = false, waitTitle = true) {
  const page = await browser.newPage();
  await followFrames(page);
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  page.log = log;
  await page.emulate({ viewport: size, userAgent: await browser.userAgent() });
  if (mutedUntilTouched) {
    // A phone's browser keeps sound off until the first touch; headless Chromium lets it play at once, so its
    // audio starts held here, as a phone's would, and only the page can start it.
    await page.evaluateOnNewDocument(() => {
      const Base = window.AudioContext;
      window.AudioContext = class extends Base {
        constructor(...args) {
          super(...args);
          this.suspend();
        }
      };
    });
  }
  await page.goto(server.url + query, { waitUntil: 'load' });
  const titleMs = waitTitle ? await waitForTitle(page, size) : null;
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

/// Opens the store from the title and touches "Unlock all" until the unlock is in the preferences (the store's
/// buttons slide in, so the first touches may miss).
async function unlockAllInTheStore(page, size, what = 'the unlock saved') {
  await touch(page, size, STORE);
  await waitFor('the store', () => onScreen(page, SCREEN.store));
  await waitFor(what, async () => {
    await touch(page, size, UNLOCK_ALL);
    return JSON.parse((await readFile(page, PREFS)) ?? '{}').UnlockAll === 1;
  });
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

    test('a touch on Play starts the intro and the sound, and one on Store opens the store', async () => {
      for (const [button, screen] of [[PLAY, SCREEN.intro], [STORE, SCREEN.store]]) {
        const { page } = await openTitle(browser, size, '', true);
        const [before] = await colours(page, size, [button]);
        const sound = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
        assert.equal(await sound(), 'suspended', 'no sound before the first touch');
        await touch(page, size, button);
        await waitFor('the sound to start with the touch', async () => (await sound()) === 'running');
        await waitFor(`screen ${screen}`, () => onScreen(page, screen));
        assert.deepEqual(await screens(page), [SCREEN.title, screen], 'straight from the title');
        await waitFor('the picture to change', async () => differs(before, (await colours(page, size, [button]))[0]));
        await shoot(page, `${screen === SCREEN.intro ? 'intro' : 'store'}-${size.width}x${size.height}@${size.deviceScaleFactor}`);
        await page.close();
      }
    });

    test('a purchase in the store survives a reload made right after it', async () => {
      const { page } = await openTitle(browser, size);
      await unlockAllInTheStore(page, size);
      // No waiting for the page to be hidden or left: the save was written through as it was made.
      await page.reload({ waitUntil: 'load' });
      await waitForTitle(page, size);
      const prefs = JSON.parse((await readFile(page, PREFS)) ?? '{}');
      assert.equal(prefs.UnlockAll, 1, 'the unlock came back from the browser storage');
      await page.close();
    });

    test('a save whose database write the reload cut off comes back from the journal', async () => {
      const { page } = await openTitle(browser, size);
      // The database never gets this visit's saves, as when the page goes before its write has finished.
      await page.evaluate(() => {
        const sync = FS.syncfs.bind(FS);
        FS.syncfs = (populate, done) => (populate ? sync(populate, done) : undefined);
      });
      await unlockAllInTheStore(page, size);
      await page.reload({ waitUntil: 'load' });
      await waitForTitle(page, size);
      assert.equal(JSON.parse((await readFile(page, PREFS)) ?? '{}').UnlockAll, 1, 'the journal kept it');
      await waitFor('the journal settled into the database', () => page.evaluate(() =>
        Object.keys(localStorage).every((k) => !k.startsWith('snowlane-journal:'))));
      await page.close();
    });

    test('the bot plays 1,200 frames', async () => {
      // The bot may be on its way before the title's last picture is made: no waiting for the title here.
      const { page } = await openTitle(browser, size, '?autoplay&frames=1200', false, false);
      // However slowly a loaded machine draws them, the frames must keep coming until the game stops at its limit;
      // half a minute without one is a stop, wherever it happens.
      let frames = 0;
      let lastChange = Date.now();
      for (;;) {
        await new Promise((r) => setTimeout(r, 500));
        const now = await page.evaluate(() => snowlaneProbe.frames);
        if (now !== frames) {
          frames = now;
          lastChange = Date.now();
        } else if (frames >= 1199) {
          break; // no frame came after the limit
        }
        assert.ok(Date.now() - lastChange < 30000, `the game stopped at frame ${frames}`);
      }
      // The frame that reaches the limit ends the loop before it is reported: 1,200 played, 1,199 told.
      assert.ok([1199, 1200].includes(await page.evaluate(() => snowlaneProbe.frames)), `${frames} frames`);
      assert.ok((await screens(page)).includes(SCREEN.run), 'the bot reached a run');
      await page.close();
    });

    test('hiding the tab pauses a run as leaving the window does on the desktop', async () => {
      const { page } = await openTitle(browser, size);
      await touch(page, size, PLAY);
      await waitFor('the intro', () => onScreen(page, SCREEN.intro));
      // The intro's skip button comes in with it: touched until the run is on.
      await waitFor('the run', async () => {
        if (await onScreen(page, SCREEN.run)) {
          return true;
        }
        await touch(page, size, SKIP);
        return false;
      });
      const paused = async () => {
        const [resume, restart] = await colours(page, size, [RESUME, RESTART]);
        return looksLike(resume, GREEN_BUTTON) && looksLike(restart, BLUE_BUTTON);
      };
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await paused(), false, 'running before');
      await setHidden(page, true);
      await new Promise((r) => setTimeout(r, 200));
      await setHidden(page, false);
      await waitFor('the pause panel', paused);
      await shoot(page, `paused-${size.width}x${size.height}@${size.deviceScaleFactor}`);
      await touch(page, size, RESUME);
      await waitFor('the run again', async () => !(await paused()));
      await page.close();
    });

    test('the back gesture is the game\'s back key and never leaves the page', async () => {
      const { page } = await openTitle(browser, size);
      const url = page.url();
      // The settings go back to the title on the back key (the store only on its own Back button).
      for (let round = 0; round < 2; round++) {
        await touch(page, size, SETTINGS);
        await waitFor('the settings', () => onScreen(page, SCREEN.settings));
        await page.goBack();
        await waitFor('back to the title', () => onScreen(page, SCREEN.title));
        assert.equal(page.url(), url, 'still on the game');
        await waitForTitle(page, size);
      }
      await page.close();
    });

    test('the rate-us button opens the store page in a new tab, leaving the game where it is', async () => {
      const { page } = await openTitle(browser, size);
      const opened = new Promise((resolve) => {
        browser.on('targetcreated', (target) => {
          if (target.url().startsWith('https://example.org/')) {
            resolve(target);
          }
        });
      });
      await touch(page, size, RATE_US);
      await waitFor('the rate-us panel', () => onScreen(page, SCREEN.rateUs));
      await waitFor('the store page', async () => {
        await touch(page, size, RATE);
        return Promise.race([opened, new Promise((r) => setTimeout(() => r(null), 500))]);
      });
      const tab = await opened;
      assert.equal(tab.url(), 'https://example.org/snowlane');
      assert.equal(page.url().startsWith(server.url), true, 'the game stays in its own tab');
      (await tab.page())?.close();
      await page.close();
    });

    test('the share fallback downloads the picture and copies the link; online follows the browser', async () => {
      const { page } = await openTitle(browser, size);
      const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'snowlane-downloads-'));
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
        ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await page.bringToFront();
      await page.evaluate(() => {
        // A picture as the game's share button writes it: the frame as a PNG in the cache folder.
        FS.mkdirTree('/tmp/share');
        FS.writeFile('/tmp/share/shared img.png', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
        Module.snowlanePage.downloadFile('/tmp/share/shared img.png');
        Module.snowlanePage.copyText('https://example.org/snowlane');
      });
      await waitFor('the download', () => fs.existsSync(path.join(downloads, 'shared img.png')));
      assert.equal(fs.readFileSync(path.join(downloads, 'shared img.png')).length, 8);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'https://example.org/snowlane');
      fs.rmSync(downloads, { recursive: true, force: true });

      assert.equal(await page.evaluate(() => Module.snowlanePage.online()), true);
      await page.setOfflineMode(true);
      await waitFor('offline', async () => !(await page.evaluate(() => Module.snowlanePage.online())));
      await page.setOfflineMode(false);
      await waitFor('online again', () => page.evaluate(() => Module.snowlanePage.online()));
      await page.close();
    });

    test('a storage the browser refuses is one notice, and play goes on with saves in memory', async () => {
      const page = await browser.newPage();
      await followFrames(page);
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
      await unlockAllInTheStore(page, size, 'the unlock kept in memory');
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
