// What the page's tests share: the two browser engines (Chromium through the DevTools protocol,
// Firefox through WebDriver BiDi, both driven by puppeteer-core), a server of the built site,
// and a page with the helpers that read its screen and its list of files.
//
// ZOVAVERE_SITE is the built site (build-web/site), ZOVAVERE_NATIVE the native executable,
// ZOVAVERE_CHROMIUM and ZOVAVERE_FIREFOX the browsers.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const SITE = process.env.ZOVAVERE_SITE;
export const NATIVE = process.env.ZOVAVERE_NATIVE;
export const MENU_TIMEOUT = 30000;
export const STEP_TIMEOUT = 15000;

export const ENGINES = [
  { name: 'Chromium', browser: 'chrome', executable: process.env.ZOVAVERE_CHROMIUM || '/usr/bin/chromium' },
  { name: 'Firefox', browser: 'firefox', executable: process.env.ZOVAVERE_FIREFOX || '/usr/bin/firefox-esr' },
];

// Why an engine cannot run here, or '' when it can.
export function engineMissing(engine) {
  return fs.existsSync(engine.executable) ? '' : `${engine.executable} is not installed (ZOVAVERE_${engine.name.toUpperCase()})`;
}

export const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));
export const textRows = view => view.split('\n').slice(0, 30);
export const isMenu = view => textRows(view)[15]?.startsWith('Enter number?');
export const shows = text => view => textRows(view).some(row => row.includes(text));

export function makeWorkFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'zovavere-web-'));
}

// Serves the site on a free port of the loopback address; resolves to { address, stop }.
export function startServer(site = SITE) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    const onExit = code => reject(new Error(`http.server ended with ${code}`));
    server.on('exit', onExit);
    server.stdout.on('data', chunk => {
      seen += chunk;
      const port = /port (\d+)/.exec(seen);
      if (port) {
        resolve({
          address: `http://127.0.0.1:${port[1]}/`,
          stop: () => new Promise(done => {
            server.off('exit', onExit);
            if (server.exitCode !== null || server.signalCode !== null) return done();
            server.once('exit', () => done());
            server.kill();
          }),
        });
      }
    });
  });
}

export async function launch(engine, work) {
  if (engine.browser === 'firefox') {
    return puppeteer.launch({ browser: 'firefox', executablePath: engine.executable, headless: true,
                              userDataDir: path.join(work, 'firefox-profile') });
  }
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: engine.executable, headless: true, args,
                            userDataDir: path.join(work, 'chromium-profile') });
}

// A fresh browser context (its own storage) whose downloads go to `downloads`.
export async function newContext(browser, downloads) {
  fs.mkdirSync(downloads, { recursive: true });
  return browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
}

// A page of the program with the helpers of the tests.
export class ProgramPage {
  constructor(page, work, downloads) {
    this.page = page;
    this.work = work;
    this.downloads = downloads;
    this.errors = [];
    page.on('dialog', dialog => dialog.accept());
    page.on('pageerror', error => this.errors.push(error.message));
  }

  static async open(context, work, downloads, { viewport = { width: 1280, height: 800 }, before } = {}) {
    const page = await context.newPage();
    await page.setViewport(viewport);
    if (before) await page.evaluateOnNewDocument(before);
    return new ProgramPage(page, work, downloads);
  }

  cellView() { return this.page.evaluate(() => window.zovavereCellView()); }

  async waitForScreen(what, predicate, timeout = STEP_TIMEOUT) {
    const end = Date.now() + timeout;
    let view = '';
    while (Date.now() < end) {
      view = await this.cellView();
      if (predicate(view)) return view;
      await sleep(50);
    }
    assert.fail(`no ${what} within ${timeout} ms; the screen:\n${textRows(view).join('\n')}\npage errors: ${this.errors.join('; ')}`);
  }

  waitForMenu(timeout = MENU_TIMEOUT) { return this.waitForScreen('menu', isMenu, timeout); }

  async waitFor(what, predicate, timeout = STEP_TIMEOUT) {
    const end = Date.now() + timeout;
    let value;
    while (Date.now() < end) {
      value = await predicate();
      if (value) return value;
      await sleep(50);
    }
    assert.fail(`${what} did not happen within ${timeout} ms`);
  }

  async typeLine(text) {
    await this.page.keyboard.type(text);
    await this.page.keyboard.press('Enter');
  }

  fileNames() { return this.page.$$eval('#file-list li', items => items.map(item => item.dataset.name)); }

  async waitForFiles(what, predicate) {
    const end = Date.now() + STEP_TIMEOUT;
    let names = [];
    while (Date.now() < end) {
      names = await this.fileNames();
      if (predicate(names)) return names;
      await sleep(50);
    }
    assert.fail(`the file list never ${what}: ${JSON.stringify(names)}`);
  }

  async upload(name, bytes) {
    const file = path.join(this.work, name);
    fs.writeFileSync(file, bytes);
    const chooser = await this.page.$('#file-chooser');
    await chooser.uploadFile(file);
    await this.waitForFiles(`showed ${name}`, names => names.includes(name));
  }

  // Hands files of any names to the file input, as a browser may: [{ name, bytes }].
  chooseFiles(files) {
    return this.page.evaluate(list => {
      const transfer = new DataTransfer();
      for (const file of list) transfer.items.add(new File([new Uint8Array(file.bytes)], file.name));
      const chooser = document.getElementById('file-chooser');
      chooser.files = transfer.files;
      chooser.dispatchEvent(new Event('change'));
    }, files.map(file => ({ name: file.name, bytes: [...file.bytes] })));
  }

  async deleteFile(name) {
    await this.page.click(`#file-list li[data-name="${name}"] .delete`);
    await this.waitForFiles(`lost ${name}`, names => !names.includes(name));
  }

  async download(name, control = `#file-list li[data-name="${name}"] .download`) {
    const file = path.join(this.downloads, name);
    fs.rmSync(file, { force: true });
    await this.page.click(control);
    const end = Date.now() + STEP_TIMEOUT;
    while (Date.now() < end) {
      const partial = fs.readdirSync(this.downloads).some(entry => entry.endsWith('.crdownload') || entry.endsWith('.part'));
      if (fs.existsSync(file) && !partial) return fs.readFileSync(file);
      await sleep(50);
    }
    assert.fail(`${name} was not downloaded`);
  }

  status() { return this.page.$eval('#status', element => element.textContent); }

  // The files the browser's storage holds for the page: { name: size }.
  storedFiles() {
    return this.page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open('/files', 21);
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const database = request.result;
        const store = database.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
        const all = store.getAll();
        const keys = store.getAllKeys();
        keys.onsuccess = () => {  // the later of the two requests
          const files = {};
          keys.result.forEach((key, i) => { files[key.slice('/files/'.length)] = all.result[i].contents.length; });
          database.close();
          resolve(files);
        };
      };
    }));
  }
}

// Runs the operation of a menu choice on a file named at its prompt, up to its return prompt.
export async function runOperation(program, choice, prompt, name) {
  await program.typeLine(choice);
  await program.waitForScreen(`prompt of choice ${choice}`, shows(prompt));
  await program.typeLine(name);
  return program.waitForScreen(`end of choice ${choice}`, shows('Press any key to return to menu..'), MENU_TIMEOUT);
}

export function screenshotFolder() {
  const folder = process.env.ZOVAVERE_SCREENSHOTS || path.join(path.dirname(SITE), 'screenshots');
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}
