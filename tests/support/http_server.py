#!/usr/bin/python3
"""Loopback HTTP server for the tests (python3's http.server).

Listens on 127.0.0.1 on a free port and prints the port on its first stdout
line. Serves the files of --root, and these paths of its own:
  /slow                 answers after 30 s (longer than any test time-out)
  /redirect             redirects to itself, for ever
  /hops/N               redirects to /hops/N-1; /hops/0 answers "arrived"
  /to?URL               redirects to URL (percent-decoded)
  /big?bytes=N          N bytes of "x"; with &length=0 no Content-Length
  /status/N             status N with the body "status N"
  /agent                the User-Agent header as the body
  /empty                status 200 with an empty body
  /close                closes the connection without an answer
  /split/N/PATH         the file PATH, flushed after its first N bytes, the
                        rest sent a moment later
A stored file PATH can carry a behaviour in a file beside it:
  PATH.status           the status code to answer with (the body is PATH's)
  PATH.slow             answers after 30 s
  PATH.close            closes the connection without an answer
A request in absolute form (as sent to a proxy) answers "proxied " + target.
With --cert and --key it speaks HTTPS. With --log every request is appended
to that file as one line: method, full target and User-Agent, tab-separated.
"""
import argparse
import http.server
import os
import ssl
import threading
import sys
import time
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_body(self, code, body, length=True, headers=()):
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_body(302, b"", headers=[("Location", location)])

    def log_request_line(self):
        if self.server.request_log:
            with self.server.log_lock, open(self.server.request_log, "a") as out:
                out.write("%s\t%s\t%s\n" % (self.command, self.path,
                                             self.headers.get("User-Agent", "")))

    def stored(self, path):
        """The file of PATH under the root, or None."""
        rel = urllib.parse.unquote(path).lstrip("/")
        full = os.path.realpath(os.path.join(self.directory, rel))
        if not full.startswith(os.path.realpath(self.directory) + os.sep):
            return None
        return full

    def close_without_answer(self):
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass

    def do_GET(self):
        self.log_request_line()
        if self.path.startswith("http://") or self.path.startswith("https://"):
            return self.send_body(200, b"proxied " + self.path.encode())
        path, _, query = self.path.partition("?")
        params = urllib.parse.parse_qs(query)
        if path == "/slow":
            time.sleep(30)
            return self.send_body(200, b"late")
        if path == "/redirect":
            return self.redirect("/redirect")
        if path.startswith("/hops/"):
            n = int(path[len("/hops/"):])
            if n > 0:
                return self.redirect("/hops/%d" % (n - 1))
            return self.send_body(200, b"arrived")
        if path == "/to":
            return self.redirect(urllib.parse.unquote(query))
        if path == "/big":
            n = int(params.get("bytes", ["0"])[0])
            with_length = params.get("length", ["1"])[0] != "0"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            if with_length:
                self.send_header("Content-Length", str(n))
            self.end_headers()
            chunk = b"x" * 65536
            while n > 0:
                part = chunk[:min(n, len(chunk))]
                self.wfile.write(part)
                n -= len(part)
            return None
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            return self.send_body(code, b"status %d" % code)
        if path == "/agent":
            return self.send_body(200, self.headers.get("User-Agent", "").encode())
        if path == "/empty":
            return self.send_body(200, b"")
        if path == "/close":
            return self.close_without_answer()
        if path.startswith("/split/"):
            n, _, rest = path[len("/split/"):].partition("/")
            full = self.stored("/" + rest)
            body = open(full, "rb").read() if full and os.path.isfile(full) else b""
            n = int(n)
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:n])
            self.wfile.flush()
            time.sleep(0.2)
            self.wfile.write(body[n:])
            return None
        full = self.stored(path)
        if full and os.path.isfile(full + ".slow"):
            time.sleep(30)
        if full and os.path.isfile(full + ".close"):
            return self.close_without_answer()
        if full and os.path.isfile(full + ".status"):
            code = int(open(full + ".status").read().strip())
            body = open(full, "rb").read() if os.path.isfile(full) else b""
            return self.send_body(code, body)
        if full and os.path.isfile(full):
            # Stored pages by path, whatever the query.
            return self.send_body(200, open(full, "rb").read())
        return super().do_GET()

    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    args = parser.parse_args()

    def make_handler(*handler_args, **kwargs):
        return Handler(*handler_args, directory=args.root, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler)
    server.daemon_threads = True
    server.request_log = args.log
    server.log_lock = threading.Lock()
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
