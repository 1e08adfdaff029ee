"""Shared sign-in in the real shell: the start-up hand-off, the five page commands, forgetting
here, and the watchers, against the local platform's sign-in server and a private keyring.

The test runs inside with-keyring.sh (it re-runs itself there), so the shell and the test
share one throw-away Secret Service; records are written and read with secret-tool."""
import json
import os
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
WITH_KEYRING = os.path.join(HERE, "..", "shared-signin", "with-keyring.sh")
if os.environ.get("VEMRA_E2E_NAMESPACE") == "private" and os.environ.get("VEMRA_E2E_KEYRING") != "1":
    os.execv(WITH_KEYRING, [WITH_KEYRING, "env", "VEMRA_E2E_KEYRING=1", sys.executable, *sys.argv])

sys.path.insert(0, HERE)
import platform_server  # noqa: E402
from platform_server import APP_HOST, DOMAIN, PANEL_URL, PlatformTestCase, main, page_address, plan_steps  # noqa: E402

OWN = f"https://{APP_HOST}"
OTHER = f"https://other.{DOMAIN}"
HELLO = OWN + "/e2e/hello.html"
VAULT_SERVICE = "com.vemra.shared-signin"
STORED_REFRESH = "stored-refresh-token-e2e-0001"
HANDOFF_LINE = "[vemra-signin] start: shared session \u2192 ticket hand-off"
ELSEWHERE_LINE = ("[vemra-signin] signed out elsewhere: clearing this app's cookies and showing "
                  "the sign-in wall")
# The forget-here case's page goes to the panel address; in these tests it shows a page that
# reports what storage is left.
platform_server.ROUTES["/app/sundrel"] = "e2e/signin_panel.html"


def store_record(user_id, refresh_token):
    record = json.dumps({"v": 1, "user_id": user_id, "refresh_token": refresh_token, "updated_at": 1},
                        separators=(",", ":"))
    subprocess.run(["secret-tool", "store", "--label=Vemra shared sign-in", "xdg:schema", VAULT_SERVICE,
                    "service", VAULT_SERVICE, "user", "shared"], input=record, text=True, check=True)


def load_record():
    found = subprocess.run(["secret-tool", "lookup", "service", VAULT_SERVICE, "user", "shared"],
                           capture_output=True, text=True)
    return json.loads(found.stdout) if found.returncode == 0 and found.stdout else None


def clear_record():
    subprocess.run(["secret-tool", "clear", "service", VAULT_SERVICE, "user", "shared"], check=False)


class FirstLoadPlans(dict):
    """Plans whose named cases run their steps on the first load only; a reload runs none."""

    def __init__(self, once):
        super().__init__()
        self.once = set(once)

    def get(self, name, default=None):
        plan = super().get(name, default)
        if name in self.once and plan is not None:
            self.once.discard(name)
            self[name] = {"steps": [], "next": None}
        return plan


class SigninTestCase(PlatformTestCase):
    def setUp(self):
        super().setUp()
        clear_record()
        self.addCleanup(clear_record)
        self.server_seen = []
        routes = {"/api/auth/refresh": self.refresh, "/api/sso/ticket": self.ticket,
                  "/api/sso/client-session": self.client_session, "/api/auth/logout": self.logout}
        for path, answer in routes.items():
            self.platform.post_routes[path] = self.recorded(path, answer)

    def recorded(self, path, answer):
        def route(headers, body):
            request = json.loads(body or b"{}")
            self.server_seen.append((path, request, headers.get("Authorization")))
            return answer(request, headers)
        return route

    # The sign-in server: known tokens and tickets pass, anything else is refused.
    def refresh(self, request, headers):
        if request.get("refreshToken") != STORED_REFRESH:
            return 401, {"error": "refused"}
        return 200, {"token": "renewed-session-e2e-0001", "refreshToken": "renewed-refresh-e2e-0001"}

    def ticket(self, request, headers):
        if not (headers.get("Authorization") or "").startswith("Bearer "):
            return 401, {}
        return 200, {"ticket": "minted-ticket-e2e-0001+/="}

    def client_session(self, request, headers):
        if request.get("ticket", "").startswith("refused"):
            return 403, {}
        return 200, {"user": {"id": "e2e-user"}, "token": "client-session-e2e",
                     "refreshToken": "client-refresh-e2e-0001"}

    def logout(self, request, headers):
        return 204, {}

    def signin_lines(self, shell):
        return [line for line in shell.output().splitlines() if line.startswith("[vemra-signin] ")]

    def wait_for(self, holds, describe, timeout=20):
        deadline = time.monotonic() + timeout
        while not holds():
            if time.monotonic() > deadline:
                logs = "".join(f"\n--- shell output ---\n{s.output()[-3000:]}" for s in self.shells)
                raise AssertionError(f"{describe}: not within {timeout} s{logs}")
            time.sleep(0.1)

    def write_stamp(self, shell, stamp):
        with open(os.path.join(shell.home, "signin", "signed-out-at"), "w") as out:
            out.write(str(stamp))

    def check_case(self, case, steps):
        report = self.wait_case(case)
        self.assertNotIn("failure", report)
        self.check_steps(case, steps, report.get("results", []))
        return report


def call(cmd, **args):
    return {"call": cmd, "args": args}


class StartUpHandoff(SigninTestCase):
    def test_stored_record_opens_the_handoff_address(self):
        store_record("e2e-user", STORED_REFRESH)
        shell = self.start_shell()
        self.wait_for(lambda: any(r["path"] == "/api/sso/session" for r in self.platform.requests),
                      "the hand-off address was never opened")
        opened = next(r for r in self.platform.requests if r["path"] == "/api/sso/session")
        self.assertEqual(opened["host"], APP_HOST)
        query = urllib.parse.parse_qs(opened["query"])
        self.assertEqual(query, {"ticket": ["minted-ticket-e2e-0001+/="],
                                 "next": ["/app/sundrel?standalone=1&sv=1.0.0.10"]})
        self.assertEqual([path for path, _, _ in self.server_seen], ["/api/auth/refresh", "/api/sso/ticket"])
        self.assertEqual(self.server_seen[1][2], "Bearer renewed-session-e2e-0001")
        self.assertEqual(load_record()["refresh_token"], "renewed-refresh-e2e-0001")
        self.assertEqual(self.signin_lines(shell), [HANDOFF_LINE])

    def test_switched_off_gives_only_start_off_and_no_watchers(self):
        store_record("e2e-user", STORED_REFRESH)
        shell = self.start_shell(HELLO, VEMRA_SHARED_SIGNIN="0")
        seen = self.wait_report("hello")
        self.assertEqual(seen["href"], HELLO)
        os.makedirs(os.path.join(shell.home, "signin"), exist_ok=True)
        self.write_stamp(shell, int(time.time() * 1000))
        time.sleep(3.5)  # two watcher periods: nothing may reload the page
        self.assertEqual(len([r for r in self.platform.reports() if r.get("page") == "hello"]), 1)
        self.assertEqual(self.signin_lines(shell), ["[vemra-signin] start: off"])
        self.assertEqual(self.server_seen, [])
        self.assertEqual(load_record()["refresh_token"], STORED_REFRESH)


class Commands(SigninTestCase):
    def test_own_page_and_foreign_page_answers(self):
        own_steps = [
            (call("vemra_signin_state"), ("ok", {"signed_in": False})),
            (call("vemra_signin_mint"), ("error", "command vemra_signin_mint is missing the argument `access`")),
            (call("vemra_signin_mint", access=" \t"), ("error", "bad-token")),
            (call("vemra_signin_mint", access="page-access-token-e2e"), ("ok", True)),
            (call("vemra_signin_state"), ("ok", {"signed_in": True})),
            (call("vemra_signin_share", ticket="refused-ticket-e2e-01"), ("error", "refused")),
            (call("vemra_signin_share", ticket=""), ("error", "bad-ticket")),
            (call("vemra_signin_share", ticket="handed-ticket-e2e-01"), ("ok", True)),
        ]
        foreign_steps = [
            (call("vemra_signin_state"), ("error", "no")),
            (call("vemra_signin_mint"), ("error", "command vemra_signin_mint is missing the argument `access`")),
            (call("vemra_signin_mint", access="page-access-token-e2e"), ("error", "no")),
            (call("vemra_signin_share", ticket="handed-ticket-e2e-01"), ("error", "no")),
            (call("vemra_signin_forget_here"), ("error", "no")),
            # The one command without the own-page condition.
            (call("vemra_signin_forget"), ("ok", True)),
        ]
        self.platform.plans = FirstLoadPlans(["own"])
        self.platform.plans["own"] = {"steps": plan_steps(own_steps), "next": page_address(OTHER, "foreign")}
        self.platform.plans["foreign"] = {"steps": plan_steps(foreign_steps), "next": None}
        start = page_address(OWN, "own")
        shell = self.start_shell(start)
        self.check_case("own", own_steps)
        self.check_case("foreign", foreign_steps)
        self.assertIsNone(load_record())
        # The forget raised the stamp, so this program's own watcher brings back the start address.
        first = len(self.platform.reports())
        again = self.wait_report(lambda r: r.get("case") == "own", after=first - 1, timeout=10,
                                 describe="the start address after the forget")
        self.assertEqual(again["href"], start)
        self.assertEqual(again["results"], [])
        lines = self.signin_lines(shell)
        self.assertEqual(lines, ["[vemra-signin] start: own sign-in (no-record)",
                                 "[vemra-signin] mint: bad-token",
                                 "[vemra-signin] mint: shared record written",
                                 "[vemra-signin] adopt: refused",
                                 "[vemra-signin] adopt: bad-ticket",
                                 "[vemra-signin] adopt: shared record written",
                                 "[vemra-signin] forget: record removed",
                                 ELSEWHERE_LINE])
        output = shell.output()
        for secret in ("page-access-token-e2e", "handed-ticket-e2e", "minted-ticket-e2e", "e2e-user",
                       "client-refresh-e2e", "client-session-e2e"):
            self.assertNotIn(secret, output)

    def test_forget_here_clears_storage_and_returns_to_the_panel(self):
        steps = [(call("vemra_signin_forget_here"), ("ok", False))]
        self.platform.plans["here"] = {"steps": plan_steps(steps), "next": None}
        shell = self.start_shell(page_address(OWN, "here", page="signin"))
        kept = self.wait_report("signin-set")
        self.assertEqual((kept["cookie"], kept["stored"]), ("e2e_mark=kept", "kept"))
        # The page is sent away as the call answers, so its own report may never arrive: the
        # panel's report and the log show what the command did.
        panel = self.wait_report("signin-panel")
        self.assertEqual(panel["href"], PANEL_URL)
        self.assertEqual((panel["cookie"], panel["stored"]), ("", None))
        time.sleep(2)  # a watcher period: the sign-out made here is not acted on again
        self.assertEqual(self.signin_lines(shell), ["[vemra-signin] start: own sign-in (no-record)",
                                                    "[vemra-signin] forget: no record",
                                                    "[vemra-signin] forget: this app clears its cookies now"])


class Watchers(SigninTestCase):
    def test_newer_stamp_from_another_program_resets_the_main_window(self):
        shell = self.start_shell(HELLO)
        self.wait_report("hello")
        self.write_stamp(shell, int(time.time() * 1000))
        before = len(self.platform.reports())
        again = self.wait_report("hello", after=before, timeout=10)
        self.assertEqual(again["href"], HELLO)
        time.sleep(2)
        self.assertEqual(self.signin_lines(shell), ["[vemra-signin] start: own sign-in (no-record)", ELSEWHERE_LINE])


if __name__ == "__main__":
    main()
