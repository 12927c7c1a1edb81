#!/usr/bin/python3
"""./dev web's server: SITE on 127.0.0.1 from port FIRST on, or the next free
port when that one is taken, saying which; requests are not logged.

Usage: serve_site.py SITE FIRST
"""

import functools
import http.server
import sys


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    site, first = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Quiet, directory=site)
    for port in range(first, min(first + 100, 65536)):
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError as error:
            if port == first:
                print(f"Port {port} cannot be used ({error.strerror}); taking the next free one.")
    else:
        sys.exit(f"No free port from WEB_PORT={first} on; WEB_PORT=... picks another start.")
    print(f"Serving it at http://127.0.0.1:{port}/ (Ctrl+C stops; WEB_PORT=... picks the port)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
