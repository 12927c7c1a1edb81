"""A headless browser driven over its remote protocol, and a local web server.

Chromium speaks the DevTools protocol, Firefox WebDriver BiDi; both over one
WebSocket to 127.0.0.1 (Debian's python3-websocket). No downloads: the
browsers are the system's own.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class SiteServer:
    """Serves a folder on 127.0.0.1 at a free port; keeps the paths asked for.
    answer, when set, is asked first for each path: None serves the file, or
    (status, content type, body) is the answer instead (a server in trouble,
    a wifi network's login page)."""

    def __init__(self, folder):
        self.requests = []
        self.answer = None
        served = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                served.requests.append(self.path)
                answer = served.answer(self.path) if served.answer else None
                if answer is None:
                    super().do_GET()
                    return
                status, kind, body = answer
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

        handler = functools.partial(Handler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class ProtocolError(Exception):
    pass


class _Socket:
    """Numbered requests over one WebSocket; events queue up on the side."""

    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def call(self, method, params=None, timeout=30, **extra):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        message.update(extra)
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise ProtocolError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                reply["arrived"] = time.monotonic()
                self.events.append(reply)

    def wait_event(self, timeout):
        """Waits up to timeout seconds for the next event, and queues it."""
        self.ws.settimeout(max(0.01, timeout))
        try:
            reply = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return
        if "method" in reply:
            reply["arrived"] = time.monotonic()
            self.events.append(reply)

    def close(self):
        self.ws.close()


def _said(stderr_path):
    """The last lines the browser wrote to its standard error, for a message."""
    try:
        with open(stderr_path, errors="replace") as f:
            lines = [line.rstrip() for line in f if line.strip()]
    except OSError:
        return ""
    return ("; it said:\n  " + "\n  ".join(lines[-8:])) if lines else "; it said nothing"


def _wait_for_file(path, process, stderr_path, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            with open(path) as f:
                return f.read()
        if process.poll() is not None:
            raise RuntimeError("the browser ended at start with %d%s"
                               % (process.returncode, _said(stderr_path)))
        time.sleep(0.05)
    raise RuntimeError("the browser did not open its remote port in %d s%s"
                       % (timeout, _said(stderr_path)))


class _Browser:
    """What both browsers share: a process on a profile of its own, driven
    over one socket; evaluate() is each browser's own."""

    poll_seconds = 0.02

    def call(self, method, params=None, timeout=30):
        return self.socket.call(method, params, timeout)

    def wait_for(self, expression, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(self.poll_seconds)
        raise AssertionError("not so within %d s: %s" % (timeout, expression))

    def box(self, element_id):
        """The element's [left, top, width, height] in CSS pixels of the viewport."""
        return self.evaluate("(() => { const r = document.getElementById('%s')"
                             ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height];"
                             " })()" % element_id)

    def close(self):
        try:
            if getattr(self, "socket", None):
                self.socket.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)


class Chromium(_Browser):
    """Headless Chromium on a fresh profile, one page of width x height."""

    def __init__(self, binary="/usr/bin/chromium", width=1104, height=540):
        self.profile = tempfile.mkdtemp(prefix="zentorix-chromium-")
        args = [binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self.profile,
                "--remote-debugging-port=0", "--window-size=%d,%d" % (width, height),
                "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # root has no user namespace sandbox
        self.stderr = open(os.path.join(self.profile, "stderr.log"), "wb")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.stderr)
        try:
            port = _wait_for_file(os.path.join(self.profile, "DevToolsActivePort"),
                                  self.process, self.stderr.name).split()[0]
            with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port) as r:
                targets = json.load(r)
            page = next(t for t in targets if t["type"] == "page")
            self.socket = _Socket(page["webSocketDebuggerUrl"])
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
            self.call("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        except BaseException:
            self.close()
            raise

    def before_page(self, script):
        """Runs script in every page before the page's own scripts."""
        self.call("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def open(self, url):
        self.socket.events.clear()
        self.call("Page.navigate", {"url": url})
        self.wait_for("document.readyState === 'complete'")

    def evaluate(self, expression, timeout=30):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise ProtocolError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def mouse(self, kind, x, y, button="none", buttons=0, pointer_type="mouse"):
        self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": buttons, "clickCount": 1,
                                               "pointerType": pointer_type})

    def key(self, key, code, text=""):
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code}
        if text:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code})

    def screenshot(self):
        shot = self.call("Page.captureScreenshot", {"format": "png"})
        return base64.b64decode(shot["data"])


class Firefox(_Browser):
    """Headless Firefox on a fresh profile, driven over WebDriver BiDi."""

    poll_seconds = 0.05

    def __init__(self, binary="/usr/bin/firefox-esr", width=1104, height=540):
        self.profile = tempfile.mkdtemp(prefix="zentorix-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            # A fresh profile asks nothing and fetches nothing of its own.
            for name, value in [("browser.shell.checkDefaultBrowser", "false"),
                                ("app.update.disabledForTesting", "true"),
                                ("browser.startup.homepage_override.mstone", '"ignore"'),
                                ("datareporting.policy.dataSubmissionEnabled", "false"),
                                ("toolkit.telemetry.reportingpolicy.firstRun", "false"),
                                ("network.captive-portal-service.enabled", "false"),
                                ("network.connectivity-service.enabled", "false"),
                                ("browser.safebrowsing.update.enabled", "false"),
                                ("extensions.update.enabled", "false"),
                                ("remote.prefs.recommended", "true")]:
                prefs.write('user_pref("%s", %s);\n' % (name, value))
        args = [binary, "--headless", "--no-remote", "--profile", self.profile,
                "--remote-debugging-port=0", "--width=%d" % width, "--height=%d" % height]
        self.stderr = open(os.path.join(self.profile, "stderr.log"), "wb")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.stderr)
        try:
            info = json.loads(_wait_for_file(os.path.join(self.profile, "WebDriverBiDiServer.json"),
                                             self.process, self.stderr.name))
            self.socket = _Socket("ws://127.0.0.1:%d/session" % info["ws_port"])
            self.call("session.new", {"capabilities": {}})
            tree = self.call("browsingContext.getTree", {})
            self.context = tree["contexts"][0]["context"]
        except BaseException:
            self.close()
            raise

    def open(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url,
                                               "wait": "complete"})

    def evaluate(self, expression, timeout=30):
        result = self.call("script.evaluate", {
            "expression": "(async () => JSON.stringify(await (%s)))()" % expression,
            "target": {"context": self.context}, "awaitPromise": True}, timeout)
        if result.get("type") == "exception":
            raise ProtocolError("%s: %s" % (expression, result.get("exceptionDetails")))
        value = result["result"].get("value")
        return None if value is None else json.loads(value)

    def actions(self, *sources):
        self.call("input.performActions", {"context": self.context, "actions": list(sources)})

