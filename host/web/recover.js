// "Recover text" in the page's file list: for each .c11 and .cod file a button that runs the
// program's recovery of damaged and foreign files on it (zovavere_recover) and adds its outputs
// to the list; the summary and any lines not certain are shown beside the file and read out.
// page.js asks rowParts for the parts of a file's row.
'use strict';

(function () {
  const MOST_LINES_SHOWN = 5;
  const results = new Map();  // file name -> the last answer, kept while the list is redrawn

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

  function recover(name, page) {
    const Module = window.Module;
    const size = Module.lengthBytesUTF8 ? Module.lengthBytesUTF8(name) + 1 : name.length * 4 + 1;
    const buffer = Module._malloc(size);
    let answer;
    try {
      Module.stringToUTF8(name, buffer, size);
      answer = JSON.parse(Module.UTF8ToString(Module._zovavere_recover(buffer)));
    } catch (error) {
      answer = { status: -1, summary: name + ': the recovery failed: ' + error, outputs: [], report: null };
    } finally {
      Module._free(buffer);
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
