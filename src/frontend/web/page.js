// The page around the program (zentorix.js): the canvas and its crisp
// scaling, the console panel, the pointer, and starting a run. The program
// decides what is shown and where (src/frontend/web); this draws it.
'use strict';

var zentorixShell = (function () {
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const consoleText = document.getElementById('console');
  const focusNote = document.getElementById('focus');
  const ended = document.getElementById('ended');
  const exitCode = document.getElementById('exit-code');

  // The page one pixel a pixel (source), pre-scaled by whole factors with
  // the nearest pixel onto the shown canvas, which the browser then scales
  // smoothly to its place on the stage: sharp, with even rows, and the
  // smooth pass costs the page nothing.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d');
  const screenContext = screen.getContext('2d', { alpha: false });
  let ready = false;  // the program's runtime has started
  let factorX = 1;
  let factorY = 1;

  function ratio() {
    return window.devicePixelRatio || 1;
  }

  function consoleWrite(text) {
    consoleText.textContent += text;
  }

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

  // The pointer, in device pixels from the stage's top left.
  const kinds = { mouse: 0, pen: 1, touch: 2 };
  function pointer(event) {
    send(event, event.buttons);
  }
  function send(event, buttons) {
    if (!ready || !event.isPrimary) return;
    const box = stage.getBoundingClientRect();
    const dpr = ratio();
    Module._zentorix_pointer((event.clientX - box.left) * dpr, (event.clientY - box.top) * dpr,
                             buttons, kinds[event.pointerType] || 0);
  }
  stage.addEventListener('pointerdown', function (event) {
    stage.focus({ preventScroll: true });
    // A drag that leaves the stage keeps reporting to it.
    if (event.isPrimary) stage.setPointerCapture(event.pointerId);
    pointer(event);
  });
  stage.addEventListener('pointermove', pointer);  // also a second button pressed or released
  stage.addEventListener('pointerup', pointer);
  // The browser took the pointer over (a touch became a scroll, say): nothing held.
  stage.addEventListener('pointercancel', function (event) { send(event, 0); });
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
    focusNote.textContent = has ? 'The page has the focus: a key ends the demo.'
                                : 'Click the picture so that keys reach the demo.';
  }
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);

  function finish(code) {
    exitCode.textContent = String(code);
    ended.hidden = false;
    focusNote.hidden = true;
    document.body.dataset.state = 'ended';
  }

  function run() {
    ready = true;
    consoleText.textContent = '';
    ended.hidden = true;
    focusNote.hidden = false;
    document.body.dataset.state = 'running';
    Module._zentorix_set_recording(window.zentorixRecordInput ? 1 : 0);
    measureStage();
    showFocus();
    Module.ccall('zentorix_run', 'number', [], [], { async: true }).then(finish, function (error) {
      consoleWrite('\nThe demo stopped: ' + error + '\n');
      document.body.dataset.state = 'failed';
    });
  }
  document.getElementById('again').addEventListener('click', function () {
    stage.focus({ preventScroll: true });
    run();
  });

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
      script: UTF8ToString(Module._zentorix_recorded_script()),
    };
  }

  return { consoleWrite: consoleWrite, placeCanvas: placeCanvas, present: present, run: run,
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

var Module = {
  onRuntimeInitialized: function () { zentorixShell.run(); },
  onAbort: zentorixFailed,
  print: function (text) { console.log(text); },
  printErr: function (text) { console.error(text); },
};
