// The page around the game: loads the program and its assets with a progress bar, routes the
// log to the console, and gives the game what a phone's browser does differently: the
// on-screen keyboard through a hidden field, Back through the history, sound after a touch,
// one tab at a time on the store, a pause when the page is hidden, a hint when held sideways.
'use strict';
(function () {
  var canvas = document.getElementById('canvas');
  var stage = document.getElementById('stage');
  var text = document.getElementById('text');
  var loading = document.getElementById('loading');
  var status = document.getElementById('status');
  var fill = document.getElementById('fill');
  var screenBox = document.getElementById('screen');
  var screenTitle = document.getElementById('screen-title');
  var screenText = document.getElementById('screen-text');
  var screenButton = document.getElementById('screen-button');
  var turn = document.getElementById('turn');

  var program = function () { return window.Module && Module.calledRun ? Module : null; };
  var call = function (name) {
    var m = program();
    if (!m || !m[name]) return undefined;
    return m[name].apply(null, Array.prototype.slice.call(arguments, 1));
  };
  var callString = function (name, arg) {
    var m = program();
    if (!m || !m[name]) return '';
    var p = 0;
    if (arg !== undefined) {
      var n = m.lengthBytesUTF8(arg) + 1;
      p = m._malloc(n);
      m.stringToUTF8(arg, p, n);
    }
    var s = m.UTF8ToString(m[name](p));
    if (p) m._free(p);
    return s;
  };

  // What the program takes from the page each frame (see web_page.cpp): typed text, with
  // \b for Backspace, \r for Enter, \x1b for Back and \x01 for select-all.
  var page = {
    input: '',
    frames: 0,
    touches: 0,
    firstFrameMs: -1,
    // When each step of the start-up ended (ms since navigation): the program's and the
    // assets' downloads, the program compiled, the store owned, chomp.js run, the runtime
    // ready (the store's folder read), main entered, the first frame drawn.
    phases: {},
    phase: function (name) { if (!(name in page.phases)) page.phases[name] = Math.round(performance.now()); },
    backGuard: false,
    // The program's state as --dump writes it (scene objects, fields, the store), or null
    // before it runs.
    dump: function () {
      var s = callString('_chomp_web_dump');
      return s ? JSON.parse(s) : null;
    },
    // Where the UI object at `path` stands on the page, in CSS pixels; null when it is not
    // on screen.
    locate: function (path) {
      var s = callString('_chomp_web_locate', path);
      if (!s) return null;
      var xy = JSON.parse(s);
      var box = canvas.getBoundingClientRect();
      return { x: box.left + xy[0], y: box.top + xy[1] };
    },
    takeInput: function () { var s = page.input; page.input = ''; return s; },
    exitStatus: null,
    // The program's run ended (--frames, --seconds, or it stopped): its status, as a
    // program's would be, and a way back into the game.
    exited: function (code) {
      page.exitStatus = code;
      console.log('[info] page: the program ended with status ' + code);
      endField();
      if (!page.stopped) showScreen('Chomp has stopped', '', 'Play again', function () { location.reload(); });
    },
    frameDrawn: function () {
      if (page.frames++ === 0) {
        page.firstFrameMs = performance.now();
        page.phase('firstFrame');
        loading.classList.add('hidden');
      }
    },
    // The game would quit (Back on its main menu): a page leaves as Back leaves any page,
    // or stays on the menu when there is nothing before it.
    leave: function () {
      var canGoBack = window.navigation && 'canGoBack' in navigation ? navigation.canGoBack
                                                                  : history.length > 1 && !!document.referrer;
      console.log('[info] page: Back on the menu ' + (canGoBack ? 'leaves the page' : 'stays, nothing is before it'));
      if (page.backGuard) { leaving = true; history.back(); } else if (canGoBack) history.back();
    },
    vibrate: function (ms) {
      if (navigator.vibrate && document.visibilityState === 'visible') navigator.vibrate(ms);
    },
    stopped: false,
    // A link that carries a recorded match: the phone's share sheet where the browser has one,
    // else the clipboard, with "Link copied" on screen. `lastShare` is what was offered.
    lastShare: '',
    // A shared link's recording has played to its end: offer to race it (the same link with
    // ?ghost).
    raceOffered: false,
    offerRace: function () {
      page.raceOffered = true;
      showScreen('Race this shark?', 'Play the same match with its ghost beside you.', 'Race', function () {
        location.href = location.pathname + '?ghost' + location.hash;
      });
    },
    share: function (link) {
      page.lastShare = link;
      var copied = function () {
        console.log('[info] page: the link was copied');
        toast('Link copied');
      };
      var byHand = function () {
        // Without the asynchronous clipboard (an insecure origin): a selected field and copy.
        var f = document.createElement('textarea');
        f.value = link;
        f.setAttribute('readonly', '');
        f.style.position = 'fixed';
        f.style.opacity = '0';
        document.body.appendChild(f);
        f.select();
        var ok = false;
        try { ok = document.execCommand('copy'); } catch (e) { ok = false; }
        document.body.removeChild(f);
        if (ok) copied(); else { console.log('[warn] page: the link could not be copied'); toast('Copy the link from the address bar'); }
      };
      var copy = function () {
        if (navigator.clipboard && navigator.clipboard.writeText)
          navigator.clipboard.writeText(link).then(copied, byHand);
        else byHand();
      };
      if (navigator.share) {
        navigator.share({ title: 'Chomp', text: 'Race my match in Chomp', url: link }).then(function () {
          console.log('[info] page: the link was shared');
        }, function (e) { if (!e || e.name !== 'AbortError') copy(); });
        return;
      }
      copy();
    },
  };
  window.chompPage = page;
  var toastBox = document.getElementById('toast');
  var toastTimer = null;
  function toast(words) {
    toastBox.textContent = words;
    toastBox.classList.remove('hidden');
    if (toastTimer !== null) clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { toastBox.classList.add('hidden'); toastTimer = null; }, 2500);
  }

  // A screen over the game: the other tab, the program ended.
  function showScreen(title, msg, button, onButton) {
    screenTitle.textContent = title;
    screenText.textContent = msg;
    screenButton.textContent = button || '';
    screenButton.classList.toggle('hidden', !button);
    screenButton.onclick = onButton || null;
    screenBox.classList.remove('hidden');
    loading.classList.add('hidden');
  }
  function hideScreen() { screenBox.classList.add('hidden'); }

  // No scrolling, zooming, text selection or context menu under a finger.
  var stop = function (e) { e.preventDefault(); };
  document.addEventListener('contextmenu', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop);
  document.addEventListener('touchmove', function (e) { if (e.target !== text) e.preventDefault(); },
                            { passive: false });
  document.addEventListener('selectstart', function (e) { if (e.target !== text) e.preventDefault(); });

  // The hidden field holds the game field's text, so the phone's keyboard edits it as it
  // edits any field (autocorrect, paste, swipe, deleting); each change replaces the game
  // field's text. Text being composed (an input method) goes when it is committed.
  var composing = false;
  var fieldOpen = false;     // the hidden field holds a game field's text
  var ownBlur = false;
  var focusedAtFrame = -1;
  var fieldBox = null;       // the game field's box on the canvas, CSS pixels
  var sendField = function () {
    if (!fieldOpen) return;
    page.input += text.value ? '\x01' + text.value.replace(/[\x00-\x1f\x7f]/g, '') : '\x01\b';
  };
  text.addEventListener('compositionstart', function () { composing = true; });
  text.addEventListener('compositionend', function () { composing = false; sendField(); });
  text.addEventListener('input', function (e) { if (!composing && !e.isComposing) sendField(); });
  // Keys pressed while the field has the focus are the field's alone (the game would
  // otherwise see them twice), save Enter (the keyboard's "done") and Escape.
  var fieldKeys = { Enter: '\r', Escape: '\x1b' };
  text.addEventListener('keydown', function (e) {
    e.stopPropagation();
    if (composing || e.isComposing) return;
    var k = fieldKeys[e.key];
    if (k) { e.preventDefault(); page.input += k; }
  });
  text.addEventListener('keypress', function (e) { e.stopPropagation(); });
  text.addEventListener('keyup', function (e) { e.stopPropagation(); });
  // The keyboard closed by the phone (its "done" above the keys, Back on Android) ends the
  // edit as Enter does.
  text.addEventListener('blur', function () {
    var wasOurs = ownBlur;
    ownBlur = false;
    if (fieldOpen && !wasOurs) page.input += '\r';
    endField();
  });

  // The game field under a touch, asked of the program inside the touch's own handler: only
  // a focus made there opens the keyboard on some phones.
  var fieldAt = function (x, y) {
    var box = canvas.getBoundingClientRect();
    var s = callString('_chomp_web_field_at', JSON.stringify([x - box.left, y - box.top]));
    return s ? JSON.parse(s) : null;
  };
  var openField = function (x, y) {
    if (page.stopped) return;
    var f = fieldAt(x, y);
    if (!f) return;
    if (!fieldOpen) {
      // The game keeps its size while the keyboard takes the bottom of the screen; the field
      // is moved up into what stays visible.
      stage.style.height = stage.clientHeight + 'px';
      stage.style.bottom = 'auto';
    }
    fieldOpen = true;
    fieldBox = f;
    focusedAtFrame = page.frames;
    if (document.activeElement !== text) {
      text.value = f.text;
      text.focus({ preventScroll: true });
    }
    var n = text.value.length;
    try { text.setSelectionRange(n, n); } catch (e) { /* not a text input */ }
    keepFieldVisible();
  };
  var keepFieldVisible = function () {
    if (!fieldOpen || !fieldBox) return;
    var vv = window.visualViewport;
    var visibleBottom = vv ? vv.offsetTop + vv.height : window.innerHeight;
    var was = Number(stage.dataset.shift || 0);
    var top = canvas.getBoundingClientRect().top + was;
    var shift = Math.max(0, Math.min(top + fieldBox.y + fieldBox.h + 12 - visibleBottom, top + fieldBox.y));
    stage.dataset.shift = String(shift);
    stage.style.transform = shift ? 'translateY(' + (-shift) + 'px)' : '';
  };
  function endField() {
    if (!fieldOpen) return;
    fieldOpen = false;
    fieldBox = null;
    stage.style.height = '';
    stage.style.bottom = '';
    stage.style.transform = '';
    stage.dataset.shift = '0';
    if (document.activeElement === text) { ownBlur = true; text.blur(); }
    checkSideways();
  }
  if (window.visualViewport) {
    visualViewport.addEventListener('resize', keepFieldVisible);
    visualViewport.addEventListener('scroll', keepFieldVisible);
  }
  window.addEventListener('resize', keepFieldVisible);
  // Each frame the program says whether its field has the focus and what it holds.
  page.wantText = function (on, value) {
    if (on) {
      if (!fieldOpen) return;  // focused without a touch (a script): no keyboard to open
      if (!composing && page.input === '' && text.value !== value) {
        text.value = value;
        try { text.setSelectionRange(value.length, value.length); } catch (e) { /* */ }
      }
    } else if (fieldOpen && page.frames > focusedAtFrame + 2) {
      endField();
    }
  };

  // Back: one history entry of our own, added after a touch (browsers skip entries a page adds
  // without one), turns the browser's Back into the game's Back.
  var guardBack = function () {
    if (page.backGuard || page.stopped) return;
    page.backGuard = true;
    history.pushState({ chomp: 'back' }, '');
  };
  var leaving = false;  // Escape on the menu: our own entry goes first, then the page
  window.addEventListener('popstate', function () {
    page.backGuard = false;
    if (leaving) { leaving = false; page.leave(); return; }
    if (!page.stopped) page.input += '\x1b';
  });

  // Sound: browsers start audio only after a touch or a key, and some only on its end. It is
  // stopped while the page is hidden or held sideways.
  var audio = function () { var sdl = window.Module && Module.SDL2; return sdl && sdl.audioContext; };
  var soundHeld = function () { return document.visibilityState === 'hidden' || sideways || page.stopped; };
  var resumeAudio = function () {
    var a = audio();
    if (a && a.state === 'suspended' && !soundHeld()) a.resume();
  };
  var onUserEvent = function (e) {
    if (e.type === 'touchstart') page.touches += e.changedTouches.length;
    resumeAudio();
    guardBack();
    if (e.type === 'touchend' && e.changedTouches.length)
      openField(e.changedTouches[0].clientX, e.changedTouches[0].clientY);
    else if (e.type === 'mouseup')
      openField(e.clientX, e.clientY);
  };
  ['touchstart', 'touchend', 'mousedown', 'mouseup', 'pointerup', 'keydown'].forEach(function (t) {
    document.addEventListener(t, onUserEvent, { capture: true, passive: true });
  });

  // The program stands still (no frames, no sound) while held sideways; its state is kept.
  var frozen = false;
  var freeze = function (on) {
    var m = program();
    if (on === frozen || !m || !m.pauseMainLoop) return;
    frozen = on;
    if (on) m.pauseMainLoop(); else m.resumeMainLoop();
  };
  var holdSound = function () {
    var a = audio();
    if (!a) return;
    if (soundHeld()) { if (a.state === 'running') a.suspend(); } else resumeAudio();
  };

  // Held sideways, a phone shows a hint instead of a pillarboxed game.
  var sideways = false;
  var touchScreen = (navigator.maxTouchPoints || 0) > 0 || ('ontouchstart' in window);
  var checkSideways = function () {
    var now = touchScreen && window.innerWidth > window.innerHeight * 1.1 && !fieldOpen;
    if (now === sideways) return;
    sideways = now;
    turn.classList.toggle('hidden', !sideways);
    if (!page.stopped) freeze(sideways);
    holdSound();
  };
  window.addEventListener('resize', checkSideways);
  window.addEventListener('orientationchange', checkSideways);
  checkSideways();

  // Hidden (another app, the screen off): a match pauses as its pause button would, and the
  // sound stops. The page's lifecycle: a hidden page may be frozen or discarded without
  // another word, so the store is already kept by then (see pre.js).
  var onHidden = function () {
    if (document.visibilityState === 'hidden') call('_chomp_web_page_hidden');
    holdSound();
  };
  document.addEventListener('visibilitychange', onHidden);
  document.addEventListener('freeze', onHidden);
  window.addEventListener('pagehide', onHidden);
  window.addEventListener('pageshow', function (e) { if (e.persisted) holdSound(); });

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

  // One game per store. The tab that holds the lock plays; another tab of the same address
  // waits with a screen that can take the store over. The tab that gives it up stops, then
  // hands its last state over the channel, so what it showed as done is what the new tab
  // starts from.
  var LOCK = 'chomp-store';
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('chomp-store') : null;
  var tabId = Math.random().toString(36).slice(2);
  var owner = false;
  var handOver = function () {
    var store = window.Module && Module.chompStore;
    if (channel) channel.postMessage({ t: 'released', from: tabId, files: store ? store.snapshot() : {} });
  };
  var lost = function () {
    if (page.stopped) return;
    page.stopped = true;
    owner = false;
    endField();
    if (window.Module && Module.chompStore) Module.chompStore.state.lost = true;
    var m = program();
    if (m && m.pauseMainLoop) m.pauseMainLoop();
    holdSound();
    handOver();
    console.log('[info] page: the store was taken over by another tab; this one stops');
    showScreen('Chomp is playing in another tab', 'This tab has stopped so that your progress stays in one place.',
               'Play here', function () { sessionStorage.setItem('chomp-take', '1'); location.reload(); });
  };
  var received = null;  // what the last owner handed over
  if (channel) channel.onmessage = function (e) {
    var d = e.data || {};
    if (d.t === 'released' && d.from !== tabId) { received = d; if (waitRelease) waitRelease(); }
    if (!navigator.locks && owner) {
      if (d.t === 'who') channel.postMessage({ t: 'mine' });
      if (d.t === 'take') lost();
    }
    if (d.t === 'mine' && waitMine) waitMine();
  };
  var waitRelease = null, waitMine = null;
  var released = function (ms) {
    return new Promise(function (ok) {
      var t = setTimeout(function () { waitRelease = null; ok(); }, ms);
      waitRelease = function () { clearTimeout(t); waitRelease = null; ok(); };
    });
  };
  var holdForever = function () { return new Promise(function () {}); };
  var ownStore = function () {
    var steal = sessionStorage.getItem('chomp-take') === '1';
    sessionStorage.removeItem('chomp-take');
    return new Promise(function (resolve) {
      var other = function (take) {
        showScreen('Chomp is open in another tab', 'Play on there, or play here: the other tab then stops.',
                   'Play here', take);
      };
      var granted = function () { owner = true; hideScreen(); resolve(); };
      if (navigator.locks) {
        var steal_ = function () {
          if (queued) queued.abort();
          received = null;
          var wait = released(1500);
          navigator.locks.request(LOCK, { steal: true }, function () {
            wait.then(granted);
            return holdForever();
          }).catch(function (e) { if (e.name === 'AbortError') lost(); });
        };
        if (steal) { var queued = null; steal_(); return; }
        queued = new AbortController();
        // Not at once: a reloaded tab's lock may still be on its way out.
        var shown = setTimeout(function () { other(steal_); }, 400);
        navigator.locks.request(LOCK, { signal: queued.signal }, function () {
          clearTimeout(shown);
          queued = null;
          granted();
          return holdForever();
        }).catch(function (e) {
          if (e.name === 'AbortError' && owner) lost();
        });
      } else if (channel) {
        var take = function () {
          received = null;
          released(1500).then(granted);
          channel.postMessage({ t: 'take' });
        };
        if (steal) { take(); return; }
        var answered = false;
        waitMine = function () { answered = true; };
        channel.postMessage({ t: 'who' });
        setTimeout(function () { waitMine = null; if (answered) other(take); else granted(); }, 300);
      } else {
        granted();
      }
    }).then(function () { page.adopted = received ? received.files : null; });
  };
  // A tab closed while it played hands its state over too.
  window.addEventListener('pagehide', function () { if (owner && !page.stopped) handOver(); });

  // Downloads with a progress bar over the program and the assets together. The build names
  // its files by their contents and lists them, with their sizes, in the page.
  var build = document.getElementById('chomp-files');
  build = build ? JSON.parse(build.textContent) : {};
  var nameOf = function (f) { return build[f] ? build[f].name : f; };
  var files = ['chomp.wasm', 'chomp.data'];
  var expected = {};
  files.forEach(function (f) { if (build[f]) expected[f] = build[f].size; });
  var got = {};
  var progress = function () {
    var total = 0, have = 0;
    files.forEach(function (f) { total += expected[f] || 0; have += Math.min(got[f] || 0, expected[f] || 0); });
    fill.style.width = (total ? Math.round(100 * have / total) : 0) + '%';
  };
  // Reads a response to its end, moving the bar; `countOnly`: the bytes are not kept.
  var readWithProgress = function (name, r, countOnly) {
    if (!r.body || !r.body.getReader) return r.arrayBuffer();
    var reader = r.body.getReader();
    var chunks = [];
    var size = 0;
    var pump = function () {
      return reader.read().then(function (step) {
        if (step.done) {
          if (countOnly) return null;
          var out = new Uint8Array(size);
          var at = 0;
          chunks.forEach(function (c) { out.set(c, at); at += c.length; });
          return out.buffer;
        }
        if (!countOnly) chunks.push(step.value);
        size += step.value.length;
        got[name] = size;
        progress();
        return pump();
      });
    };
    return pump();
  };
  var fetchWithProgress = function (name) {
    return fetch(nameOf(name)).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
      return readWithProgress(name, r);
    });
  };

  var fail = function (why) {
    console.error('[error] page: ' + why);
    showStatus('Chomp could not start: ' + why, true);
    if (page.frames > 0) showScreen('Chomp has stopped', why, 'Play again', function () { location.reload(); });
  };

  // Once the build is here, a service worker keeps it for offline play (where the origin is
  // secure); registered only now, it finds the files in the browser's cache.
  var keepOffline = function () {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('[warning] page: no offline play (' + (e && e.message || e) + ')');
    });
  };

  // The program compiles while it downloads (a copy of the response goes to the compiler, the
  // bar counts the other), and the assets come meanwhile. The browser keeps the compiled code
  // of a response it can name, for the next visit.
  var compiled = fetch(nameOf('chomp.wasm')).then(function (r) {
    if (!r.ok) throw new Error('chomp.wasm: ' + r.status + ' ' + r.statusText);
    var streams = WebAssembly.compileStreaming && r.body && r.body.getReader &&
                  /^application\/wasm\b/.test(r.headers.get('Content-Type') || '');
    if (!streams) return readWithProgress('chomp.wasm', r).then(function (wasm) { return WebAssembly.compile(wasm); });
    var compiling = WebAssembly.compileStreaming(r.clone());
    return readWithProgress('chomp.wasm', r, true).then(function () { page.phase('wasm'); return compiling; });
  }).then(function (m) { page.phase('compiled'); return m; });
  var assets = fetchWithProgress('chomp.data').then(function (d) { page.phase('data'); return d; });
  var owned = ownStore().then(function () { page.phase('store'); });
  // A sound context takes a browser a while to make (150 ms in chromium): made while the
  // downloads run and handed to the program, which would otherwise make it as it starts. It
  // stays suspended until a touch (see resumeAudio).
  var audioContext = null;
  setTimeout(function () {
    try {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (Context && !audioContext) audioContext = new Context();
    } catch (e) { /* the program tries again and says so */ }
  }, 0);
  Promise.all([compiled, assets, owned])
    .then(function (ready) {
      keepOffline();
      var data = ready[1];
      window.Module = {
        canvas: canvas,
        SDL2: audioContext ? { audioContext: audioContext } : undefined,
        instantiateWasm: function (imports, done) {
          WebAssembly.instantiate(ready[0], imports).then(function (instance) { done(instance, ready[0]); })
            .catch(function (e) { fail('the program did not start (' + (e && e.message || e) + ')'); });
          return {};
        },
        // The assets package reads this instead of downloading chomp.data again.
        getPreloadedPackage: function () { return data; },
        print: logLine,
        printErr: logLine,
        setStatus: function () {},
        onAbort: function (what) { fail('the program stopped (' + what + ')'); },
        chompAdopt: page.adopted,
        preRun: [function () { page.phase('script'); }],
        onRuntimeInitialized: function () { page.phase('runtime'); if (sideways) setTimeout(function () { frozen = false; freeze(true); }); },
      };
      var script = document.createElement('script');
      script.src = nameOf('chomp.js');
      script.onerror = function () { fail('chomp.js did not load'); };
      document.body.appendChild(script);
    })
    .catch(function (e) { fail(String(e && e.message || e)); });
})();
