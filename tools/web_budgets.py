#!/usr/bin/python3
"""The page's budgets, measured: what it weighs, how soon it shows its first
frame (by the page's own clock, and from outside: the browser's composited
frames, from navigation to the first with the picture in it), and what its
own work costs a frame. Headless Chromium on a local server; figures go to
stdout for docs/performance.md.

usage: tools/web_budgets.py [SITE_DIR]   (default build-web/site; build it with ./dev web)
"""

import base64
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Chromium, SiteServer  # noqa: E402
from web_e2e import read_png  # noqa: E402

LOADS = 21
TURN_SECONDS = 10


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def lit(png):
    """Whether a screencast frame shows the picture: a red or a green pixel
    (the blank page before it is white, the stage black)."""
    _, _, channels, pixels = read_png(png)
    for i in range(0, len(pixels), channels):
        r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
        if b < 60 and ((r > 120 and g < 60) or (g > 120 and r < 60)):
            return True
    return False


def first_drawn_frame_ms(browser, url):
    """From sending the navigation to the arrival of the first frame the
    browser composited with a lit pixel, by this driver's clock: an upper
    bound, since the frame's encoding and its way here count too."""
    browser.open("about:blank")
    browser.call("Page.startScreencast", {"format": "png", "maxWidth": 400, "maxHeight": 300,
                                          "everyNthFrame": 1})
    browser.socket.events.clear()
    start = time.monotonic()
    browser.socket.call("Page.navigate", {"url": url})
    deadline = start + 10
    try:
        while time.monotonic() < deadline:
            for event in browser.socket.events:
                if event["method"] != "Page.screencastFrame":
                    continue
                arrived = event["arrived"]
                params = event["params"]
                browser.call("Page.screencastFrameAck", {"sessionId": params["sessionId"]})
                if lit(base64.b64decode(params["data"])):
                    return 1000 * (arrived - start)
            browser.socket.events.clear()
            browser.socket.wait_event(deadline - time.monotonic())
        raise RuntimeError("no lit frame within 10 s")
    finally:
        browser.call("Page.stopScreencast")


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    sizes = {name: gzipped(os.path.join(site, name))
             for name in ("zentorix.wasm", "zentorix.js", "page.js", "index.html")}
    print("gzipped (-9): " + ", ".join("%s %.1f KB" % (n, b / 1024) for n, b in sizes.items()))
    print("wasm + js: %.1f KB (goal 60 KB)"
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
        print("start to first frame, page's own clock, %d loads, cache off: median %.1f ms, "
              "max %.1f ms" % (LOADS, statistics.median(first), max(first)))
        outside = [first_drawn_frame_ms(browser, server.url) for _ in range(LOADS)]
        browser.call("Network.disable")
        print("navigation sent to the first composited frame with the picture received (outside, screencast), "
              "%d loads, cache off: median %.1f ms, max %.1f ms (goal 60 ms)"
              % (LOADS, statistics.median(outside), max(outside)))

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
