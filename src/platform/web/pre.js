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

// The store's folder. Its files are copied to IndexedDB after each committed write, at most
// once in a quarter second, and when the page is hidden; they are read back before the
// program starts. A browser that refuses IndexedDB (private mode, no quota) leaves the folder
// in memory only, and the store says so in the log.
Module['chompStore'] = (function () {
  var DIR = '/data';
  var MIN_GAP_MS = 250;
  var state = { ok: false, why: 'not mounted', busy: false, again: false, timer: null, last: 0,
                saves: 0, failedOnce: false };
  function save() {
    if (!state.ok) return;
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
  function err_(line) { (Module['printErr'] || console.error)(line); }
  // A write sends the store at once, unless a save went out less than a quarter second ago:
  // then the writes in between go together when that time is up.
  function schedule() {
    if (!state.ok || state.timer !== null) return;
    // Never from inside the write itself: the commit completes first.
    var wait = Math.max(0, state.last + MIN_GAP_MS - Date.now());
    state.timer = setTimeout(function () { state.timer = null; save(); }, wait);
  }
  function flushNow() {
    if (state.timer !== null) { clearTimeout(state.timer); state.timer = null; }
    save();
  }
  function mount() {
    FS.mkdir(DIR);
    var idb = null;
    try { idb = typeof indexedDB !== 'undefined' ? indexedDB : null; } catch (e) { idb = null; }
    if (!idb) { state.why = 'this browser has no IndexedDB'; return; }
    try {
      FS.mount(IDBFS, {}, DIR);
    } catch (e) {
      state.why = String(e && e.message || e);
      return;
    }
    addRunDependency('chomp-store');
    FS.syncfs(true, function (err) {
      if (err) {
        state.why = 'IndexedDB refused: ' + (err.message || err);
      } else {
        state.ok = true;
        state.why = '';
      }
      // The log goes to the console; its file keeps this visit's lines only, so it does not
      // grow in the browser's storage from one visit to the next.
      try { FS.unlink(DIR + '/chomp.log'); } catch (e) { /* none yet */ }
      removeRunDependency('chomp-store');
    });
  }
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', flushNow);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') flushNow();
    });
  }
  Module['preRun'] = [].concat(Module['preRun'] || [], [mount]);
  return {
    dir: DIR,
    schedule: schedule,
    flush: flushNow,
    state: state,
    // Whether a file at `path` is kept across visits; '' when it is, else why not.
    whyNotKept: function (path) {
      if (String(path).indexOf(DIR + '/') !== 0) return '';
      return state.ok ? '' : state.why;
    },
  };
})();
