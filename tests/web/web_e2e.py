#!/usr/bin/python3
"""The page in real browsers: headless Chromium for the whole behaviour,
headless Firefox for a smoke test, and the page against zentorix-capture.

usage: web_e2e.py --site DIR --capture PATH [--no-firefox] [unittest options]
"""

import argparse
import base64
import hashlib
import json
import re
import shutil
import os
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Chromium, Firefox, SiteServer  # noqa: E402

SITE = None
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CAPTURE = None
FIREFOX = True

WIDTH, HEIGHT = 640, 350  # the demo's screen
# The display's sixteen colours, 0xRRGGBB by palette index.
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
RED, GREEN, LIGHT_GREEN = 4, 2, 10
# The picture's box (CSS pixels) in a desktop window of that size.
DESKTOP_BOXES = {(1280, 960): [60, 0, 1160, 870], (800, 600): [102, 0, 595, 446]}
# The files the service worker keeps, in the order of its version's digest.
KEPT_FILES = ["index.html", "page.js", "zentorix.js", "zentorix.wasm", "manifest.webmanifest",
              "icon-192.png", "icon-512.png"]


# What the page may load: the page, its script and the program, the app's
# manifest and its icon, the service worker.
SITE_PATHS = ["/", "/page.js", "/zentorix.js", "/zentorix.wasm", "/manifest.webmanifest",
              "/icon-192.png", "/icon-512.png", "/sw.js"]
# Waits until the page's service worker is active.
WORKER_ACTIVE = ("navigator.serviceWorker.ready.then(r => new Promise(done => {"
                 " const w = r.active; if (w.state === 'activated') done(true);"
                 " w.addEventListener('statechange', () => w.state === 'activated' && done(true));"
                 " }))")


def running(retraces):
    """The page runs the program and has shown this many retraces."""
    return ("document.body.dataset.state === 'running' && "
            "zentorixShell.figures().retraces >= %d" % retraces)


def masked(indices):
    """The picture without the page number (the top left 8x8 pixels)."""
    picture = bytearray(indices)
    for y in range(8):
        picture[y * WIDTH:y * WIDTH + 8] = bytes(8)
    return bytes(picture)


def page_number(indices):
    return bytes(b for y in range(8) for b in indices[y * WIDTH:y * WIDTH + 8])


def read_png(data):
    """An 8-bit RGB or RGBA, non-interlaced PNG: (width, height, channels, pixel bytes)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    w, h = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    channels = {2: 3, 6: 4}[header[9]]
    assert header[8] == 8 and header[10:13] == bytes(3), "not 8-bit, non-interlaced"
    raw, stride, rows = zlib.decompress(idat), w * channels, []
    prior = bytearray(stride)
    for y in range(h):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prior[i]
            c = prior[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prior = line
    return w, h, channels, b"".join(rows)


class PageSession:
    """One browser for a test class; each test opens the page afresh."""

    browser = None
    server = None

    @classmethod
    def setUpClass(cls):
        cls.server = SiteServer(SITE)
        cls.browser = Chromium()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def start(self):
        self.browser.open(self.server.url)
        self.browser.wait_for(running(2))

    def figures(self):
        return self.browser.evaluate("zentorixShell.figures()")

    def frames(self, count=3):
        """Waits until `count` more retraces have shown."""
        now = self.figures()["retraces"]
        self.browser.wait_for("zentorixShell.figures().retraces >= %d" % (now + count))

    def shown(self):
        shown = self.browser.evaluate("zentorixShell.shownIndices()")
        self.assertEqual((shown["width"], shown["height"]), (WIDTH, HEIGHT))
        return base64.b64decode(shown["indices"])

    def canvas_box(self):
        """The canvas's left, top, width and height, then the stage's."""
        return self.browser.box("screen") + self.browser.box("stage")

    def at(self, x, y):
        """The viewport point over the centre of screen pixel (x, y)."""
        left, top, w, h = self.canvas_box()[:4]
        return left + (x + 0.5) * w / WIDTH, top + (y + 0.5) * h / HEIGHT

    def move(self, x, y, buttons=0):
        # A move names a held button too, or the browser takes it for none held.
        held = "left" if buttons & 1 else "right" if buttons & 2 else "middle" if buttons & 4 else "none"
        self.browser.mouse("mouseMoved", x, y, held, buttons)

    def press(self, x, y, button, buttons):
        self.browser.mouse("mousePressed", x, y, button, buttons)

    def release(self, x, y, button, buttons):
        self.browser.mouse("mouseReleased", x, y, button, buttons)

    def session(self):
        """The session so far as a mouse script with its end line."""
        return self.browser.evaluate("zentorixShell.session()")

    def last_reported(self):
        """The latest (buttons, x, y) the mouse driver answered."""
        events = [line for line in self.session().splitlines()
                  if line and not line.startswith(("#", "end"))]
        return tuple(int(v) for v in events[-1].split()[1:])

    def wait_ended(self):
        self.browser.wait_for("document.body.dataset.state === 'ended'")
        return self.browser.evaluate("document.getElementById('exit-code').textContent")


    def check_picture(self):
        """The canvas: 4:3, centred on the black stage, in the palette's colours."""
        left, top, w, h, sl, st, sw, sh = self.canvas_box()
        self.assertAlmostEqual(w / h, 4 / 3, delta=0.01)
        self.assertTrue(abs(w - sw) <= 1 or abs(h - sh) <= 1, "as large as the stage allows")
        self.assertAlmostEqual(left - sl, sl + sw - left - w, delta=1)
        self.assertAlmostEqual(top - st, st + sh - top - h, delta=1)
        # What the page shows, as the browser composed it: the canvas scaled
        # into its place. The pointer is still and no button held, so the
        # picture stands while the screenshot is taken; the page number may
        # change, and is left out.
        self.frames()
        before = self.shown()
        w_, h_, channels, pixels = read_png(self.browser.screenshot())
        after = self.shown()
        self.assertEqual(masked(before), masked(after))
        self.check_shown(masked(after), (left, top, w, h), w_, channels, pixels)

    def check_shown(self, indices, box, stride, channels, pixels):
        """Every screen pixel amid its own colour shows in that colour, where it belongs;
        around the picture the stage is black."""
        left, top, w, h = box

        def colour(px, py):
            i = (py * stride + px) * channels
            return pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]

        checked = {}
        for y in range(1, HEIGHT - 1):
            for x in range(1, WIDTH - 1):
                i = indices[y * WIDTH + x]
                if (x < 10 and y < 10) or any(indices[(y + dy) * WIDTH + x + dx] != i
                                               for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                    continue
                px, py = int(left + (x + 0.5) * w / WIDTH), int(top + (y + 0.5) * h / HEIGHT)
                got, want = colour(px, py), PALETTE[i]
                for shift in (16, 8, 0):
                    self.assertLessEqual(abs((got >> shift & 255) - (want >> shift & 255)), 3,
                                         "screen pixel %d,%d (index %d) shows %06X at %d,%d"
                                         % (x, y, i, got, px, py))
                checked[i] = checked.get(i, 0) + 1
        self.assertGreater(checked[0], 100000)
        # The lines are thin; the eyes' colours show wherever the picture has them.
        reds = greens = 0
        for py in range(int(top), int(top + h)):
            for px in range(int(left), int(left + w)):
                c = colour(px, py)
                r, g, b = c >> 16, c >> 8 & 255, c & 255
                reds += r > 120 and g < 60 and b < 60
                greens += g > 120 and r < 60 and b < 60
        self.assertGreater(reds, 200)
        self.assertGreater(greens, 200)
        # The page number, in light green, top left (which number it is, the
        # page's indices say).
        corner = [colour(px, py) for py in range(int(top), int(top + 8 * h / HEIGHT))
                  for px in range(int(left), int(left + 8 * w / WIDTH))]
        self.assertTrue(any((c >> 8 & 255) > 200 and (c >> 16) < 140 for c in corner))
        for px, py in [(int(left) - 3, int(top + h / 2)), (int(left + w) + 2, int(top + h / 2))]:
            self.assertEqual(colour(px, py), 0, "the letterbox at %d,%d" % (px, py))


class ChromiumPage(PageSession, unittest.TestCase):

    def test_page_shows_the_banner_and_the_stereo_pair_with_the_page_number(self):
        self.start()
        self.assertEqual(self.browser.evaluate("document.title"), "Erste Zentorix-Demo")
        self.assertEqual(self.browser.evaluate(
            "document.getElementById('console').textContent"), "Erste Zentorix-Demo\n")
        numbers = set()
        # A sample waits for a retrace at least; on a busy machine it may pass
        # two each time, so past six samples it goes on until both pages were seen.
        for sample in range(60):
            if sample >= 6 and len(numbers) == 2:
                break
            self.frames(1)
            picture = self.shown()
            self.assertIn(RED, picture)
            self.assertIn(GREEN, picture)
            self.assertEqual(set(page_number(picture)), {0, LIGHT_GREEN})
            numbers.add(page_number(picture))
        # The two pages carry the two page numbers.
        self.assertEqual(len(numbers), 2)

        self.check_picture()

    def test_pointer_maps_onto_the_screen_and_outside_to_the_nearest_edge(self):
        self.start()
        left, top, w, h, sl, st, sw, sh = self.canvas_box()
        cases = [
            ("top left pixel", *self.at(0, 0), 0, (0, 0, 0)),
            ("bottom right pixel", *self.at(639, 349), 0, (0, 639, 349)),
            ("middle", *self.at(320, 175), 0, (0, 320, 175)),
            ("letterbox left of the picture", left - 5, top + h / 2, 0, (0, 0, 175)),
        ]
        for name, x, y, buttons, expected in cases:
            with self.subTest(name):
                self.move(x, y, buttons)
                self.frames(2)
                self.assertEqual(self.last_reported(), expected)
        # A drag that leaves the stage (over the panel below it) keeps reporting.
        px, py = self.at(600, 300)
        self.press(px, py, "left", 1)
        self.move(px, st + sh + 30, 1)
        self.frames(2)
        self.assertEqual(self.last_reported(), (1, 600, 349))
        self.release(px, st + sh + 30, "left", 0)
        self.frames(2)
        self.assertEqual(self.last_reported(), (0, 600, 349))
        # Without a button, the pointer outside the stage is not the page's.
        self.move(px, st + sh + 40, 0)
        self.frames(2)
        self.assertEqual(self.last_reported(), (0, 600, 349))

    def test_at_two_device_pixels_a_pixel_the_picture_and_pointer_keep_their_place(self):
        self.browser.call("Emulation.setDeviceMetricsOverride", {
            "width": 1104, "height": 540, "deviceScaleFactor": 2, "mobile": False})
        try:
            self.start()
            self.frames(2)
            left, top, w, h, sl, st, sw, sh = self.canvas_box()
            self.assertAlmostEqual(w / h, 4 / 3, delta=0.01)
            self.assertAlmostEqual(left - sl, sl + sw - left - w, delta=1)
            # 954 x 716 device pixels of picture: the page pre-scaled by 1 x 2.
            backing = self.browser.evaluate(
                "[document.getElementById('screen').width, document.getElementById('screen').height]")
            self.assertEqual(backing, [WIDTH * round(w * 2 / WIDTH), HEIGHT * round(h * 2 / HEIGHT)])
            for x, y in [(0, 0), (639, 349), (320, 175)]:
                self.move(*self.at(x, y))
                self.frames(2)
                self.assertEqual(self.last_reported(), (0, x, y))
        finally:
            self.browser.call("Emulation.setDeviceMetricsOverride", {
                "width": 1104, "height": 540, "deviceScaleFactor": 1, "mobile": False})

    def test_a_pen_works_as_a_mouse_and_a_finger_steers_with_no_button(self):
        self.start()
        # A pen's first touch shows the controls for fingers; the picture
        # takes its place beside them.
        self.browser.mouse("mousePressed", 5, 5, "left", 1, "pen")
        self.browser.mouse("mouseReleased", 5, 5, "left", 0, "pen")
        self.browser.wait_for("document.body.classList.contains('touch')")
        self.frames(2)
        x, y = self.at(100, 50)
        self.browser.mouse("mousePressed", x, y, "left", 1, "pen")
        self.frames(2)
        self.assertEqual(self.last_reported(), (1, 100, 50))
        self.browser.mouse("mouseReleased", x, y, "left", 0, "pen")
        self.frames(2)
        self.assertEqual(self.last_reported(), (0, 100, 50))
        self.browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True})
        try:
            for kind, (sx, sy) in [("touchStart", (200, 100)), ("touchMove", (300, 200))]:
                tx, ty = self.at(sx, sy)
                self.browser.call("Input.dispatchTouchEvent",
                                  {"type": kind, "touchPoints": [{"x": tx, "y": ty}]})
                self.frames(2)
                self.assertEqual(self.last_reported(), (0, sx, sy), kind)
            self.browser.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        finally:
            self.browser.call("Emulation.setTouchEmulationEnabled", {"enabled": False})

    def test_moving_the_pointer_moves_the_arm(self):
        self.start()
        pictures = []
        for x, y in [(100, 100), (500, 300), (100, 100)]:
            self.move(*self.at(x, y))
            self.frames()
            pictures.append(masked(self.shown()))
        self.assertNotEqual(pictures[0], pictures[1])
        self.assertEqual(pictures[0], pictures[2])

    def test_left_button_held_turns_the_scene(self):
        self.start()
        x, y = self.at(300, 150)
        self.move(x, y)
        self.frames()
        still = masked(self.shown())
        self.press(x, y, "left", 1)
        self.frames()
        turning = masked(self.shown())
        self.frames(1)
        self.assertNotEqual(masked(self.shown()), turning)
        self.assertNotEqual(turning, still)
        self.release(x, y, "left", 0)
        self.frames()
        stopped = masked(self.shown())
        self.frames()
        self.assertEqual(masked(self.shown()), stopped)

    def test_right_button_alone_sets_the_third_link(self):
        self.start()
        self.browser.evaluate(
            "document.addEventListener('contextmenu', e => window.menuPrevented = e.defaultPrevented)")
        here, there = self.at(100, 200), self.at(400, 200)

        def picture_at(point):
            self.move(*point)
            self.frames()
            return masked(self.shown())

        before = picture_at(here)
        self.press(*here, "right", 2)
        self.release(*here, "right", 0)  # a click lasts at least a frame below
        self.press(*here, "right", 2)
        self.frames()
        self.release(*here, "right", 0)
        picture_at(there)
        after = picture_at(here)
        self.assertNotEqual(after, before, "the third link follows the x of the right button")
        self.assertTrue(self.browser.evaluate("window.menuPrevented === true"),
                        "the right button opens no context menu")

        # Left and right together (pressed and released in one event each, so
        # that no frame sees one of them alone) are not the right button alone.
        self.press(*there, "left", 3)
        self.frames()
        self.assertEqual(self.last_reported(), (3, 400, 200))
        self.release(*there, "left", 0)
        self.assertEqual(picture_at(here), after)

    def test_all_three_buttons_end_it_with_exit_code_0(self):
        self.start()
        self.browser.evaluate(
            "document.addEventListener('mousedown', e => {"
            " if (e.button === 1) window.middlePrevented = e.defaultPrevented; })")
        x, y = self.at(320, 175)
        self.press(x, y, "left", 1)
        self.press(x, y, "right", 3)
        self.press(x, y, "middle", 7)
        self.assertEqual(self.wait_ended(), "0")
        self.assertTrue(self.browser.evaluate("window.middlePrevented === true"),
                        "the middle button does not scroll the page")
        self.assertIn("exit code 0", self.browser.evaluate(
            "document.getElementById('ended').textContent"))

    def test_a_key_ends_it_a_modifier_alone_does_not_and_it_runs_again(self):
        self.start()
        self.browser.key("Shift", "ShiftLeft")
        self.browser.key("Control", "ControlLeft")
        self.frames(5)
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
        self.browser.key("a", "KeyA", "a")
        self.assertEqual(self.wait_ended(), "0")
        # Run again: the program starts afresh, a key ends it again.
        self.browser.evaluate("document.getElementById('again').click()")
        self.browser.wait_for(running(2))
        self.assertEqual(self.browser.evaluate(
            "document.getElementById('console').textContent"), "Erste Zentorix-Demo\n")
        self.browser.key("Enter", "Enter", "\r")
        self.assertEqual(self.wait_ended(), "0")

    def test_a_tab_in_the_background_pauses_it_and_it_goes_on_in_front(self):
        self.start()
        other = self.browser.call("Target.createTarget", {"url": "about:blank", "background": False})
        try:
            time.sleep(0.8)  # the browser takes a moment to stop the frames
            hidden = self.figures()["retraces"]
            time.sleep(0.5)
            self.assertLessEqual(self.figures()["retraces"] - hidden, 2)
        finally:
            self.browser.call("Target.closeTarget", {"targetId": other["targetId"]})
            self.browser.call("Page.bringToFront")
        self.frames(5)
        self.browser.key("a", "KeyA", "a")
        self.assertEqual(self.wait_ended(), "0")

    def test_opened_from_disk_it_says_to_serve_the_folder(self):
        self.browser.open("file://" + os.path.abspath(os.path.join(SITE, "index.html")))
        self.browser.wait_for("document.body.dataset.state === 'failed'")
        self.assertIn("serve this folder with a web server",
                      self.browser.evaluate("document.getElementById('console').textContent"))

    def test_nothing_loads_after_the_page(self):
        self.browser.call("Network.enable")
        self.browser.call("Network.setCacheDisabled", {"cacheDisabled": True})
        try:
            before = len(self.server.requests)
            self.start()
            self.browser.evaluate(WORKER_ACTIVE)  # its own fetches done
            self.assertLessEqual(set(self.server.requests[before:]), set(SITE_PATHS))
            loaded = len(self.server.requests)
            x, y = self.at(10, 10)
            self.press(x, y, "right", 2)
            self.release(x, y, "right", 0)
            self.browser.key("Shift", "ShiftLeft")
            self.frames(10)
            # The tab's icon, and the worker's script for the browser's check for
            # a new version, are the browser's to fetch when it likes (the icon
            # through the worker, which asks the network first); the page's run
            # loads nothing.
            browsers_own = {"/icon-192.png", "/sw.js"}
            self.assertEqual([p for p in self.server.requests[loaded:] if p not in browsers_own], [])
        finally:
            self.browser.call("Network.disable")

    def test_a_second_start_while_a_run_goes_is_ignored(self):
        cases = [
            ("run() twice from script while it runs", False,
             "zentorixShell.run(); zentorixShell.run(); true"),
            ("two Run again clicks in one frame", True,
             "(() => { const b = document.getElementById('again'); b.click(); b.click();"
             " return true; })()"),
        ]
        for name, after_end, twice in cases:
            with self.subTest(name):
                self.start()
                if after_end:
                    self.browser.key("a", "KeyA", "a")
                    self.wait_ended()
                self.browser.evaluate(twice)
                self.browser.wait_for(running(2))
                self.frames(5)
                self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
                self.assertEqual(self.browser.evaluate(
                    "document.getElementById('console').textContent"), "Erste Zentorix-Demo\n")
                self.browser.key("a", "KeyA", "a")
                self.assertEqual(self.wait_ended(), "0")

    def test_the_picture_keeps_its_box_whatever_the_panel_shows(self):
        def box():
            return self.browser.box("screen")
        try:
            for width, height in [(1280, 960), (800, 600)]:
                with self.subTest("%dx%d" % (width, height)):
                    self.browser.call("Emulation.setDeviceMetricsOverride", {
                        "width": width, "height": height, "deviceScaleFactor": 1,
                        "mobile": False})
                    self.start()
                    self.frames(2)
                    running_box = box()
                    self.assertAlmostEqual(running_box[2] / running_box[3], 4 / 3, delta=0.01)
                    # With a mouse, the picture where and as large as it has been.
                    self.assertEqual(running_box, DESKTOP_BOXES[(width, height)])
                    self.browser.key("a", "KeyA", "a")
                    self.wait_ended()
                    self.frames(0)
                    time.sleep(0.1)
                    self.assertEqual(box(), running_box, "after the end")
                    self.browser.evaluate("(() => { const e = document.getElementById('script-error');"
                                          " e.textContent = 'x '.repeat(400);"
                                          " e.hidden = false; return true; })()")
                    time.sleep(0.1)
                    self.assertEqual(box(), running_box, "with a long note")
        finally:
            self.browser.call("Emulation.setDeviceMetricsOverride", {
                "width": 1104, "height": 540, "deviceScaleFactor": 1, "mobile": False})

    def test_by_keyboard_and_by_clicks_alone_every_control_works_and_tab_never_ends_it(self):
        self.start()
        # Each control's name begins with its visible words; the picture has a name.
        for visible, name in self.browser.evaluate(
                "Array.from(document.querySelectorAll('button')).map(b => [b.innerText.replace("
                "/\\s+/g, ' ').trim(), b.getAttribute('aria-label') || b.innerText.trim()])"):
            self.assertTrue(name.startswith(visible), "%r is named %r" % (visible, name))
        self.assertTrue(self.browser.evaluate(
            "(c => c.getAttribute('role') === 'img' && !!c.getAttribute('aria-label'))"
            "(document.getElementById('screen'))"))

        def tab(back=False):
            self.browser.key("Tab", "Tab", key_code=9, modifiers=8 if back else 0)
            return self.browser.evaluate("(e => [e.id, getComputedStyle(e).outlineStyle])"
                                         "(document.activeElement)")

        def pressed(bit):
            return self.browser.evaluate(
                "document.querySelector('[data-button=\"%d\"]').getAttribute('aria-pressed')" % bit)

        # Tab and Shift+Tab move the focus, visibly, and leave the demo running.
        self.assertEqual(tab(), ["stage", "solid"])
        self.assertEqual(tab(), ["pad", "solid"])
        self.assertEqual(tab(back=True), ["stage", "solid"])
        self.assertEqual(tab(), ["pad", "solid"])
        # The arrows on Steer move the pointer, and the arm with it.
        before = masked(self.shown())
        for _ in range(12):
            self.browser.key("ArrowRight", "ArrowRight", key_code=39)
        self.browser.key("ArrowDown", "ArrowDown", key_code=40, modifiers=8)
        self.frames(3)
        _, x, y = self.last_reported()
        self.assertNotEqual(masked(self.shown()), before)
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
        # Space held on Turn, Enter held on Back: each its button for as long
        # as the key is held; neither ends the demo.
        for key, code, text, key_code, bit in [(" ", "Space", " ", 32, 1),
                                               ("Enter", "Enter", "\r", 13, 4)]:
            with self.subTest(code):
                self.assertEqual(tab()[0], "")  # Turn, then Back
                self.browser.key(key, code, text, key_code=key_code, up=False)
                self.frames(3)
                self.assertEqual(self.last_reported(), (bit, x, y))
                self.assertEqual(pressed(bit), "true")
                self.browser.key(key, code, text, key_code=key_code, down=False)
                self.frames(3)
                self.assertEqual(self.last_reported(), (0, x, y))
                self.assertEqual(pressed(bit), "false")
        # A click with no pointer (as a screen reader gives) presses Link until the next.
        for bit in [2, 0]:
            self.browser.evaluate("document.querySelector('[data-button=\"2\"]').click()")
            self.frames(3)
            self.assertEqual(self.last_reported()[0], bit)
            self.assertEqual(pressed(2), "true" if bit else "false")
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
        # Enter on End ends it, as a key; the session replays to the same page.
        for _ in range(2):
            name = tab()[0]
        self.assertEqual(name, "end")
        self.browser.key("Enter", "Enter", "\r", key_code=13)
        self.assertEqual(self.wait_ended(), "0")
        script = self.session()
        status, page = replay(script)
        self.assertEqual(status, 0)
        self.assert_same_page(page, self.shown(), script)

    def click(self, element_id):
        """A real click (with the user's activation) in the middle of the element."""
        left, top, w, h = self.browser.box(element_id)
        x, y = left + w / 2, top + h / 2
        self.press(x, y, "left", 1)
        self.release(x, y, "left", 0)

    def test_the_full_screen_control_puts_the_picture_in_full_screen(self):
        self.start()
        page_box = self.browser.box("screen")
        self.click("full-screen")
        self.browser.wait_for("document.fullscreenElement === document.getElementById('stage')")
        self.frames(3)
        left, top, w, h, sl, st, sw, sh = self.canvas_box()
        self.assertEqual((sl, st), (0, 0))
        self.assertEqual([sw, sh], self.browser.evaluate("[innerWidth, innerHeight]"))
        self.assertAlmostEqual(w / h, 4 / 3, delta=0.01)
        self.assertTrue(abs(w - sw) <= 1 or abs(h - sh) <= 1, "as large as the screen allows")
        self.assertAlmostEqual(left, sw - left - w, delta=1)
        # Esc there is the browser's (it leaves full screen), not the demo's.
        self.browser.key("Escape", "Escape")
        self.frames(3)
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
        self.browser.evaluate("document.fullscreenElement ? document.exitFullscreen() : null")
        self.browser.wait_for("document.fullscreenElement === null")
        self.frames(3)
        self.assertEqual(self.browser.box("screen"), page_box)
        self.browser.key("a", "KeyA", "a")
        self.assertEqual(self.wait_ended(), "0")

    def assert_same_page(self, expected, got, script):
        if expected != got:
            differ = sum(1 for a, b in zip(expected, got) if a != b)
            self.fail("%d of %d pixels differ; script:\n%s" % (differ, len(expected), script))

    def saved_file(self, folder):
        """The file the page saved into folder (taken out of it): its name and text."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            done = [n for n in os.listdir(folder) if not n.endswith(".crdownload")]
            if done:
                path = os.path.join(folder, done[0])
                with open(path) as f:
                    text = f.read()
                os.remove(path)
                return done[0], text
            time.sleep(0.05)
        self.fail("nothing saved in 10 s")

    def test_a_saved_session_replays_alone_in_zentorix_capture_to_the_pages_last_page(self):
        with tempfile.TemporaryDirectory() as downloads:
            self.browser.call("Browser.setDownloadBehavior",
                              {"behavior": "allow", "downloadPath": downloads})
            try:
                self.start()
                x, y = self.at(300, 150)
                self.move(x, y)
                self.press(x, y, "left", 1)
                self.frames(6)
                # While it runs: the session to the page on display when saved.
                shown = self.browser.evaluate(
                    "(() => { document.getElementById('save').click();"
                    " return zentorixShell.shownIndices().indices; })()")
                name, script = self.saved_file(downloads)
                self.assertRegex(name, r"^zentorix-\d{8}-\d{6}\.mouse$")
                # The panel says that it was saved, and as what.
                self.assertFalse(self.browser.evaluate("document.getElementById('saved').hidden"))
                self.assertEqual(self.browser.evaluate(
                    "document.getElementById('saved-name').textContent"), name)
                status, page = replay(script)
                self.assertEqual(status, 0)
                self.assert_same_page(base64.b64decode(shown), page, script)
                # After the end: the whole session, to its end.
                self.move(*self.at(500, 300), 1)
                self.release(*self.at(500, 300), "left", 0)
                self.frames(4)
                self.browser.key("a", "KeyA", "a")
                self.wait_ended()
                self.click("save")
                _, script = self.saved_file(downloads)
                self.assertEqual(self.browser.evaluate(ENDED_SHOWN), [True, True], "the end stays")
                self.assertRegex(script, r"\nend key \d+\n$")
                status, page = replay(script)
                self.assertEqual(status, 0)
                self.assert_same_page(self.shown(), page, script)
            finally:
                self.browser.call("Browser.setDownloadBehavior", {"behavior": "default"})

    def choose_file(self, path):
        """Picks the file in the panel's script chooser, as the user would."""
        root = self.browser.call("DOM.getDocument")["root"]["nodeId"]
        node = self.browser.call("DOM.querySelector",
                                 {"nodeId": root, "selector": "#script-file"})["nodeId"]
        self.browser.call("DOM.setFileInputFiles", {"files": [path], "nodeId": node})

    def drop_file(self, name, text):
        """Drops a file of that text onto the picture."""
        self.browser.evaluate(
            "(() => { const d = new DataTransfer(); d.items.add(new File([%s], %s));"
            " const s = document.getElementById('stage');"
            " s.dispatchEvent(new DragEvent('dragover', {dataTransfer: d, cancelable: true}));"
            " s.dispatchEvent(new DragEvent('drop', {dataTransfer: d, cancelable: true}));"
            " return true; })()" % (json.dumps(text), json.dumps(name)))

    def drop_bytes(self, name, data):
        """Drops a file of those bytes onto the picture."""
        self.browser.evaluate(
            "(() => { const d = new DataTransfer(); d.items.add(new File([new Uint8Array(%s)], %s));"
            " document.getElementById('stage').dispatchEvent(new DragEvent('drop',"
            " {dataTransfer: d, cancelable: true})); return true; })()"
            % (json.dumps(list(data)), json.dumps(name)))

    def test_a_script_file_played_in_the_page_ends_on_zentorix_captures_last_page(self):
        with open(os.path.join(SOURCE, "docs", "demo.mouse")) as f:
            demo = f.read()
        cases = [
            # name, how it is given, the script, the exit code
            ("the demo's script with an end line, from the chooser while a run goes",
             "chooser", demo + "end key 40\n", "0"),
            ("a stop signal's end, dropped", "drop",
             "0 1 100 100\n20 0 400 300\nend signal 15 30\n", "143"),
            # Without an end line: through the last line, then ended as by a key.
            ("no end line: played through, dropped", "drop",
             "0 0 100 100\n30 1 400 200\n60 0 600 40\n", "0"),
            ("an empty file, dropped", "drop", "", "0"),
            # As a Windows editor saves "Unicode" text: read as the runner reads it.
            ("UTF-16 with its byte-order mark, dropped", "utf-16",
             "0 1 100 100\n20 0 400 300\nend key 30\n", "0"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            for name, how, script, code in cases:
                with self.subTest(name):
                    self.start()
                    if how == "chooser":
                        path = os.path.join(scratch, "demo.mouse")
                        with open(path, "w") as f:
                            f.write(script)
                        self.choose_file(path)
                    elif how == "utf-16":
                        self.drop_bytes("wide.mouse", b"\xff\xfe" + script.encode("utf-16-le"))
                    else:
                        self.drop_file("dropped.mouse", script)
                    self.browser.wait_for("document.body.dataset.playing === 'yes'")
                    self.assertEqual(self.wait_ended(), code)
                    if "end " not in script:
                        self.assertIn("through its last line, then ended as a key ends it",
                                      self.browser.evaluate(
                                          "document.getElementById('playing').textContent"))
                        # It went on to its last line: its session ends after it.
                        lines = script
                        script = self.session()
                        ends = int(re.search(r"\nend key (\d+)\n$", script).group(1))
                        self.assertGreater(ends, 30 if lines else 0, script)
                    status, page = replay(script)
                    self.assertEqual(str(status), code)
                    self.assert_same_page(page, self.shown(), script)
            # A bad line: the panel says where, and nothing plays.
            self.start()
            self.drop_file("bad.mouse", "0 0 10 10\n5 9 10 10\n")
            self.browser.wait_for("!document.getElementById('script-error').hidden")
            self.assertIn("bad.mouse:2:", self.browser.evaluate(
                "document.getElementById('script-error').textContent"))
            self.assertEqual(self.browser.evaluate("document.body.dataset.playing"), "no")
            self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")

    def test_a_long_script_plays_and_one_the_page_cannot_hold_is_refused(self):
        # Some 430,000 reads, over 6 MB: the arm sweeps to and fro.
        lines = ["%d %d %d %d\n" % (read, 1 if read % 600 < 300 else 0, 40 + read % 560,
                                     20 + read * 7 % 300) for read in range(430000)]
        lines.append("end key 430000\n")
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "long.mouse")
            with open(path, "w") as f:
                f.writelines(lines)
            self.assertGreater(os.path.getsize(path), 6 << 20)
            self.start()
            self.choose_file(path)
            self.browser.wait_for("document.body.dataset.playing === 'yes'", timeout=30)
            self.assertIn("430000 frames, then a key", self.browser.evaluate(
                "document.getElementById('playing').textContent"))
            self.frames(2)
            pictures = set()
            for _ in range(4):
                self.frames(1)
                pictures.add(masked(self.shown()))
            self.assertGreater(len(pictures), 1, "it moves")
            self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
            self.browser.key("a", "KeyA", "a")
            self.assertEqual(self.wait_ended(), "0")
            # Its session replays in zentorix-capture to the page's last page.
            script = self.session()
            status, page = replay(script)
            self.assertEqual(status, 0)
            self.assert_same_page(page, self.shown(), script)
        # A file larger than the page's memory can ever grow to: one line
        # says so, and the page goes on (another file plays, Run again runs).
        self.browser.evaluate(
            "(() => { const d = new DataTransfer(); const f = new File(['0 0 1 1\\n'], 'huge.mouse');"
            " Object.defineProperty(f, 'size', { value: 3e9 }); d.items.add(f);"
            " const s = document.getElementById('stage');"
            " s.dispatchEvent(new DragEvent('drop', {dataTransfer: d, cancelable: true}));"
            " return true; })()")
        self.browser.wait_for("!document.getElementById('script-error').hidden")
        self.assertEqual(self.browser.evaluate("document.getElementById('script-error').textContent"),
                         "Not played: huge.mouse: too large for the page's memory (3000 MB);"
                         " zentorix-capture --input plays it")
        self.assertEqual(self.browser.evaluate(ENDED_SHOWN), [True, True], "the end stays")
        self.drop_file("short.mouse", "0 2 600 40\nend key 3\n")
        self.browser.wait_for("document.getElementById('script-name').textContent === 'short.mouse'")
        self.assertEqual(self.wait_ended(), "0")
        self.click("again")
        self.browser.wait_for(running(3))
        self.browser.key("a", "KeyA", "a")
        self.assertEqual(self.wait_ended(), "0")

    def test_a_large_file_shows_its_progress_and_another_file_chosen_stops_it(self):
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "large.mouse")
            comment = "#" + "-" * 4000 + "\n"
            with open(path, "w") as f:
                f.write("0 1 100 100\n")
                for _ in range((300 << 20) // len(comment)):
                    f.write(comment)
                f.write("end key 100000\n")
            self.start()
            self.choose_file(path)
            self.browser.wait_for("/^Loading large.mouse: \\d+ % of 3\\d\\d MB/.test("
                                  "document.getElementById('load').textContent) &&"
                                  " !document.getElementById('load').hidden", timeout=5)
            self.drop_file("small.mouse", "0 2 600 40\nend key 3\n")
            self.browser.wait_for("document.body.dataset.playing === 'yes'")
            self.assertEqual(self.browser.evaluate(
                "document.getElementById('script-name').textContent"), "small.mouse")
            self.assertEqual(self.wait_ended(), "0")
            time.sleep(1)
            self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "ended",
                             "the large file never plays")

    def test_after_a_large_script_has_played_another_as_large_finds_room(self):
        # Two of these are more than the page's memory can ever hold (2 GB):
        # the second fits only in the first one's room.
        size = 1100 << 20
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "first.mouse")
            comment = ("#" + "-" * 4094 + "\n").encode()
            with open(path, "wb") as f:
                f.write(b"0 1 100 100\nend key 3\n")
                f.write(comment * (size // len(comment)))
            self.start()
            self.choose_file(path)
            self.browser.wait_for("document.getElementById('script-name').textContent ==="
                                  " 'first.mouse'", timeout=120)
            self.assertEqual(self.wait_ended(), "0")
        # The second (its size alone: the page takes the room before it reads).
        self.browser.evaluate(
            "(() => { const d = new DataTransfer(); const f = new File(['0 0 1 1\\n'], 'second.mouse');"
            " Object.defineProperty(f, 'size', { value: %d }); d.items.add(f);"
            " document.getElementById('stage').dispatchEvent(new DragEvent('drop',"
            " {dataTransfer: d, cancelable: true})); return true; })()" % size)
        self.browser.wait_for("!document.getElementById('script-error').hidden")
        self.assertEqual(self.browser.evaluate("document.getElementById('script-error').textContent"),
                         "Not played: second.mouse: the file changed while it was read")

    def test_the_page_on_display_is_zentorix_captures_for_the_same_input(self):
        self.start()
        steps = [((200, 120), 0, None), ((200, 120), 2, "right"), ((250, 200), 0, None),
                 ((250, 200), 1, "left"), ((400, 60), 1, None), ((400, 60), 0, None),
                 ((30, 330), 4, "middle"), ((30, 330), 0, None)]
        buttons = 0
        for (x, y), held, button in steps:
            point = self.at(x, y)
            if button:
                self.press(*point, button, held)
            elif held != buttons:
                pressed = {1: "left", 2: "right", 4: "middle"}.get(buttons ^ held, "left")
                self.release(*point, pressed, held)
            else:
                self.move(*point, held)
            buttons = held
            self.frames(4)
        self.browser.key("q", "KeyQ", "q")
        self.assertEqual(self.wait_ended(), "0")
        script = self.session()
        self.assertTrue(script.rstrip().endswith("end key %d" % self.figures()["keyTests"]), script)
        self.assertGreater(script.count("\n"), 10, "the input reached the program")
        status, page = replay(script)
        self.assertEqual(status, 0)
        self.assert_same_page(page, self.shown(), script)

    def test_the_view_choice_shows_each_eyes_image_and_is_kept_for_the_next_visit(self):
        self.start()
        try:
            self.assertEqual(self.browser.evaluate(
                "Array.from(document.getElementById('view').options).map(o => o.value)"),
                [name for name, _, _ in VIEWS])
            self.assertEqual(self.browser.evaluate(
                "document.getElementById('view').labels[0].textContent.trim().split(/\\s/)[0]"),
                "View")
            for name, width, aspect in VIEWS[1:] + VIEWS[:1]:
                with self.subTest(name):
                    choose_view(self.browser, name)
                    self.frames(3)
                    w, h, indices = shown_view(self.browser)
                    self.assertEqual((w, h), (width, HEIGHT))
                    if name == "anaglyph":
                        self.assertTrue(RED in indices and GREEN in indices)
                    else:
                        self.assertIn(15, indices, "the eyes in white")
                        self.assertFalse(RED in indices or GREEN in indices)
                    left, top, bw, bh = self.browser.box("screen")
                    self.assertAlmostEqual(bw / bh, aspect, delta=0.01)
            # A key in the choice is the choice's; elsewhere it ends the demo.
            self.browser.evaluate("document.getElementById('view').focus()")
            self.browser.key("ArrowUp", "ArrowUp")
            self.frames(3)
            self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
            choose_view(self.browser, "side-by-side")
            self.browser.open(self.server.url)
            self.browser.wait_for(running(2))
            self.assertEqual(self.browser.evaluate("document.getElementById('view').value"),
                             "side-by-side")
            # Steered in the view, the page shows zentorix-capture's picture in it.
            for x, y in [(100, 100), (600, 300)]:
                self.move(*self.at_pane(x, y, 1))
                self.frames(4)
            self.browser.evaluate("document.getElementById('stage').focus()")
            self.browser.key("q", "KeyQ", "q")
            self.assertEqual(self.wait_ended(), "0")
            script = self.session()
            status, page = replay(script, "side-by-side", 2 * WIDTH)
            self.assertEqual(status, 0)
            self.assertEqual(last_reported_x(script), 600, "the right pane maps as the left")
            self.assert_same_page(page, shown_view(self.browser)[2], script)
        finally:
            self.browser.evaluate("localStorage.removeItem('zentorix-view')")

    def at_pane(self, x, y, pane):
        """The viewport point over screen pixel (x, y) of a pane of two side by side."""
        left, top, w, h = self.canvas_box()[:4]
        return left + (pane + (x + 0.5) / WIDTH) * w / 2, top + (y + 0.5) * h / HEIGHT


# The page's views: name, the width of the picture it shows, its place's aspect.
VIEWS = [("anaglyph", WIDTH, 4 / 3), ("wiggle", WIDTH, 4 / 3), ("side-by-side", 2 * WIDTH, 8 / 3),
         ("cross-eye", 2 * WIDTH, 8 / 3), ("side-by-side-half", WIDTH, 4 / 3),
         ("left", WIDTH, 4 / 3), ("right", WIDTH, 4 / 3)]


def choose_view(browser, name):
    browser.evaluate("(s => { s.value = '%s'; s.dispatchEvent(new Event('change')); })"
                     "(document.getElementById('view'))" % name)


def shown_view(browser):
    shown = browser.evaluate("zentorixShell.shownIndices()")
    return shown["width"], shown["height"], base64.b64decode(shown["indices"])


def last_reported_x(script):
    events = [line for line in script.splitlines() if line and not line.startswith(("#", "end"))]
    return int(events[-1].split()[2])


# The end's note and Run again both show.
ENDED_SHOWN = ("[!document.getElementById('ended').hidden,"
               " !!document.getElementById('again').getClientRects().length]")


# Phones and tablets, by their screens' CSS pixels.
PHONE, PHONE_TURNED, TABLET, TABLET_TURNED = (390, 844), (844, 390), (768, 1024), (1024, 768)
# Screens: CSS pixels, device pixels a CSS pixel, by touch or with a mouse,
# and how the picture fills it ("wide": as wide as the screen; "high": 85 %
# of its height or more; None: as the layout gives). Phones and tablets
# upright and turned, small phones turned (568x320, 640x360, 653x280), a
# 390-wide phone and desktops at 200 % (half the CSS pixels, twice the
# ratio), the smallest window.
SCREENS = [
    (390, 844, 3, True, "wide"), (844, 390, 3, True, "high"), (768, 1024, 2, True, "wide"),
    (1024, 768, 2, True, "high"), (320, 568, 2, True, "wide"), (568, 320, 2, True, "high"),
    (640, 360, 3, True, "high"), (653, 280, 3, True, "high"), (195, 422, 6, True, "wide"),
    (1280, 960, 1, False, None), (800, 600, 1, False, None), (640, 480, 2, False, None),
    (552, 270, 2, False, None), (320, 240, 1, False, None),
]
# Each of the mouse's controls: its accessible name and the driver's button bit.
TOUCH_CONTROLS = [("Turn left: the mouse's left button turns the scene", 1),
                  ("Back middle: the mouse's middle button turns it back", 4),
                  ("Link right: the mouse's right button sets the third link", 2)]
END_CONTROL = "End a key: ends the demo as a key does"
# The element of that accessible name, or of that id.
NAMED = ("(n => Array.from(document.querySelectorAll('[aria-label]')).find(e =>"
         " e.getAttribute('aria-label') === n) || document.getElementById(n))")
# Every visible control (a button or a select), brought into view as a user
# would (scrolling the part it is in): its name, its box, whether it is what
# lies at its middle then (not clipped or covered), and the parts that had to
# scroll for it that cannot scroll by a finger or a wheel.
CONTROLS_IN_REACH = """(() => {
  const out = [];
  for (const b of document.querySelectorAll('button, select')) {
    if (!b.getClientRects().length || getComputedStyle(b).visibility !== 'visible') continue;
    b.scrollIntoView({block: 'nearest', inline: 'nearest'});
    const r = b.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    const stuck = [];
    for (let e = b.parentElement; e; e = e.parentElement) {
      if (e.scrollTop || e.scrollLeft) {
        const st = getComputedStyle(e);
        if (!['auto', 'scroll'].includes(st.overflowY) || st.touchAction === 'none') {
          stuck.push(e.id || e.tagName);
        }
      }
    }
    out.push([b.getAttribute('aria-label') || b.id, r.left, r.top, r.width, r.height,
              !!hit && b.contains(hit), stuck]);
    for (let e = b.parentElement; e; e = e.parentElement) { e.scrollTop = 0; e.scrollLeft = 0; }
  }
  return out; })()"""
TEXT_SIZES = ("(() => { const sizes = {}; const w = document.createTreeWalker(document.body,"
              " NodeFilter.SHOW_TEXT); while (w.nextNode()) { const e = w.currentNode.parentElement;"
              " if (!w.currentNode.textContent.trim() || !e.getClientRects().length) continue;"
              " const st = getComputedStyle(e); if (st.visibility !== 'visible') continue;"
              " sizes[e.id || e.tagName] = parseFloat(st.fontSize); } return sizes; })()")


class PhonePage(PageSession, unittest.TestCase):
    """The page on a phone's or a tablet's screen, used by touch: Chromium's
    mobile emulation with touch, several fingers at once; and on small or
    zoomed desktop windows."""

    def use(self, size, scale=3, touch=True):
        width, height = size
        self.browser.call("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch})
        self.browser.call("Emulation.setTouchEmulationEnabled", {"enabled": touch,
                                                                 "maxTouchPoints": 5})
        self.start()
        if touch:
            self.browser.wait_for("document.body.classList.contains('touch')")
        self.frames(2)

    def tearDown(self):
        self.browser.call("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.browser.call("Emulation.setDeviceMetricsOverride", {
            "width": 1104, "height": 540, "deviceScaleFactor": 1, "mobile": False})

    def fingers(self, kind, *points):
        """A touch event: the fingers on the screen after it, each (id, x, y)."""
        self.browser.call("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"id": i, "x": x, "y": y} for i, x, y in points]})

    def control(self, name):
        """The middle of the control of that accessible name (or id)."""
        box = self.browser.evaluate(
            "(() => { const r = named(%s).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()".replace(
                "named", NAMED) % json.dumps(name))
        return tuple(box)

    def tap(self, name):
        self.fingers("touchStart", (0, *self.control(name)))
        self.fingers("touchEnd")

    def test_on_every_screen_and_zoom_every_control_is_within_reach(self):
        for width, height, scale, touch, fills in SCREENS:
            with self.subTest("%dx%d at %g%s" % (width, height, scale, " by touch" * touch)):
                self.use((width, height), scale, touch)
                self.assertEqual(self.browser.evaluate("[innerWidth, innerHeight]"), [width, height])
                left, top, w, h = self.browser.box("screen")
                self.assertAlmostEqual(w / h, 4 / 3, delta=0.01)
                if fills == "wide":
                    self.assertAlmostEqual(w, width, delta=1, msg="as wide as the screen")
                elif fills == "high":
                    self.assertGreaterEqual(h, 0.84 * height, "85 % of the height")
                self.assertGreater(h, 0.2 * height)
                self.assertTrue(0 <= left and left + w <= width + 0.5 and 0 <= top and
                                top + h <= height + 0.5)
                least = 44 if touch else 24
                # While it runs and after it has ended (Run again shows then).
                for when in ["running", "ended"]:
                    if when == "ended":
                        if touch:
                            self.tap(END_CONTROL)
                        else:
                            self.browser.key("a", "KeyA", "a")
                        self.assertEqual(self.wait_ended(), "0")
                    controls = self.browser.evaluate(CONTROLS_IN_REACH)
                    names = [c[0] for c in controls]
                    for name in [n for n, _ in TOUCH_CONTROLS] + [END_CONTROL, "full-screen", "open",
                                                                  "again" if when == "ended" else "save"]:
                        self.assertIn(name, names, when)
                    for name, x, y, bw, bh, on_top, stuck in controls:
                        what = "%s: %s at %g,%g %gx%g" % (when, name, x, y, bw, bh)
                        self.assertGreaterEqual(min(bw, bh), least, what)
                        self.assertTrue(0 <= x and x + bw <= width + 0.5 and 0 <= y and
                                        y + bh <= height + 0.5, what + " off the screen")
                        self.assertTrue(on_top, what + " clipped or covered")
                        self.assertEqual(stuck, [], what + " in a part that does not scroll")
                    # The page itself neither scrolls nor is wider than the screen.
                    self.assertEqual(self.browser.evaluate(
                        "[document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight,"
                        " scrollX, scrollY]"), [width, height, 0, 0], when)
                    small = {e: px for e, px in self.browser.evaluate(TEXT_SIZES).items() if px < 12}
                    self.assertEqual(small, {}, when)

    def test_turned_sideways_the_side_by_side_view_fills_the_screen_and_upright_the_controls_return(self):
        try:
            self.use(PHONE_TURNED)
            choose_view(self.browser, "side-by-side")
            self.frames(3)
            width, height = PHONE_TURNED
            self.assertEqual(self.browser.box("stage"), [0, 0, width, height])
            left, top, w, h = self.browser.box("screen")
            self.assertAlmostEqual(w / h, 8 / 3, delta=0.01)
            self.assertAlmostEqual(w, width, delta=1, msg="as wide as the screen")
            self.use(PHONE)  # the choice kept, the controls beside the picture again
            self.assertEqual(self.browser.evaluate("document.getElementById('view').value"),
                             "side-by-side")
            left, top, w, h = self.browser.box("screen")
            self.assertAlmostEqual(w / h, 8 / 3, delta=0.01)
            names = [c[0] for c in self.browser.evaluate(CONTROLS_IN_REACH)]
            for name, _ in TOUCH_CONTROLS:
                self.assertIn(name, names)
            view = self.browser.box("view")
            self.assertTrue(view[3] >= 44 and view[1] + view[3] <= PHONE[1] + 0.5, view)
        finally:
            self.browser.evaluate("localStorage.removeItem('zentorix-view')")

    def test_fingers_on_the_picture_and_the_controls_neither_zoom_nor_scroll_the_page(self):
        self.use(PHONE)
        for element in ["stage", "touch"]:
            self.assertEqual(self.browser.evaluate(
                "getComputedStyle(document.getElementById('%s')).touchAction" % element), "none")
        a, b = self.at(200, 100), self.at(400, 250)
        turn = self.control(TOUCH_CONTROLS[0][0])
        end = self.control(END_CONTROL)
        # Two fingers spread on the picture (a pinch), one swiped up the controls.
        self.fingers("touchStart", (0, *a), (1, *b))
        for step in range(1, 6):
            self.fingers("touchMove", (0, a[0] - 10 * step, a[1] - 10 * step),
                         (1, b[0] + 10 * step, b[1] + 10 * step))
            self.frames(1)
        self.fingers("touchEnd")
        self.fingers("touchStart", (0, *turn))
        for step in range(1, 6):
            self.fingers("touchMove", (0, turn[0], turn[1] - 40 * step))
        self.fingers("touchEnd")
        self.fingers("touchStart", (0, end[0], end[1] + 300))  # on the panel
        self.fingers("touchMove", (0, end[0], end[1] - 100))
        self.fingers("touchEnd")
        self.frames(2)
        self.assertEqual(self.browser.evaluate(
            "[visualViewport.scale, scrollX, scrollY, visualViewport.offsetTop]"), [1, 0, 0, 0])
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")
        # A pinch on any part of the page, upright and turned, zooms nothing.
        for size in [PHONE, PHONE_TURNED]:
            self.use(size)
            for element in ["stage", "touch", "panel"]:
                with self.subTest("%dx%d: a pinch on %s" % (size + (element,))):
                    x, y = self.control(element)
                    self.fingers("touchStart", (0, x - 10, y - 10), (1, x + 10, y + 10))
                    for d in range(20, 101, 10):
                        self.fingers("touchMove", (0, x - d, y - d), (1, x + d, y + d))
                        self.frames(1)
                    self.fingers("touchEnd")
                    self.frames(2)
                    self.assertEqual(self.browser.evaluate("visualViewport.scale"), 1)
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")

    def test_by_touch_the_full_screen_control_says_what_it_does_and_leaves_full_screen(self):
        self.use(PHONE_TURNED)
        label = "document.getElementById('full-screen').textContent"
        self.assertEqual(self.browser.evaluate(label), "Full screen")
        self.tap("full-screen")
        self.browser.wait_for("document.fullscreenElement === document.documentElement")
        self.browser.wait_for(label + " === 'Leave full screen'")
        self.tap("full-screen")
        self.browser.wait_for("document.fullscreenElement === null")
        self.browser.wait_for(label + " === 'Full screen'")
        self.assertEqual(self.browser.evaluate("document.body.dataset.state"), "running")

    def test_a_control_held_by_a_finger_is_its_button_until_the_finger_is_lifted(self):
        self.use(PHONE)
        for name, bit in TOUCH_CONTROLS:
            with self.subTest(name):
                where = self.at(300, 150)
                self.fingers("touchStart", (1, *where))
                self.fingers("touchEnd")
                self.frames()
                still = masked(self.shown())
                self.fingers("touchStart", (0, *self.control(name)))
                self.frames()
                self.assertEqual(self.last_reported()[0], bit)
                self.assertEqual(self.browser.evaluate(
                    "%s(%s).getAttribute('aria-pressed')" % (NAMED, json.dumps(name))), "true")
                if bit != 2:
                    # Turning goes on while it is held.
                    turning = masked(self.shown())
                    self.frames(1)
                    self.assertNotEqual(masked(self.shown()), turning)
                    self.assertNotEqual(turning, still)
                self.fingers("touchEnd")
                self.frames()
                self.assertEqual(self.last_reported()[0], 0)
                stopped = masked(self.shown())
                self.frames()
                self.assertEqual(masked(self.shown()), stopped, "it stops when let go")
        # All three held together end it, as the three buttons do.
        points = [(i, *self.control(name)) for i, (name, _) in enumerate(TOUCH_CONTROLS)]
        for count in range(1, 4):
            self.fingers("touchStart", *points[:count])
        self.assertEqual(self.wait_ended(), "0")
        self.fingers("touchEnd")
        self.assertRegex(self.session(), r"\n\d+ 7 \d+ \d+\nend buttons \d+\n$")

    def test_one_finger_holds_turn_while_another_steers_then_end_ends_it_and_it_replays(self):
        self.use(PHONE_TURNED)
        turn = self.control(TOUCH_CONTROLS[0][0])
        self.fingers("touchStart", (0, *turn))
        start = self.at(100, 120)
        self.fingers("touchStart", (0, *turn), (1, *start))
        for x in range(100, 501, 50):
            self.fingers("touchMove", (0, *turn), (1, *self.at(x, 120)))
            self.frames(2)
        self.fingers("touchEnd", (1, *self.at(500, 120)))  # the control let go
        self.frames(2)
        self.fingers("touchEnd")
        self.frames(2)
        end = self.control(END_CONTROL)
        self.fingers("touchStart", (0, *end))
        self.fingers("touchEnd")
        self.assertEqual(self.wait_ended(), "0")
        script = self.session()
        self.assertRegex(script, r"\nend key \d+\n$")
        held = [tuple(int(v) for v in line.split()[1:]) for line in script.splitlines()
                if line and not line.startswith(("#", "end"))]
        xs_held = {x for b, x, y in held if b == 1}
        self.assertGreaterEqual(len(xs_held), 5, "button 1 answered with a moving x: %s" % held)
        self.assertEqual(held[-1][0], 0)
        status, page = replay(script)
        self.assertEqual(status, 0)
        if page != self.shown():
            self.fail("zentorix-capture's last page differs; script:\n" + script)


# The status line says the page is the kept copy.
KEPT_SHOWN = "!document.getElementById('kept').hidden"


def replay(script, view="anaglyph", width=WIDTH):
    """zentorix-capture --input SCRIPT alone, in the view: its exit status and the indices of
    its --png (`width` pixels a row)."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "page.mouse")
        png = os.path.join(scratch, "page.png")
        with open(path, "w") as f:
            f.write(script)
        run = subprocess.run([CAPTURE, "--input", path, "--view", view, "--png", png],
                             capture_output=True, text=True)
        assert run.stdout == "Erste Zentorix-Demo\n", run.stdout + run.stderr
        with open(png, "rb") as f:
            w, h, channels, rgb = read_png(f.read())
    assert (w, h, channels) == (width, HEIGHT, 3)
    by_colour = {c: i for i, c in enumerate(PALETTE)}
    return run.returncode, bytes(by_colour[rgb[p] << 16 | rgb[p + 1] << 8 | rgb[p + 2]]
                                 for p in range(0, len(rgb), 3))


class InstalledApp(unittest.TestCase):
    """The page as an app: its manifest and icons, and its service worker, on
    a copy of the site served at an origin of its own."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="zentorix-site-")
        self.site = os.path.join(self.scratch, "site")
        shutil.copytree(SITE, self.site)
        self.server = SiteServer(self.site)
        self.url = self.server.url
        self.browser = Chromium()

    def tearDown(self):
        self.browser.close()
        if self.server:
            self.server.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def visit(self):
        self.browser.open(self.url)
        self.browser.wait_for(running(3))

    def digest(self, name):
        with open(os.path.join(self.site, name), "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()

    def stamp(self):
        """Publishes the site's files as a new version, as the build stamps
        the worker: its version is the digest of the files' digests."""
        version = hashlib.sha256("".join(self.digest(f) for f in KEPT_FILES).encode()).hexdigest()
        path = os.path.join(self.site, "sw.js")
        with open(path) as f:
            worker = f.read()
        with open(path, "w") as f:
            f.write(re.sub(r"const VERSION = '[0-9a-z-]*'",
                           "const VERSION = '%s'" % version[:16], worker))
        return version[:16]

    def kept_copy(self):
        """Each kept set of files: the SHA-256 of each file by its path."""
        return self.browser.evaluate(
            "caches.keys().then(n => Promise.all(n.map(k => caches.open(k).then(c => c.keys()"
            ".then(r => Promise.all(r.map(q => c.match(q).then(a => a.arrayBuffer())"
            ".then(b => crypto.subtle.digest('SHA-256', b)).then(d => [new URL(q.url).pathname,"
            " Array.from(new Uint8Array(d), x => x.toString(16).padStart(2, '0')).join('')]))))"
            ".then(Object.fromEntries)))))")

    def test_after_one_good_visit_a_bad_network_runs_the_kept_copy(self):
        self.visit()
        self.browser.evaluate(WORKER_ACTIVE)
        cases = [
            ("a server that answers 503", lambda path: (503, "text/html", b"<h1>Busy</h1>")),
            ("a wifi login page for every path",
             lambda path: (200, "text/html", b"<html><title>Log in</title><form></form></html>")),
            ("a network that takes the connection and never answers",
             lambda path: SiteServer.SILENT),
        ]
        for name, answer in cases:
            with self.subTest(name):
                self.server.answer = None
                self.visit()
                self.server.answer = answer
                before = len(self.server.requests)
                self.visit()
                self.assertGreater(len(self.server.requests), before, "the network was asked")
                self.assertEqual(self.browser.evaluate(
                    "document.getElementById('console').textContent"), "Erste Zentorix-Demo\n")
                self.assertEqual(self.browser.evaluate("document.title"), "Erste Zentorix-Demo")
                # The status line says it is the kept copy.
                self.browser.wait_for(KEPT_SHOWN)
                self.browser.key("a", "KeyA", "a")
                self.browser.wait_for("document.body.dataset.state === 'ended'")
        # The network well again: the page from it, and nothing said.
        self.server.answer = None
        self.server.release()
        self.visit()
        time.sleep(0.5)
        self.assertFalse(self.browser.evaluate(KEPT_SHOWN))

    def test_a_release_while_the_worker_installs_leaves_no_mixed_kept_copy(self):
        published = []

        def release(path):
            # The new page.js lands just after the worker's script is fetched,
            # while the worker fetches the files it keeps.
            if path.startswith("/sw.js") and not published:
                with open(os.path.join(self.site, "page.js"), "a") as f:
                    f.write("\n// released while it installed\n")
                published.append(path)
            return None

        self.server.answer = release
        self.browser.open(self.url)
        self.browser.wait_for("document.body.dataset.state === 'running'")
        deadline = time.monotonic() + 15
        while not published and time.monotonic() < deadline:
            time.sleep(0.05)
        self.browser.wait_for("navigator.serviceWorker.getRegistrations().then(rs =>"
                              " rs.every(r => !r.installing))")
        self.assertTrue(published)
        # The files were of two versions: nothing kept, no worker in control.
        self.assertEqual(self.kept_copy(), [])
        self.assertFalse(self.browser.evaluate(
            "navigator.serviceWorker.getRegistrations().then(rs => rs.some(r => r.active))"))
        # The release's own worker then keeps the new version, all of it.
        self.server.answer = None
        self.stamp()
        self.visit()
        self.browser.evaluate(WORKER_ACTIVE)
        self.assertEqual(self.kept_copy(), [{"/" + ("" if f == "index.html" else f): self.digest(f)
                                             for f in KEPT_FILES}])

    def test_the_manifest_names_the_app_and_its_icons_load(self):
        self.visit()
        manifest = self.browser.call("Page.getAppManifest")
        self.assertEqual(manifest["errors"], [])
        data = json.loads(manifest["data"])
        self.assertEqual(data["name"], "Erste Zentorix-Demo")
        self.assertEqual(data["display"], "standalone")
        self.assertEqual(data["theme_color"], "#000000")
        self.assertTrue(data["short_name"])
        sizes = self.browser.evaluate(
            "Promise.all(%s.map(i => fetch(i.src).then(r => r.blob()).then(createImageBitmap)"
            ".then(b => [i.sizes, b.width, b.height])))" % json.dumps(data["icons"]))
        self.assertEqual(sizes, [["192x192", 192, 192], ["512x512", 512, 512]])
        self.browser.evaluate(WORKER_ACTIVE)
        self.visit()
        self.assertEqual(self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"],
                         [])

    def test_after_a_reload_the_worker_controls_the_page_and_it_runs_with_the_network_off(self):
        self.visit()
        self.browser.evaluate(WORKER_ACTIVE)
        self.assertFalse(self.browser.evaluate("!!navigator.serviceWorker.controller"))
        self.visit()
        self.assertTrue(self.browser.evaluate("!!navigator.serviceWorker.controller"))
        # It kept the page, its files, the manifest and the icons, and nothing else.
        self.assertEqual(self.kept_copy(), [{"/" + ("" if f == "index.html" else f): self.digest(f)
                                             for f in KEPT_FILES}])
        self.server.close()
        self.server = None
        self.browser.call("Log.enable")
        try:
            self.visit()
            self.assertEqual(self.browser.evaluate(
                "document.getElementById('console').textContent"), "Erste Zentorix-Demo\n")
            self.browser.wait_for(KEPT_SHOWN)
            self.browser.key("a", "KeyA", "a")
            self.browser.wait_for("document.body.dataset.state === 'ended'")
            self.browser.evaluate("document.querySelector('link[rel=manifest]') &&"
                                  " navigator.serviceWorker.ready.then(() => true)")
            self.browser.call("Page.getAppManifest")
            # Nothing failed to load: the manifest and the icons came from the kept copy too.
            errors = [e["params"]["entry"] for e in self.browser.socket.events
                      if e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error"]
            self.assertEqual(errors, [])
        finally:
            self.browser.call("Log.disable")

    def test_a_new_version_replaces_the_old_one_on_the_next_visit(self):
        self.visit()
        self.browser.evaluate(WORKER_ACTIVE)
        self.visit()
        # A new version is published: its page and a worker of its own.
        with open(os.path.join(self.site, "page.js"), "a") as f:
            f.write("\n// the new version\n")
        version = self.stamp()
        self.visit()
        self.assertTrue(self.browser.evaluate(
            "fetch('page.js').then(r => r.text()).then(t => t.includes('the new version'))"))
        # The new version's worker keeps its files in place of the old one's,
        # and runs the new version with the network off.
        self.browser.wait_for("caches.keys().then(n => n.length === 1 &&"
                              " n[0] === 'zentorix-%s')" % version)
        self.server.close()
        self.server = None
        self.visit()
        self.assertTrue(self.browser.evaluate(
            "fetch('page.js').then(r => r.text()).then(t => t.includes('the new version'))"))


@unittest.skipUnless(os.path.exists("/usr/bin/firefox-esr"), "no firefox-esr")
class FirefoxSmoke(unittest.TestCase):

    def test_runs_steers_and_ends_in_firefox(self):
        if not FIREFOX:
            self.skipTest("--no-firefox")
        server = SiteServer(SITE)
        browser = Firefox()
        try:
            browser.open(server.url)
            browser.wait_for(running(5))
            # The service worker takes the page on the next visit.
            browser.evaluate(WORKER_ACTIVE)
            browser.open(server.url)
            browser.wait_for(running(5))
            self.assertTrue(browser.evaluate("!!navigator.serviceWorker.controller"))
            self.assertEqual(browser.evaluate("document.getElementById('console').textContent"),
                             "Erste Zentorix-Demo\n")
            # A network that takes the connection and never answers: the kept
            # copy, within the worker's few seconds, and the page says so.
            server.answer = lambda path: SiteServer.SILENT
            browser.open(server.url)
            browser.wait_for(running(5))
            browser.wait_for(KEPT_SHOWN)
            server.answer = None
            server.release()
            shown = base64.b64decode(browser.evaluate("zentorixShell.shownIndices()")["indices"])
            self.assertIn(RED, shown)
            self.assertIn(GREEN, shown)
            box = browser.box("screen")

            def picture_at(x):
                browser.actions({"type": "pointer", "id": "mouse", "actions": [
                    {"type": "pointerMove", "x": int(box[0] + x * box[2] / WIDTH),
                     "y": int(box[1] + 100)}, {"type": "pause", "duration": 150}]})
                return masked(base64.b64decode(
                    browser.evaluate("zentorixShell.shownIndices()")["indices"]))

            self.assertNotEqual(picture_at(100), picture_at(500))
            browser.actions({"type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": "a"}, {"type": "keyUp", "value": "a"}]})
            browser.wait_for("document.body.dataset.state === 'ended'")
            self.assertEqual(browser.evaluate("document.getElementById('exit-code').textContent"),
                             "0")
        finally:
            browser.close()
            server.close()


@unittest.skipUnless(os.path.exists("/usr/bin/firefox-esr"), "no firefox-esr")
class FirefoxTouch(unittest.TestCase):

    def test_the_first_touch_settles_the_layout_before_it_steers(self):
        # Headless Firefox reports no coarse pointer: the page learns of touch
        # from the first finger, and takes its layout for fingers then.
        if not FIREFOX:
            self.skipTest("--no-firefox")
        server = SiteServer(SITE)
        browser = Firefox()
        try:
            browser.open(server.url)
            browser.wait_for(running(3))
            self.assertEqual(browser.evaluate("document.body.dataset.layout"), "desktop")
            box = browser.box("screen")

            def finger(*actions):
                browser.actions({"type": "pointer", "id": "finger",
                                 "parameters": {"pointerType": "touch"}, "actions": list(actions)})

            def answered():
                return [tuple(int(v) for v in line.split()[1:])
                        for line in browser.evaluate("zentorixShell.session()").splitlines()
                        if line and not line.startswith(("#", "end"))]

            before = answered()
            finger({"type": "pointerMove", "x": int(box[0] + box[2] / 2), "y": int(box[1] + box[3] * 0.9)},
                   {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 200})
            self.assertEqual(browser.evaluate("document.body.dataset.layout"), "beside")
            # Where it came down was in the layout before: it steers from its next move.
            self.assertEqual(answered(), before)
            box = browser.box("screen")
            finger({"type": "pointerMove", "x": int(box[0] + 300.5 * box[2] / WIDTH),
                    "y": int(box[1] + 150.5 * box[3] / HEIGHT)}, {"type": "pause", "duration": 200})
            buttons, x, y = answered()[-1]
            self.assertEqual(buttons, 0)
            self.assertLessEqual(abs(x - 300) + abs(y - 150), 2, (x, y))
            finger({"type": "pointerUp", "button": 0})
        finally:
            browser.close()
            server.close()


def main():
    global SITE, CAPTURE, FIREFOX
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, help="the built page's folder")
    parser.add_argument("--capture", required=True, help="zentorix-capture")
    parser.add_argument("--no-firefox", action="store_true")
    args, rest = parser.parse_known_args()
    SITE, CAPTURE, FIREFOX = args.site, os.path.abspath(args.capture), not args.no_firefox
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
