#!/usr/bin/env python3
"""The sign-in server of the Windows tests: a Linux process on 127.0.0.1 that the tests under
Wine program over HTTP. Runs the command after "--" with SIGNIN_TEST_SERVER set to its origin
and answers that command's exit code.

Control (from the test): POST /__new gives {"id": N}; the instance's calls go to /i<N>/<path>.
POST /__answer/<N> {"path", "status", "body_hex", "content_type"} sets a canned reply;
POST /__stall/<N> {"answer": bool, "status"} makes every call stall (never a byte, or the
headers and then nothing) until POST /__release/<N>; GET /__requests/<N> lists what came in (bodies in hex: they need not be text);
GET /__refused gives a port where nothing listens.
"""
import json
import os
import socket
import subprocess
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Instance:
    def __init__(self):
        self.answers = {}
        self.seen = []
        self.stall = None
        self.released = threading.Event()


instances = {}
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        if status in (301, 302, 303, 307, 308):
            # A client that followed it would come back: the test counts the requests.
            self.send_header("Location", self.path)
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def control(self, method):
        parts = self.path.strip("/").split("/")
        if method == "POST" and parts == ["__new"]:
            with lock:
                n = len(instances)
                instances[n] = Instance()
            return self.reply(200, json.dumps({"id": n}).encode())
        if method == "GET" and parts == ["__refused"]:
            probe = socket.socket()
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
            probe.close()
            return self.reply(200, json.dumps({"port": port}).encode())
        instance = instances.get(int(parts[1])) if len(parts) == 2 and parts[1].isdigit() else None
        if instance is None:
            return self.reply(404)
        request = json.loads(self.body() or b"{}")
        if method == "POST" and parts[0] == "__answer":
            instance.answers[request["path"]] = request
        elif method == "POST" and parts[0] == "__stall":
            instance.stall = request
        elif method == "POST" and parts[0] == "__release":
            instance.released.set()
        elif method == "GET" and parts[0] == "__requests":
            return self.reply(200, json.dumps(instance.seen).encode())
        else:
            return self.reply(404)
        return self.reply(200, b"{}")

    def call(self, method):
        head, _, rest = self.path[1:].partition("/")
        instance = instances.get(int(head[1:])) if head.startswith("i") and head[1:].isdigit() else None
        if instance is None:
            return self.reply(404)
        path = "/" + rest
        body = self.body()
        # Field values without the white space around them, as HTTP reads them.
        instance.seen.append({"method": method, "path": path, "body_hex": body.hex(),
                              "headers": [[k, v.strip()] for k, v in self.headers.items()]})
        if instance.stall is not None:
            if instance.stall.get("answer"):
                self.send_response(instance.stall.get("status", 200))
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", "100")
                self.end_headers()
                self.wfile.write(b"{")
                self.wfile.flush()
            instance.released.wait(120)
            self.close_connection = True
            return
        answer = instance.answers.get(path)
        if answer is None:
            return self.reply(404)
        self.reply(answer.get("status", 200), bytes.fromhex(answer.get("body_hex", "")),
                   answer.get("content_type", "application/json"))

    def do_GET(self):
        if self.path.startswith("/__"):
            return self.control("GET")
        self.call("GET")

    def do_POST(self):
        if self.path.startswith("/__"):
            return self.control("POST")
        self.call("POST")


def main():
    command = sys.argv[sys.argv.index("--") + 1:]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ, SIGNIN_TEST_SERVER="http://127.0.0.1:%d" % server.server_address[1],
               no_proxy="127.0.0.1", NO_PROXY="127.0.0.1")
    code = subprocess.call(command, env=env)
    for instance in list(instances.values()):
        instance.released.set()
    server.shutdown()
    sys.exit(code)


if __name__ == "__main__":
    main()
