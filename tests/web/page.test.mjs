// The page in both browser engines: the opening show and the menu (its pixels against the
// native program's snapshot, its live region against the stream host's transcript), "Save
// picture", a bad choice, both codes round trip through the page's file list, a dropped file and
// the files after a reload, a run-time error's end, a break with its end and "Start again", and
// "Recover text" on a damaged file.
// Every wait reads the screen through zovavereCellView().
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { ENGINES, MENU_TIMEOUT, NATIVE, ProgramPage, SITE, STEP_TIMEOUT, engineMissing, isMenu, launch, makeWorkFolder,
         newContext, shows, startServer, textRows } from './browser.mjs';

// The native program on the stream host: its snapshot of the first menu and its transcript.
function nativeMenu(work) {
  const snapshots = path.join(work, 'snapshots');
  fs.mkdirSync(snapshots, { recursive: true });
  const run = spawnSync(NATIVE, [], {
    input: '5\n',
    env: { ...process.env, ZOVAVERE_HOST: 'stream', ZOVAVERE_SNAPSHOTS: snapshots },
    cwd: work,
  });
  assert.equal(run.status, 0, `the native program ended with ${run.status}`);
  const texts = fs.readdirSync(snapshots).filter(name => name.endsWith('.txt')).sort();
  const menu = texts.find(name => isMenu(fs.readFileSync(path.join(snapshots, name), 'utf8')));
  assert.ok(menu, 'the native program took no snapshot of the menu');
  return {
    text: fs.readFileSync(path.join(snapshots, menu), 'utf8'),
    png: fs.readFileSync(path.join(snapshots, menu.replace('.txt', '.png'))),
    transcript: run.stdout.toString('utf8'),
  };
}

// The colours of a PNG's palette, from its PLTE chunk.
function paletteOf(png) {
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    if (type === 'PLTE') {
      const colours = [];
      for (let i = 0; i < length; i += 3) colours.push([...png.subarray(at + 8 + i, at + 11 + i)]);
      return colours;
    }
    at += 12 + length;
  }
  throw new Error('the PNG has no palette');
}

// --- The run, in each engine -----------------------------------------------------------------

for (const engine of ENGINES) {
  describe(`the page in ${engine.name}`, { skip: engineMissing(engine) || false }, () => {
    const work = makeWorkFolder();
    const downloads = path.join(work, 'downloads');
    let server;
    let browser;
    let program;
    let page;

    before(async () => {
      assert.ok(SITE && fs.existsSync(path.join(SITE, 'index.html')), 'ZOVAVERE_SITE names no built site');
      assert.ok(NATIVE && fs.existsSync(NATIVE), 'ZOVAVERE_NATIVE names no native program');
      server = await startServer();
      browser = await launch(engine, work);
      program = await ProgramPage.open(await newContext(browser, downloads), work, downloads);
      page = program.page;
    });

    after(async () => {
      if (browser) await browser.close();
      if (server) await server.stop();
      fs.rmSync(work, { recursive: true, force: true });
    });

    test('the page shows the opening show, then the menu exactly as the native program does', async t => {
      const native = nativeMenu(work);
      const started = Date.now();
      await page.goto(server.address);
      let sawOpening = false;
      await program.waitForScreen('menu', view => {
        if (!isMenu(view) && textRows(view).some(row => row.trim() !== '')) sawOpening = true;
        return isMenu(view);
      }, MENU_TIMEOUT);
      const menuAfter = Date.now() - started;
      assert.ok(sawOpening, 'the menu came without the opening show');
      const firstFrame = await page.evaluate(() => window.zovavereTimes.firstFrame);
      t.diagnostic(`first frame ${Math.round(firstFrame)} ms after navigation, menu after ${menuAfter} ms`);

      // The native snapshot is taken as the prompt begins to wait, just before the line editor
      // draws its mark (a full block in the prompt's colour 10 at row 16, column 15); the page
      // shows the screen with the mark.
      const view = await program.cellView();
      const nativeRows = textRows(native.text);
      assert.deepEqual(textRows(view).slice(0, 15), nativeRows.slice(0, 15));
      assert.equal(textRows(view)[15], nativeRows[15] + ' #');

      const mark = paletteOf(native.png)[10];
      const differences = await page.evaluate(async (pngBase64, markColour) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + pngBase64;
        await image.decode();
        const scratch = document.createElement('canvas');
        scratch.width = 640;
        scratch.height = 480;
        const context = scratch.getContext('2d');
        context.drawImage(image, 0, 0);
        const expected = context.getImageData(0, 0, 640, 480).data;
        const shown = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
        const found = [];
        for (let y = 0; y < 480; ++y) {
          for (let x = 0; x < 640; ++x) {
            const at = (y * 640 + x) * 4;
            const inMark = x >= 112 && x < 120 && y >= 240 && y < 256;
            const want = inMark ? markColour : [expected[at], expected[at + 1], expected[at + 2]];
            const got = [shown[at], shown[at + 1], shown[at + 2]];
            if (want.some((value, i) => value !== got[i])) found.push(`(${x}, ${y}): ${got} for ${want}`);
          }
        }
        return found;
      }, native.png.toString('base64'), mark);
      assert.equal(differences.length, 0, `pixels that differ: ${differences.slice(0, 10).join('; ')}`);

      // "Save picture" downloads the screen as a 640 x 480 PNG.
      const picture = await program.download('zovavere-coder.png', '#save-picture');
      assert.equal(picture.toString('latin1', 1, 4), 'PNG');
      assert.deepEqual([picture.readUInt32BE(16), picture.readUInt32BE(20)], [640, 480]);

      // The live region reads the menu as the stream host's transcript has it, without its empty
      // lines, the title without its runs of line drawing, and none of the opening show's
      // scattered characters.
      const stream = native.transcript.split('\n');
      const menuStart = stream.findIndex(line => line.includes('Zovavere Coder V1.1b'));
      assert.match(stream[menuStart], /\u2550{3,}/, 'the title bar of the stream transcript has its line drawing');
      const expectedLines = stream.slice(menuStart + 1, menuStart + 15).filter(line => line.trim() !== '');
      const spoken = await page.$$eval('#transcript div', lines => lines.map(line => line.textContent));
      assert.deepEqual(spoken.slice(-expectedLines.length - 2),
                       ['Zovavere Coder V1.1b', ...expectedLines, 'Enter number? ']);
      const unread = spoken.filter(line => /[\u2500-\u257f]/.test(line) || line.trim().length <= 1);
      assert.deepEqual(unread, [], 'lines a person would not read');
    });

    test('a bad choice shows the error screen, and any key brings the menu back', async () => {
      await program.typeLine('7');
      await program.waitForScreen('bad-choice screen', view => {
        const rows = textRows(view);
        return rows[3] === 'ERROR: Number must be from 1 to 5' && rows[5] === 'Press any key to return to menu..';
      });
      await page.keyboard.press('x');
      const view = await program.waitForMenu(STEP_TIMEOUT);
      assert.equal(textRows(view)[15], 'Enter number? #', 'the key of the pause went into the answer');
    });

    // Codes a file uploaded through the chooser, deletes the original through the page, decodes
    // the coded file and downloads the result.
    async function roundTrip({ name, bytes, coded, codeChoice, decodeChoice, codePrompt, decodePrompt }) {
      await program.upload(name, bytes);
      await program.typeLine(codeChoice);
      await program.waitForScreen('name prompt of the coder', shows(codePrompt));
      await program.typeLine(name);
      await program.waitForScreen('end of the coder', view => shows('Press any key to return to menu..')(view) && shows('file is called')(view));
      await program.waitForFiles(`showed ${coded}`, names => names.includes(coded));
      await program.deleteFile(name);
      await page.keyboard.press('Enter');
      await program.waitForMenu(STEP_TIMEOUT);
      await program.typeLine(decodeChoice);
      await program.waitForScreen('name prompt of the decoder', shows(decodePrompt));
      await program.typeLine(coded);
      await program.waitForScreen('end of the decoder', view => shows('Press any key to return to menu..')(view) && shows(name)(view));
      await program.waitForFiles(`showed ${name} again`, names => names.includes(name));
      const decoded = await program.download(name);
      assert.ok(decoded.equals(bytes), `the decoded ${name} differs from the uploaded one`);
      await page.keyboard.press('Enter');
      await program.waitForMenu(STEP_TIMEOUT);
    }

    test('a file coded with choice 1 and decoded with choice 2 comes back byte for byte', async () => {
      const bytes = Buffer.concat([
        Buffer.from('The first line of a short text.\r\n\r\nTabs\tand\ttabs\t\x01\x02\x1b and DEL \x7f\r\n', 'latin1'),
        Buffer.from('High codes \x80\x81\x90\xa0\xc0 and \xe8\r\n\xfe\r\n', 'latin1'),
        Buffer.from('w'.repeat(3000) + '\r\nthe last line\r\n', 'latin1'),
      ]);
      await roundTrip({ name: 'notes.txt', bytes, coded: 'notes.c11', codeChoice: '1', decodeChoice: '2',
                        codePrompt: 'Enter filename of file to be coded? ', decodePrompt: 'Enter filename of file to be decoded? ' });
    });

    test('a file coded with choice 3 and decoded with choice 4 comes back byte for byte', async () => {
      const bytes = Buffer.from('The first line.\r\n\r\nSigns: !"#$%&()*+,-./:;<=>?@[\\]^_`{|}~\r\n' +
                                'Control codes \x01\x02\x1b and DEL \x7f code too.\r\n' + 'w'.repeat(5000) + '\r\nthe end\r\n', 'latin1');
      await roundTrip({ name: 'letter.txt', bytes, coded: 'letter.cod', codeChoice: '3', decodeChoice: '4',
                        codePrompt: 'Enter file name? ', decodePrompt: 'Enter file name? ' });
    });

    test('a file dropped on the page and the others are still there after a reload', async () => {
      const dropped = Buffer.from('Dropped on the page.\r\n\xe9\r\n', 'latin1');
      await page.evaluate(bytes => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.txt'));
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, [...dropped]);
      await program.waitForFiles('showed dropped.txt', names => names.includes('dropped.txt'));
      const before = await program.fileNames();
      assert.deepEqual(before, ['dropped.txt', 'letter.cod', 'letter.txt', 'notes.c11', 'notes.txt']);
      await program.waitFor('the files saved', async () => Object.keys(await program.storedFiles()).length === before.length);
      await page.reload();
      await program.waitForFiles('came back after the reload', names => names.length === before.length);
      assert.deepEqual(await program.fileNames(), before);
      assert.ok((await program.download('dropped.txt')).equals(dropped), 'dropped.txt came back changed');
      await program.waitForMenu();
    });

    // Presses a key until the page shows its end: keys before the end prompt's short pause are
    // dropped, as everywhere.
    async function dismissEndPrompt() {
      const end = Date.now() + STEP_TIMEOUT;
      while (await page.$eval('#end', panel => panel.hidden)) {
        assert.ok(Date.now() < end, 'the end prompt never took a key');
        await page.keyboard.press('Enter');
        await new Promise(resolve => setTimeout(resolve, 200));
      }
      return page.$eval('#end-how', element => element.textContent);
    }

    test('a run-time error shows its report line on the screen and at the end of the page', async () => {
      await program.typeLine('3');
      await program.waitForScreen('name prompt of the coder', shows('Enter file name? '));
      await program.typeLine('missing.txt');
      const view = await program.waitForScreen('error report', shows('Hit any key to return to system'));
      const report = textRows(view).find(row => row.startsWith('File not found in module'));
      assert.match(report, /^File not found in module DIDEZ2   at address [0-9A-F]{4}:[0-9A-F]{4}$/);
      assert.equal(await dismissEndPrompt(), report);
      await page.click('#start-again');
      await program.waitForMenu();
    });

    test('Ctrl+C at the menu ends with *Break*, the end prompt, and Start again starts anew', async () => {
      await page.keyboard.type('12');
      await page.keyboard.down('Control');
      await page.keyboard.press('c');
      await page.keyboard.up('Control');
      const view = await program.waitForScreen('break', shows('Hit any key to return to system'));
      assert.equal(textRows(view)[15], 'Enter number? 12*Break*');
      assert.equal(await dismissEndPrompt(), '*Break*');
      assert.match(await page.$eval('#end', panel => panel.textContent), /The program has ended/);
      assert.equal(await page.$eval('#start-again', button => button.textContent), 'Start again');
      await page.click('#start-again');
      await program.waitForMenu();
      assert.equal(await page.$eval('#end', panel => panel.hidden), true);
    });

    test('Recover text reads a damaged .c11 file, adds its text to the list and says what it found', async () => {
      // A tab coded with difference 4 became a CR inside the coded line, and the file was cut in
      // its last line: the menu's decoder goes out of step, the recovery does not.
      const pair = (text, d) => Buffer.concat([Buffer.from(` ${text.length * d}\r\n`),
                                               Buffer.from([...Buffer.from(text, 'latin1')].map(c => c + d)),
                                               Buffer.from('\r\n')]);
      const whole = Buffer.concat([Buffer.from('.txt\r\n'), pair('Dear friends,', 30), pair('\tthank you.', 4),
                                   pair('With best wishes, Anna', 50)]);
      // The recovery is a module of its own, fetched at the first recovery and not before.
      const recoveryFetched = () => page.evaluate(() => performance.getEntriesByType('resource')
        .some(entry => new URL(entry.name).pathname === '/zovavere-recovery.wasm'));
      assert.equal(await recoveryFetched(), false);
      await program.upload('damaged.c11', whole.subarray(0, whole.length - 6));
      await page.click('#file-list li[data-name="damaged.c11"] .recover');
      await program.waitForFiles('showed damaged.txt', names => names.includes('damaged.txt'));
      assert.equal(await recoveryFetched(), true);
      const beside = await page.$eval('#file-list li[data-name="damaged.c11"] .recovery', box => box.textContent);
      assert.match(beside, /damaged\.c11: v1\.1 code, 1 coding, 3 lines: 2 certain, 1 partial \(line 3, 18 of 22 characters\)/);
      assert.match(beside, /Partial line 3 of damaged\.txt: With best wishes, /);
      assert.match(await program.status(), /2 certain, 1 partial/);
      const recovered = 'Dear friends,\r\n\tthank you.\r\nWith best wishes, \r\n';
      assert.equal((await program.download('damaged.txt')).toString('latin1'), recovered);
      // Again: the output that is there already is added to, as decoding adds to it.
      await page.click('#file-list li[data-name="damaged.c11"] .recover');
      const size = `${2 * recovered.length} bytes`;
      await program.waitFor('damaged.txt added to', () => page.$eval('#file-list li[data-name="damaged.txt"] .size',
                                                                     cell => cell.textContent).then(text => text === size));
      assert.equal((await program.download('damaged.txt')).toString('latin1'), recovered + recovered);
      // A file gone from the folder since the list was drawn: the program's error, as the batch gives it.
      await page.evaluate(() => Module.FS.rename('/files/damaged.c11', '/files/moved.c11'));
      await page.click('#file-list li[data-name="damaged.c11"] .recover');
      await program.waitFor('the error', async () => (await program.status()) === 'damaged.c11: File not found (error 53)');
      await page.evaluate(() => Module.FS.rename('/files/moved.c11', '/files/damaged.c11'));
      await program.deleteFile('damaged.txt');
      await program.deleteFile('damaged.c11');
      await program.waitForMenu();
    });
  });
}
