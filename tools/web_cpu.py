#!/usr/bin/python3
"""What the page costs the browser: headless Chromium with no GPU (so every
pixel it composites is CPU work), the pointer moving slowly over the picture,
the CPU of all of Chromium's processes from /proc, against a blank page under
the same moving pointer. Figures go to stdout for docs/performance.md.

usage: tools/web_cpu.py [--seconds S] [--rounds N] [--sizes 1280x960,800x600,...] [SITE_DIR]
       (default build-web/site; build it with ./dev web)
"""

import argparse
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Chromium, SiteServer  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
BLANK = "blank.html"  # written into a scratch copy of nothing but itself


def tree_ticks(root):
    """user + system ticks of root and every process below it."""
    children, ticks = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid = int(name)
        children.setdefault(int(fields[1]), []).append(pid)
        ticks[pid] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += ticks.get(pid, 0)
        todo.extend(children.get(pid, []))
    return total


def measure(browser, url, seconds, page):
    """Per cent of one core while the pointer crosses the middle of the window slowly."""
    browser.open(url)
    if page:
        browser.wait_for("document.body.dataset.state === 'running' && "
                         "zentorixShell.figures().retraces >= 10")
    width, height = browser.evaluate("[innerWidth, innerHeight]")
    time.sleep(0.5)
    start_ticks, start = tree_ticks(browser.process.pid), time.monotonic()
    step = 0
    while time.monotonic() - start < seconds:
        step += 1
        # About 60 CSS pixels a second, to and fro across the middle half.
        phase = (step * 2) % (width // 2 * 2)
        x = width / 4 + (phase if phase < width // 2 else width - phase)
        browser.mouse("mouseMoved", x, height * 0.4 + (step % 40))
        time.sleep(1 / 30)
    elapsed = time.monotonic() - start
    used = (tree_ticks(browser.process.pid) - start_ticks) / TICKS
    retraces = browser.evaluate("zentorixShell.figures().retraces") if page else 0
    return 100 * used / elapsed, retraces


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--sizes", default="1280x960,800x600,1920x1080")
    args = parser.parse_args()
    with open(os.path.join(args.site, BLANK), "w") as f:
        f.write("<!doctype html><title>blank</title><body style='background:#000'>")
    server = SiteServer(args.site)
    try:
        print("Measured %s on %d cores, %s; command: tools/web_cpu.py --seconds %g --rounds %d"
              % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), os.cpu_count(),
                 cpu_model(), args.seconds, args.rounds))
        for size in args.sizes.split(","):
            width, height = (int(v) for v in size.split("x"))
            browser = Chromium(width=width, height=height)
            try:
                page, blank = [], []
                for _ in range(args.rounds):  # interleaved, so that drift hits both alike
                    blank.append(measure(browser, server.url + BLANK, args.seconds, False)[0])
                    cpu, _ = measure(browser, server.url, args.seconds, True)
                    page.append(cpu)
                over = [p - b for p, b in zip(page, blank)]
                print("%s: page %.1f %% of one core, blank page %.1f %%, the page over blank "
                      "%.1f %% (median of %d rounds of %g s; range %.1f-%.1f)"
                      % (size, statistics.median(page), statistics.median(blank),
                         statistics.median(over), args.rounds, args.seconds, min(over), max(over)))
            finally:
                browser.close()
    finally:
        server.close()
        os.remove(os.path.join(args.site, BLANK))


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown CPU"


if __name__ == "__main__":
    main()
