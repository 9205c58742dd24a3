#!/usr/bin/env python3
"""Serves the built page: WebAssembly with its own type, gzip for clients that ask (a phone over
Wi-Fi loads a third of the bytes), nothing cached, so a rebuilt page is what loads."""
import argparse
import functools
import gzip
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".json": "application/json",
         ".html": "text/html; charset=utf-8", ".png": "image/png"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}
    zipped = {}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    @classmethod
    def zipped_body(cls, path):
        path = os.path.realpath(path)
        stamp = os.path.getmtime(path)
        cached = cls.zipped.get(path)
        if not cached or cached[0] != stamp:
            with open(path, "rb") as f:
                cached = (stamp, gzip.compress(f.read(), 6))
            cls.zipped[path] = cached
        return cached[1]

    def do_GET(self):
        path = self.translate_path(self.path)
        if ("gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path)
                and not path.endswith(".png")):
            body = self.zipped_body(path)
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    # Compressed before the address is printed, so the first load does not wait for it.
    for folder, _, files in os.walk(args.dir):
        for name in files:
            if not name.endswith(".png"):
                Handler.zipped_body(os.path.join(folder, name))
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    print(f"http://{args.bind}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
