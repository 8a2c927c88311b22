#!/usr/bin/env python3
"""A loopback HTTPS feedback service for the end-to-end test: answers every POST with 201 and
writes the body it received to a file. Prints "port N" once it listens; ends after one POST
or when its time is up.
    feedback_server.py CERT KEY BODY_FILE"""
import http.server
import os
import ssl
import sys
import threading

cert, key, body_file = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(min(length, 4 * 1024 * 1024))
        with open(body_file + ".part", "wb") as f:
            f.write(body)
        os.replace(body_file + ".part", body_file)
        answer = b'{"ok":true}'
        self.send_response(201)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
        self.server.posts += 1
        print("post", self.path, len(body), flush=True)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
server.posts = 0
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.timeout = 1
print("port", server.server_address[1], flush=True)
# Bounded: the test that started it has long failed by then.
deadline = threading.Timer(300, lambda: sys.exit(0))
deadline.daemon = True
deadline.start()
for _ in range(300):
    server.handle_request()
