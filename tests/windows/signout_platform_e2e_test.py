#!/usr/bin/env python3
"""vemra-sundrel.exe --vemra-signout under Wine against the local sign-in stand-in: the test
platform of tests/e2e (its hosts on 127.0.0.1, its CA in the system bundle that Wine's root
store reads) inside the private namespaces of namespace.sh, with a Wine prefix of its own.

Arguments: the Wine program, vemra-sundrel.exe, the test's Windows tool.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import platform_server  # noqa: E402

WINE, PROGRAM, TOOL = sys.argv[1:4]
REFRESH = "refresh-token-windows-e2e-0001"
RECORD = json.dumps({"v": 1, "user_id": "e2e-user", "refresh_token": REFRESH, "updated_at": 1},
                    separators=(",", ":"))


class SignoutReachesThePlatform(unittest.TestCase):
    def setUp(self):
        self.platform = platform_server.Platform(platform_server.test_network())
        self.seen = []
        self.platform.post_routes["/api/auth/logout"] = self.logout
        self.platform.start()
        self.addCleanup(self.platform.stop)
        self.dir = tempfile.TemporaryDirectory(prefix="vemra-windows-e2e-")
        self.addCleanup(self.dir.cleanup)
        self.state = os.path.join(self.dir.name, "state")
        # A prefix and so a Wine server of this namespace's own: processes of another pid
        # namespace must not share one.
        env = {k: v for k, v in os.environ.items() if k not in platform_server._PROXY_VARIABLES}
        self.env = dict(env, WINEPREFIX=os.path.join(self.dir.name, "prefix"), WINEDEBUG="-all",
                        VEMRA_SIGNIN_DIR="Z:" + self.state.replace("/", "\\"))
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, capture_output=True, timeout=120)
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=self.env)

    def logout(self, headers, body):
        self.seen.append((headers.get("User-Agent"), body.decode()))
        return 200, {}

    def run_wine(self, *args):
        return subprocess.run([WINE, *args], env=self.env, capture_output=True, text=True, timeout=120)

    def test_signout_ends_the_sessions_removes_the_record_and_writes_the_stamp(self):
        self.assertEqual(self.run_wine(TOOL, "store", RECORD).returncode, 0)
        done = self.run_wine(PROGRAM, "--vemra-signout")
        self.assertEqual((done.returncode, done.stdout), (0, "shared sign-in: signed out (record removed)\n"),
                         done.stderr)
        self.assertEqual(self.seen, [("VemraDesktop-Signin/0.1.0",
                                      '{"everywhere":true,"refreshToken":"%s"}' % REFRESH)])
        self.assertEqual(self.run_wine(TOOL, "record").stdout.strip(), "absent")
        self.assertTrue(os.path.isfile(os.path.join(self.state, "signed-out-at")))


if __name__ == "__main__":
    platform_server.ensure_private_namespace()
    try:
        result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    finally:
        if platform_server._network is not None:
            platform_server._network.close()
    sys.exit(0 if result.wasSuccessful() else 1)
