// Measures the browser build in the machine's headless Chromium: the time from navigation to the title, and the
// frame times of a bot session (every interval between animation frames, and where the game's screens change).
//
//   node tests/web/frames.mjs [--dir build-web] [--frames 2000] [--size 390x844x1] [--query autoplay&seed=1]
//                             [--shot FILE] [--json FILE]
//
// Without the bot (--query seed=1) the title stays up, and title_complete_ms tells when its last picture was in.
//
// The page is served from this process on 127.0.0.1 only. The browser gets a fresh profile in a temporary folder;
// nothing is downloaded. Exits 1 when a goal is missed: the worst frame over 50 ms, or a frame over 33 ms later
// than the first second of its screen.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const dir = path.resolve(option('--dir', 'build-web'));
const frames = Number(option('--frames', '2000'));
// WIDTHxHEIGHTxRATIO: CSS pixels and the device pixel ratio (the canvas is drawn at the device's pixels).
const [width, height, ratio] = option('--size', '390x844x1').split('x').map(Number);
const shot = option('--shot', '');
const jsonOut = option('--json', '');
const query = option('--query', 'autoplay&seed=1');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
    '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
    '.svg': 'image/svg+xml', '.css': 'text/css',
};

// A plain static server: only files under `dir`, no listings.
function serve(root) {
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://127.0.0.1');
        const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
        const target = file.endsWith(path.sep) ? path.join(file, 'index.html') : file;
        if (!target.startsWith(root) || !fs.existsSync(target) || !fs.statSync(target).isFile()) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, { 'Content-Type': types[path.extname(target)] || 'application/octet-stream' });
        fs.createReadStream(target).pipe(res);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function percentile(sorted, p) {
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : 0;
}

const server = await serve(dir);
const address = `http://127.0.0.1:${server.address().port}/`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'snowlane-chromium-'));
const flags = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
    '--autoplay-policy=no-user-gesture-required',
];
if (process.getuid && process.getuid() === 0) {
    flags.push('--no-sandbox'); // the sandbox cannot start as root
}
const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile, args: flags,
    defaultViewport: { width, height, deviceScaleFactor: ratio, isMobile: ratio > 1, hasTouch: ratio > 1 },
});
let result;
try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.evaluateOnNewDocument((wanted) => {
        // Every animation frame's time, and each game frame's screen and missing pictures.
        const probe = { ticks: [], screens: [], work: [], firstFrame: -1, titleComplete: -1, done: false };
        globalThis.snowlaneProbe = probe;
        probe.frame = (state, missed, workMs) => {
            const now = performance.now();
            probe.work.push({ t: now, ms: workMs, state, missed });
            if (probe.firstFrame < 0) {
                probe.firstFrame = now;
                probe.title = state;
            }
            if (probe.titleComplete < 0 && state === probe.title && missed === 0) {
                probe.titleComplete = now;
            }
            const last = probe.screens[probe.screens.length - 1];
            if (!last || last.state !== state) {
                probe.screens.push({ state, t: now });
            }
        };
        const tick = (t) => {
            if (probe.firstFrame >= 0) {
                probe.ticks.push(t);
            }
            if (probe.ticks.length > wanted) {
                probe.done = true;
                return;
            }
            requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
    }, frames);
    await page.goto(`${address}?${query}`, { waitUntil: 'load' });
    try {
        // Generous: a starved software GL can be far slower than the display's rate.
        const timeout = 60000 + frames * 100;
        await page.waitForFunction(() => globalThis.snowlaneProbe.done, { timeout, polling: 500 });
    } catch (e) {
        const seen = await page.evaluate(() => ({ ticks: globalThis.snowlaneProbe.ticks.length,
                                                  first: globalThis.snowlaneProbe.firstFrame }));
        throw new Error(`the page did not run ${frames} frames: ${JSON.stringify(seen)} ${errors.join('; ')}`);
    }
    if (shot) {
        await page.screenshot({ path: shot });
    }
    const probe = await page.evaluate(() => globalThis.snowlaneProbe);
    const intervals = [];
    for (let i = 1; i < probe.ticks.length; ++i) {
        intervals.push({ at: probe.ticks[i], ms: probe.ticks[i] - probe.ticks[i - 1] });
    }
    // A frame is in its screen's first second when that screen came up less than a second before it began.
    const screenStart = (t) => {
        let start = probe.screens.length ? probe.screens[0].t : 0;
        for (const s of probe.screens) {
            if (s.t <= t) {
                start = s.t;
            }
        }
        return start;
    };
    const late = intervals.filter((f) => f.at - f.ms - screenStart(f.at - f.ms) >= 1000 && f.ms > 33);
    const sorted = intervals.map((f) => f.ms).sort((a, b) => a - b);
    const work = probe.work.map((w) => w.ms).sort((a, b) => a - b);
    if (process.env.SNOWLANE_FRAMES_VERBOSE) {
        for (const w of probe.work.filter((x) => x.ms > 20)) {
            console.error(`long game frame at ${w.t.toFixed(0)} ms: ${w.ms.toFixed(1)} ms, screen ${w.state}, ` +
                          `${w.missed} pictures still missing`);
        }
    }
    result = {
        address_size: `${width}x${height}x${ratio}`,
        frames: intervals.length,
        screens: probe.screens.length,
        title_first_frame_ms: Math.round(probe.firstFrame),
        title_complete_ms: Math.round(probe.titleComplete),
        avg_ms: +(sorted.reduce((a, b) => a + b, 0) / Math.max(1, sorted.length)).toFixed(2),
        p50_ms: +percentile(sorted, 0.5).toFixed(2),
        p99_ms: +percentile(sorted, 0.99).toFixed(2),
        worst_ms: +(sorted[sorted.length - 1] || 0).toFixed(2),
        over_33_ms: sorted.filter((v) => v > 33).length,
        game_work_p50_ms: +percentile(work, 0.5).toFixed(2),
        game_work_p99_ms: +percentile(work, 0.99).toFixed(2),
        game_work_worst_ms: +(work[work.length - 1] || 0).toFixed(2),
        over_33_ms_after_first_second: late.length,
        page_errors: errors,
    };
} finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
}
console.log(JSON.stringify(result, null, 1));
if (jsonOut) {
    fs.writeFileSync(jsonOut, JSON.stringify(result, null, 1) + '\n');
}
const ok = result.worst_ms <= 50 && result.over_33_ms_after_first_second === 0 && result.page_errors.length === 0;
console.log(ok ? 'frames: within the goals' : 'frames: a goal is missed');
process.exit(ok ? 0 : 1);
