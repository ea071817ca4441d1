// The page around the program: it shows the screen the web host draws, hands keydown events
// to it, wakes it from its waits, sounds the beep, keeps the program's folder in the browser's
// storage with its list of files, reads out what the program prints, and offers to start
// again once the program has ended. The program itself is zovavere-coder.js.
'use strict';

(function () {
  const FOLDER = '/files';
  const WIDTH = 640;
  const HEIGHT = 480;
  const TRANSCRIPT_LINES = 100;  // lines the live region keeps
  const TONE_HERTZ = 750;
  const TONE_SECONDS = 0.15;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const endPanel = document.getElementById('end');
  const endHow = document.getElementById('end-how');
  const startAgain = document.getElementById('start-again');
  const fileList = document.getElementById('file-list');
  const noFiles = document.getElementById('no-files');
  const chooser = document.getElementById('file-chooser');
  const transcriptRegion = document.getElementById('transcript');

  let ready = false;       // the program is loaded
  let running = false;     // a run of the program is in progress
  let wake = null;         // ends the program's current wait
  let frameRequested = false;
  let leftAlt = false;
  let audio = null;
  let keyBuffers = null;   // room in the program's memory for a key's names
  const times = { firstFrame: null };

  // --- The screen -----------------------------------------------------------------------------

  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const area = canvas.parentElement;
    const full = document.fullscreenElement === area;
    const room = full ? Math.min(area.clientWidth / WIDTH, area.clientHeight / HEIGHT) * ratio
                      : Math.min((area.clientWidth - 16) / WIDTH, (window.innerHeight - 60) / HEIGHT) * ratio;
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = (WIDTH * scale / ratio) + 'px';
    canvas.style.height = (HEIGHT * scale / ratio) + 'px';
  }

  function clearScreen() {
    context.fillStyle = '#000';
    context.fillRect(0, 0, WIDTH, HEIGHT);
  }

  function drawFrame(rgba) {
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, WIDTH * HEIGHT * 4);
    context.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
    if (times.firstFrame === null) times.firstFrame = performance.now();
  }

  function requestFrame() {
    if (frameRequested) return;
    frameRequested = true;
    requestAnimationFrame(() => {
      frameRequested = false;
      if (running) Module._zovavere_frame();
      flushTranscript();
    });
  }

  // --- Waits ----------------------------------------------------------------------------------

  function waitForEvent(milliseconds) {
    return new Promise(resolve => {
      const done = () => {
        if (wake !== done) return;
        wake = null;
        clearTimeout(timer);
        resolve();
      };
      wake = done;
      const timer = setTimeout(done, Math.max(0, milliseconds));
    });
  }

  // A pause of no length that lets the browser draw and take events (no timer's delay).
  const yieldChannel = new MessageChannel();
  const yielded = [];
  yieldChannel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };
  function yieldToBrowser() {
    return new Promise(resolve => { yielded.push(resolve); yieldChannel.port2.postMessage(0); });
  }

  // --- Keys and sound -------------------------------------------------------------------------

  function unlockAudio() {
    if (audio === null && window.AudioContext) audio = new AudioContext();
    if (audio !== null && audio.state === 'suspended') audio.resume();
  }

  function beep() {
    if (audio === null || audio.state !== 'running') return;  // silent until a first key or click
    const start = audio.currentTime;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = TONE_HERTZ;
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(0.2, start + 0.005);
    gain.gain.setValueAtTime(0.2, start + TONE_SECONDS - 0.005);
    gain.gain.linearRampToValueAtTime(0, start + TONE_SECONDS);
    tone.connect(gain).connect(audio.destination);
    tone.start(start);
    tone.stop(start + TONE_SECONDS);
  }

  // Full screen is the screen's area, so that the picture keeps whole-number pixels there too.
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else canvas.parentElement.requestFullscreen().catch(() => {});
  }

  function keyDown(event) {
    if (event.code === 'AltLeft') leftAlt = true;
    if (!event.altKey) leftAlt = false;
    unlockAudio();
    if (!running) return;
    // The page's own buttons and links keep their keys; the screen and the page take the rest.
    if (event.target !== canvas && event.target !== document.body) return;
    if (keyBuffers === null) keyBuffers = [Module._malloc(64), Module._malloc(64)];
    Module.stringToUTF8(event.key, keyBuffers[0], 64);
    Module.stringToUTF8(event.code, keyBuffers[1], 64);
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (leftAlt ? 4 : 0) |
        (event.getModifierState('AltGraph') ? 8 : 0) | (event.metaKey ? 16 : 0) | (event.repeat ? 32 : 0);
    const result = Module._zovavere_key_down(keyBuffers[0], keyBuffers[1], modifiers);
    if (result & 1) event.preventDefault();
    if (result & 2) toggleFullScreen();
    if (wake) wake();
  }

  document.addEventListener('keydown', keyDown);
  document.addEventListener('keyup', event => { if (event.code === 'AltLeft') leftAlt = false; });
  window.addEventListener('blur', () => { leftAlt = false; });
  document.addEventListener('pointerdown', unlockAudio);
  canvas.addEventListener('pointerdown', () => canvas.focus());
  // A click on the page's buttons and links leaves the keyboard with the screen.
  document.addEventListener('mousedown', event => {
    if (event.target.closest('button, a')) event.preventDefault();
  });

  // --- What the program prints, for screen readers -------------------------------------------

  let currentLine = '';
  let pendingLines = [];
  let openLine = null;     // the element of the line not yet ended
  let shownPartial = '';

  // Text with line ends from the program; when lines were dropped before it (more came in a
  // frame than the region keeps), the line begun before them is taken as ended.
  function transcript(text, linesDropped) {
    if (linesDropped && currentLine !== '') {
      pendingLines.push(currentLine);
      currentLine = '';
    }
    const lines = text.split('\n');
    currentLine += lines[0];
    for (let i = 1; i < lines.length; ++i) {
      pendingLines.push(currentLine);
      currentLine = lines[i];
    }
    if (pendingLines.length > 2 * TRANSCRIPT_LINES) pendingLines = pendingLines.slice(-TRANSCRIPT_LINES);
    flushTranscript();
  }

  function lineElement() {
    if (openLine === null) {
      openLine = document.createElement('div');
      transcriptRegion.appendChild(openLine);
    }
    return openLine;
  }

  function flushTranscript() {
    if (pendingLines.length === 0 && currentLine === shownPartial) return;
    for (const line of pendingLines.slice(-TRANSCRIPT_LINES)) {
      lineElement().textContent = line;
      openLine = null;
    }
    pendingLines = [];
    if (currentLine !== '') lineElement().textContent = currentLine;
    shownPartial = currentLine;
    while (transcriptRegion.childElementCount > TRANSCRIPT_LINES) transcriptRegion.firstElementChild.remove();
  }

  // --- The folder of files --------------------------------------------------------------------

  let savedSignature = null;
  let saving = false;
  let saveAgain = false;
  let listedSignature = null;

  function folderFiles() {
    const FS = Module.FS;
    const files = [];
    for (const name of FS.readdir(FOLDER)) {
      if (name === '.' || name === '..') continue;
      const stat = FS.stat(FOLDER + '/' + name);
      if (FS.isFile(stat.mode)) files.push({ name, size: stat.size, time: stat.mtime.getTime() });
    }
    files.sort((a, b) => a.name.localeCompare(b.name));
    return files;
  }

  function signatureOf(files) {
    return files.map(file => file.name + '\u0000' + file.size + '\u0000' + file.time).join('\u0001');
  }

  // Saves the folder (its files as folderFiles gives them, when known) to the browser's
  // storage when it changed, one save at a time.
  function saveFolder(files) {
    if (!ready) return;
    if (saving) {
      saveAgain = true;
      return;
    }
    const signature = signatureOf(files || folderFiles());
    if (signature === savedSignature) return;
    saving = true;
    Module.FS.syncfs(false, error => {
      saving = false;
      if (error) status.textContent = 'Your files could not be saved in this browser: ' + error;
      else savedSignature = signature;
      if (saveAgain) {
        saveAgain = false;
        saveFolder();
      }
    });
  }

  function sizeText(size) {
    if (size < 10240) return size.toLocaleString('en') + (size === 1 ? ' byte' : ' bytes');
    if (size < 10485760) return (size / 1024).toFixed(1) + ' KiB';
    return (size / 1048576).toFixed(1) + ' MiB';
  }

  function listFiles(files) {
    if (!ready) return;
    const signature = signatureOf(files);
    if (signature === listedSignature) return;
    listedSignature = signature;
    fileList.replaceChildren(...files.map(fileItem));
    noFiles.hidden = files.length > 0;
  }

  // After the folder may have changed: saved and listed from one look at it.
  function folderChanged() {
    if (!ready) return;
    const files = folderFiles();
    saveFolder(files);
    listFiles(files);
  }

  function fileItem(file) {
    const item = document.createElement('li');
    item.dataset.name = file.name;
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = file.name;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = sizeText(file.size);
    const link = document.createElement('a');
    link.className = 'download';
    link.textContent = 'Download';
    link.download = file.name;
    link.href = '#';
    link.setAttribute('aria-label', 'Download ' + file.name);
    link.addEventListener('click', () => {
      // The file as it is now; the link's address is made at the click.
      const data = Module.FS.readFile(FOLDER + '/' + file.name);
      const url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
      link.href = url;
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      setTimeout(() => canvas.focus());  // the keys go back to the program
    });
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'delete';
    remove.textContent = 'Delete';
    remove.setAttribute('aria-label', 'Delete ' + file.name);
    remove.addEventListener('click', () => {
      if (!window.confirm('Delete ' + file.name + ' from this browser?')) return;
      try {
        Module.FS.unlink(FOLDER + '/' + file.name);
      } catch (error) {
        status.textContent = file.name + ' could not be deleted.';
      }
      folderChanged();
      canvas.focus();
    });
    item.append(name, size, link, remove);
    // "Recover text" for coded files (recover.js).
    if (window.zovavereRecovery) {
      item.append(...window.zovavereRecovery.rowParts(file, { status, changed: folderChanged, running: () => running }));
    }
    return item;
  }

  async function addFiles(files) {
    if (!ready) return;
    let added = 0;
    for (const file of files) {
      const path = FOLDER + '/' + file.name;
      let exists = false;
      try { Module.FS.stat(path); exists = true; } catch (error) { exists = false; }
      if (exists && !window.confirm(file.name + ' is there already. Replace it with the one you add?')) continue;
      const data = new Uint8Array(await file.arrayBuffer());
      try {
        Module.FS.writeFile(path, data);
        ++added;
      } catch (error) {
        status.textContent = file.name + ' could not be added.';
      }
    }
    if (added > 0) status.textContent = added === 1 ? 'Added 1 file.' : 'Added ' + added + ' files.';
    folderChanged();
    canvas.focus();
  }

  document.getElementById('add-files').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    addFiles(Array.from(chooser.files)).finally(() => { chooser.value = ''; });
  });
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', event => {
    if (event.relatedTarget === null) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer && event.dataTransfer.files.length > 0) addFiles(Array.from(event.dataTransfer.files));
  });

  document.getElementById('save-picture').addEventListener('click', () => {
    canvas.toBlob(blob => {
      const link = document.createElement('a');
      link.download = 'zovavere-coder.png';
      link.href = URL.createObjectURL(blob);
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
    canvas.focus();
  });

  // --- The runs of the program ----------------------------------------------------------------

  function idle() {
    flushTranscript();
    folderChanged();
  }

  function ended(how) {
    running = false;
    flushTranscript();
    folderChanged();
    endHow.textContent = how;
    endHow.hidden = how === '';
    endPanel.hidden = false;
    startAgain.focus();
  }

  function start() {
    endPanel.hidden = true;
    status.textContent = '';
    running = true;
    canvas.focus();
    Module.callMain([]);
  }

  startAgain.addEventListener('click', start);

  // Files in memory grow by doubling: the runtime's own rule grows a large file by an eighth
  // at a time, which copies a growing output file over and over.
  function growFilesByDoubling(MEMFS) {
    MEMFS.expandFileStorage = (node, wanted) => {
      const capacity = node.contents ? node.contents.length : 0;
      if (capacity >= wanted) return;
      const contents = new Uint8Array(Math.max(wanted, capacity * 2, 256));
      if (node.usedBytes > 0) contents.set(node.contents.subarray(0, node.usedBytes), 0);
      node.contents = contents;
    };
  }

  function mountFolder() {
    const FS = Module.FS;
    growFilesByDoubling(FS.filesystems.MEMFS);
    FS.mkdir(FOLDER);
    FS.mount(FS.filesystems.IDBFS, {}, FOLDER);
    Module.addRunDependency('folder');
    FS.syncfs(true, error => {
      if (error) status.textContent = 'Your files could not be read from this browser\'s storage: ' + error;
      Module.removeRunDependency('folder');
    });
  }

  window.Module = {
    preRun: [mountFolder],
    print: text => console.log(text),
    printErr: text => console.warn(text),
    onRuntimeInitialized: () => {
      ready = true;
      const files = folderFiles();
      savedSignature = signatureOf(files);
      listFiles(files);
      start();
    },
    onAbort: what => { status.textContent = 'The program stopped: ' + what; },
    page: { showScreen: shown => { if (!shown) clearScreen(); }, drawFrame, requestFrame, beep, transcript,
            idle, ended, waitForEvent, yieldToBrowser },
  };

  // The screen as a snapshot's .txt has it: 30 rows of text, an empty line, 30 rows of colours.
  window.zovavereCellView = () => (ready ? Module.UTF8ToString(Module._zovavere_cell_view()) : '');
  window.zovavereTimes = times;

  clearScreen();
  fitScreen();
  window.addEventListener('resize', fitScreen);
  document.addEventListener('fullscreenchange', fitScreen);
})();
