// Plays the browser build in headless Chromium as a phone would: a 1080x1920 touch screen
// (360x640 CSS pixels at a device pixel ratio of 3), fingers through touch events.
// usage: node driver.js URL SCREENSHOT.png
'use strict';
const fs = require('fs');
const zlib = require('zlib');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const puppeteer = require('puppeteer-core');

// DESKTOP: the desktop build's binary, if any, for the save's round trip.
const [url, shotPath] = process.argv.slice(2);
const desktop = process.env.DESKTOP && fs.existsSync(process.env.DESKTOP) ? process.env.DESKTOP : null;
let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  return ok;
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

// An 8-bit RGB or RGBA PNG (what Chromium writes) to rows of RGBA.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      channels = {2: 3, 6: 4}[data[9]];
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = 255;
    }
    prev = line;
  }
  return {width, height, px: out};
}

// Colours in a region (fractions of the picture), 4 bits a channel, and how many pixels
// pass a test.
function region(img, x0, y0, x1, y1, test) {
  const colours = new Set();
  let hits = 0, n = 0;
  for (let y = Math.floor(y0 * img.height); y < Math.floor(y1 * img.height); y++) {
    for (let x = Math.floor(x0 * img.width); x < Math.floor(x1 * img.width); x++) {
      const i = (y * img.width + x) * 4, r = img.px[i], g = img.px[i + 1], b = img.px[i + 2];
      colours.add((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
      if (test && test(r, g, b)) hits++;
      n++;
    }
  }
  return {colours: colours.size, share: n ? hits / n : 0};
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio'],
  });
  const page = await browser.newPage();
  await page.setViewport({width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  page.on('console', m => { if (process.env.VERBOSE) console.log('page:', m.text()); });

  const summary = async () => JSON.parse(await page.evaluate(() => Module.ccall('roadside_summary', 'string', [], [])));
  const waitFor = async (what, pred, seconds) => {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      let s = null;
      try { s = await summary(); } catch (e) { /* still loading */ }
      if (s && pred(s)) return s;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(s && s.panels)}`);
      await sleep(200);
    }
  };
  const loadGame = async () => {
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, {timeout: 120000});
    return waitFor('the game scene', s => s.inGame && s.live, 120);
  };
  // A finger on what the game says is there, in page coordinates.
  const tap = async (what, seconds = 30) => {
    const until = Date.now() + seconds * 1000;
    for (;;) {
      const p = JSON.parse(await page.evaluate(w => Module.ccall('roadside_point', 'string', ['string'], [w]), what));
      if (p) {
        const rect = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return {x: r.left, y: r.top}; });
        await page.touchscreen.tap(rect.x + p.x, rect.y + p.y);
        return true;
      }
      if (Date.now() > until) return false;
      await sleep(200);
    }
  };

  try {
    await page.goto(url, {waitUntil: 'load'});
    let s = await loadGame();
    console.log(`first frame ${Math.round(s.firstFrameMs)} ms, game scene ${Math.round(s.firstSceneFrameMs)} ms after navigation`);
    check(s.screen[0] === 1080 && s.screen[1] === 1920, 'drawn at the device pixel ratio', `${s.screen[0]}x${s.screen[1]}`);

    // A first launch opens the tutorial; SKIP it with a finger.
    check(await tap('ui:TutorialSkip'), 'tutorial skipped by touch');
    await sleep(1500);
    const shot = await page.screenshot({path: shotPath});
    const img = decodePng(shot);
    const all = region(img, 0, 0, 1, 1);
    check(all.colours >= 150, 'the frame is a picture, not a blank canvas', `${all.colours} colours`);
    // The HUD's top bar: the gold coin at its left.
    const coin = region(img, 0.02, 0.01, 0.16, 0.08, (r, g, b) => r > 170 && g > 120 && b < 100 && r > b + 80);
    check(coin.share > 0.05, 'the HUD shows its coin', `${(coin.share * 100).toFixed(1)} % gold`);
    // The site under it: lawn and road in the middle of the screen.
    const green = region(img, 0.2, 0.3, 0.8, 0.7, (r, g, b) => g > r + 15 && g > b + 15);
    const grey = region(img, 0.2, 0.3, 0.8, 0.7, (r, g, b) => Math.abs(r - g) < 12 && Math.abs(g - b) < 12 && r > 50 && r < 200);
    check(green.share > 0.05 && grey.share > 0.02 && green.colours >= 40, 'the site shows lawn and road',
          `${(green.share * 100).toFixed(0)} % green, ${(grey.share * 100).toFixed(0)} % grey, ${green.colours} colours`);

    // The first tap asked for full screen; a taller phone (19.5:9) gets a canvas of its own size.
    check(await page.evaluate(() => document.fullscreenElement !== null), 'the first tap asks for full screen');
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    s = await waitFor('the taller canvas', s => s.screen[0] === 1170 && s.screen[1] === 2532, 20).catch(e => null);
    await sleep(1000);
    const tall = decodePng(await page.screenshot());
    const tallCoin = region(tall, 0.02, 0.01, 0.16, 0.07, (r, g, b) => r > 170 && g > 120 && b < 100 && r > b + 80);
    check(s && tallCoin.share > 0.05 && region(tall, 0, 0, 1, 1).colours >= 150, 'a 19.5:9 phone gets the whole picture at its pixel ratio',
          s ? `${s.screen[0]}x${s.screen[1]}` : 'no resize');
    await page.setViewport({width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    // The first pump's upgrade, once the cars have paid for it (its arrow then shows).
    s = await waitFor('coins for the upgrade', s => s.live.coins >= s.live.stations[0].upgradePrice, 180);
    check(await tap('station:0'), 'the first station is in reach');
    s = await waitFor('the upgrade panel', s => s.panels[0].upgradePanel, 20).catch(e => null);
    check(s, 'tapping the station opens its upgrade panel');
    const levelBefore = s ? s.live.stations[0].level : 1;
    check(await tap('upgrade:0'), 'the upgrade button is in reach');
    s = await waitFor('the upgrade', s => s.live.stations[0].level > levelBefore, 20).catch(e => null);
    check(s, 'the upgrade button buys a level', s ? `level ${s.live.stations[0].level}` : '');
    // A car pays after the purchase, so there are coins to keep.
    s = await waitFor('a car paying', s => s.live.coins > 0, 120);
    const before = s.live;
    console.log(`the page's own time per frame ${s.frameMs.toFixed(1)} ms (the rest is the software GPU's)`);

    // Closing the tab (a reload) saves; the progress is there when the page comes back.
    await page.reload({waitUntil: 'load'});
    s = await loadGame();
    const levels = st => st.stations.map(x => x.level).join(',');
    check(levels(s.live) === levels(before), 'station levels survive a reload', `${levels(before)} -> ${levels(s.live)}`);
    check(s.live.coins >= before.coins, 'coins survive a reload', `${before.coins} -> ${s.live.coins}`);
    // The GPU taken away and given back (a phone does it to pages in the background): the
    // page starts afresh with the same progress.
    await Promise.all([page.waitForNavigation({waitUntil: 'load', timeout: 60000}), page.evaluate(() => {
      const lose = GL.currentContext.GLctx.getExtension('WEBGL_lose_context');
      lose.loseContext();
      setTimeout(() => lose.restoreContext(), 300);
    })]);
    s = await loadGame();
    check(levels(s.live) === levels(before), 'a lost GL context comes back with the progress', levels(s.live));

    // The page's export button downloads the stored save as it is.
    const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'roadside-download-'));
    await (await page.createCDPSession()).send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await page.tap('#saveToggle');
    await page.tap('#export');
    const downloaded = path.join(downloads, 'roadside-save.xml');
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); i++) await sleep(100);
    const stored = await page.evaluate(() => localStorage.getItem('roadside/RoadsideSave'));
    const exported = {status: fs.existsSync(downloaded) ? 0 : 1, out: fs.existsSync(downloaded) ? fs.readFileSync(downloaded, 'utf8') : ''};
    fs.rmSync(downloads, {recursive: true, force: true});
    check(exported.out === stored && /^<\?xml/.test(stored), 'the export button downloads the stored XML save');

    // The desktop's save tools read the browser's export as the browser reads it.
    if (desktop) {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'roadside-web-'));
      fs.writeFileSync(path.join(dir, 'save.xml'), exported.out);
      const store = path.join(dir, 'roadside.db');
      const imported = spawnSync(desktop, ['save', 'import', path.join(dir, 'save.xml'), '--store', store], {encoding: 'utf8'});
      const shown = spawnSync(desktop, ['save', 'show', '--store', store], {encoding: 'utf8'});
      const web = JSON.parse(await page.evaluate(() => Module.ccall('roadside_save_tool', 'string', ['string'], ['show'])));
      check(imported.status === 0 && shown.status === 0 && web.status === 0 && JSON.stringify(JSON.parse(shown.stdout)) === JSON.stringify(JSON.parse(web.out)),
            'the desktop imports the browser\'s export and shows the same save', imported.stderr.trim());
      fs.rmSync(dir, {recursive: true, force: true});
    }

    // The page's import button: a save with a star and coins to spend reveals the next lot.
    const richer = stored.replace(/<totalCoins>[^<]*</, '<totalCoins>5000<').replace(/<starCount>[^<]*</, '<starCount>1<');
    const file = path.join(os.tmpdir(), `roadside-import-${process.pid}.xml`);
    fs.writeFileSync(file, richer);
    const input = await page.$('#importFile');
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), input.uploadFile(file)]);
    fs.rmSync(file, {force: true});
    s = await loadGame();
    await tap('ui:TutorialSkip', 2);
    check(s.live.stars === 1 && s.live.coins >= 5000, 'the import button replaces the save', `stars ${s.live.stars}, coins ${s.live.coins}`);
    check(await page.evaluate(() => localStorage.getItem('roadside/RoadsideSave.backup')) !== null, 'the replaced save is kept aside');

    // A file that is not a save is refused with the save tool's own words, the save untouched.
    const junk = path.join(os.tmpdir(), `roadside-junk-${process.pid}.xml`);
    fs.writeFileSync(junk, 'a shopping list, not a save');
    let said = '';
    page.once('dialog', d => { said = d.message(); d.dismiss(); });
    await Promise.all([page.waitForNavigation({waitUntil: 'load'}), (await page.$('#importFile')).uploadFile(junk)]);
    fs.rmSync(junk, {force: true});
    s = await loadGame();
    await tap('ui:TutorialSkip', 2);
    check(/nothing imported/.test(said) && s.live.stars === 1, 'the import button refuses a file that is not a save and keeps the game', said.trim());

    // A lot for sale opens its buy panel, and BUY buys it.
    check(await tap('station:1'), 'the locked station is in reach');
    s = await waitFor('the buy panel', s => s.panels[1].buyPanel, 20).catch(e => null);
    check(s, 'tapping the locked station opens its buy panel');
    check(await tap('buy:1'), 'the buy button is in reach');
    s = await waitFor('the station bought', s => s.panels[1].unlocked, 20).catch(e => null);
    check(s && s.live.coins < 5000, 'the buy button buys the station', s ? `coins ${s.live.coins}` : '');

    // A game played on the desktop moves to the browser: its export, through the import
    // button, reads back field for field (levels, prices and earnings as the desktop wrote them).
    if (desktop) {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'roadside-desktop-'));
      const store = path.join(dir, 'roadside.db'), file = path.join(dir, 'save.xml');
      spawnSync(desktop, ['--headless', '--autoplay', '--game-seconds', '900', '--seed', '5', '--store', store], {encoding: 'utf8'});
      const xml = spawnSync(desktop, ['save', 'export', '--store', store]);
      const shown = JSON.parse(spawnSync(desktop, ['save', 'show', '--store', store], {encoding: 'utf8'}).stdout);
      fs.writeFileSync(file, xml.stdout);
      await Promise.all([page.waitForNavigation({waitUntil: 'load'}), (await page.$('#importFile')).uploadFile(file)]);
      s = await loadGame();
      const web = JSON.parse(JSON.parse(await page.evaluate(() => Module.ccall('roadside_save_tool', 'string', ['string'], ['show']))).out);
      const same = k => JSON.stringify(web[k]) === JSON.stringify(shown[k]);
      const fields = ['stations', 'stars', 'stationsUnlocked', 'environmentItems', 'upgradesBought', 'settings', 'taskCatalogueIndex'];
      const differ = fields.filter(k => !same(k));
      check(xml.status === 0 && differ.length === 0 && web.coins >= shown.coins && shown.stars > 0,
            'a desktop save imports in the browser', differ.length ? 'differs in ' + differ.join(', ') : `${shown.stars} stars, ${Math.round(web.coins)} coins`);
      fs.rmSync(dir, {recursive: true, force: true});
    }

    // Storage the page may not read: the game must not take it for a new player's and
    // write over the stored game, not even when it goes to the background.
    await page.close();
    const guarded = await browser.newPage();
    await guarded.setViewport({width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await guarded.evaluateOnNewDocument(() => {
      Storage.prototype.getItem = function() { throw new DOMException('storage is off', 'SecurityError'); };
    });
    await guarded.goto(url, {waitUntil: 'load'});
    // Named access reads past the refusing getItem.
    const kept = await guarded.evaluate(() => localStorage['roadside/RoadsideSave']);
    await guarded.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, {timeout: 120000});
    let g = null;
    for (let i = 0; i < 600 && !(g && g.inGame && g.live); i++) {
      g = JSON.parse(await guarded.evaluate(() => Module.ccall('roadside_summary', 'string', [], [])));
      await sleep(200);
    }
    check(g && g.progressSaved === false, 'unreadable storage shows progress as not saved');
    await guarded.evaluate(() => Module._roadside_page_hidden(1, 0));
    await sleep(500);
    const after = await guarded.evaluate(() => localStorage['roadside/RoadsideSave']);
    check(kept && after === kept, 'nothing is written over the stored game while it cannot be read');

    // Full storage refuses the save: the marker shows and the stored game stays; once there
    // is room the next save point writes again.
    await guarded.close();
    const full = await browser.newPage();
    await full.setViewport({width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await full.evaluateOnNewDocument(() => {
      window.storageFull = true;
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function(k, v) {
        if (window.storageFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return set.call(this, k, v);
      };
    });
    await full.goto(url, {waitUntil: 'load'});
    await full.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, {timeout: 120000});
    await full.waitForFunction(() => JSON.parse(Module.ccall('roadside_summary', 'string', [], [])).live, {timeout: 120000, polling: 200});
    const storedFull = await full.evaluate(() => localStorage.getItem('roadside/RoadsideSave'));
    await full.evaluate(() => Module._roadside_page_hidden(1, 0));
    const refused = await full.evaluate(() => JSON.parse(Module.ccall('roadside_summary', 'string', [], [])).progressSaved);
    const unchanged = (await full.evaluate(() => localStorage.getItem('roadside/RoadsideSave'))) === storedFull;
    check(refused === false && unchanged, 'full storage shows progress as not saved and keeps the stored game');
    await full.evaluate(() => { window.storageFull = false; Module._roadside_page_hidden(0, 0); Module._roadside_page_hidden(1, 0); });
    const again = await full.evaluate(() => JSON.parse(Module.ccall('roadside_summary', 'string', [], [])).progressSaved);
    const written = (await full.evaluate(() => localStorage.getItem('roadside/RoadsideSave'))) !== storedFull;
    check(again === true && written, 'with room again the game saves');
  } catch (e) {
    check(false, 'the run', e.message);
  }
  check(errors.length === 0, 'no page errors', errors.join(' | '));
  await browser.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
