// The page around the game: loads the program and its assets with a progress bar, routes the
// log to the console, and gives the game what a phone's browser does differently: the
// on-screen keyboard through a hidden field, Back through the history, sound after a touch.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var text = document.getElementById('text');
  var loading = document.getElementById('loading');
  var status = document.getElementById('status');
  var fill = document.getElementById('fill');

  // What the program takes from the page each frame (see window_web.cpp): typed text, with
  // \b for Backspace, \r for Enter and \x1b for Back.
  var page = {
    input: '',
    frames: 0,
    touches: 0,
    firstFrameMs: -1,
    backGuard: false,
    // The program's state as --dump writes it (scene objects, fields, the store), or null
    // before it runs.
    dump: function () {
      if (!window.Module || !Module._chomp_web_dump) return null;
      var s = Module.UTF8ToString(Module._chomp_web_dump());
      return s ? JSON.parse(s) : null;
    },
    // Where the UI object at `path` stands on the page, in CSS pixels; null when it is not
    // on screen.
    locate: function (path) {
      if (!window.Module || !Module._chomp_web_locate) return null;
      var n = Module.lengthBytesUTF8(path) + 1;
      var p = Module._malloc(n);
      Module.stringToUTF8(path, p, n);
      var s = Module.UTF8ToString(Module._chomp_web_locate(p));
      Module._free(p);
      if (!s) return null;
      var xy = JSON.parse(s);
      var box = canvas.getBoundingClientRect();
      return { x: box.left + xy[0], y: box.top + xy[1] };
    },
    takeInput: function () { var s = page.input; page.input = ''; return s; },
    // The game's text field took or dropped the focus.
    wantText: function (on) {
      if (on && document.activeElement !== text) {
        text.value = '';
        text.focus({ preventScroll: true });
      } else if (!on && document.activeElement === text) {
        text.blur();
      }
    },
    exitStatus: null,
    // The program's run ended (--frames, --seconds): its status, as a program's would be.
    exited: function (status) {
      page.exitStatus = status;
      console.log('[info] page: the program ended with status ' + status);
    },
    frameDrawn: function () {
      if (page.frames++ === 0) {
        page.firstFrameMs = performance.now();
        loading.classList.add('hidden');
      }
    },
  };
  window.chompPage = page;

  // No scrolling, zooming, text selection or context menu under a finger.
  var stop = function (e) { e.preventDefault(); };
  document.addEventListener('contextmenu', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop);
  document.addEventListener('touchmove', function (e) { if (e.target !== text) e.preventDefault(); },
                            { passive: false });
  document.addEventListener('selectstart', stop);

  // The hidden field: what the phone's keyboard types goes to the game, in any script. Text
  // being composed (an input method, a swipe keyboard) goes when it is committed.
  var composing = false;
  var takeField = function () {
    if (text.value) { page.input += text.value; text.value = ''; }
  };
  text.addEventListener('compositionstart', function () { composing = true; });
  text.addEventListener('compositionend', function () { composing = false; takeField(); });
  text.addEventListener('input', function (e) { if (!composing && !e.isComposing) takeField(); });
  text.addEventListener('beforeinput', function (e) {
    // The field is kept empty, so a delete on a phone's keyboard deletes nothing there.
    if (e.inputType === 'deleteContentBackward' && !text.value) { page.input += '\b'; e.preventDefault(); }
  });
  // Keys pressed while the field has the focus are the field's alone (the game would
  // otherwise see them twice), save the editing keys it passes on.
  var fieldKeys = { Backspace: '\b', Enter: '\r', Escape: '\x1b' };
  text.addEventListener('keydown', function (e) {
    e.stopPropagation();
    if (composing || e.isComposing) return;
    var k = fieldKeys[e.key];
    if (k) { e.preventDefault(); if (!(k === '\b' && text.value)) page.input += k; }
  });
  text.addEventListener('keypress', function (e) { e.stopPropagation(); });
  text.addEventListener('keyup', function (e) { e.stopPropagation(); });

  // Back: one history entry of our own, added after a touch (browsers skip entries a page adds
  // without one), turns the browser's Back into the game's Back.
  var guardBack = function () {
    if (page.backGuard) return;
    page.backGuard = true;
    history.pushState({ chomp: 'back' }, '');
  };
  window.addEventListener('popstate', function () {
    page.backGuard = false;
    page.input += '\x1b';
  });

  // Sound: browsers start audio only after a touch or a key, and some only on its end.
  var resumeAudio = function () {
    var sdl = window.Module && Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  };
  var onUserEvent = function (e) {
    if (e.type === 'touchstart') page.touches += e.changedTouches.length;
    resumeAudio();
    guardBack();
  };
  ['touchstart', 'touchend', 'mousedown', 'pointerup', 'keydown'].forEach(function (t) {
    document.addEventListener(t, onUserEvent, { capture: true, passive: true });
  });

  // The program's log lines go to the console at their level.
  var logLine = function (line) {
    if (/^\[error\]/.test(line)) console.error(line);
    else if (/^\[warning\]/.test(line)) console.warn(line);
    else console.log(line);
  };

  var showStatus = function (msg, failed) {
    status.textContent = msg;
    if (failed) loading.classList.add('failed');
  };

  // Downloads with a progress bar over the program and the assets together. The build names
  // its files by their contents and lists them, with their sizes, in the page.
  var build = document.getElementById('chomp-files');
  build = build ? JSON.parse(build.textContent) : {};
  var nameOf = function (f) { return build[f] ? build[f].name : f; };
  var files = ['chomp.wasm', 'chomp.data'];
  var expected = {};
  files.forEach(function (f) { if (build[f]) expected[f] = build[f].size; });
  var received = {};
  var progress = function () {
    var total = 0, got = 0;
    files.forEach(function (f) { total += expected[f] || 0; got += Math.min(received[f] || 0, expected[f] || 0); });
    fill.style.width = (total ? Math.round(100 * got / total) : 0) + '%';
  };
  var fetchWithProgress = function (name) {
    return fetch(nameOf(name)).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader();
      var chunks = [];
      var size = 0;
      var pump = function () {
        return reader.read().then(function (step) {
          if (step.done) {
            var out = new Uint8Array(size);
            var at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            return out.buffer;
          }
          chunks.push(step.value);
          size += step.value.length;
          received[name] = size;
          progress();
          return pump();
        });
      };
      return pump();
    });
  };

  var fail = function (why) {
    console.error('[error] page: ' + why);
    showStatus('Chomp could not start: ' + why, true);
  };

  // Once the build is here, a service worker keeps it for offline play (where the origin is
  // secure); registered only now, it finds the files in the browser's cache.
  var keepOffline = function () {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('[warning] page: no offline play (' + (e && e.message || e) + ')');
    });
  };

  // The program compiles as soon as it is here, while the assets may still be on their way.
  var compiled = fetchWithProgress('chomp.wasm').then(function (wasm) { return WebAssembly.compile(wasm); });
  Promise.all([compiled, fetchWithProgress('chomp.data')])
    .then(function (got) {
      keepOffline();
      var data = got[1];
      window.Module = {
        canvas: canvas,
        instantiateWasm: function (imports, done) {
          WebAssembly.instantiate(got[0], imports).then(function (instance) { done(instance, got[0]); })
            .catch(function (e) { fail('the program did not start (' + (e && e.message || e) + ')'); });
          return {};
        },
        // The assets package reads this instead of downloading chomp.data again.
        getPreloadedPackage: function () { return data; },
        print: logLine,
        printErr: logLine,
        setStatus: function () {},
        onAbort: function (what) { fail('the program stopped (' + what + ')'); },
      };
      var script = document.createElement('script');
      script.src = nameOf('chomp.js');
      script.onerror = function () { fail('chomp.js did not load'); };
      document.body.appendChild(script);
    })
    .catch(function (e) { fail(String(e && e.message || e)); });
})();
