#!/usr/bin/python3
"""The page's picture for the README: headless Chromium, the arm steered to a
pose, the scene turned a little, in a window where the whole panel shows.
usage: tools/web_screenshot.py [SITE_DIR] [OUT.png]
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Chromium, SiteServer  # noqa: E402


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else "build-web/site"
    out = sys.argv[2] if len(sys.argv) > 2 else "docs/web.png"
    server = SiteServer(site)
    browser = Chromium(width=1280, height=820)
    try:
        browser.open(server.url)
        browser.wait_for("document.body.dataset.state === 'running'")
        box = browser.box("screen")

        def at(x, y):
            return box[0] + x * box[2] / 640, box[1] + y * box[3] / 350

        browser.mouse("mousePressed", *at(30, 175), "right", 2)
        time.sleep(0.1)
        browser.mouse("mouseReleased", *at(30, 175), "right", 0)
        browser.mouse("mousePressed", *at(70, 140), "left", 1)
        time.sleep(0.1)
        browser.mouse("mouseReleased", *at(70, 140), "left", 0)
        browser.mouse("mouseMoved", *at(75, 150))
        time.sleep(0.3)
        raw = out + ".raw.png"
        with open(raw, "wb") as f:
            f.write(browser.screenshot())
    finally:
        browser.close()
        server.close()
    # A few colours are all it has: a small palette PNG.
    subprocess.run(["convert", raw, "+dither", "-colors", "32", "-strip", "PNG8:" + out], check=True)
    os.remove(raw)


if __name__ == "__main__":
    main()
