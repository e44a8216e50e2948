// Runs inside the program's JavaScript before it starts: the page's address becomes the
// command line, and the store's folder lives in the browser's IndexedDB.

// ?seed=3&autopilot&seconds=60 -> --seed 3 --autopilot --seconds 60. A parameter without a
// value is a flag. Parameters the page reads itself are left out.
Module['chompArguments'] = function (search) {
  var args = ['--assets', '/assets', '--data-dir', '/data'];
  var pageOnly = { 'render-scale': 1 };
  var query = String(search || '').replace(/^\?/, '');
  if (!query) return args;
  query.split('&').forEach(function (part) {
    if (!part) return;
    var eq = part.indexOf('=');
    var decode = function (s) {
      try { return decodeURIComponent(s.replace(/\+/g, ' ')); } catch (e) { return s; }
    };
    var name = decode(eq < 0 ? part : part.slice(0, eq));
    var value = eq < 0 ? '' : decode(part.slice(eq + 1));
    if (!name || pageOnly[name]) return;
    args.push('--' + name.replace(/^-+/, ''));
    if (value !== '') args.push(value);
  });
  return args;
};
if (!Module['arguments'] && typeof location !== 'undefined') {
  Module['arguments'] = Module['chompArguments'](location.search);
  // A shared link (#replay=...) plays the recording it carries, or with ?ghost races it:
  // the program reads the link.
  if (/^#replay=/.test(location.hash)) {
    var race = Module['arguments'].indexOf('--ghost');
    if (race >= 0) Module['arguments'].splice(race + 1, 0, location.href);
    else Module['arguments'].push('--replay', location.href);
  }
}

// Files named on the command line live on the page's server, or in the address itself:
// ?input=scripts/menu.json is fetched next to the page, ?input=[...] is the script as it
// stands. Either is written into the program's files before it starts.
Module['chompFileArguments'] = { '--input': '/args/input.json' };
Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
  var args = Module['arguments'] || [];
  Object.keys(Module['chompFileArguments']).forEach(function (flag) {
    var at = args.indexOf(flag);
    if (at < 0 || at + 1 >= args.length) return;
    var value = args[at + 1];
    var file = Module['chompFileArguments'][flag];
    args[at + 1] = file;
    try { FS.mkdir('/args'); } catch (e) { /* made for an earlier flag */ }
    if (/^\s*[\[{]/.test(value)) {
      FS.writeFile(file, value);
      return;
    }
    addRunDependency('chomp-arg' + flag);
    fetch(value).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.text();
    }).then(function (text) {
      FS.writeFile(file, text);
    }).catch(function (e) {
      (Module['printErr'] || console.error)('[error] page: cannot fetch ' + value + ' for ' + flag + ' (' + e.message + ')');
    }).then(function () { removeRunDependency('chomp-arg' + flag); });
  });
}]);

// The store's folder. Each committed write is copied at once, before the frame that shows
// it, into the page's localStorage, which the browser keeps synchronously for the origin: a
// reload or a closed tab a moment later finds it. The folder also goes to IndexedDB (at most
// once in a quarter second, and when the page is hidden), which earlier visits used alone;
// what localStorage holds wins over it when the program starts. A browser that refuses both
// (private mode, no quota) leaves the folder in memory only, and the store says so in the log.
Module['chompStore'] = (function () {
  var DIR = '/data';
  var KEY = 'chomp-file:';
  var MIN_GAP_MS = 250;
  var state = { ok: false, why: 'not mounted', busy: false, again: false, timer: null, last: 0,
                saves: 0, failedOnce: false, idb: false, local: false, kept: 0, lost: false,
                copyPending: false };
  function err_(line) { (Module['printErr'] || console.error)(line); }
  function local() {
    try { return typeof localStorage !== 'undefined' ? localStorage : null; } catch (e) { return null; }
  }
  // The files worth keeping: not the log, nor SQLite's lock and journal files, which are
  // gone or stale between commits.
  function keptFiles() {
    var out = [];
    var names = [];
    try { names = FS.readdir(DIR); } catch (e) { return out; }
    names.forEach(function (n) {
      if (n === '.' || n === '..' || n === 'chomp.log' || /(\.lock|-journal|-wal|-shm)$/.test(n)) return;
      var path = DIR + '/' + n;
      try { if (FS.isFile(FS.stat(path).mode)) out.push(path); } catch (e) { /* gone */ }
    });
    return out;
  }
  // Bytes as a string of char codes 0-255, which localStorage keeps as they are.
  function toText(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 8192)
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
    return parts.join('');
  }
  function fromText(s) {
    var out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) out[i] = s.charCodeAt(i) & 255;
    return out;
  }
  function snapshot() {
    var files = {};
    keptFiles().forEach(function (path) { files[path] = toText(FS.readFile(path)); });
    return files;
  }
  // Copies the folder into localStorage now. A copy that does not fit is removed, so an older
  // one never wins over IndexedDB's newer copy.
  function copyNow() {
    state.copyPending = false;
    var ls = local();
    if (!state.local || !ls || state.lost) return;
    var files = snapshot();
    Object.keys(files).forEach(function (path) {
      try {
        ls.setItem(KEY + path, files[path]);
        state.kept++;
      } catch (e) {
        try { ls.removeItem(KEY + path); } catch (e2) { /* nothing kept there then */ }
        if (!state.failedOnce) err_('[error] store: the browser did not keep the last write at once (' + e + ')');
        state.failedOnce = true;
      }
    });
  }
  function save() {
    if (!state.idb || state.lost) return;
    if (state.busy) { state.again = true; return; }
    state.busy = true;
    state.last = Date.now();
    FS.syncfs(false, function (err) {
      state.busy = false;
      if (err) {
        if (!state.failedOnce) err_('[error] store: the browser did not keep the last save (' + err + ')');
        state.failedOnce = true;
      } else {
        state.saves++;
      }
      if (state.again) { state.again = false; schedule(); }
    });
  }
  // Called from inside SQLite's commit: the copy runs once the commit is complete, still in
  // the same task, so before anything is drawn.
  function committed() {
    if (!state.ok) return;
    if (!state.copyPending) { state.copyPending = true; queueMicrotask(copyNow); }
    schedule();
  }
  // IndexedDB gets the writes of a quarter second together.
  function schedule() {
    if (!state.idb || state.timer !== null) return;
    var wait = Math.max(0, state.last + MIN_GAP_MS - Date.now());
    state.timer = setTimeout(function () { state.timer = null; save(); }, wait);
  }
  function flushNow() {
    if (state.copyPending) copyNow();
    if (state.timer !== null) { clearTimeout(state.timer); state.timer = null; }
    save();
  }
  // Writes what localStorage keeps (and what a tab that gave the store up handed over) into
  // the folder, over what IndexedDB had.
  function restore() {
    var ls = local();
    if (!ls) return;
    try {
      var probe = KEY + 'probe';
      ls.setItem(probe, '1');
      ls.removeItem(probe);
      state.local = true;
    } catch (e) {
      state.localWhy = String(e && e.message || e);
      return;
    }
    var handed = Module['chompAdopt'] || {};
    Object.keys(handed).forEach(function (path) {
      try { ls.setItem(KEY + path, handed[path]); } catch (e) { /* the copy below still has it */ }
    });
    for (var i = 0; i < ls.length; ++i) {
      var k = ls.key(i);
      if (k.indexOf(KEY + DIR + '/') !== 0) continue;
      var path = k.slice(KEY.length);
      var v = handed[path] !== undefined ? handed[path] : ls.getItem(k);
      if (v !== null) FS.writeFile(path, fromText(v));
    }
  }
  function mount() {
    FS.mkdir(DIR);
    var idb = null;
    try { idb = typeof indexedDB !== 'undefined' ? indexedDB : null; } catch (e) { idb = null; }
    var finish = function (why) {
      restore();
      state.ok = state.idb || state.local;
      state.why = state.ok ? '' : why;
      // The log goes to the console; its file keeps this visit's lines only, so it does not
      // grow in the browser's storage from one visit to the next.
      try { FS.unlink(DIR + '/chomp.log'); } catch (e) { /* none yet */ }
    };
    if (!idb) { finish('this browser has no IndexedDB'); return; }
    try {
      FS.mount(IDBFS, {}, DIR);
    } catch (e) {
      finish(String(e && e.message || e));
      return;
    }
    addRunDependency('chomp-store');
    FS.syncfs(true, function (err) {
      state.idb = !err;
      finish(err ? 'IndexedDB refused: ' + (err.message || err) : '');
      removeRunDependency('chomp-store');
    });
  }
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', flushNow);
    document.addEventListener('freeze', flushNow);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') flushNow();
    });
  }
  Module['preRun'] = [].concat(Module['preRun'] || [], [mount]);
  return {
    dir: DIR,
    schedule: committed,
    flush: flushNow,
    snapshot: snapshot,
    state: state,
    // Whether a file at `path` is kept across visits; '' when it is, else why not.
    whyNotKept: function (path) {
      if (String(path).indexOf(DIR + '/') !== 0) return '';
      return state.ok ? '' : state.why;
    },
  };
})();
