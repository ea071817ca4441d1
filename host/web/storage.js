// The program's folder in the browser's storage: one IndexedDB record a file, in the layout the
// page has always kept them in (database "/files", store FILE_DATA, keyed by path), so that the
// files a user kept before are still there. page.js decides what to write and when.
'use strict';

window.zovavereStorage = (function () {
  const DATABASE = '/files';
  const VERSION = 21;
  const STORE = 'FILE_DATA';
  const PREFIX = DATABASE + '/';
  const REGULAR_FILE = 0o100000;
  const FILE_MODE = 0o100666;

  function requestDone(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  // A transaction's end: its abort (a full storage among others) is a failure too.
  function transactionDone(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = () => reject(transaction.error || new DOMException('The save was aborted', 'AbortError'));
      transaction.onerror = event => event.preventDefault();  // reported by the abort that follows
    });
  }

  // The browser's IndexedDB, or null where the page may not have it.
  function indexedDatabases() {
    try {
      return window.indexedDB || null;
    } catch (error) {
      return null;  // site data blocked: reading the property itself is refused
    }
  }

  // Resolves to the store, or rejects with an Error whose message says in words why there is
  // none ("missing" or "blocked").
  async function open() {
    const databases = indexedDatabases();
    if (databases === null) throw new Error('missing');
    let database;
    try {
      const request = databases.open(DATABASE, VERSION);
      request.onupgradeneeded = () => {
        const store = request.result.objectStoreNames.contains(STORE)
          ? request.transaction.objectStore(STORE) : request.result.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onblocked = () => {};
      database = await requestDone(request);
    } catch (error) {
      throw new Error('blocked');
    }
    return makeStore(database);
  }

  function makeStore(database) {
    function transaction(mode) {
      const started = database.transaction([STORE], mode);
      return { store: started.objectStore(STORE), done: transactionDone(started) };
    }
    return {
      // Every file of the folder: [{ name, contents, time }].
      async readAll() {
        const { store, done } = transaction('readonly');
        const [keys, values] = await Promise.all([requestDone(store.getAllKeys()), requestDone(store.getAll())]);
        await done;
        const files = [];
        keys.forEach((key, i) => {
          const value = values[i];
          if (typeof key !== 'string' || !key.startsWith(PREFIX)) return;
          const name = key.slice(PREFIX.length);
          if (name === '' || name.includes('/') || !value || (value.mode & 0o170000) !== REGULAR_FILE) return;
          files.push({ name, contents: value.contents || new Uint8Array(0), time: value.timestamp });
        });
        return files;
      },
      // Writes one file; rejects with the browser's error (QuotaExceededError when full).
      async put(name, contents, time) {
        const { store, done } = transaction('readwrite');
        store.put({ timestamp: time, mode: FILE_MODE, contents }, PREFIX + name);
        await done;
      },
      async remove(names) {
        const { store, done } = transaction('readwrite');
        for (const name of names) store.delete(PREFIX + name);
        await done;
      },
    };
  }

  return { open };
})();
