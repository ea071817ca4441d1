// The page on other devices and browsers, in both engines where the engine allows: a phone with
// touch (the screen fits, the soft keyboard and the on-screen keys type, a file is coded and
// downloaded), the way out of the screen by the keyboard, storage missing or blocked, no SIMD
// and no WebAssembly, offline through the service worker, the manifest and its icons, two tabs,
// a full storage, a save during a coding, names the program cannot open, the page's small
// things, axe-core, and screenshots at three sizes kept in the build tree.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { ENGINES, MENU_TIMEOUT, ProgramPage, SITE, STEP_TIMEOUT, engineMissing, launch, makeWorkFolder, newContext,
         runOperation, screenshotFolder, shows, sleep, startServer, textRows } from './browser.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const CODE_PROMPT = 'Enter filename of file to be coded? ';
const RETURN_PROMPT = 'Press any key to return to menu..';

// The width and height of a PNG, from its header.
const pngSize = png => [png.readUInt32BE(16), png.readUInt32BE(20)];
const isPng = png => png.subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));

for (const engine of ENGINES) {
  describe(`the page on devices, in ${engine.name}`, { skip: engineMissing(engine) || false }, () => {
    const chromium = engine.browser === 'chrome';
    const work = makeWorkFolder();
    let server;
    let browser;
    let contexts = 0;

    // A page of the program in a browser context of its own (its own storage and downloads).
    async function freshPage(options = {}) {
      const downloads = path.join(work, `downloads-${++contexts}`);
      const context = await newContext(browser, downloads);
      const program = await ProgramPage.open(context, work, downloads, options);
      program.context = context;
      return program;
    }

    async function openProgram(options = {}) {
      const program = await freshPage(options);
      await program.page.goto(options.address || server.address);
      await program.waitForMenu();
      return program;
    }

    const axeViolations = async page => {
      await page.addScriptTag({ path: AXE });
      return page.evaluate(async () => (await window.axe.run(document)).violations
        .map(violation => `${violation.id}: ${violation.nodes.map(node => node.target.join(' ')).join(', ')}`));
    };

    before(async () => {
      assert.ok(SITE && fs.existsSync(path.join(SITE, 'index.html')), 'ZOVAVERE_SITE names no built site');
      server = await startServer();
      browser = await launch(engine, work);
    });

    after(async () => {
      if (browser) await browser.close();
      if (server) await server.stop();
      fs.rmSync(work, { recursive: true, force: true });
    });

    test('on a phone the screen fits, and the soft keyboard and the on-screen keys code a file', async t => {
      let program;
      try {
        program = await openProgram({ viewport: PHONE });
      } catch (error) {
        if (!/not supported|UnsupportedOperation/i.test(String(error))) throw error;
        t.skip(`${engine.name} through WebDriver BiDi cannot emulate a touch phone: ${error.message}`);
        return;
      }
      const { page } = program;
      const layout = await page.evaluate(() => {
        const screen = document.getElementById('screen').getBoundingClientRect();
        const panel = document.getElementById('panel').getBoundingClientRect();
        return { left: screen.left, right: screen.right, bottom: screen.bottom, panelTop: panel.top,
                 width: document.documentElement.clientWidth, scrollWidth: document.documentElement.scrollWidth,
                 keys: getComputedStyle(document.getElementById('keys')).display };
      });
      assert.ok(layout.left >= 0 && layout.right <= layout.width, `the screen spans ${layout.left}-${layout.right} of ${layout.width}`);
      assert.ok(layout.right - layout.left > 0.9 * layout.width - 16, 'the screen does not use the width');
      assert.equal(layout.scrollWidth, layout.width, 'the page scrolls sideways');
      assert.ok(layout.panelTop >= layout.bottom, 'the files are not below the screen');
      assert.equal(layout.keys, 'flex', 'no on-screen keys');

      const file = Buffer.from('Typed on a phone.\r\nA second line.\r\n', 'latin1');
      await program.upload('phone.txt', file);
      await page.touchscreen.tap(layout.left + 50, 50);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'a tap did not open the keyboard');
      // What a soft keyboard types is text, without key names.
      const key = async name => page.tap(`#keys button[aria-label="${name}"]`);
      const softType = async text => { for (const character of text) await page.keyboard.sendCharacter(character); };
      await softType('1');
      await key('Enter');
      await program.waitForScreen('the name prompt', shows(CODE_PROMPT));
      await softType('phone.tx');
      await key('Backspace');
      await key('Left arrow');
      await key('End');
      await softType('xt');
      await key('Enter');
      await program.waitForScreen('the end of the coding', shows(RETURN_PROMPT));
      assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', 'an on-screen key took the focus');
      await program.waitForFiles('showed phone.c11', names => names.includes('phone.c11'));
      const coded = await program.download('phone.c11');
      assert.match(coded.toString('latin1'), /^\.txt\r\n/, 'the coded file does not begin with its extension line');
      await key('Esc');
      await program.waitForMenu(STEP_TIMEOUT);

      // Composed text (an input method's) reaches the program when the composition ends.
      const compose = (type, value) => page.evaluate((type, value) => {
        const typing = document.getElementById('typing');
        if (value !== null) typing.value = value;
        const event = type === 'input' ? new InputEvent('input', { data: value, isComposing: true, inputType: 'insertCompositionText' })
                                       : new CompositionEvent(type, { data: value || '' });
        typing.dispatchEvent(event);
      }, type, value);
      await compose('compositionstart', null);
      await compose('input', '7');
      await sleep(300);
      assert.equal(textRows(await program.cellView())[15].replace('#', '').trimEnd(), 'Enter number?', 'typed while composing');
      await compose('compositionend', null);
      await program.waitForScreen('the composed answer', view => textRows(view)[15].startsWith('Enter number? 7'));
      await key('Enter');
      await program.waitForScreen('the bad-choice screen', shows('ERROR: Number must be from 1 to 5'));
      await key('Enter');
      await program.waitForMenu(STEP_TIMEOUT);

      // Every on-screen key is a button with its name; the page reads well with them.
      const unnamed = await page.$$eval('#keys button', buttons => buttons.filter(button => !button.getAttribute('aria-label')).length);
      assert.equal(unnamed, 0);
      assert.deepEqual(await axeViolations(page), []);
      await page.screenshot({ path: path.join(screenshotFolder(), `${engine.name.toLowerCase()}-390x844.png`) });
    });

    test('F6 leaves the screen, which keeps Tab for the program; axe-core finds nothing at two sizes', async () => {
      for (const viewport of [{ width: 1920, height: 1080 }, { width: 1366, height: 768 }]) {
        const program = await openProgram({ viewport });
        const { page } = program;
        await page.focus('#screen');
        await page.keyboard.type('12');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'Tab left the screen');
        assert.equal(textRows(await program.cellView())[15].replace('#', '').trimEnd(), 'Enter number? 12');
        await page.keyboard.press('F6');
        const focused = await page.evaluate(() => ({ id: document.activeElement.id, inPanel: !!document.activeElement.closest('#panel') }));
        assert.ok(focused.inPanel, `F6 went to ${focused.id}, not to the page's controls`);
        const described = await page.$eval('#screen', screen => document.getElementById(screen.getAttribute('aria-describedby')).textContent);
        assert.match(described, /F6 to leave the screen/);
        assert.match(await page.$eval('#panel', panel => panel.textContent), /press F6 to leave it/);
        assert.deepEqual(await axeViolations(page), []);
        // No scroll bar from the hidden live region.
        const heights = await page.evaluate(() => {
          const region = document.getElementById('transcript');
          const withRegion = document.documentElement.scrollHeight;
          region.style.display = 'none';
          const without = document.documentElement.scrollHeight;
          region.style.display = '';
          return [withRegion, without];
        });
        assert.equal(heights[0], heights[1], 'the live region makes the page taller');
        await page.screenshot({ path: path.join(screenshotFolder(), `${engine.name.toLowerCase()}-${viewport.width}x${viewport.height}.png`) });
        await page.close();
      }
    });

    // Storage that is missing or refused: the program runs with its files in memory and says so.
    const noStorage = {
      missing: () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); },
      refused: () => {
        IDBFactory.prototype.open = function () {
          const request = {};
          setTimeout(() => {
            request.error = new DOMException('The user denied permission to access the database.', 'UnknownError');
            if (request.onerror) request.onerror({ target: request });
          });
          return request;
        };
      },
    };
    for (const [kind, script] of Object.entries(noStorage)) {
      test(`with IndexedDB ${kind}, the files are in memory and the page says so`, async () => {
        const program = await openProgram({ before: script });
        const { page } = program;
        assert.match(await page.$eval('#keeping', element => element.textContent),
                     /keeps no files for this page.*lost when the page is closed or reloaded.*Download/);
        await program.upload('kept.txt', Buffer.from('In memory.\r\n'));
        assert.equal(await program.status(), 'Added 1 file.');
        await runOperation(program, '3', 'Enter file name? ', 'kept.txt');
        await program.waitForFiles('showed kept.cod', names => names.includes('kept.cod'));
        assert.deepEqual(program.errors, []);
        await page.close();
      });
    }

    test('without SIMD the page loads the program built without it, and without WebAssembly it says why', async () => {
      const withoutSimd = () => {
        const validate = WebAssembly.validate;
        WebAssembly.validate = bytes => !new Uint8Array(bytes.buffer || bytes).includes(0xfd) && validate(bytes);
      };
      const fetched = [];
      const program = await freshPage({ before: withoutSimd });
      program.page.on('request', request => fetched.push(path.basename(new URL(request.url()).pathname)));
      await program.page.goto(server.address);
      await program.waitForMenu();
      assert.ok(fetched.includes('zovavere-coder-without-simd.wasm'), `fetched: ${fetched.join(', ')}`);
      assert.ok(!fetched.includes('zovavere-coder.wasm'), 'the SIMD program was fetched too');
      await program.upload('plain.txt', Buffer.from('A line without SIMD.\r\n'.repeat(50)));
      await runOperation(program, '1', CODE_PROMPT, 'plain.txt');
      await program.page.close();

      const none = await freshPage({ before: () => { delete window.WebAssembly; } });
      await none.page.goto(server.address);
      const message = await none.waitFor('the message', () => none.page.$eval('#unsupported', panel => !panel.hidden && panel.textContent));
      assert.match(message, /cannot run the program: it needs WebAssembly/);
      assert.deepEqual(none.errors, []);
      await none.page.close();

      const html = fs.readFileSync(path.join(SITE, 'index.html'), 'utf8');
      assert.match(html, /<noscript>[^]*needs JavaScript[^]*<\/noscript>/);
    });

    test('the manifest and its icons are fetched and valid, and so is the favicon', async () => {
      const program = await freshPage();
      const { page } = program;
      await page.goto(server.address);
      const found = await page.evaluate(async () => {
        const manifestUrl = document.querySelector('link[rel="manifest"]').href;
        const manifest = await (await fetch(manifestUrl)).json();
        const icons = [];
        for (const icon of [...manifest.icons, { src: document.querySelector('link[rel="icon"]').href, sizes: '32x32' }]) {
          const bytes = new Uint8Array(await (await fetch(new URL(icon.src, manifestUrl))).arrayBuffer());
          icons.push({ sizes: icon.sizes, bytes: [...bytes.subarray(0, 24)] });
        }
        return { manifest, icons };
      });
      assert.equal(found.manifest.name, 'Zovavere Coder V1.1b');
      assert.equal(found.manifest.display, 'standalone');
      assert.match(found.manifest.theme_color, /^#[0-9a-f]{6}$/i);
      assert.ok(found.manifest.icons.some(icon => icon.sizes === '512x512'), 'no icon of 512 pixels');
      for (const icon of found.icons) {
        const png = Buffer.from(icon.bytes);
        assert.ok(isPng(png), `the icon of ${icon.sizes} is no PNG`);
        assert.equal(pngSize(png).join('x'), icon.sizes);
      }
      await page.close();
    });

    test('after a first visit the page opens with no network, through its service worker', async t => {
      const own = await startServer();
      const program = await freshPage();
      const { page } = program;
      let offline = false;
      try {
        await page.goto(own.address);
        await program.waitForMenu();
        await program.waitFor('the service worker in control',
                              () => page.evaluate(() => navigator.serviceWorker.controller !== null), MENU_TIMEOUT);
        await program.upload('offline.txt', Buffer.from('Kept for offline use.\r\n'));
        // The recovery is kept once it has been used: it is not fetched with the page.
        const cachedPaths = () => page.evaluate(async () => {
          const names = await caches.keys();
          const cache = await caches.open(names[0]);
          return (await cache.keys()).map(request => new URL(request.url).pathname);
        });
        assert.ok(!(await cachedPaths()).includes('/zovavere-recovery.wasm'), 'the recovery was kept before its use');
        const line = 'Offline';  // coded with difference 30
        await program.upload('kept.c11', Buffer.from(`.txt\r\n ${line.length * 30}\r\n` +
                                                     String.fromCharCode(...[...line].map(c => c.charCodeAt(0) + 30)) +
                                                     '\r\n', 'latin1'));
        const recovered = async () => {
          await page.click('#file-list li[data-name="kept.c11"] .recover');
          await program.waitFor('the recovery\'s summary', async () => /^kept\.c11: v1\.1 code/.test(await program.status()));
        };
        await recovered();
        await program.waitFor('the recovery kept', async () => (await cachedPaths()).includes('/zovavere-recovery.wasm'));
        // No network: the server is gone, and the browser is offline where its protocol allows.
        await own.stop();
        offline = await page.setOfflineMode(true).then(() => true, error => {
          t.diagnostic(`${engine.name} cannot go offline through its protocol (${error.message}); the server is stopped`);
          return false;
        });
        await page.reload();
        await program.waitForMenu();
        await program.waitForFiles('showed offline.txt', names => names.includes('offline.txt'));
        await recovered();
        const cached = await page.evaluate(async () => {
          const names = await caches.keys();
          const cache = await caches.open(names[0]);
          return { names, urls: (await cache.keys()).map(request => new URL(request.url).pathname) };
        });
        assert.equal(cached.names.length, 1);
        assert.ok(cached.urls.every(url => !url.startsWith('/files')), `cached: ${cached.urls.join(', ')}`);
        assert.ok(cached.urls.includes('/zovavere-coder-without-simd.wasm'));
      } finally {
        if (offline) await page.setOfflineMode(false);
        await own.stop();
        await page.close();
      }
    });

    test('two tabs: the second says the program is open in the first, takes over, and no file is lost', async () => {
      const first = await freshPage();
      await first.page.goto(server.address);
      await first.waitForMenu();
      await first.upload('only-in-A.txt', Buffer.from('Added in tab A.\r\n'));
      await first.waitFor('only-in-A.txt saved', async () => 'only-in-A.txt' in await first.storedFiles());

      const second = await ProgramPage.open(first.context, work, first.downloads);
      await second.page.bringToFront();
      await second.page.goto(server.address);
      const said = await second.waitFor('the other tab\'s message',
                                        () => second.page.$eval('#elsewhere', panel => !panel.hidden && panel.textContent));
      assert.match(said, /open in another tab/);
      assert.equal(await second.page.evaluate(() => !!window.Module.calledRun), false, 'the second tab started the program');
      await second.page.click('#take-over');
      await second.waitForMenu();
      await first.waitFor('the first tab handing over', () => first.page.$eval('#elsewhere', panel => !panel.hidden));
      assert.deepEqual(await second.fileNames(), ['only-in-A.txt']);
      await second.upload('only-in-B.txt', Buffer.from('Added in tab B.\r\n'));
      await second.waitFor('only-in-B.txt saved', async () => 'only-in-B.txt' in await second.storedFiles());
      // The first tab, handed over, neither saves nor deletes anything.
      await first.page.evaluate(() => window.zovavereCellView());
      assert.deepEqual(Object.keys(await first.storedFiles()).sort(), ['only-in-A.txt', 'only-in-B.txt']);

      await first.page.bringToFront();
      // Taking the files back starts the first tab's program afresh.
      await Promise.all([first.page.waitForNavigation(), first.page.click('#take-over')]);
      await first.waitForMenu();
      assert.deepEqual(await first.fileNames(), ['only-in-A.txt', 'only-in-B.txt']);
      await second.waitFor('the second tab handing back', () => second.page.$eval('#elsewhere', panel => !panel.hidden));
      await first.page.close();
      await second.page.close();
    });

    test('a save over the storage quota is reported, and later saves work once there is room', async t => {
      if (!chromium) {
        t.skip('WebDriver BiDi has no way to set an origin\'s storage quota (the DevTools protocol\'s Storage.overrideQuotaForOrigin)');
        return;
      }
      const program = await openProgram();
      const { page } = program;
      const session = await page.createCDPSession();
      const origin = new URL(server.address).origin;
      const usage = await page.evaluate(async () => (await navigator.storage.estimate()).usage);
      await session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: usage + 512 * 1024 });
      await program.upload('large.txt', Buffer.alloc(4 * 1024 * 1024, 'x'));
      const said = await program.waitFor('the report', async () => /could not be saved/.test(await program.status()) && program.status());
      assert.match(said, /^large\.txt could not be saved in this browser: the browser's storage is full\./);
      await program.upload('small.txt', Buffer.from('Small.\r\n'));
      await program.waitFor('small.txt saved', async () => 'small.txt' in await program.storedFiles());
      assert.ok(!('large.txt' in await program.storedFiles()));

      await session.send('Storage.overrideQuotaForOrigin', { origin });
      await program.deleteFile('small.txt');
      await program.waitFor('large.txt saved', async () => 'large.txt' in await program.storedFiles());
      await page.reload();
      await program.waitForFiles('came back', names => names.includes('large.txt'));
      await page.close();
    });

    test('a file dropped during a coding is saved at its end, the output never half-written, the screen redrawn', async () => {
      // Every write to the storage is noted with the files the program has open for writing, and
      // every picture drawn with whether the output is open.
      const notePuts = () => {
        window.storagePuts = [];
        window.framesDrawn = [];
        const putImageData = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...given) {
          window.framesDrawn.push(Module.FS.streams.some(stream => stream && stream.path === '/files/long.c11'));
          return putImageData.apply(this, given);
        };
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (value, key) {
          const open = Module.FS.streams.filter(stream => stream && (stream.flags & 3) !== 0).map(stream => stream.path);
          window.storagePuts.push({ key, size: value.contents ? value.contents.length : 0, open });
          return put.call(this, value, key);
        };
      };
      const program = await openProgram({ before: notePuts });
      const { page } = program;
      // Short lines, so that the coding lasts many frames: the page codes them a line at a time.
      const line = 'Lines keep it busy.\r\n';
      const lines = Math.ceil(40 * 1048576 / line.length);
      await program.upload('long.txt', Buffer.from(line.repeat(lines)));
      await program.waitFor('long.txt saved', async () => 'long.txt' in await program.storedFiles(), MENU_TIMEOUT);
      await program.typeLine('1');
      await program.waitForScreen('the name prompt', shows(CODE_PROMPT));
      // The file is dropped at the first moment the program gives the browser with the output
      // open, which a look from here could miss on a fast machine.
      const droppedDuringCoding = page.evaluate(() => new Promise(resolve => {
        const started = performance.now();
        const watch = setInterval(() => {
          const coding = Module.FS.streams.some(stream => stream && stream.path === '/files/long.c11');
          if (!coding && performance.now() - started < 60000) return;
          clearInterval(watch);
          if (coding) {
            const transfer = new DataTransfer();
            transfer.items.add(new File(['Dropped meanwhile.\r\n'], 'meanwhile.txt'));
            document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
          }
          resolve(coding);
        }, 1);
      }));
      await program.typeLine('long.txt');
      assert.ok(await droppedDuringCoding, 'the output was never open while the page had a moment');
      await program.waitForScreen('the end of the coding', shows(RETURN_PROMPT), 5 * MENU_TIMEOUT);
      const size = await page.evaluate(() => Module.FS.stat('/files/long.c11').size);
      const stored = await program.waitFor('the save at the end', async () => {
        const files = await program.storedFiles();
        return 'meanwhile.txt' in files && 'long.c11' in files && files;
      });
      assert.equal(stored['long.c11'], size, 'the output was saved other than whole');
      const puts = await page.evaluate(() => window.storagePuts);
      const duringCoding = puts.filter(put => put.open.includes('/files/long.c11'));
      assert.deepEqual(duringCoding, [], 'written to the storage while the output was open');
      assert.deepEqual(puts.filter(put => put.key === '/files/long.c11').map(put => put.size), [size]);

      // The screen moved while the program coded, not only once it waited; and the last picture is
      // whole: the canvas is black in the blank cells and not in those with a letter or a digit.
      const duringCodingFrames = (await page.evaluate(() => window.framesDrawn)).filter(open => open).length;
      assert.ok(duringCodingFrames >= 1, 'no picture drawn during the coding');
      const stale = await page.evaluate(rows => {
        const shown = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
        const found = [];
        rows.forEach((row, r) => [...row].forEach((character, c) => {
          if (character !== ' ' && !/[A-Za-z0-9]/.test(character)) return;
          let lit = false;
          for (let y = r * 16; y < r * 16 + 16; ++y) {
            for (let x = c * 8; x < c * 8 + 8; ++x) {
              const at = (y * 640 + x) * 4;
              if (shown[at] + shown[at + 1] + shown[at + 2] > 0) lit = true;
            }
          }
          if (lit !== (character !== ' ')) found.push(`row ${r + 1}, column ${c + 1} ('${character}')`);
        }));
        return found;
      }, textRows(await program.cellView()));
      assert.deepEqual(stale.slice(0, 10), [], 'cells of the canvas unlike the screen');

      // The live region ends with the last of the coding's lines, one after another, up to the last.
      const spoken = await page.$$eval('#transcript div', lines => lines.map(shown => shown.textContent));
      const counted = spoken.map(text => /^Line +(\d+) +difference = +\d+ $/.exec(text)).filter(Boolean).map(found => Number(found[1]));
      const last = counted.slice(-50);
      assert.ok(spoken.length <= 100, `${spoken.length} lines read out`);
      assert.deepEqual(last, last.map((_, i) => lines - last.length + 1 + i), 'the coding\'s last lines, in order');
      await page.close();
    });

    test('names the program cannot open are refused at once, with the reason, and nothing is written', async () => {
      const program = await openProgram();
      const { page } = program;
      const cases = [
        ['../evil.txt', /cannot hold \/ or \\/],
        ['a\\b.txt', /cannot hold \/ or \\/],
        ['.', /cannot hold \/ or \\ or be \. or \.\./],
        ['..', /cannot hold \/ or \\ or be \. or \.\./],
        ['one,two.txt', /cannot open a name with "," in it/],
        ['snow\u2603.txt', /has no character "\u2603"/],
        ['x'.repeat(252) + '.txt', /longer than the 255 characters/],
        [' blank.txt', /loses its blanks/],
        ['.hidden', /begins with a dot/],
      ];
      for (const [name, reason] of cases) {
        await program.chooseFiles([{ name, bytes: Buffer.from('refused\r\n') }]);
        const said = await program.waitFor(`the refusal of ${name}`, async () => {
          const text = await program.status();
          return text.includes('was not added') && text;
        });
        assert.ok(said.startsWith(`${name} was not added: `), said);
        assert.match(said, reason);
        await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      }
      const written = await page.evaluate(() => [...Module.FS.readdir('/'), ...Module.FS.readdir('/files')]);
      assert.ok(!written.includes('evil.txt') && !written.some(name => name.includes('refused')), written.join(', '));
      assert.deepEqual(await program.fileNames(), []);
      assert.deepEqual(await program.storedFiles(), {});

      // A name that is fine, with characters of the screen's own: taken, and the note goes.
      await program.chooseFiles([{ name: 'caf\u00e9 \u00bd.txt', bytes: Buffer.from('ok\r\n') }]);
      await program.waitForFiles('showed the file', names => names.includes('caf\u00e9 \u00bd.txt'));
      assert.equal(await program.status(), 'Added 1 file.');
      await program.waitFor('the note gone', async () => (await program.status()) === '', 10000);
      await page.close();
    });

    test('the full-screen button puts the screen in full screen and back', async t => {
      const program = await openProgram();
      const { page } = program;
      await page.click('#full-screen');
      const entered = await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 })
        .then(() => true, () => false);
      if (!entered) {
        t.skip(`headless ${engine.name} grants no full screen here`);
        return;
      }
      assert.equal(await page.evaluate(() => document.fullscreenElement.id), 'screen-area');
      // The button follows the full-screen change event, which comes a moment after the change.
      const pressed = value => page.waitForFunction(expected =>
        document.getElementById('full-screen').getAttribute('aria-pressed') === expected, { timeout: 5000 }, value);
      await pressed('true');
      // Alt+Enter on the screen leaves it (the button is not shown in full screen).
      await page.keyboard.down('AltLeft');
      await page.keyboard.press('Enter');
      await page.keyboard.up('AltLeft');
      await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
      await pressed('false');
      await page.close();
    });
  });
}

// What the browser fetches to reach the menu, counting both programs (it fetches one of them):
// the programs, their glue script, the page's scripts and its service worker. The recovery is
// fetched only at its first use, and is not counted.
test('the page stays within 0.6 MiB for both programs and its scripts', () => {
  const files = ['zovavere-coder.wasm', 'zovavere-coder-without-simd.wasm', 'zovavere-coder.js', 'page.js', 'storage.js',
                 'recover.js', 'service-worker.js'];
  const total = files.reduce((sum, file) => sum + fs.statSync(path.join(SITE, file)).size, 0);
  assert.ok(total <= 0.6 * 1048576, `${total} bytes`);
});
