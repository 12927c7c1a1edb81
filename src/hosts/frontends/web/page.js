// The page around the program (zentorix.js): the canvas and its crisp
// scaling, the layout, the console panel, the pointer, the mouse's controls
// for fingers, keys and clicks, which keys are the program's, starting a
// run, full screen, saving the session and playing a script file, and the
// service worker that keeps the page for offline use. The program
// decides what is shown and where (src/hosts/frontends/web); this draws it.
'use strict';

var zentorixShell = (function () {
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const consoleText = document.getElementById('console');
  const focusNote = document.getElementById('focus');
  const ended = document.getElementById('ended');
  const exitCode = document.getElementById('exit-code');
  const playing = document.getElementById('playing');
  const scriptError = document.getElementById('script-error');
  const saveButton = document.getElementById('save');
  const scriptFile = document.getElementById('script-file');
  const saved = document.getElementById('saved');
  const again = document.getElementById('again');
  const loadNote = document.getElementById('load');
  const fullScreenButton = document.getElementById('full-screen');

  let ready = false;  // the program's runtime has started
  let going = false;  // a run is going: a second start is ignored
  let playNext = null;  // a script file to play once the run going has ended

  function ratio() {
    return window.devicePixelRatio || 1;
  }

  function consoleWrite(text) {
    consoleText.textContent += text;
  }

  // The page one pixel a pixel (source), pre-scaled by whole factors with
  // the nearest pixel onto the shown canvas, which the browser then scales
  // smoothly to its place on the stage: sharp, with even rows, and the
  // smooth pass costs the page nothing. (A WebGL shader doing both passes
  // from a 640x350 texture cost headless Chromium without a GPU 2.5 to 3.5
  // cores, against a quarter of one this way: docs/performance.md.)
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  const screenContext = screen.getContext('2d', { alpha: false });
  let factorX = 1;
  let factorY = 1;

  function preScale(x, y, w, h) {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(source, x, y, w, h, x * factorX, y * factorY, w * factorX, h * factorY);
  }

  // The picture's place on the stage, in device pixels, and the pre-scale.
  function placeCanvas(screenW, screenH, x, y, w, h, fx, fy) {
    if (source.width !== screenW || source.height !== screenH) {
      source.width = screenW;
      source.height = screenH;
    }
    factorX = fx;
    factorY = fy;
    if (screen.width !== screenW * fx || screen.height !== screenH * fy) {
      screen.width = screenW * fx;
      screen.height = screenH * fy;
    }
    preScale(0, 0, screenW, screenH);
    const dpr = ratio();
    screen.style.left = x / dpr + 'px';
    screen.style.top = y / dpr + 'px';
    screen.style.width = w / dpr + 'px';
    screen.style.height = h / dpr + 'px';
  }

  // The page's pixels (RGBA, width x height) where they changed: x, y, w, h.
  function present(bytes, width, height, x, y, w, h) {
    const pixels = new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, width * height * 4);
    sourceContext.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
    preScale(x, y, w, h);
  }

  // The layout (index.html's style says each): by touch, the picture with
  // the controls below it (upright) or beside it (turned); with a mouse,
  // the controls and the panel below the picture, or beside it in a window
  // too low for that.
  function chooseLayout() {
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    const w = innerWidth;
    const h = innerHeight;
    let layout = 'desktop';
    if (document.body.classList.contains('touch') || h < 30 * rem) {
      layout = w > h ? 'beside' : 'below';
    }
    if (document.body.dataset.layout !== layout) document.body.dataset.layout = layout;
  }
  chooseLayout();
  window.addEventListener('resize', chooseLayout);

  // Used by touch (a finger or a pen, or a coarse pointer such as a phone's
  // screen): the controls grow for fingers, and the layout makes room for
  // them. Once so, it stays so for the visit. A touch that changed the
  // layout so acts from its next move: where it came down was measured in
  // the layout before.
  let settling = null;  // the pointerdown that changed the layout
  function useTouch() {
    if (document.body.classList.contains('touch')) return false;
    document.body.classList.add('touch');
    chooseLayout();
    measureStage();
    return true;
  }
  const coarse = matchMedia('(pointer: coarse)');
  if (coarse.matches) useTouch();
  coarse.addEventListener('change', function () { if (coarse.matches) useTouch(); });
  window.addEventListener('pointerdown', function (event) {
    if ((event.pointerType === 'touch' || event.pointerType === 'pen') && useTouch()) {
      settling = event;
    }
  }, true);

  // The pointer, in device pixels from the stage's top left. The mouse or
  // pen steers wherever it is; of the fingers, the first one down on the
  // picture steers until it is lifted (another may hold a control).
  const kinds = { mouse: 0, pen: 1, touch: 2 };
  let finger = null;  // the pointerId of the finger that steers
  function steers(event) {
    return event.pointerType === 'touch' ? event.pointerId === finger : event.isPrimary;
  }
  function pointer(event) {
    send(event, event.buttons);
  }
  function send(event, buttons) {
    if (!ready || !steers(event)) return;
    sendAt(event.clientX, event.clientY, buttons, kinds[event.pointerType] || 0);
  }
  function sendAt(clientX, clientY, buttons, kind) {
    const box = stage.getBoundingClientRect();
    const dpr = ratio();
    Module._zentorix_pointer((clientX - box.left) * dpr, (clientY - box.top) * dpr, buttons, kind);
    const picture = screen.getBoundingClientRect();
    if (picture.width > 0 && picture.height > 0) {
      padX = (clientX - picture.left) * screen.width / factorX / picture.width;
      padY = (clientY - picture.top) * screen.height / factorY / picture.height;
    }
  }
  stage.addEventListener('pointerdown', function (event) {
    // The keys now reach the demo; the focus shows only when it came by keys.
    stage.focus({ preventScroll: true, focusVisible: false });
    if (event.pointerType === 'touch' && finger === null) finger = event.pointerId;
    // A drag that leaves the stage keeps reporting to it.
    if (steers(event)) stage.setPointerCapture(event.pointerId);
    if (event !== settling) pointer(event);
    settling = null;
  });
  stage.addEventListener('pointermove', pointer);  // also a second button pressed or released
  function lifted(event, buttons) {
    send(event, buttons);
    if (event.pointerId === finger) finger = null;
  }
  stage.addEventListener('pointerup', function (event) { lifted(event, event.buttons); });
  // The browser took the pointer over (a touch became a scroll, say): nothing held.
  stage.addEventListener('pointercancel', function (event) { lifted(event, 0); });

  // The mouse's buttons as controls: a control is its button held for as
  // long as a finger or the pointer's button rests on it, or Space or Enter
  // is held on it, together with whatever else is held (so one finger holds
  // a button while another steers on the picture; all three held end the
  // demo, as the three buttons do). A click with no pointer behind it (a
  // screen reader's, say) presses it until the next such click. The end
  // control ends the run as a key does.
  const held = new Map();  // what holds (a pointerId, 'key' or 'click' and the bit) -> the bit
  const holdControls = Array.from(document.querySelectorAll('#touch [data-button]'));
  function sendControls() {
    let bits = 0;
    for (const bit of held.values()) bits |= bit;
    for (const control of holdControls) {
      const on = (bits & Number(control.dataset.button)) !== 0;
      control.classList.toggle('held', on);
      control.setAttribute('aria-pressed', on ? 'true' : 'false');
    }
    if (ready) Module._zentorix_controls(bits);
  }
  for (const control of holdControls) {
    const bit = Number(control.dataset.button);
    control.setAttribute('aria-pressed', 'false');
    control.addEventListener('pointerdown', function (event) {
      event.preventDefault();  // no focus, no text selection, no emulated mouse
      control.setPointerCapture(event.pointerId);  // held until lifted, wherever it slides
      held.set(event.pointerId, bit);
      sendControls();
    });
    function release(event) {
      if (held.delete(event.pointerId)) sendControls();
    }
    control.addEventListener('pointerup', release);
    control.addEventListener('pointercancel', release);
    control.addEventListener('lostpointercapture', release);
    const byKey = 'key' + bit;
    const byClick = 'click' + bit;
    let keyed = false;  // a key on it was just let go: its click is none of the user's
    control.addEventListener('keydown', function (event) {
      if (event.key !== ' ' && event.key !== 'Enter') return;
      event.preventDefault();  // held, not clicked
      if (!held.has(byKey)) {
        held.set(byKey, bit);
        sendControls();
      }
    });
    function keyReleased(event) {
      if (!held.delete(byKey)) return;
      if (event) event.preventDefault();
      keyed = true;
      setTimeout(function () { keyed = false; }, 0);
      sendControls();
    }
    control.addEventListener('keyup', function (event) {
      if (event.key === ' ' || event.key === 'Enter') keyReleased(event);
    });
    control.addEventListener('blur', function () { keyReleased(null); });
    control.addEventListener('click', function (event) {
      if (event.detail !== 0 || keyed) return;  // a pointer's click: it held while pressed
      if (!held.delete(byClick)) held.set(byClick, bit);
      sendControls();
    });
  }

  // Steer: the arrow keys on it move the pointer over the picture, ten
  // screen pixels a press (one with Shift), from where the pointer was.
  let padX = 20;
  let padY = 117;
  document.getElementById('pad').addEventListener('keydown', function (event) {
    const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const step = steps[event.key];
    if (!step) return;
    event.preventDefault();
    const by = event.shiftKey ? 1 : 10;
    const wide = screen.width / factorX;
    const high = screen.height / factorY;
    const x = Math.min(Math.max(padX + step[0] * by, 0), wide - 1);
    const y = Math.min(Math.max(padY + step[1] * by, 0), high - 1);
    const picture = screen.getBoundingClientRect();
    if (!ready || !picture.width) return;
    sendAt(picture.left + (Math.floor(x) + 0.5) * picture.width / wide,
           picture.top + (Math.floor(y) + 0.5) * picture.height / high, 0, kinds.mouse);
    padX = Math.floor(x) + 0.5;
    padY = Math.floor(y) + 0.5;
  });
  document.getElementById('touch').addEventListener('contextmenu', function (event) {
    event.preventDefault();  // a long press holds; it opens no menu
  });
  document.getElementById('end').addEventListener('click', function () {
    if (ready) Module._zentorix_end_run();
  });
  // The buttons are the demo's: no context menu, no middle-button scrolling.
  stage.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  stage.addEventListener('mousedown', function (event) {
    if (event.button === 1) event.preventDefault();
  });
  stage.addEventListener('auxclick', function (event) { event.preventDefault(); });

  function stageSize(width, height) {
    if (ready) Module._zentorix_stage_size(width, height);
  }
  // The stage's size in device pixels, as the pointer's: CSS pixels times
  // the ratio (which changes with the zoom and from display to display).
  function measureStage() {
    const box = stage.getBoundingClientRect();
    const dpr = ratio();
    stageSize(Math.round(box.width * dpr), Math.round(box.height * dpr));
  }
  new ResizeObserver(measureStage).observe(stage);
  function watchRatio() {
    matchMedia('(resolution: ' + ratio() + 'dppx)').addEventListener('change', function () {
      measureStage();
      watchRatio();
    }, { once: true });
  }
  watchRatio();

  function showFocus() {
    const has = document.hasFocus();
    focusNote.classList.toggle('has-focus', has);
    focusNote.textContent = has ? 'The page has the focus: a key on the picture ends the demo.'
                                : 'Click the picture so that keys reach the demo.';
  }
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);
  // Without the focus no button is held any longer (as the program is told).
  window.addEventListener('blur', function () {
    held.clear();
    sendControls();
  });

  // One of the notes that share the status line (none: the end's note alone).
  function showStatus(note) {
    for (const each of [focusNote, playing, loadNote, scriptError, saved]) {
      each.hidden = each !== note;
    }
  }

  function finish(code) {
    going = false;
    exitCode.textContent = String(code);
    ended.hidden = false;
    again.hidden = false;
    showStatus(null);
    saveButton.disabled = !session();
    document.body.dataset.state = 'ended';
    if (playNext) {
      const next = playNext;
      playNext = null;
      run(next);
    }
  }

  // A run of the program; with play, of the script file loaded last
  // (name). A run that is going ignores a second start (the program's stack
  // is suspended in it); a play asked for then ends that run first, as a key.
  function run(play) {
    if (!ready) return;
    if (going) {
      if (play) {
        playNext = play;
        Module._zentorix_end_run();
      }
      return;
    }
    going = true;
    ended.hidden = true;
    again.hidden = true;
    held.clear();
    consoleText.textContent = '';
    if (play) {
      document.getElementById('script-name').textContent = play;
      document.getElementById('script-what').textContent =
          UTF8ToString(Module._zentorix_script_message());
      showStatus(playing);
    } else {
      showStatus(focusNote);
    }
    saveButton.disabled = false;
    document.body.dataset.state = 'running';
    document.body.dataset.playing = play ? 'yes' : 'no';
    measureStage();
    sendControls();
    showFocus();
    Module.ccall('zentorix_run', 'number', ['number'], [play ? 1 : 0], { async: true })
        .then(finish, function (error) {
          going = false;
          consoleWrite('\nThe demo stopped: ' + error + '\n');
          document.body.dataset.state = 'failed';
        });
  }
  function start() {
    ready = true;
    const view = storedView();
    if (view && Array.from(viewChoice.options).some(function (o) { return o.value === view; })) {
      setView(view);
    }
    run(null);
  }
  again.addEventListener('click', function () {
    stage.focus({ preventScroll: true });
    run(null);
  });

  // The session as a mouse script with its end line: once the run has
  // ended, to its end; while it runs, to the frame on display now.
  function session() {
    return ready ? UTF8ToString(Module._zentorix_session_script()) : '';
  }
  function twoDigits(n) {
    return String(n).padStart(2, '0');
  }
  saveButton.addEventListener('click', function () {
    const text = session();
    if (!text) return;
    const now = new Date();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = 'zentorix-' + now.getFullYear() + twoDigits(now.getMonth() + 1) +
                    twoDigits(now.getDate()) + '-' + twoDigits(now.getHours()) +
                    twoDigits(now.getMinutes()) + twoDigits(now.getSeconds()) + '.mouse';
    document.body.appendChild(link);
    link.click();
    link.remove();
    document.getElementById('saved-name').textContent = link.download;
    showStatus(saved);
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });

  // A script file, from the chooser or dropped onto the picture: copied
  // into the program's memory a part at a time (the file's one copy there;
  // none whole in the page), read by the runner's own reader in the
  // program, then played as it is read. A file the program cannot hold or
  // read is refused with one line, and the run going goes on.
  const partBytes = 1 << 20;
  let loading = 0;  // the latest file's number: an earlier one still coming is dropped
  function refuse(message) {
    scriptError.textContent = 'Not played: ' + message;
    showStatus(scriptError);
  }
  // What the page does with the file now: shown at once, then at most ten
  // times a second; choosing another file stops this one.
  let shownAt = 0;
  function showLoad(text, now) {
    const at = performance.now();
    if (!now && at - shownAt < 100) return;
    shownAt = at;
    loadNote.textContent = text;
    showStatus(loadNote);
  }
  function megabytes(bytes) {
    return bytes < 1e6 ? (bytes / 1e3).toFixed(0) + ' kB' : (bytes / 1e6).toFixed(0) + ' MB';
  }
  function playFile(file) {
    if (!ready || !file) return;
    const mine = ++loading;
    const name = Module._malloc(file.name.length * 3 + 1);
    stringToUTF8(file.name, name, file.name.length * 3 + 1);
    const at = Module._zentorix_script_buffer(file.size, name);
    Module._free(name);
    if (!at) {
      refuse(UTF8ToString(Module._zentorix_script_message()));
      saveButton.disabled = !going && !session();
      return;
    }
    let offset = 0;
    function next() {
      if (mine !== loading) return;
      if (offset >= file.size) {
        showLoad('Reading ' + file.name + ' (' + megabytes(file.size) + ')…', true);
        // Shown before the program reads it through, which takes a while for
        // a large file.
        requestAnimationFrame(function () {
          setTimeout(function () {
            if (mine !== loading) return;
            if (Module._zentorix_load_script()) {
              stage.focus({ preventScroll: true });
              run(file.name);
            } else {
              refuse(UTF8ToString(Module._zentorix_script_message()));
            }
          }, 0);
        });
        return;
      }
      showLoad('Loading ' + file.name + ': ' + Math.floor(offset * 100 / file.size) + ' % of ' +
               megabytes(file.size) + ' (another file chosen stops it)', offset === 0);
      file.slice(offset, Math.min(offset + partBytes, file.size)).arrayBuffer().then(function (part) {
        if (mine !== loading) return;
        if (part.byteLength === 0) {
          refuse(file.name + ': the file changed while it was read');
          return;
        }
        // HEAPU8 is looked up afresh: the memory may have grown meanwhile.
        HEAPU8.set(new Uint8Array(part), at + offset);
        offset += part.byteLength;
        next();
      }, function (error) {
        if (mine === loading) refuse(file.name + ': cannot be read: ' + error);
      });
    }
    next();
  }
  document.getElementById('open').addEventListener('click', function () { scriptFile.click(); });
  scriptFile.addEventListener('change', function () {
    playFile(scriptFile.files[0]);
    scriptFile.value = '';  // the same file again is a new choice
  });
  stage.addEventListener('dragover', function (event) {
    if (!event.dataTransfer || !Array.from(event.dataTransfer.types).includes('Files')) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    stage.classList.add('drop-here');
  });
  stage.addEventListener('dragleave', function () { stage.classList.remove('drop-here'); });
  stage.addEventListener('drop', function (event) {
    event.preventDefault();
    stage.classList.remove('drop-here');
    if (event.dataTransfer && event.dataTransfer.files.length) playFile(event.dataTransfer.files[0]);
  });

  // Full screen: the picture alone, letterboxed on the black stage. Esc
  // leaves it there, and there only it is not the demo's key.
  // By touch, the controls stay beside the picture there: the page goes full
  // screen, in its own layout.
  // The control says what it will do, and does it either way.
  fullScreenButton.addEventListener('click', function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    const whole = document.body.classList.contains('touch') ? document.documentElement : stage;
    if (whole.requestFullscreen) {
      whole.requestFullscreen().then(function () { stage.focus({ preventScroll: true }); },
                                     function () {});
    }
  });
  document.addEventListener('fullscreenchange', function () {
    fullScreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  // The program's keys: every key but a modifier alone, on the picture (or
  // with nothing focused). The browser's focus keys (Tab and Shift+Tab) are
  // the page's, as Alt+Tab is a desktop's, and so are the keys on a control
  // (Space on Turn holds the button) or in the panel (the arrows scroll it),
  // and Esc in full screen (it leaves full screen).
  function forProgram(target) {
    return target === stage || target === document.body || target === document.documentElement;
  }
  window.addEventListener('keydown', function (event) {
    if (!ready || event.key === 'Tab' || !forProgram(event.target)) return;
    if (event.key === 'Escape' && document.fullscreenElement) return;
    const size = event.key.length * 3 + 1;
    const key = Module._malloc(size);
    stringToUTF8(event.key, key, size);
    Module._zentorix_key(key);
    Module._free(key);
  });

  // The view of the stereo pair (the runner's --view names), kept for the
  // next visit. Its keys are its own, as every control's: they choose the
  // view and do not end the demo.
  const viewChoice = document.getElementById('view');
  const viewKey = 'zentorix-view';
  function setView(name) {
    if (ready && !Module.ccall('zentorix_set_view', 'number', ['string'], [name])) return;
    viewChoice.value = name;
    document.body.classList.toggle('two-panes', /^(side-by-side|cross-eye)/.test(name));
    try { localStorage.setItem(viewKey, name); } catch (error) { /* not kept */ }
  }
  function storedView() {
    try { return localStorage.getItem(viewKey); } catch (error) { return null; }
  }
  viewChoice.addEventListener('change', function () { setView(viewChoice.value); });

  // For tests and measurements: the shown page's palette indices, base64.
  function shownIndices() {
    if (!ready) return null;
    const at = Module._zentorix_shown_indices();
    if (!at) return null;
    const w = Module._zentorix_shown_width();
    const h = Module._zentorix_shown_height();
    const bytes = HEAPU8.subarray(at, at + w * h);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return { width: w, height: h, indices: btoa(text) };
  }
  function figures() {
    if (!ready) return null;
    return {
      retraces: Module._zentorix_retraces(),
      keyTests: Module._zentorix_key_tests(),
      firstFrameMs: Module._zentorix_first_frame_ms(),
      frameWorkMs: { count: Module._zentorix_frame_work_count(),
                     median: Module._zentorix_frame_work_ms(0.5),
                     p95: Module._zentorix_frame_work_ms(0.95),
                     max: Module._zentorix_frame_work_ms(1) },
    };
  }

  return { consoleWrite: consoleWrite, placeCanvas: placeCanvas, present: present,
           start: start, run: function () { run(null); }, session: session,
           shownIndices: shownIndices, figures: figures };
})();

// The program could not start (its files did not load, say): the panel says so.
function zentorixFailed(what) {
  zentorixShell.consoleWrite('\nThe demo could not run: ' + what + '\n');
  if (location.protocol === 'file:') {
    zentorixShell.consoleWrite('Browsers load no WebAssembly from files on disk: serve this ' +
                               'folder with a web server (./dev web does).\n');
  }
  document.body.dataset.state = 'failed';
}
window.addEventListener('unhandledrejection', function (event) { zentorixFailed(event.reason); });
// Opened from disk, the browser refuses the program's file, and says so only
// in its developer console.
if (location.protocol === 'file:') {
  setTimeout(function () {
    if (document.body.dataset.state === undefined) zentorixFailed('zentorix.wasm did not load');
  }, 2000);
}

// Kept for offline use and a bad network: the service worker holds this
// version's files (sw.js).
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(function (error) {
    console.error('no offline copy: ' + error);
  });
}

// Once the program has loaded (its files fetched), the worker says whether
// any of this page's files came from the kept copy, and the status line
// says so.
function zentorixAskKept() {
  if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return;
  const channel = new MessageChannel();
  channel.port1.onmessage = function (event) {
    document.getElementById('kept').hidden = event.data !== true;
  };
  navigator.serviceWorker.controller.postMessage('kept?', [channel.port2]);
}

var Module = {
  onRuntimeInitialized: function () {
    zentorixShell.start();
    zentorixAskKept();
  },
  onAbort: zentorixFailed,
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
};
