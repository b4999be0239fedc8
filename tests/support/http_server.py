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
A request in absolute form (as sent to a proxy) answers "proxied " + target.
With --cert and --key it speaks HTTPS.
"""
import argparse
import http.server
import ssl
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

    def do_GET(self):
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
        return super().do_GET()

    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    def make_handler(*handler_args, **kwargs):
        return Handler(*handler_args, directory=args.root, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler)
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
