#!/usr/bin/python3
"""The page's budgets, measured: what it weighs, how soon it shows its first
frame, and what its own work costs a frame. Headless Chromium on a local
server; figures go to stdout for docs/performance.md.

usage: tools/web_budgets.py [SITE_DIR]   (default build-web/site; build it with ./dev web)
"""

import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Chromium, SiteServer  # noqa: E402

LOADS = 21
TURN_SECONDS = 10


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    sizes = {name: gzipped(os.path.join(site, name))
             for name in ("zentorix.wasm", "zentorix.js", "page.js", "index.html")}
    print("gzipped (-9): " + ", ".join("%s %.1f KB" % (n, b / 1024) for n, b in sizes.items()))
    print("wasm + js: %.1f KB (budget 150 KB)"
          % ((sizes["zentorix.wasm"] + sizes["zentorix.js"]) / 1024))

    server = SiteServer(site)
    browser = Chromium(width=1104, height=720)
    try:
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", {"cacheDisabled": True})
        first = []
        for _ in range(LOADS):
            browser.open(server.url)
            browser.wait_for("(zentorixShell.figures() || {firstFrameMs: -1}).firstFrameMs >= 0")
            first.append(browser.evaluate("zentorixShell.figures().firstFrameMs"))
        browser.call("Network.disable")
        print("start to first frame, %d loads, cache off: median %.1f ms, max %.1f ms "
              "(budget 300 ms)" % (LOADS, statistics.median(first), max(first)))

        # The heaviest frames: the scene turning (left button) and the arm following
        # a moving pointer, so most of the picture changes every frame.
        box = browser.box("screen")
        x0, y0 = box[0] + box[2] * 0.3, box[1] + box[3] * 0.5
        browser.mouse("mousePressed", x0, y0, "left", 1)
        start = time.monotonic()
        step = 0
        while time.monotonic() - start < TURN_SECONDS:
            step += 1
            browser.mouse("mouseMoved", x0 + (step * 7) % int(box[2] * 0.4), y0, "left", 1)
            time.sleep(0.02)
        figures = browser.evaluate("zentorixShell.figures()")
        work = figures["frameWorkMs"]
        print("page's own work a frame, turning and steering, %d frames: median %.2f ms, "
              "95th percentile %.2f ms, max %.2f ms (budget 1 ms)"
              % (work["count"], work["median"], work["p95"], work["max"]))
        print("retraces a second: %.1f" % (figures["retraces"] / (time.monotonic() - start)))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
