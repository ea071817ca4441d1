// "Recover text" in the page's file list: for each .c11 and .cod file a button that runs the
// program's recovery of damaged and foreign files on it and adds its outputs to the list; the
// summary and any lines not certain are shown beside the file and read out. The recovery is a
// module of its own (zovavere-recovery.js with its .wasm), fetched at the first recovery; for
// each recovery it is lent the program's folder, so that it reads and writes the program's files
// as the program would. page.js asks rowParts for the parts of a file's row.
'use strict';

(function () {
  const MOST_LINES_SHOWN = 5;
  const FOLDER = '/files';
  const SCRIPT = 'zovavere-recovery.js';
  const results = new Map();  // file name -> the last answer, kept while the list is redrawn
  let recovery = null;        // the module, once it is loading: a promise of it

  function recoverable(name) {
    return /\.(c11|cod)$/i.test(name);
  }

  // The lines to show of an answer: the summary, then the uncertain and partial lines.
  function describe(answer) {
    const lines = [answer.summary];
    const codings = answer.report && answer.report.codings ? answer.report.codings : [];
    for (const coding of codings) {
      for (const line of coding.uncertain) {
        if (lines.length > MOST_LINES_SHOWN) break;
        lines.push('Uncertain line ' + line.line + ' of ' + coding.output + ': ' + line.best);
      }
      for (const line of coding.partial) {
        if (lines.length > MOST_LINES_SHOWN) break;
        lines.push('Partial line ' + line.line + ' of ' + coding.output + ': ' + line.best);
      }
    }
    return lines;
  }

  function resultElement(name) {
    const answer = results.get(name);
    const box = document.createElement('div');
    box.className = 'recovery';
    for (const text of describe(answer)) {
      const line = document.createElement('p');
      line.textContent = text;
      box.append(line);
    }
    return box;
  }

  // --- The program's folder, lent to the recovery ---------------------------------------------
  //
  // A file system of the recovery's that passes each operation on to the program's folder
  // (`files`, the program's FS), with the program's errors given as the recovery's own.

  function lentFolder(FS, files) {
    const pass = operation => {
      try {
        return operation();
      } catch (error) {
        if (error && typeof error.errno === 'number') throw new FS.ErrnoError(error.errno);
        throw error;
      }
    };
    const pathOf = node => {
      const names = [];
      for (; node.parent !== node; node = node.parent) names.unshift(node.name);
      return [FOLDER, ...names].join('/');
    };
    const inside = (parent, name) => pathOf(parent) + '/' + name;
    function createNode(parent, name, mode) {
      const node = FS.createNode(parent, name, mode);
      node.node_ops = nodeOps;
      node.stream_ops = streamOps;
      return node;
    }
    const nodeOps = {
      getattr: node => pass(() => files.lstat(pathOf(node))),
      setattr: (node, attr) => pass(() => {
        const path = pathOf(node);
        if (attr.mode !== undefined) {
          files.chmod(path, attr.mode);
          node.mode = attr.mode;
        }
        if (attr.timestamp !== undefined) files.utime(path, attr.timestamp, attr.timestamp);
        if (attr.size !== undefined) files.truncate(path, attr.size);
      }),
      lookup: (parent, name) => createNode(parent, name, pass(() => files.lstat(inside(parent, name)).mode)),
      mknod: (parent, name, mode) => {
        pass(() => {
          if (FS.isDir(mode)) files.mkdir(inside(parent, name), mode);
          else files.writeFile(inside(parent, name), new Uint8Array(0), { mode });
        });
        return createNode(parent, name, mode);
      },
      rename: (node, directory, name) => pass(() => files.rename(pathOf(node), inside(directory, name))),
      unlink: (parent, name) => pass(() => files.unlink(inside(parent, name))),
      rmdir: (parent, name) => pass(() => files.rmdir(inside(parent, name))),
      readdir: node => pass(() => files.readdir(pathOf(node))),
      symlink: (parent, name, target) => pass(() => files.symlink(target, inside(parent, name))),
      readlink: node => pass(() => files.readlink(pathOf(node))),
    };
    const streamOps = {
      // Created, checked and cut to length by the recovery's own open already (O_CREAT, O_EXCL,
      // O_TRUNC): the program's open only gives it the stream.
      open: stream => { stream.lent = pass(() => files.open(pathOf(stream.node), stream.flags & ~(0x40 | 0x80 | 0x200))); },
      close: stream => pass(() => files.close(stream.lent)),
      read: (stream, buffer, offset, length, position) =>
        pass(() => files.read(stream.lent, buffer, offset, length, position)),
      write: (stream, buffer, offset, length, position) =>
        pass(() => files.write(stream.lent, buffer, offset, length, position)),
      llseek: (stream, offset, whence) => {
        let position = offset;
        if (whence === 1) position += stream.position;
        else if (whence === 2) position += nodeOps.getattr(stream.node).size;
        if (position < 0) throw new FS.ErrnoError(28);  // EINVAL
        return position;
      },
    };
    return { mount: () => createNode(null, '/', pass(() => files.lstat(FOLDER).mode)) };
  }

  // --- The module ----------------------------------------------------------------------------

  function loadRecovery() {
    if (recovery === null) {
      recovery = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = SCRIPT;
        script.onload = () => window.ZovavereRecovery({ print: text => console.log(text),
                                                        printErr: text => console.warn(text) })
          .then(module => {
            module.FS.mkdir(FOLDER);
            resolve(module);
          }, reject);
        script.onerror = () => reject(new Error('it could not be loaded; check the connection'));
        document.body.appendChild(script);
      });
      recovery.catch(() => { recovery = null; });  // tried again at the next recovery
    }
    return recovery;
  }

  // The recovery of one file of the program's folder, its answer as JSON.
  function recoverIn(module, name) {
    const FS = module.FS;
    const size = module.lengthBytesUTF8(name) + 1;
    const buffer = module._malloc(size);
    // Mounted afresh each time: the recovery keeps no view of the folder from an earlier one.
    FS.mount(lentFolder(FS, window.Module.FS), {}, FOLDER);
    try {
      module.stringToUTF8(name, buffer, size);
      return JSON.parse(module.UTF8ToString(module._zovavere_recover(buffer)));
    } finally {
      FS.unmount(FOLDER);
      module._free(buffer);
    }
  }

  async function recover(name, page) {
    let answer;
    try {
      answer = recoverIn(await loadRecovery(), name);
    } catch (error) {
      answer = { status: -1, summary: name + ': the recovery failed: ' + (error.message || error), outputs: [],
                 report: null };
    }
    results.set(name, answer);
    page.status.textContent = describe(answer).join('. ');
    page.changed();
  }

  // The parts of a file's row: the button, and what the last recovery of it found.
  function rowParts(file, page) {
    if (!recoverable(file.name)) return [];
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'recover';
    button.textContent = 'Recover text';
    button.setAttribute('aria-label', 'Recover text from ' + file.name);
    button.addEventListener('click', () => {
      if (!page.running()) {
        page.status.textContent = 'Start the program again to recover ' + file.name + '.';
        return;
      }
      recover(file.name, page);
    });
    return results.has(file.name) ? [button, resultElement(file.name)] : [button];
  }

  window.zovavereRecovery = { rowParts };
})();
