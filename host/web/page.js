// The page around the program: it loads the program that the browser can run, shows the screen
// the web host draws (scaled down to fit a phone), hands it the keys of the keyboard, of a
// phone's soft keyboard and of the on-screen keys, wakes it from its waits, sounds the beep,
// keeps the program's folder in the browser's storage (storage.js) between operations, in one
// tab at a time, lists the files, reads out what the program prints, and offers to start again
// once the program has ended. The program itself is zovavere-coder.js with its .wasm.
'use strict';

(function () {
  const FOLDER = '/files';
  const WIDTH = 640;
  const HEIGHT = 480;
  const TRANSCRIPT_LINES = 100;  // lines the live region keeps
  const TONE_HERTZ = 750;
  const TONE_SECONDS = 0.15;
  const NOTE_SECONDS = 5;        // how long a passing note ("Added 2 files.") stays
  const LOCK_NAME = 'zovavere-coder-files';
  const CHANNEL_NAME = 'zovavere-coder';
  const SCRIPT = 'zovavere-coder.js';
  const WASM = 'zovavere-coder.wasm';
  const WASM_WITHOUT_SIMD = 'zovavere-coder-without-simd.wasm';
  // The smallest module with a SIMD instruction (a function making a v128 by i8x16.splat and
  // i8x16.popcnt): a browser that validates it runs the SIMD build.
  const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8,
                                     0, 65, 0, 253, 15, 253, 98, 11]);

  const element = id => document.getElementById(id);
  const canvas = element('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const typing = element('typing');
  const status = element('status');
  const endPanel = element('end');
  const endHow = element('end-how');
  const startAgain = element('start-again');
  const elsewhere = element('elsewhere');
  const elsewhereText = element('elsewhere-text');
  const takeOver = element('take-over');
  const fileList = element('file-list');
  const noFiles = element('no-files');
  const keeping = element('keeping');
  const chooser = element('file-chooser');
  const fullScreenButton = element('full-screen');
  const transcriptRegion = element('transcript');

  // The picture as the program draws it, 640 x 480; the canvas shows it 1:1 (scaled by CSS in
  // whole pixels) or, on a small screen, drawn smaller at the device's own pixels.
  const frame = document.createElement('canvas');
  frame.width = WIDTH;
  frame.height = HEIGHT;
  const frameContext = frame.getContext('2d', { alpha: false });

  let ready = false;       // the program is loaded and its folder read
  let running = false;     // a run of the program is in progress
  let waiting = false;     // the program waits for a key or the end of a pause: between operations
  let wake = null;         // ends the program's current wait
  let frameRequested = false;
  let leftAlt = false;
  let audio = null;
  let keyBuffers = null;   // room in the program's memory for a key's names
  let store = null;        // the browser's storage of the folder, or null: files in memory only
  let handedOver = false;  // another tab holds the files now
  const times = { firstFrame: null };

  // --- Notes ----------------------------------------------------------------------------------

  let noteTimer = null;
  // A note in the status line; a passing one goes after a few seconds.
  function note(text, passing = false) {
    clearTimeout(noteTimer);
    status.textContent = text;
    if (passing) noteTimer = setTimeout(() => { if (status.textContent === text) status.textContent = ''; }, NOTE_SECONDS * 1000);
  }

  // The whole page in one message, where the program cannot run here.
  function unsupported(text) {
    element('unsupported-text').textContent = text;
    element('unsupported').hidden = false;
    status.textContent = '';
  }

  // --- The screen -----------------------------------------------------------------------------

  let scaledDown = false;

  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const area = canvas.parentElement.parentElement;
    const full = document.fullscreenElement === area;
    const width = Math.min(area.clientWidth, document.documentElement.clientWidth) - (full ? 0 : 16);
    const height = full ? area.clientHeight : Math.max(window.innerHeight - 60, HEIGHT / 2);
    const room = Math.min(width / WIDTH, height / HEIGHT);
    const whole = Math.floor(room * ratio);
    scaledDown = whole < ratio || room < 1;
    if (!scaledDown) {
      // Whole device pixels for every pixel of the screen.
      canvas.width = WIDTH;
      canvas.height = HEIGHT;
      canvas.style.width = (WIDTH * whole / ratio) + 'px';
      canvas.style.height = (HEIGHT * whole / ratio) + 'px';
    } else {
      // Smaller than one CSS pixel a pixel: drawn at the device's pixels, as sharp as they allow.
      const cssWidth = Math.max(1, Math.floor(WIDTH * room));
      const cssHeight = Math.floor(cssWidth * HEIGHT / WIDTH);
      canvas.width = Math.round(cssWidth * ratio);
      canvas.height = Math.round(cssHeight * ratio);
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssHeight + 'px';
    }
    showFrame();
  }

  function showFrame() {
    if (!scaledDown) {
      context.drawImage(frame, 0, 0);
      return;
    }
    context.imageSmoothingEnabled = canvas.width < WIDTH;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  function clearScreen() {
    frameContext.fillStyle = '#000';
    frameContext.fillRect(0, 0, WIDTH, HEIGHT);
    showFrame();
  }

  function drawFrame(rgba) {
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, WIDTH * HEIGHT * 4);
    frameContext.putImageData(new ImageData(pixels, WIDTH, HEIGHT), 0, 0);
    showFrame();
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
    waiting = true;
    if (saveWanted) saveFolder();
    else if (takeOverAsked) handOver();
    return new Promise(resolve => {
      const done = () => {
        if (wake !== done) return;
        wake = null;
        waiting = false;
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

  // --- Sound ----------------------------------------------------------------------------------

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

  // --- Keys -----------------------------------------------------------------------------------

  // Full screen is the screen's area, so that the picture keeps whole-number pixels there too.
  function toggleFullScreen() {
    const area = canvas.parentElement.parentElement;
    if (document.fullscreenElement) document.exitFullscreen();
    else if (area.requestFullscreen) area.requestFullscreen().catch(() => {});
  }

  const onScreen = target => target === canvas || target === typing || target === document.body;

  // Hands a key to the program: the names of a keydown event and its modifiers as bits
  // (Shift, Ctrl, left Alt, AltGr, Meta, repeat). Returns the program's answer (bit 0: taken,
  // bit 1: full screen).
  function giveKey(key, code, modifiers) {
    if (!running || handedOver) return 0;
    if (keyBuffers === null) keyBuffers = [Module._malloc(64), Module._malloc(64)];
    Module.stringToUTF8(key, keyBuffers[0], 64);
    Module.stringToUTF8(code, keyBuffers[1], 64);
    const result = Module._zovavere_key_down(keyBuffers[0], keyBuffers[1], modifiers);
    if (result & 2) toggleFullScreen();
    if (wake) wake();
    return result;
  }

  // F6 leaves the screen for the page's controls, as it moves between a browser's panes; the
  // program has no use for it, while it needs Tab.
  function leaveScreen() {
    const controls = document.querySelectorAll('#panel a[href], #panel button, #keys button');
    const first = Array.from(controls).find(control => control.getClientRects().length > 0);
    if (first) first.focus();
  }

  function keyDown(event) {
    if (event.code === 'AltLeft') leftAlt = true;
    if (!event.altKey) leftAlt = false;
    unlockAudio();
    // The page's own buttons and links keep their keys; the screen and the page take the rest.
    if (!onScreen(event.target)) return;
    if (event.key === 'F6' && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      leaveScreen();
      return;
    }
    // A soft keyboard's keys without a name come as text through the typing field.
    if (event.isComposing || event.key === 'Process' || event.key === 'Unidentified') return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (leftAlt ? 4 : 0) |
        (event.getModifierState('AltGraph') ? 8 : 0) | (event.metaKey ? 16 : 0) | (event.repeat ? 32 : 0);
    if (giveKey(event.key, event.code, modifiers) & 1) event.preventDefault();
  }

  document.addEventListener('keydown', keyDown);
  document.addEventListener('keyup', event => { if (event.code === 'AltLeft') leftAlt = false; });
  window.addEventListener('blur', () => { leftAlt = false; });
  document.addEventListener('pointerdown', unlockAudio);
  // A tap opens the soft keyboard (the typing field has the focus); a click focuses the screen.
  canvas.addEventListener('pointerdown', event => {
    if (event.pointerType === 'touch' || event.pointerType === 'pen') {
      event.preventDefault();
      typing.focus({ preventScroll: true });
    } else {
      canvas.focus();
    }
  });
  // A click on the page's buttons and links leaves the keyboard where it was.
  document.addEventListener('mousedown', event => {
    if (event.target.closest('button, a')) event.preventDefault();
  });

  // What a soft keyboard types arrives as input to the typing field, composed text included;
  // it goes to the program character by character and the field is emptied again.
  let composing = false;
  typing.addEventListener('compositionstart', () => { composing = true; });
  typing.addEventListener('compositionend', () => { composing = false; typeField(); });
  typing.addEventListener('beforeinput', event => {
    const named = { deleteContentBackward: ['Backspace', 'Backspace'], deleteContentForward: ['Delete', 'Delete'],
                    insertLineBreak: ['Enter', 'Enter'], insertParagraph: ['Enter', 'Enter'] }[event.inputType];
    if (!named) return;
    event.preventDefault();
    giveKey(named[0], named[1], 0);
  });
  typing.addEventListener('input', () => { if (!composing) typeField(); });
  function typeField() {
    const text = typing.value;
    typing.value = '';
    for (const character of text) {
      if (character === '\n') giveKey('Enter', 'Enter', 0);
      else giveKey(character, '', 0);
    }
  }

  // The on-screen keys: each a button with its key's names.
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('click', () => {
      unlockAudio();
      // Text still being composed in the typing field goes first, as typed before the key.
      if (typing.value !== '') {
        composing = false;
        typeField();
      }
      giveKey(button.dataset.key, button.dataset.code, button.hasAttribute('data-ctrl') ? 2 : 0);
    });
  }

  // --- What the program prints, for screen readers -------------------------------------------

  let currentLine = '';
  let pendingLines = [];
  let openLine = null;     // the element of the line not yet ended
  let shownPartial = '';

  // What a person would read of a line: the title bars lose their runs of line drawing, and
  // the opening show's single scattered characters are left out.
  function readable(line) {
    if (/[\u2500-\u257f]/.test(line)) return line.replace(/[\u2500-\u257f]+/g, ' ').replace(/ {2,}/g, ' ').trim();
    return line.trim().length <= 1 ? '' : line;
  }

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
    for (const line of pendingLines.slice(-TRANSCRIPT_LINES).map(readable)) {
      if (line === '') continue;
      lineElement().textContent = line;
      openLine = null;
    }
    pendingLines = [];
    const partial = readable(currentLine);
    if (partial !== '') lineElement().textContent = partial;
    else if (openLine !== null) openLine.textContent = '';
    shownPartial = currentLine;
    while (transcriptRegion.childElementCount > TRANSCRIPT_LINES) transcriptRegion.firstElementChild.remove();
  }

  // --- The folder of files --------------------------------------------------------------------

  const pathOf = name => FOLDER + '/' + name;

  function folderFiles() {
    const FS = Module.FS;
    const files = [];
    for (const name of FS.readdir(FOLDER)) {
      if (name === '.' || name === '..') continue;
      const stat = FS.stat(pathOf(name));
      if (FS.isFile(stat.mode)) files.push({ name, size: stat.size, time: stat.mtime.getTime() });
    }
    files.sort((a, b) => a.name.localeCompare(b.name));
    return files;
  }

  const signatureOf = file => file.size + ':' + file.time;
  const folderSignature = files => files.map(file => file.name + '\u0000' + signatureOf(file)).join('\u0001');

  // The names of the files the program has open for writing now.
  function openForWriting() {
    const names = new Set();
    for (const stream of Module.FS.streams) {
      if (stream && (stream.flags & 3) !== 0 && stream.path && stream.path.startsWith(FOLDER + '/')) {
        names.add(stream.path.slice(FOLDER.length + 1));
      }
    }
    return names;
  }

  // --- Keeping the folder in the browser's storage --------------------------------------------
  //
  // The storage gets the folder's changes only between operations (while the program waits,
  // or when no run is in progress): a file that the program has open for writing keeps the
  // form it has in the storage, which is its form before the operation. Only changed files are
  // written, one at a time, so that a file too large for the storage keeps no other from it.

  const stored = new Map();    // name -> signature of the form the storage holds
  let saving = false;
  let saveWanted = false;      // a change waits for the next moment between operations
  let failedSignature = null;  // the folder as it was when a save last failed
  let saveTimer = null;        // the save is to start in a task of its own

  const mayWrite = () => store !== null && !handedOver && (!running || waiting);

  // The save starts in a task of its own, so that what the program has just shown (the prompt
  // at the end of an operation) reaches the screen before a large output is copied to the
  // storage; the program may have gone on by then, and the save waits for its next wait.
  function saveFolder() {
    saveWanted = true;
    if (saving || saveTimer !== null || !mayWrite()) return;
    saveTimer = setTimeout(() => {
      saveTimer = null;
      saveNow();
    }, 0);
  }

  function saveNow() {
    if (saving || !mayWrite()) return;
    const files = folderFiles();
    if (folderSignature(files) === failedSignature) {
      saveWanted = false;
      if (takeOverAsked) handOver();
      return;
    }
    saveWanted = false;
    saving = true;
    writeChanges(files).finally(() => {
      saving = false;
      if (saveWanted) saveFolder();
      else if (takeOverAsked) handOver();
    });
  }

  async function writeChanges(files) {
    const present = new Set(files.map(file => file.name));
    const failures = [];
    let open = openForWriting();
    const gone = [...stored.keys()].filter(name => !present.has(name) && !open.has(name));
    if (gone.length > 0) {
      try {
        await store.remove(gone);
        gone.forEach(name => stored.delete(name));
      } catch (error) {
        failures.push({ names: gone, error });
      }
    }
    for (const file of files) {
      if (stored.get(file.name) === signatureOf(file)) continue;
      // The program may have gone on meanwhile: then the rest waits for its next wait.
      if (!mayWrite()) {
        saveWanted = true;
        break;
      }
      open = openForWriting();
      if (open.has(file.name)) continue;
      let contents;
      try {
        contents = Module.FS.readFile(pathOf(file.name));
      } catch (error) {
        continue;  // deleted meanwhile: the next save removes it
      }
      try {
        await store.put(file.name, contents, new Date(file.time));
        stored.set(file.name, signatureOf(file));
      } catch (error) {
        failures.push({ names: [file.name], error });
      }
    }
    failedSignature = failures.length > 0 ? folderSignature(files) : null;
    if (failures.length > 0) note(saveFailure(failures));
  }

  function saveFailure(failures) {
    const names = failures.flatMap(failure => failure.names);
    const full = failures.some(failure => failure.error && failure.error.name === 'QuotaExceededError');
    const why = full ? 'the browser\'s storage is full' : 'the browser refused it (' + failures[0].error + ')';
    return listOfNames(names) + ' could not be saved in this browser: ' + why +
        '. Until then it is kept only while the page is open: download what you want to keep, or delete files to make room.';
  }

  const listOfNames = names => names.length === 1 ? names[0] : names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1];

  function showKeeping() {
    const text = store !== null
      ? 'They stay in this browser, also after a reload, until you delete them.'
      : 'This browser keeps no files for this page (its storage is blocked or missing): your files are only in ' +
        'memory and are lost when the page is closed or reloaded. Download each file you want to keep.';
    keeping.textContent = text;
    keeping.classList.toggle('warning', store === null);
    for (const short of document.querySelectorAll('.keeping-short')) {
      short.textContent = store !== null ? 'Your files are kept in this browser.'
                                         : 'Your files are only in memory: download those you want to keep.';
    }
  }

  // --- The list of files ----------------------------------------------------------------------

  let listedSignature = null;

  function sizeText(size) {
    if (size < 10240) return size.toLocaleString('en') + (size === 1 ? ' byte' : ' bytes');
    if (size < 10485760) return (size / 1024).toFixed(1) + ' KiB';
    return (size / 1048576).toFixed(1) + ' MiB';
  }

  function listFiles(files) {
    const signature = folderSignature(files);
    if (signature === listedSignature) return;
    listedSignature = signature;
    fileList.replaceChildren(...files.map(fileRow));
    noFiles.hidden = files.length > 0;
  }

  // After the folder may have changed: listed, and saved when the moment allows.
  function folderChanged() {
    if (!ready) return;
    listFiles(folderFiles());
    saveFolder();
  }

  // What can be done with a file from its row: each a link or a button with its label, the
  // words for screen readers, and what it does.
  const fileActions = [
    { kind: 'download', label: 'Download', link: true, act: downloadFile },
    { kind: 'delete', label: 'Delete', act: deleteFile },
  ];

  // One file's row of the list: its name, its size and its actions.
  function fileRow(file) {
    const item = document.createElement('li');
    item.dataset.name = file.name;
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = file.name;
    const size = document.createElement('span');
    size.className = 'size';
    size.textContent = sizeText(file.size);
    item.append(name, size);
    for (const action of fileActions) {
      const control = document.createElement(action.link ? 'a' : 'button');
      control.className = action.kind;
      control.textContent = action.label;
      control.setAttribute('aria-label', action.label + ' ' + file.name);
      if (action.link) {
        control.href = '#';
        control.download = file.name;
      } else {
        control.type = 'button';
      }
      control.addEventListener('click', event => action.act(file, control, event));
      item.append(control);
    }
    // "Recover text" for coded files (recover.js).
    if (window.zovavereRecovery) {
      item.append(...window.zovavereRecovery.rowParts(file, { status, changed: folderChanged, running: () => running }));
    }
    return item;
  }

  function downloadFile(file, link) {
    // The file as it is now; the link's address is made at the click.
    const data = Module.FS.readFile(pathOf(file.name));
    const url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    link.href = url;
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    setTimeout(() => canvas.focus());  // the keys go back to the program
  }

  function deleteFile(file) {
    if (openForWriting().has(file.name)) {
      note(file.name + ' is being written by the program; delete it once the operation has ended.');
      return;
    }
    if (!window.confirm('Delete ' + file.name + ' from this browser?')) return;
    try {
      Module.FS.unlink(pathOf(file.name));
    } catch (error) {
      note(file.name + ' could not be deleted.');
    }
    folderChanged();
    canvas.focus();
  }

  // Why the program could not open a file of this name, in words, or '' when it can.
  function nameProblem(name) {
    const buffer = Module._malloc(4 * name.length + 1);
    Module.stringToUTF8(name, buffer, 4 * name.length + 1);
    const answer = Module._zovavere_name_problem(buffer);
    Module._free(buffer);
    const character = Array.from(name)[answer & 0xffff];
    switch (answer >> 16) {
      case 0: return '';
      case 1: return 'a name here cannot hold / or \\ or be . or .., since the program\'s files are all in one folder';
      case 2: return 'the program\'s screen has no character "' + character + '", so its name could not be typed';
      case 3: return 'its name is longer than the 255 characters the program takes';
      case 4: return 'the program cannot open a name with "' + character + '" in it';
      case 5: return 'a name typed at the prompt loses its blanks at the start and the end';
      case 6: return 'the program cannot open a name that begins with a dot or holds two dots in a row';
      default: return 'its name stands for a device or a drive';
    }
  }

  async function addFiles(files) {
    if (!ready || handedOver) return;
    let added = 0;
    const refused = [];
    for (const file of files) {
      const problem = nameProblem(file.name);
      if (problem !== '') {
        refused.push(file.name + ' was not added: ' + problem + '.');
        continue;
      }
      if (openForWriting().has(file.name)) {
        refused.push(file.name + ' was not added: the program is writing a file of that name now.');
        continue;
      }
      const path = pathOf(file.name);
      let exists = false;
      try { Module.FS.stat(path); exists = true; } catch (error) { exists = false; }
      if (exists && !window.confirm(file.name + ' is there already. Replace it with the one you add?')) continue;
      const data = new Uint8Array(await file.arrayBuffer());
      try {
        Module.FS.writeFile(path, data);
        ++added;
      } catch (error) {
        refused.push(file.name + ' could not be added.');
      }
    }
    if (refused.length > 0) note(refused.join(' '));
    else if (added > 0) note(added === 1 ? 'Added 1 file.' : 'Added ' + added + ' files.', true);
    folderChanged();
    canvas.focus();
  }

  element('add-files').addEventListener('click', () => chooser.click());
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

  element('save-picture').addEventListener('click', () => {
    frame.toBlob(blob => {
      const link = document.createElement('a');
      link.download = 'zovavere-coder.png';
      link.href = URL.createObjectURL(blob);
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
    canvas.focus();
  });

  fullScreenButton.hidden = !document.fullscreenEnabled;
  fullScreenButton.addEventListener('click', () => {
    toggleFullScreen();
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    fullScreenButton.setAttribute('aria-pressed', document.fullscreenElement ? 'true' : 'false');
    fitScreen();
  });

  // --- One tab at a time ----------------------------------------------------------------------
  //
  // The tab that holds the lock keeps the files; another tab says so and offers to take over.
  // The holder hands over between operations, once its changes are saved, and keeps no more;
  // the new holder reads the storage afresh.

  const channel = window.BroadcastChannel ? new BroadcastChannel(CHANNEL_NAME) : null;
  let releaseLock = null;
  let takeOverAsked = false;

  // Resolves once this tab holds the files.
  function holdFiles(ifAvailable) {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise(resolve => {
      navigator.locks.request(LOCK_NAME, { ifAvailable }, lock => {
        if (lock === null) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise(release => { releaseLock = release; });
      }).catch(() => resolve(false));
    });
  }

  function showElsewhere(text) {
    elsewhereText.textContent = text;
    elsewhere.hidden = false;
    document.body.classList.add('elsewhere');
    takeOver.focus();
  }

  // Another tab asks for the files: they are handed over as soon as they are saved.
  function handOver() {
    takeOverAsked = true;
    if (saving || (running && !waiting)) return;  // the end of the save or of the operation hands over
    if (saveWanted) {
      saveFolder();
      return;
    }
    handedOver = true;
    takeOverAsked = false;
    if (releaseLock) releaseLock();
    releaseLock = null;
    showElsewhere('Zovavere Coder is now open in another tab of this browser, which keeps the files. ' +
                  'This tab keeps nothing more.');
  }

  if (channel) {
    channel.onmessage = message => {
      if (message.data === 'take-over' && releaseLock !== null) handOver();
    };
  }

  takeOver.addEventListener('click', () => {
    elsewhereText.textContent = 'Waiting for the other tab to finish what it is doing and hand over the files…';
    if (channel) channel.postMessage('take-over');
    holdFiles(false).then(() => {
      if (handedOver) {
        // This tab's program has run on without the files: it starts afresh with them as kept.
        releaseLock();
        location.reload();
        return;
      }
      elsewhere.hidden = true;
      document.body.classList.remove('elsewhere');
      startWithFiles();
    });
  });

  // --- Loading and the runs of the program ----------------------------------------------------

  let filesReady = null;   // calls back once the folder is read

  async function readStoredFiles() {
    const FS = Module.FS;
    for (const file of await store.readAll()) {
      FS.writeFile(pathOf(file.name), file.contents, { canOwn: true });
      const time = file.time instanceof Date ? file.time.getTime() : Date.now();
      FS.utime(pathOf(file.name), time, time);
      stored.set(file.name, signatureOf({ size: FS.stat(pathOf(file.name)).size, time }));
    }
  }

  // Opens the storage, waits for the files where another tab holds them, and reads them.
  async function prepareFolder() {
    try {
      store = await window.zovavereStorage.open();
    } catch (error) {
      store = null;
    }
    showKeeping();
    if (store === null) return true;
    if (await holdFiles(true)) return true;
    showElsewhere('Zovavere Coder is open in another tab of this browser. One tab at a time keeps the files, ' +
                  'so that no tab overwrites what another has written.');
    note('');
    return false;
  }

  async function startWithFiles() {
    try {
      if (store !== null) await readStoredFiles();
    } catch (error) {
      note('Your files could not be read from this browser\'s storage: ' + error);
    }
    filesReady();
  }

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
    note('');
    running = true;
    canvas.focus();
    Module.callMain([]);
  }

  startAgain.addEventListener('click', start);

  // Files in memory grow without being copied where the browser can grow an ArrayBuffer in
  // place: a file that outgrows GROWN_IN_PLACE moves into a buffer that may grow to ROOM_IN_PLACE
  // times its size (a browser's allocations slow down with a large reservation), and again once
  // it outgrows that, up to LARGEST_IN_PLACE. Elsewhere, and beyond that, they grow by doubling:
  // the runtime's own rule grows a large file by an eighth at a time, which copies a growing
  // output file over and over.
  const GROWN_IN_PLACE = 1048576;
  const ROOM_IN_PLACE = 64;
  const LARGEST_IN_PLACE = 1073741824;
  const resizable = typeof ArrayBuffer.prototype.resize === 'function';

  function growFiles(MEMFS) {
    MEMFS.expandFileStorage = (node, wanted) => {
      const old = node.contents;
      const capacity = old ? old.length : 0;
      if (capacity >= wanted) return;
      const size = Math.max(wanted, capacity * 2, 256);
      if (old && old.buffer.resizable && wanted <= old.buffer.maxByteLength) {
        old.buffer.resize(Math.min(size, old.buffer.maxByteLength));  // `old` sees the whole buffer
        return;
      }
      let contents = null;
      if (resizable && size > GROWN_IN_PLACE && size <= LARGEST_IN_PLACE) {
        try {
          const room = Math.min(size * ROOM_IN_PLACE, LARGEST_IN_PLACE);
          contents = new Uint8Array(new ArrayBuffer(size, { maxByteLength: room }));
        } catch (error) {
          contents = null;  // no room to reserve: copied as it grows
        }
      }
      if (contents === null) contents = new Uint8Array(size);
      if (node.usedBytes > 0) contents.set(old.subarray(0, node.usedBytes), 0);
      node.contents = contents;
    };
  }

  function mountFolder() {
    const FS = Module.FS;
    growFiles(FS.filesystems.MEMFS);
    FS.mkdir(FOLDER);
    Module.addRunDependency('folder');
    filesReady = () => Module.removeRunDependency('folder');
    prepareFolder().then(holding => { if (holding) startWithFiles(); });
  }

  function simdSupported() {
    try {
      return WebAssembly.validate(SIMD_PROBE);
    } catch (error) {
      return false;
    }
  }

  function load() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      unsupported('This browser cannot run the program: it needs WebAssembly, which every current browser has. ' +
                  'Open the page in a newer browser.');
      return;
    }
    const wasm = simdSupported() ? WASM : WASM_WITHOUT_SIMD;
    window.Module = {
      preRun: [mountFolder],
      locateFile: (file, directory) => directory + (file === WASM ? wasm : file),
      print: text => console.log(text),
      printErr: text => console.warn(text),
      onRuntimeInitialized: () => {
        ready = true;
        listFiles(folderFiles());
        start();
      },
      onAbort: what => { note('The program stopped: ' + what); },
      page: { showScreen: shown => { if (!shown) clearScreen(); }, drawFrame, requestFrame, beep, transcript,
              idle, ended, waitForEvent, yieldToBrowser },
    };
    window.zovavereWasm = wasm;
    const script = document.createElement('script');
    script.src = SCRIPT;
    script.onerror = () => note('The program could not be loaded. Check the connection and reload the page.');
    document.body.appendChild(script);
  }

  // The page's files for use without a network, where the browser keeps service workers.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }

  // The screen as a snapshot's .txt has it: 30 rows of text, an empty line, 30 rows of colours.
  window.zovavereCellView = () => (ready ? Module.UTF8ToString(Module._zovavere_cell_view()) : '');
  window.zovavereTimes = times;

  clearScreen();
  fitScreen();
  window.addEventListener('resize', fitScreen);
  showKeeping();
  load();
})();
