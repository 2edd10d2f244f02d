// Where the browser build's start time goes: a timeline from navigation to the title as the player sees it, for a
// first visit (a fresh browser profile, nothing cached) and a second one (the same profile, the offline copy
// installed), in the machine's headless Chromium.
//
//   node tests/web/start.mjs [--dir build-web] [--size 390x844x3] [--runs 3] [--browser running|started]
//                            [--query seed=1] [--log] [--profile] [--json FILE]
//
// Each run prints, in milliseconds from navigation: the page, index.js, index.data and index.wasm received, the
// WebAssembly's streaming compile begun and the module instantiated, main called, the game's first frame (the
// page's loading screen still over it) and the first frame of the title with none of its pictures missing
// ("title", the title as the player first sees it). Then the median of every point over the runs. The figures are what this machine gives under its load at the time: print the load average beside
// them. Nothing is asserted; the page is served from this process on 127.0.0.1, and the browser's profile is a
// temporary folder.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { StaticServer } from './static_server.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const dir = path.resolve(option('--dir', 'build-web'));
const [width, height, ratio] = option('--size', '390x844x3').split('x').map(Number);
const runs = Number(option('--runs', '3'));
const jsonOut = option('--json', '');
const query = option('--query', 'seed=1');
// With --log: every line the page printed and every long animation frame, on the page's clock.
const log = args.includes('--log');
// "running": the browser is up before the visit, as a player's is when they open the game's address: its GPU
// process has started (a blank page made a WebGL context). "started": the visit comes right as the browser starts,
// so the page's first WebGL context waits for the browser's GPU process to come up (about half a second here),
// which no page can shorten.
const browserState = option('--browser', 'running');
// With --profile: the functions the page's thread spent most time in, up to the title.
const profile = args.includes('--profile');

function printProfile(p) {
    const self = new Map();
    const byId = new Map(p.nodes.map((n) => [n.id, n]));
    const dt = new Map();
    for (let i = 0; i < p.samples.length; ++i) {
        dt.set(p.samples[i], (dt.get(p.samples[i]) || 0) + (p.timeDeltas[i + 1] || 0));
    }
    for (const [id, us] of dt) {
        const f = byId.get(id).callFrame;
        const key = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
        self.set(key, (self.get(key) || 0) + us);
    }
    const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 25);
    for (const [key, us] of top) {
        console.log(`  ${(us / 1000).toFixed(1).padStart(7)} ms  ${key}`);
    }
}
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Runs in the page before any of its scripts: marks the points of the start that the page's own script and the
// runtime reach, on the page's clock (milliseconds since navigation).
function probeStart() {
    const marks = {};
    const mark = (name) => {
        if (!(name in marks)) {
            marks[name] = performance.now();
        }
    };
    // What the page prints, and the animation frames up to the title, when each came: where the time between
    // the marks went.
    const lines = [];
    const ticks = [];
    globalThis.snowlaneStart = { marks, lines, ticks };
    for (const name of ['log', 'warn']) {
        const print = console[name];
        console[name] = function (...a) {
            lines.push([performance.now(), a.join(' ')]);
            return print.apply(this, a);
        };
    }
    const tick = (t) => {
        ticks.push(t);
        if (!('title' in marks)) {
            requestAnimationFrame(tick);
        }
    };
    requestAnimationFrame(tick);
    // The WebGL context, its shaders and the audio context: their time on the page's thread.
    const timed = (owner, name, label) => {
        const f = owner && owner[name];
        if (!f) {
            return;
        }
        owner[name] = function (...a) {
            const t = performance.now();
            try {
                return f.apply(this, a);
            } finally {
                const key = `${label}_ms`;
                marks[key] = (marks[key] || 0) + performance.now() - t;
                mark(`${label}_first`);
            }
        };
    };
    timed(HTMLCanvasElement.prototype, 'getContext', 'get_context');
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
        (marks.contexts = marks.contexts || []).push(`${type} ${JSON.stringify(attributes || {})}`);
        return getContext.call(this, type, attributes);
    };
    timed(WebGLRenderingContext.prototype, 'compileShader', 'compile_shader');
    timed(WebGLRenderingContext.prototype, 'linkProgram', 'link_program');
    timed(WebGLRenderingContext.prototype, 'getProgramParameter', 'program_parameter');
    if (globalThis.AudioContext) {
        const Audio = globalThis.AudioContext;
        globalThis.AudioContext = function (...a) {
            const t = performance.now();
            const ctx = new Audio(...a);
            marks.audio_context_ms = (marks.audio_context_ms || 0) + performance.now() - t;
            mark('audio_context_first');
            return ctx;
        };
        globalThis.AudioContext.prototype = Audio.prototype;
    }
    // Whether the offline copy serves this visit, as the page starts.
    marks.controlled = navigator.serviceWorker && navigator.serviceWorker.controller ? 1 : 0;
    const streaming = WebAssembly.instantiateStreaming;
    if (streaming) {
        WebAssembly.instantiateStreaming = function (...a) {
            mark('compile_start');
            return streaming.apply(this, a).then((r) => { mark('instantiated'); return r; });
        };
    }
    const buffered = WebAssembly.instantiate;
    WebAssembly.instantiate = function (...a) {
        mark('compile_start');
        mark('compile_from_buffer');
        return buffered.apply(this, a).then((r) => { mark('instantiated'); return r; });
    };
    // The page's own script keeps what is in Module already and adds its own steps.
    globalThis.Module = {
        preRun: [() => mark('pre_run')],
        onRuntimeInitialized: () => mark('main'),
    };
    let title = -1;
    globalThis.snowlaneProbe = {
        frame(state, missed) {
            const now = performance.now();
            if (!('first_game_frame' in marks)) {
                marks.first_game_frame = now;
                title = state;
            }
            if (state === title && missed === 0) {
                mark('title');
            }
        },
    };
}

const points = [
    ['page', (t) => t.resources['index.html']], ['js', (t) => t.resources['index.js']],
    ['wasm', (t) => t.resources['index.wasm']], ['data', (t) => t.resources['index.data']],
    ['compile_start', (t) => t.marks.compile_start], ['instantiated', (t) => t.marks.instantiated],
    ['main', (t) => t.marks.main], ['first_game_frame', (t) => t.marks.first_game_frame],
    ['title', (t) => t.marks.title],
];

async function visit(browser, address) {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.evaluateOnNewDocument(probeStart);
    let cdp = null;
    if (profile) {
        cdp = await page.createCDPSession();
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
        await cdp.send('Profiler.start');
    }
    await page.goto(address, { waitUntil: 'load' });
    await page.waitForFunction(() => 'title' in globalThis.snowlaneStart.marks, { timeout: 60000, polling: 50 });
    if (cdp) {
        printProfile((await cdp.send('Profiler.stop')).profile);
    }
    const timeline = await page.evaluate(() => {
        const resources = {};
        for (const e of performance.getEntriesByType('resource')) {
            const name = new URL(e.name).pathname.split('/').pop();
            resources[name] = e.responseEnd;
        }
        const nav = performance.getEntriesByType('navigation')[0];
        resources['index.html'] = nav ? nav.responseEnd : -1;
        return { marks: globalThis.snowlaneStart.marks, resources,
                 streaming: !('compile_from_buffer' in globalThis.snowlaneStart.marks),
                 controlled: globalThis.snowlaneStart.marks.controlled === 1,
                 lines: globalThis.snowlaneStart.lines, ticks: globalThis.snowlaneStart.ticks };
    });
    // The offline copy is in once the worker is active: the second visit is served by it.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.close();
    return { ...timeline, errors };
}

function row(label, t) {
    const cells = points.map(([name, get]) => {
        const v = get(t);
        return `${name} ${v === undefined ? '-' : Math.round(v)}`;
    });
    return `${label}: ${cells.join(', ')}${t.streaming ? '' : ' (compiled from a buffer)'}` +
           `${t.controlled ? ' (served by the offline copy)' : ''}${t.errors.length ? ' errors: ' + t.errors : ''}`;
}

function median(values) {
    const v = values.filter((x) => x !== undefined).sort((a, b) => a - b);
    return v.length ? v[Math.floor(v.length / 2)] : undefined;
}

const server = new StaticServer(dir);
await server.start();
const flags = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
];
if (process.getuid && process.getuid() === 0) {
    flags.push('--no-sandbox'); // the sandbox cannot start as root
}
const all = { first: [], second: [] };
const loadAverage = () => os.loadavg().map((l) => l.toFixed(2)).join(' ');
console.log(`size ${width}x${height}x${ratio}, browser ${browserState} before the visit, load average ${loadAverage()}`);
try {
    for (let r = 0; r < runs; ++r) {
        const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'snowlane-start-'));
        // The second visit comes back later: a browser started again on the same profile, as a player's would.
        const launch = () => puppeteer.launch({
            executablePath: chromium, headless: true, userDataDir: profileDir, args: flags,
            defaultViewport: { width, height, deviceScaleFactor: ratio, isMobile: ratio > 1, hasTouch: ratio > 1 },
        });
        try {
            for (const which of ['first', 'second']) {
                const browser = await launch();
                try {
                    if (browserState === 'running') {
                        const blank = (await browser.pages())[0] || await browser.newPage();
                        await blank.evaluate(() => !!document.createElement('canvas').getContext('webgl'));
                    }
                    const t = await visit(browser, `${server.url}?${query}`);
                    all[which].push(t);
                    console.log(row(`run ${r + 1} ${which} visit`, t));
                    if (log) {
                        console.log(`  contexts asked for: ${(t.marks.contexts || []).join('; ')}`);
                        console.log(`  ${Object.entries(t.marks).filter(([k]) => /_(ms|first)$/.test(k))
                                        .map(([k, v]) => `${k} ${Math.round(v)}`).join(', ')}`);
                        for (const [at, text] of t.lines) {
                            console.log(`  ${Math.round(at)} ${text}`);
                        }
                        for (let i = 1; i < t.ticks.length; ++i) {
                            if (t.ticks[i] - t.ticks[i - 1] > 40) {
                                console.log(`  ${Math.round(t.ticks[i - 1])} animation frame of ` +
                                            `${Math.round(t.ticks[i] - t.ticks[i - 1])} ms`);
                            }
                        }
                    }
                } finally {
                    await browser.close();
                }
            }
        } finally {
            fs.rmSync(profileDir, { recursive: true, force: true });
        }
    }
} finally {
    await server.stop();
}
const summary = {};
for (const which of ['first', 'second']) {
    summary[which] = Object.fromEntries(points.map(([name, get]) => [name, median(all[which].map(get))]));
    const cells = points.map(([name]) => `${name} ${summary[which][name] === undefined ? '-' :
                                                    Math.round(summary[which][name])}`);
    console.log(`median ${which} visit: ${cells.join(', ')}`);
}
console.log(`load average after: ${loadAverage()}`);
if (jsonOut) {
    fs.writeFileSync(jsonOut, JSON.stringify({ size: `${width}x${height}x${ratio}`, browser: browserState, summary,
                                               runs: all }, null, 1) +
                              '\n');
}
