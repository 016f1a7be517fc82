// The browser build in Debian's headless Chromium (WebGL2 on SwiftShader):
// the page loads, a click starts the level, a few seconds play, the picture
// shows the road, the sky and the HUD where the native screenshot test finds
// them, no page error happens, and a saved setting survives a reload.
// Only 127.0.0.1 is ever contacted: every other request is refused.
//   node tests/web/browser_test.mjs <site folder>
// Prints its figures (load time, frame rate) and `1 passed, 0 failed` or exits 1;
// exits 77 (skipped) when the browser build is missing.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../../web/serve.mjs';

const site = process.argv[2];
if (!site || !existsSync(join(site, 'index.html'))) {
  console.log(`skipped: no browser build at ${site} (scripts/web builds it)`);
  process.exit(77);
}
// Installed by scripts/web (npm ci in tests/web), driving Debian's chromium: no browser download.
const { chromium } = await import('playwright-core');
const playSeconds = 4;
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

function chromiumPath() {
  if (process.env.TEMPOLANE_CHROMIUM) return process.env.TEMPOLANE_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// The level colour of song 1 (fog #4A8AD6), and the native screenshot test's rules for it.
const fog = [0x4a, 0x8a, 0xd6];
function sameHue(c, of, tolerance) {
  const cm = Math.max(c[0], c[1], c[2], 1);
  const om = Math.max(of[0], of[1], of[2], 1);
  return [0, 1, 2].every((i) => Math.abs(c[i] / cm - of[i] / om) <= tolerance);
}
const brightness = (c) => (c[0] + c[1] + c[2]) / 3;

// Decodes the screenshot in a blank page of the same browser: one place that reads PNG.
async function pixels(browser, png) {
  const page = await browser.newPage();
  const picture = await page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    return { width: image.width, height: image.height, rgba: Array.from(data) };
  }, png.toString('base64'));
  await page.close();
  const at = (x, y) => {
    const i = (y * picture.width + x) * 4;
    return [picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]];
  };
  picture.share = (x0, y0, x1, y1, test) => {
    let hits = 0;
    let all = 0;
    for (let y = Math.floor(y0 * picture.height); y < Math.floor(y1 * picture.height); ++y)
      for (let x = Math.floor(x0 * picture.width); x < Math.floor(x1 * picture.width); ++x) {
        ++all;
        if (test(at(x, y))) ++hits;
      }
    return all ? hits / all : 0;
  };
  return picture;
}

// Resolves once the level is set up: the game has flushed its first save (the
// setting below) and the page has drawn a frame after it.
// A new player's start-up goes straight into a level of the first song, which
// waits for its first touch once its song is loaded.
async function levelReady(page, songIn) {
  await songIn;
  await page.waitForFunction(() => window.Module && Module.tempolaneFlushes >= 1, null, { timeout: 120000 });
  await page.waitForTimeout(500);
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(performance.now()))));
}

async function main() {
  const server = await serve(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = mkdtempSync(join(tmpdir(), 'tempolane-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1,
    args: [
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--ignore-gpu-blocklist',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      '--no-first-run',
    ],
  });
  const refused = [];
  await context.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === '127.0.0.1' || url.protocol === 'data:') return route.continue();
    refused.push(url.href);
    return route.abort('blockedbyclient');
  });
  const pageErrors = [];
  const gameErrors = [];
  const page = await context.newPage();
  // The level's song is in (the game's own log line): the level waits for its first touch.
  let songLoaded;
  const songIn = new Promise((done, fail) => {
    songLoaded = done;
    setTimeout(() => fail(new Error("the level's song was never loaded")), 120000).unref();
  });
  page.on('pageerror', (error) => pageErrors.push(String(error)));
  page.on('console', (message) => {
    const text = message.text();
    if (process.env.TEMPOLANE_WEB_TRACE) console.log('page: ' + text);
    if (text.includes('加载音乐成功')) songLoaded();
    if (message.type() === 'error' || /\[error\]|Aborted|exception/i.test(text)) gameErrors.push(text);
  });

  // A setting saved by this visit (the sound's latency) must be there on the next.
  const started = Date.now();
  await page.goto(`${origin}/?latency-ms=40`);
  const firstFrame = await levelReady(page, songIn);
  console.log(`figure: page load to the level's first frame ${(firstFrame / 1000).toFixed(2)} s`);
  check(true, 'the page loads and sets the level up');

  await page.mouse.click(270, 600);
  // The sound's fills, which the browser asks for on the page's thread: the
  // longest wait between two, against the sound it has queued.
  await page.evaluate(() => {
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    if (!node) return;
    const fill = node.onaudioprocess;
    const watch = (window.tempolaneAudio = { fills: 0, longestGap: 0, queued: (2 * node.bufferSize) / Module.SDL2.audioContext.sampleRate });
    let last = 0;
    node.onaudioprocess = (event) => {
      const now = performance.now();
      if (last) watch.longestGap = Math.max(watch.longestGap, now - last);
      last = now;
      ++watch.fills;
      fill(event);
    };
  });
  const frames = await page.evaluate(
    (seconds) =>
      new Promise((done) => {
        let count = 0;
        let longest = 0;
        let last = performance.now();
        const end = last + seconds * 1000;
        const tick = (now) => {
          ++count;
          longest = Math.max(longest, now - last);
          last = now;
          if (now < end) requestAnimationFrame(tick);
          else done({ count, longest });
        };
        requestAnimationFrame(tick);
      }),
    playSeconds,
  );
  const audio = await page.evaluate(() => ({
    state: Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none',
    ...window.tempolaneAudio,
  }));
  console.log(
    `figure: ${(frames.count / playSeconds).toFixed(1)} frames a second over ${playSeconds} s, ` +
      `longest frame ${frames.longest.toFixed(0)} ms`,
  );
  console.log(
    `figure: sound ${audio.state}, ${audio.fills} fills, longest wait between two ` +
      `${(audio.longestGap || 0).toFixed(0)} ms against ${((audio.queued || 0) * 1000).toFixed(0)} ms queued`,
  );
  check(frames.count >= 4, 'the level keeps drawing after the click');

  const shot = await page.screenshot();
  writeFileSync(join(site, '..', 'browser_test.png'), shot);
  const picture = await pixels(context, shot);
  const road = (c) => sameHue(c, fog, 0.2) && brightness(c) < 90;
  const sky = (c) => sameHue(c, fog, 0.2) && brightness(c) > 60;
  const white = (c) => c[0] > 235 && c[1] > 235 && c[2] > 235;
  check(picture.width === 540 && picture.height === 960, 'the canvas fills the 540x960 window');
  check(picture.share(0.0, 0.86, 0.3, 1.0, road) > 0.7, 'the road fills the bottom left');
  check(picture.share(0.7, 0.86, 1.0, 1.0, road) > 0.7, 'the road fills the bottom right');
  check(picture.share(0.0, 0.37, 1.0, 0.42, sky) > 0.9, 'the sky is above the road');
  check(picture.share(0.19, 0.06, 0.5, 0.11, white) > 0.02, 'the score text of the HUD is drawn');

  await page.goto(origin + '/');
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 120000 });
  const saved = await page.evaluate(() => {
    try {
      // The game's store is one preference ("data") holding JSON text.
      const prefs = JSON.parse(Module.FS.readFile('/data/prefs.json', { encoding: 'utf8' }));
      return JSON.parse(prefs.data).latencyMs;
    } catch (error) {
      return 'unreadable: ' + error;
    }
  });
  check(String(saved) === '40', `the saved latency survives a reload (read ${saved})`);

  check(pageErrors.length === 0, `no page error${pageErrors.length ? ': ' + pageErrors.join(' | ') : ''}`);
  check(gameErrors.length === 0, `the game logged no error${gameErrors.length ? ': ' + gameErrors.join(' | ') : ''}`);
  check(refused.length === 0, `the page asked for nothing beyond 127.0.0.1${refused.length ? ': ' + refused.join(' ') : ''}`);
  console.log(`figure: the run took ${((Date.now() - started) / 1000).toFixed(1)} s`);
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

try {
  await main();
} catch (error) {
  failures.push(String(error && error.stack ? error.stack : error));
  console.log('FAIL ' + failures[failures.length - 1]);
}
console.log(failures.length ? '0 passed, 1 failed' : '1 passed, 0 failed');
process.exit(failures.length ? 1 : 0);
