"""A local stand-in for the Vemra platform: the test hosts on 127.0.0.1 over https and http.

Everything here runs inside the private namespaces of namespace.sh: the test hosts are mapped
to 127.0.0.1 in a bind-mounted /etc/hosts, a throw-away CA is added to a bind-mounted copy of
the system CA bundle (the default trust store of GnuTLS, which glib-networking and so WebKit
use), and the servers listen on the namespace's own loopback.

A test module subclasses PlatformTestCase and ends with `main()`; run directly, it re-runs
itself inside namespace.sh. In a test: put {"steps": plan_steps(steps), "next": address or None}
in self.platform.plans[case], start the shell on page_address(origin, case) (the runner page
pages/e2e/calls.html), then self.wait_case(case) and self.check_steps(case, steps, results).
"""
import http.server
import json
import functools
import hashlib
import os
import random
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from harness import Display, Shell

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = os.path.join(HERE, "pages")
NAMESPACE_WRAPPER = os.path.join(HERE, "namespace.sh")
MAKE_CERTS = os.path.join(HERE, "ca", "make_certs.sh")
CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
HOSTS_FILE = "/etc/hosts"

# The platform of the shell under test, from its build's settings (those of the test build when
# run by hand): the domain and the panel address, whose host is the panel's host.
DOMAIN = os.environ.get("VEMRA_E2E_DOMAIN", "vemra.test")
PANEL_URL = os.environ.get("VEMRA_E2E_PANEL_URL", f"https://app.{DOMAIN}/app/sundrel?standalone=1&sv=1.0.0.10")
APP_HOST = urllib.parse.urlsplit(PANEL_URL).hostname

# Every host a test page may be served from; all of them resolve to 127.0.0.1.
TEST_HOSTS = (APP_HOST, f"api.{DOMAIN}", DOMAIN, f"deep.sub.{DOMAIN}",
              f"other.{DOMAIN}", "elsewhere.example", "www.elsewhere.example")
CERT_NAMES = (f"*.{DOMAIN}", f"*.sub.{DOMAIN}", "*.elsewhere.example") + TEST_HOSTS

HTTPS_PORT, HTTP_PORT, OTHER_HTTPS_PORT = 443, 80, 8443

# Paths without a file of their own: the panel address serves the panel page, and frames run
# the same plan runner as top pages.
ROUTES = {"/app/sundrel": "app/sundrel.html", "/e2e/frame.html": "e2e/calls.html",
          "/": "scope/launcher.html", "/home": "scope/launcher.html", "/app/guarded": "scope/panel.html",
          "/app/sibrel-desktop": "sibrel/store.html", "/app/sibrel-desktopx": "sibrel/store.html",
          "/app/sibrel-desktop/bench": "bench/installer.html"}

# Cookies the platform gives with a page: the store's sign-in cookie, out of reach of scripts.
PAGE_COOKIES = {"/app/sibrel-desktop": f"vemra_store=e2e; Domain={DOMAIN}; Path=/; Secure; HttpOnly"}


@functools.lru_cache(maxsize=4)
def _digest(body):
    return hashlib.sha256(body).hexdigest()


@functools.lru_cache(maxsize=2)
def installer_bytes(size, exit_code, seed):
    """An add-on installer of exactly `size` bytes: a shell script that records its arguments and
    its own SHA-256 to $VEMRA_E2E_INSTALL_RECORD and exits with `exit_code`, padded with bytes
    it never reads."""
    script = ('#!/bin/sh\necho "ran $* $(sha256sum < "$0" | cut -d" " -f1)" >> "$VEMRA_E2E_INSTALL_RECORD"\n'
              f"exit {exit_code}\n").encode()
    if size < len(script):
        raise ValueError(f"an installer needs at least {len(script)} bytes")
    return script + random.Random(seed).randbytes(size - len(script))


def in_private_namespace():
    return os.environ.get("VEMRA_E2E_NAMESPACE") == "private"


def ensure_private_namespace():
    """Re-runs this program inside namespace.sh unless it already runs there.

    Nothing below may touch /etc or bind ports 80/443 outside the private namespaces."""
    if not in_private_namespace():
        sys.stdout.flush()
        sys.stderr.flush()
        os.execv(NAMESPACE_WRAPPER, [NAMESPACE_WRAPPER, sys.executable, *sys.argv])


def _bring_up_loopback():
    # A fresh network namespace starts with lo down. The web engine resolves names with
    # AI_ADDRCONFIG, under which glibc answers no IPv4 address while 127.0.0.1 is the only one
    # configured; a second loopback address makes the /etc/hosts entries resolvable.
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "address", "add", "127.0.0.2/32", "dev", "lo"], check=True)


def _bind_mount(source, target):
    subprocess.run(["mount", "--bind", source, target], check=True)


class TestNetwork:
    """The test hosts and the test CA, set up once per namespace (per test program)."""

    def __init__(self):
        if not in_private_namespace():
            raise RuntimeError("TestNetwork needs the private namespaces of namespace.sh")
        self.dir = tempfile.mkdtemp(prefix="vemra-e2e-net-")
        # A tmpfs seen only in this namespace: the keys never reach the disk, and a killed run
        # leaves no more than an empty folder behind.
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=700", "tmpfs", self.dir], check=True)
        subprocess.run([MAKE_CERTS, self.dir, *CERT_NAMES], check=True)
        self.ca = os.path.join(self.dir, "ca.pem")
        self.cert = os.path.join(self.dir, "server.pem")
        self.key = os.path.join(self.dir, "server.key")

        hosts = os.path.join(self.dir, "hosts")
        with open(hosts, "w") as out:
            out.write("127.0.0.1 localhost\n::1 localhost\n")
            out.write("".join(f"127.0.0.1 {host}\n" for host in TEST_HOSTS))
        bundle = os.path.join(self.dir, "ca-certificates.crt")
        with open(bundle, "w") as out, open(CA_BUNDLE) as system, open(self.ca) as test_ca:
            out.write(system.read().rstrip("\n") + "\n" + test_ca.read())
        _bring_up_loopback()
        _bind_mount(hosts, HOSTS_FILE)
        _bind_mount(bundle, CA_BUNDLE)

    def close(self):
        # The mounts end with the namespace; only the folder needs removing.
        for target in (CA_BUNDLE, HOSTS_FILE, self.dir):
            subprocess.run(["umount", target], check=False)
        shutil.rmtree(self.dir, ignore_errors=True)


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, platform, port, tls):
        self.platform = platform
        self.scheme = "https" if tls else "http"
        self.tls = tls
        super().__init__(("127.0.0.1", port), _Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the request's thread, so a stalled client blocks nobody.
        if not self.tls:
            super().finish_request(request, client_address)
            return
        try:
            wrapped = self.platform.tls.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.platform.log(f"{self.scheme}:{self.server_address[1]} handshake failed: {error}")
            return
        try:
            super().finish_request(wrapped, client_address)
        finally:
            # Wrapping detached the plain socket, so the server's own close would miss this one.
            self.shutdown_request(wrapped)


class _Handler(http.server.BaseHTTPRequestHandler):
    # One request per connection: a stopped server then really stops answering.
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):
        pass

    def _where(self):
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        return {"scheme": self.server.scheme, "host": host, "port": self.server.server_address[1]}

    def _send(self, status, body, content_type, cookie=None, cacheable=False):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if cookie:
            self.send_header("Set-Cookie", cookie)
        self.send_header("Content-Length", str(len(body)))
        # A page asked for with cache=1 may go to the back/forward cache; the engine keeps no
        # other page.
        if not cacheable:
            self.send_header("Cache-Control", "no-store")
        # Frames with an opaque origin (sandboxed, data:) fetch their plans and post reports too.
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        platform = self.server.platform
        where = self._where()
        url = urllib.parse.urlsplit(self.path)
        if url.path.startswith("/files/"):
            # Whether a download carried the page's credentials.
            platform.requests.append(dict(where, path=url.path, query=url.query, cookie=self.headers.get("Cookie")))
            self._send_installer(urllib.parse.parse_qs(url.query))
            return
        platform.requests.append(dict(where, path=url.path, query=url.query))
        if url.path == "/e2e/plan":
            name = urllib.parse.parse_qs(url.query).get("case", [""])[0]
            plan = platform.plans.get(name)
            if plan is None:
                self._send(404, b"{}", "application/json")
            else:
                self._send(200, json.dumps(plan).encode(), "application/json")
            return
        page = platform.page_file(url.path)
        if page is None:
            self._send(404, b"not found", "text/plain")
            return
        with open(page, "rb") as source:
            body = source.read()
        types = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8"}
        self._send(200, body, types.get(os.path.splitext(page)[1], "application/octet-stream"),
                   cookie=PAGE_COOKIES.get(url.path),
                   cacheable=urllib.parse.parse_qs(url.query).get("cache") == ["1"])

    def _send_installer(self, query):
        """/files/<name>?bytes=N&exit=C&status=S&length=0&slow=1: an installer of N bytes (or
        mib=M MiB); status S instead of 200; no Content-Length with length=0; with slow=1 sent
        in 64 KiB pieces 20 ms apart."""
        first = lambda name, default: query.get(name, [default])[0]  # noqa: E731
        status = int(first("status", "200"))
        if status != 200:
            self._send(status, b"no such add-on", "text/plain")
            return
        size = int(first("bytes", "0")) or int(float(first("mib", "1")) * 1024 * 1024)
        body = installer_bytes(size, int(first("exit", "0")), seed=size)
        self.server.platform.installers.setdefault(_digest(body), size)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        # The platform's file hosts serve the store's pages on its other hosts, cookies and all.
        if self.headers.get("Origin"):
            self.send_header("Access-Control-Allow-Origin", self.headers["Origin"])
            self.send_header("Access-Control-Allow-Credentials", "true")
            self.send_header("Access-Control-Expose-Headers", "Content-Length")
        if first("length", "1") != "0":
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        piece = 64 * 1024 if first("slow", "0") == "1" else len(body)
        view = memoryview(body)  # a slice of the bytes themselves would copy them first
        try:
            for at in range(0, len(body), piece):
                self.wfile.write(view[at:at + piece])
                if piece < len(body):
                    self.wfile.flush()
                    time.sleep(0.02)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the page stopped reading: a cancelled download

    def do_POST(self):
        platform = self.server.platform
        url = urllib.parse.urlsplit(self.path)
        length = int(self.headers.get("Content-Length") or 0)
        route = platform.post_routes.get(url.path)
        if route is not None:
            status, answer = route(self.headers, self.rfile.read(length))
            self._send(status, json.dumps(answer).encode(), "application/json")
            return
        if url.path != "/report":
            self._send(404, b"not found", "text/plain")
            return
        raw = self.rfile.read(length)
        try:
            report = json.loads(raw)
        except ValueError:
            report = {"unreadable": raw.decode("utf-8", "replace")}
        if not isinstance(report, dict):
            report = {"value": report}
        report["_from"] = self._where()
        platform.add_report(report)
        self._send(200, b"{}", "application/json")


class Platform:
    """The https servers on 443 and 8443 and the http one on 80, for every test host.

    Test pages post what they saw to POST /report; tests wait for those reports. Plans (what a
    page of tests/e2e/pages/e2e/calls.html runs) are put in `plans` by name."""

    def __init__(self, network, pages=PAGES):
        self.pages = os.path.realpath(pages)
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.load_cert_chain(network.cert, network.key)
        self.requests = []
        self.plans = {}
        # POST paths a test answers itself: path -> function(headers, body bytes) -> (status, JSON value).
        self.post_routes = {}
        self.installers = {}  # SHA-256 of every installer sent -> its size
        self.messages = []
        self._reports = []
        self._changed = threading.Condition()
        self._servers = []

    def log(self, line):
        self.messages.append(line)

    def page_file(self, path):
        """The file under pages/ for a request path, or None (never anything outside pages/)."""
        relative = ROUTES.get(path, urllib.parse.unquote(path).lstrip("/"))
        candidate = os.path.realpath(os.path.join(self.pages, relative))
        if not candidate.startswith(self.pages + os.sep) or not os.path.isfile(candidate):
            return None
        return candidate

    def start(self):
        if self._servers:
            return
        for port, tls in ((HTTPS_PORT, True), (HTTP_PORT, False), (OTHER_HTTPS_PORT, True)):
            server = _Server(self, port, tls)
            threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                             daemon=True).start()
            self._servers.append(server)

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers = []

    def add_report(self, report):
        with self._changed:
            self._reports.append(report)
            self._changed.notify_all()

    def reports(self):
        with self._changed:
            return list(self._reports)

    def wait_report(self, match, timeout=20, describe="", after=0):
        """The first report for which `match(report)` holds, waiting up to `timeout` seconds.

        `match` may be a page name (the report's "page" member) or a predicate; reports that
        came before index `after` (a count of reports() taken earlier) are not looked at."""
        if isinstance(match, str):
            name = match
            match = lambda report: report.get("page") == name  # noqa: E731
            describe = describe or f"page {name!r}"
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for report in self._reports[after:]:
                    if match(report):
                        return report
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(
                        f"no report for {describe or 'the test'} within {timeout} s; "
                        f"reports: {self._reports}; requests: {self.requests[-20:]}; "
                        f"server: {self.messages[-5:]}")
                self._changed.wait(left)

    def requested(self, host, path, scheme="https"):
        return any(r["host"] == host and r["path"] == path and r["scheme"] == scheme
                   for r in self.requests)


def page_address(origin, case, page="calls"):
    """The address of the plan runner page for `case` on `origin` ("frame" for a frame)."""
    return f"{origin}/e2e/{page}.html?case={case}"


def plan_steps(steps):
    """[(step, expected)] as the page runs them: the steps without their expectations."""
    plain = []
    for step, _ in steps:
        step = dict(step)
        if "after" in step:
            step["after"] = plan_steps(step["after"])
        plain.append(step)
    return plain


_network = None


def test_network():
    """The namespace's one TestNetwork, made on first use."""
    global _network
    if _network is None:
        _network = TestNetwork()
    return _network


# Proxies of the calling environment would send the web engine away from 127.0.0.1.
_PROXY_VARIABLES = ("http_proxy", "https_proxy", "all_proxy", "no_proxy",
                    "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY")


class PlatformTestCase(unittest.TestCase):
    """A test with its own platform servers and X server, and shells that are closed after it.

    The servers are started in setUp; a test that wants the platform offline calls
    self.platform.stop() (or passes start_platform = False on the class)."""

    start_platform = True
    window_manager = False

    def setUp(self):
        self.platform = Platform(test_network())
        if self.start_platform:
            self.platform.start()
        self.addCleanup(self.platform.stop)
        self.display = Display(window_manager=self.window_manager)
        self.addCleanup(self.display.close)
        self.shells = []

    def start_shell(self, *args, cwd=None, **env):
        for name in _PROXY_VARIABLES:
            env.setdefault(name, "")
        env.setdefault("LANG", "en_US.UTF-8")
        shell = Shell(os.environ["VEMRA_SHELL_BINARY"], self.display, args=args, env=env, cwd=cwd)
        self.addCleanup(shell.close)
        self.shells.append(shell)
        return shell

    def wait_report(self, match, timeout=20, describe="", after=0):
        """As Platform.wait_report, with the shells' output in the failure message."""
        try:
            return self.platform.wait_report(match, timeout=timeout, describe=describe, after=after)
        except AssertionError as error:
            logs = "".join(f"\n--- shell output ---\n{shell.output()[-4000:]}" for shell in self.shells)
            raise AssertionError(f"{error}{logs}") from None


    def wait_case(self, case, timeout=20):
        """The report of the runner page for `case`."""
        return self.wait_report(lambda r: r.get("case") == case, timeout=timeout, describe=f"case {case}")

    def check_result(self, result, expected):
        """One step's answer against its expectation: ("ok", value or predicate of the value),
        ("error", text), ("event", payload) for an expect_event step, or ("forged refused",)
        for a call made with a wrong invoke key (refused or left unanswered; never run)."""
        kind = expected[0]
        if kind == "ok":
            self.assertTrue(result.get("ok"), result)
            want = expected[1]
            if callable(want):
                self.assertTrue(want(result.get("value")), result)
            else:
                self.assertEqual(result.get("value"), want, result)
        elif kind == "error":
            self.assertFalse(result.get("ok"), result)
            self.assertEqual(result.get("error"), expected[1], result)
        elif kind == "forged refused":
            self.assertFalse(result.get("ok"), result)
            self.assertIsNone(result.get("value"), result)
        elif kind == "event":
            self.assertTrue(result.get("received"), result)
            self.assertEqual(result.get("payload"), expected[1], result)
        else:
            raise AssertionError(f"unknown expectation {expected!r}")

    def check_steps(self, case, steps, results, may_be_blocked=()):
        """A case's results against its [(step, expected)]; frame steps must have reported,
        except frames of the cases in `may_be_blocked`."""
        frames = [r for r in results if "frame" in r]
        results = [r for r in results if "frame" not in r]
        unreported = [f for f in frames if not f.get("done") and f["frame"].split("=")[-1] not in may_be_blocked]
        self.assertEqual(unreported, [], "frames that never reported")
        self.assertEqual(len(results), len(steps), results)
        for (step, expected), result in zip(steps, results):
            with self.subTest(case=case, step=step):
                self.check_result(result, expected)
                for (inner, inner_expected), inner_result in zip(step.get("after", []),
                                                                 result.get("after", [])):
                    with self.subTest(case=case, step=inner):
                        self.check_result(inner_result, inner_expected)


def main():
    """unittest.main inside the private namespaces; exit code 77 (skipped) when every test skipped."""
    ensure_private_namespace()
    try:
        program = unittest.main(exit=False, verbosity=2)
        result = program.result
        ran_some = result.testsRun > len(result.skipped)
        if not result.wasSuccessful():
            code = 1
        elif result.testsRun and not ran_some:
            code = 77
        else:
            code = 0
    finally:
        if _network is not None:
            _network.close()
    sys.exit(code)
