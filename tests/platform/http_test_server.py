#!/usr/bin/env python3
"""A small HTTP(S) server for the download tests, on 127.0.0.1 and a free port.

Prints the port on its first line, then serves until killed. Paths:
  /file    1 MiB of pseudo-random bytes (seed 7), with its length
  /letters 1 MiB of pseudo-random lower-case letters, with its length
  /echo    the request line and headers as the body (any query is kept)
  /chunked a body sent in chunks, without a length
  /zero    a declared length of 0
  /short   100 bytes declared, 50 sent, then the connection closes
  /stall   100 bytes declared, 10 sent, then nothing for 20 s
  /pause?at=WHERE&s=SECONDS  100 bytes of "z" with one silence of SECONDS: before the
           response (head), between the headers and the body (body), or after the
           first 10 bytes of the body (mid)
  /huge    100 MiB declared, 16 bytes sent, then the connection closes
  /live    256 KiB declared, sent 4 KiB every 0.5 s (32 s)
  /slow    100000 bytes declared, sent 100 bytes a second
With --tls CERT KEY the same paths are served over TLS.
"""
import http.server
import random
import urllib.parse
import socketserver
import ssl
import sys
import time


def pseudo_random(alphabet):
    rng = random.Random(7)
    if alphabet:
        return bytes(rng.choice(alphabet) for _ in range(1 << 20))
    return rng.randbytes(1 << 20)


FILE = pseudo_random(None)
LETTERS = pseudo_random(b"abcdefghijklmnopqrstuvwxyz")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, declared=None):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body) if declared is None else declared))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def send_paused(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        at, pause = query["at"][0], float(query["s"][0])
        if at == "head":
            time.sleep(pause)
        self.send_response(200)
        self.send_header("Content-Length", "100")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        if at == "body":
            time.sleep(pause)
        self.wfile.write(b"z" * 10)
        self.wfile.flush()
        if at == "mid":
            time.sleep(pause)
        self.wfile.write(b"z" * 90)
        self.wfile.flush()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/file":
            self.send_body(FILE)
        elif path == "/letters":
            self.send_body(LETTERS)
        elif path == "/echo":
            head = self.requestline + "\r\n" + str(self.headers)
            self.send_body(head.encode("latin-1"))
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"5\r\nhello\r\n0\r\n\r\n")
        elif path == "/zero":
            self.send_body(b"")
        elif path == "/short":
            self.send_body(b"x" * 50, declared=100)
        elif path == "/stall":
            self.send_body(b"x" * 10, declared=100)
            time.sleep(20)
        elif path == "/pause":
            try:
                self.send_paused()
            except OSError:
                pass
        elif path == "/huge":
            self.send_body(b"x" * 16, declared=100 << 20)
        elif path in ("/live", "/slow"):
            piece, pause = (4096, 0.5) if path == "/live" else (100, 1.0)
            declared = 256 << 10 if path == "/live" else 100000
            self.send_body(b"", declared=declared)
            sent = 0
            try:
                while sent < declared:
                    time.sleep(pause)
                    self.wfile.write(b"y" * piece)
                    self.wfile.flush()
                    sent += piece
            except OSError:
                pass
        else:
            self.send_body(b"not found")
        self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
