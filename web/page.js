// The page around the game: the saves in the browser's storage, the browser's services the game asks for (through
// Module.snowlanePage), the sound decoded by the browser, pausing when the tab is hidden, the back gesture as the
// game's back key, sound on the first touch, and the offline copy. Runs before the game's own script.
(function () {
  'use strict';

  // Where the saves live in the game's file system; the game finds its data folder below it.
  var SAVES = '/saves';

  var notice = document.getElementById('notice');
  var noticeTimer = 0;
  function showNotice(text) {
    if (!notice) {
      return;
    }
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice.hidden = true; }, 6000);
  }

  var canvas = document.getElementById('canvas');
  Module.canvas = canvas;
  // A finger on the canvas is the game's: no long-press menu over it.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    showNotice('The graphics were lost; reload the page to play on.');
  });

  // The saves: the browser's lasting storage is read into the data folder before the game starts, and every save
  // the game makes is kept at once (persistFile). The database's write is asynchronous and a reload right after a
  // save can cut it off, so each saved file first goes into a journal in the page's synchronous storage, written
  // before the game moves on; an entry is dropped once the database holds that save, and entries still there at
  // the next start are newer than the database and go back into the data folder. One database write runs at a
  // time; a save that comes while one runs is written by one more write right after it.
  var JOURNAL = 'snowlane-journal:';
  var storage = { usable: true, running: false, again: false, writes: 0, failed: 0, warned: false, seq: 0 };

  function refuseStorage(reason) {
    storage.usable = false;
    if (!storage.warned) {
      storage.warned = true;
      showNotice('This browser keeps no saves here (' + reason + '): your coins and scores last until the page closes.');
    }
    console.log('snowlane: saves in memory only: ' + reason);
  }

  function journal() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;
    }
  }

  function journalFile(path) {
    var store = journal();
    if (!store) {
      return;
    }
    try {
      var bytes = FS.readFile(path);
      var text = '';
      for (var i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      store.setItem(JOURNAL + path, JSON.stringify({ seq: ++storage.seq, data: text }));
    } catch (e) {
      console.log('snowlane: the journal cannot keep ' + path + ': ' + e);
    }
  }

  // After the database has taken every save up to `seq`, their journal entries are done with.
  function settleJournal(seq) {
    var store = journal();
    if (!store) {
      return;
    }
    for (var i = store.length - 1; i >= 0; i--) {
      var key = store.key(i);
      if (key && key.indexOf(JOURNAL) === 0) {
        try {
          if (JSON.parse(store.getItem(key)).seq <= seq) {
            store.removeItem(key);
          }
        } catch (e) {
          store.removeItem(key);
        }
      }
    }
  }

  // Saves the database did not get before the page went: back into the data folder, and on to the database.
  function replayJournal() {
    var store = journal();
    if (!store) {
      return false;
    }
    var replayed = false;
    for (var i = 0; i < store.length; i++) {
      var key = store.key(i);
      if (!key || key.indexOf(JOURNAL) !== 0) {
        continue;
      }
      var path = key.substring(JOURNAL.length);
      if (path.indexOf(SAVES + '/') !== 0 || path.indexOf('/../') >= 0) {
        continue; // only files of the data folder
      }
      try {
        var entry = JSON.parse(store.getItem(key));
        var text = entry.data;
        // Numbering goes on from the entries' own, so that the first write of this visit settles them.
        storage.seq = Math.max(storage.seq, entry.seq);
        var bytes = new Uint8Array(text.length);
        for (var j = 0; j < text.length; j++) {
          bytes[j] = text.charCodeAt(j) & 0xff;
        }
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, bytes);
        replayed = true;
      } catch (e) {
        console.log('snowlane: the journal entry of ' + path + ' is unreadable: ' + e);
      }
    }
    return replayed;
  }

  function writeSaves() {
    if (!storage.usable) {
      return;
    }
    if (storage.running) {
      storage.again = true;
      return;
    }
    storage.running = true;
    var upTo = storage.seq;
    FS.syncfs(false, function (err) {
      storage.running = false;
      if (err) {
        storage.failed++;
        refuseStorage(err.name === 'QuotaExceededError' ? 'its storage is full' : 'it refused to store them');
        return;
      }
      storage.writes++;
      settleJournal(upTo);
      if (storage.again) {
        storage.again = false;
        writeSaves();
      }
    });
  }

  function persistFile(path) {
    if (!storage.usable) {
      return;
    }
    journalFile(path);
    writeSaves();
  }

  function mountSaves() {
    // The game keeps its data folder under XDG_DATA_HOME, as on the desktop.
    ENV.XDG_DATA_HOME = SAVES;
    FS.mkdir(SAVES);
    var idb = null;
    try {
      idb = typeof indexedDB !== 'undefined' ? indexedDB : null;
    } catch (e) {
      idb = null;
    }
    if (!idb) {
      refuseStorage('no IndexedDB');
      return;
    }
    FS.mount(IDBFS, {}, SAVES);
    addRunDependency('snowlane-saves');
    try {
      FS.syncfs(true, function (err) {
        if (err) {
          refuseStorage('it refused to open its storage');
        } else if (replayJournal()) {
          writeSaves();
        }
        removeRunDependency('snowlane-saves');
      });
    } catch (e) {
      refuseStorage('it refused to open its storage');
      removeRunDependency('snowlane-saves');
    }
  }
  Module.preRun = [].concat(Module.preRun || [], [mountSaves]);

  // Online state as the browser reports it, followed by its events.
  var online = navigator.onLine !== false;
  addEventListener('online', function () { online = true; });
  addEventListener('offline', function () { online = false; });

  function fileOf(path, type) {
    var bytes = FS.readFile(path);
    var name = path.substring(path.lastIndexOf('/') + 1);
    return new File([bytes], name, { type: type });
  }

  function copyText(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function () { copyByCommand(text); });
    } else {
      copyByCommand(text);
    }
  }
  // Pages served without https (a phone on the local network) have no clipboard interface.
  function copyByCommand(text) {
    var area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    try {
      document.execCommand('copy');
    } catch (e) {
      console.log('snowlane: the clipboard cannot be set');
    }
    document.body.removeChild(area);
  }

  var decoder = null;

  function downloadFile(path) {
    var file = fileOf(path, 'image/png');
    var link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  Module.snowlanePage = {
    online: function () { return online; },
    canShareFiles: function () {
      if (!navigator.canShare || !navigator.share) {
        return false;
      }
      try {
        return navigator.canShare({ files: [new File([''], 'a.png', { type: 'image/png' })] });
      } catch (e) {
        return false;
      }
    },
    shareFile: function (path, title, text) {
      var file = fileOf(path, 'image/png');
      navigator.share({ files: [file], title: title, text: text }).catch(function (err) {
        if (err && err.name === 'AbortError') {
          return; // the player closed the sheet
        }
        downloadFile(path);
        copyText(text);
        showNotice('Screenshot downloaded: ' + file.name + '. Link copied to the clipboard.');
      });
    },
    downloadFile: downloadFile,
    copyText: copyText,
    openTab: function (url) { window.open(url, '_blank', 'noopener'); },
    persistFile: persistFile,
    // A music track decoded by the browser, off the page's thread, into mono 16-bit samples at the mixer's rate.
    // A track it cannot decode (a browser without Vorbis) is read by the game itself.
    decodeSound: function (ticket, path, rate) {
      var fail = function () { Module._snowlane_sound_read(ticket, -1); };
      var bytes;
      var context;
      try {
        bytes = FS.readFile(path);
        // One decoding context serves every sound: making one costs more than decoding a short effect.
        if (!decoder || decoder.sampleRate !== rate) {
          decoder = new OfflineAudioContext(1, 1, rate);
        }
        context = decoder;
      } catch (e) {
        setTimeout(fail, 0);
        return;
      }
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      context.decodeAudioData(copy).then(function (sound) {
        var n = sound.length;
        var mono = new Float32Array(n);
        for (var c = 0; c < sound.numberOfChannels; c++) {
          var data = sound.getChannelData(c);
          for (var i = 0; i < n; i++) {
            mono[i] += data[i] / sound.numberOfChannels;
          }
        }
        var at = Module._snowlane_sound_samples(n) >> 1;
        var out = HEAP16.subarray(at, at + n); // after the call: the heap may have grown
        for (var j = 0; j < n; j++) {
          var v = Math.round(mono[j] * 32767);
          out[j] = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
        }
        Module._snowlane_sound_read(ticket, n);
      }, fail);
    },
    storage: storage,
    showNotice: showNotice,
    flushFiles: flushFiles,
  };

  // The back gesture and the back button: entries of history of our own, one taken back each time, so that going
  // back is the game's back key (as Escape is) and never leaves the game. One is added as the page opens and one
  // more at the first touch, since some browsers skip entries added without the player's touch.
  function pressBack() {
    ['keydown', 'keyup'].forEach(function (type) {
      var e = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true });
      Object.defineProperty(e, 'keyCode', { get: function () { return 27; } });
      Object.defineProperty(e, 'which', { get: function () { return 27; } });
      window.dispatchEvent(e);
    });
  }
  var depth = (history.state && history.state.snowlaneDepth) || 0;
  function pushEntry() {
    depth++;
    history.pushState({ snowlaneDepth: depth }, '');
  }
  if (depth === 0) {
    pushEntry();
  }
  var touched = false;
  function firstTouch() {
    if (!touched) {
      touched = true;
      pushEntry();
    }
  }
  addEventListener('popstate', function (e) {
    var to = (e.state && e.state.snowlaneDepth) || 0;
    if (to > depth) {
      depth = to; // forward again: nothing for the game
      return;
    }
    depth = to;
    pressBack();
    pushEntry();
  });

  // The browser lets sound start only after a gesture; the first touch, click or key starts it. While the tab is
  // hidden the sound stops (the game pauses itself through the window being hidden) and comes back with the tab.
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function startSound(e) {
    if (e.isTrusted) {
      firstTouch();
    }
    var ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) {
      ctx.resume();
    }
  }
  ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
    addEventListener(type, startSound, { capture: true, passive: true });
  });
  function flushFiles() {
    if (Module._snowlane_flush_files) {
      Module._snowlane_flush_files();
    }
  }
  addEventListener('pagehide', flushFiles);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      flushFiles();
    }
    var ctx = audioContext();
    if (!ctx) {
      return;
    }
    if (document.hidden) {
      ctx.suspend();
    } else {
      ctx.resume();
    }
  });

  // The offline copy: the service worker keeps the files of this build, so that a second visit needs no network.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    addEventListener('load', function () {
      navigator.serviceWorker.register('service-worker.js').catch(function (err) {
        console.log('snowlane: no offline copy: ' + err);
      });
    });
  }

  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };
})();
