// v1.1 code of a 10 MiB text file in the page, in headless Chromium and in Firefox (through
// WebDriver BiDi), against the native program on the stream host, a native run and a page run
// alternately; also the page's first frame and menu in each. Run by hand after scripts/web --build-only and a
// native build, with the browser tests' packages installed (cd tests/web && npm ci):
//   node bench/web_code_v11.mjs [build-web/site] [build/zovavere-coder] [RUNS]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const { ENGINES, engineMissing, launch, startServer } = await import(path.join(root, 'tests/web/browser.mjs'));

const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const native = path.resolve(process.argv[3] || path.join(root, 'build/zovavere-coder'));
const runs = Number(process.argv[4] || 5);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zovavere-web-bench-'));

// 10 MiB of lines of 20 to 99 printable characters, the same every time.
function bigText() {
  const lines = [];
  let size = 0;
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  while (size < 10 * 1048576) {
    const length = 20 + (next() % 80);
    let line = '';
    for (let i = 0; i < length; ++i) line += String.fromCharCode(32 + (next() % 95));
    lines.push(line + '\r\n');
    size += length + 2;
  }
  return Buffer.from(lines.join(''), 'latin1');
}

const best = times => Math.min(...times);
const median = times => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
const all = times => times.map(time => time.toFixed(0)).join(', ');
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

const text = bigText();
fs.writeFileSync(path.join(work, 'big.txt'), text);

// One native run on the stream host, the whole run timed.
function nativeRun() {
  fs.rmSync(path.join(work, 'big.c11'), { force: true });
  const started = process.hrtime.bigint();
  const result = spawnSync(native, [], { input: '1\nbig.txt\n\n5\n', cwd: work, env: { ...process.env, ZOVAVERE_HOST: 'stream' },
                                         stdio: ['pipe', 'ignore', 'inherit'] });
  if (result.status !== 0) throw new Error('the native program failed');
  return Number(process.hrtime.bigint() - started) / 1e6;
}

const { address, stop } = await startServer(site);

// The times of CodeV11 in the page of one engine, each after a native run, with its first frame
// and menu.
async function measure(engine) {
  const browser = await launch(engine, work);
  const page = await browser.newPage();
  const view = () => page.evaluate(() => window.zovavereCellView());
  async function until(predicate, timeout = 600000) {
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      if (predicate(await view())) return;
      await sleep(20);
    }
    throw new Error('timed out');
  }
  const atMenu = screen => screen.split('\n')[15]?.startsWith('Enter number?');

  const started = Date.now();
  await page.goto(address);
  await until(atMenu);
  const menuAfter = Date.now() - started;
  const firstFrame = await page.evaluate(() => window.zovavereTimes.firstFrame);
  const chooser = await page.$('#file-chooser');
  await chooser.uploadFile(path.join(work, 'big.txt'));
  await page.waitForSelector('#file-list li[data-name="big.txt"]');

  const times = [];
  const nativeTimes = [];
  for (let run = 0; run < runs; ++run) {
    nativeTimes.push(nativeRun());
    await page.evaluate(() => { try { Module.FS.unlink('/files/big.c11'); } catch (error) { /* not there yet */ } });
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await until(screen => screen.includes('Enter filename of file to be coded?'));
    await page.keyboard.type('big.txt');
    // Timed in the page, from the Enter's keydown (taken before the page hands it to the program,
    // since the key may reach the page before a script sent ahead of it runs) to the return
    // prompt in the live region, which costs the running program next to nothing (reading the
    // cell view would, and so would looking through every change of the region): the prompt is
    // the last line the program prints before it waits.
    await page.evaluate(() => {
      window.benchCoding = new Promise(resolve => {
        const region = document.getElementById('transcript');
        let started = null;
        const onKey = event => {
          if (event.key !== 'Enter') return;
          started = performance.now();
          window.removeEventListener('keydown', onKey, true);
        };
        window.addEventListener('keydown', onKey, true);
        const observer = new MutationObserver(() => {
          const last = region.lastElementChild;
          if (started === null || last === null || !last.textContent.includes('Press any key to return to menu..')) return;
          observer.disconnect();
          resolve(performance.now() - started);
        });
        observer.observe(region, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.keyboard.press('Enter');
    times.push(await page.evaluate(() => window.benchCoding));
    // Every run codes the whole file: a coded line is longer than its line.
    const coded = await page.evaluate(() => Module.FS.stat('/files/big.c11').size);
    if (coded <= text.length) throw new Error(`run ${run + 1} coded ${coded} bytes only`);
    await page.keyboard.press('Enter');
    await until(atMenu);
  }
  const size = await page.evaluate(() => Module.FS.stat('/files/big.c11').size);
  const wasm = await page.evaluate(() => window.zovavereWasm);
  await browser.close();
  return { times, nativeTimes, size, firstFrame, menuAfter, wasm };
}

const results = [];
for (const engine of ENGINES) {
  const missing = engineMissing(engine);
  if (missing) {
    console.log(`${engine.name}: not measured, ${missing}`);
    continue;
  }
  results.push({ engine, ...(await measure(engine)) });
}

const sizes = ['zovavere-coder.wasm', 'zovavere-coder-without-simd.wasm', 'zovavere-coder.js', 'page.js', 'storage.js', 'recover.js',
               'service-worker.js']
  .map(file => [file, fs.statSync(path.join(site, file)).size]);
const total = sizes.reduce((sum, [, size]) => sum + size, 0);
console.log(`site: ${sizes.map(([file, size]) => `${file} ${size}`).join(', ')} bytes; together ${(total / 1048576).toFixed(2)} MiB`);
for (const { engine, times, nativeTimes, size, firstFrame, menuAfter, wasm } of results) {
  console.log(`${engine.name} (${wasm}): first frame ${Math.round(firstFrame)} ms after navigation, menu after ${menuAfter} ms`);
  console.log(`  CodeV11 of ${text.length} bytes (${size} bytes coded), ${runs} alternated runs: native stream host median ` +
              `${median(nativeTimes).toFixed(0)} ms (whole run), page median ${median(times).toFixed(0)} ms; page / native = ` +
              `${(median(times) / median(nativeTimes)).toFixed(2)} (best ${(best(times) / best(nativeTimes)).toFixed(2)}; ` +
              `runs: native ${all(nativeTimes)}, page ${all(times)})`);
}
await stop();
fs.rmSync(work, { recursive: true, force: true });
