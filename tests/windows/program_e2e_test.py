#!/usr/bin/env python3
"""vemra-sundrel.exe under Wine: the sign-in modes against the Credential Manager and a state
folder of the test's own, the busy lock, the window it cannot open, and its resources.

Arguments: the Wine program, vemra-sundrel.exe, the test's Windows tool.
"""
import os
import subprocess
import struct
import sys
import tempfile
import time
import unittest

WINE, PROGRAM, TOOL = sys.argv[1:4]
RECORD = '{"v":1,"user_id":"e2e-user","refresh_token":"refresh-token-0123456789","updated_at":1}'


def windows_path(path):
    # Wine's drive Z: is the Linux root.
    return "Z:" + path.replace("/", "\\")


class ProgramModes(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="vemra-windows-e2e-")
        self.state = os.path.join(self.dir.name, "state")
        # The platform's hosts do not resolve here: the logout call fails, as it may.
        self.env = dict(os.environ, VEMRA_SIGNIN_DIR=windows_path(self.state), WINEDEBUG="-all")

    def tearDown(self):
        self.run_tool("store", "not a record")  # leaves no record behind for the next test
        self.dir.cleanup()

    def run_wine(self, *args):
        return subprocess.run([WINE, *args], env=self.env, capture_output=True, text=True, timeout=120)

    def run_tool(self, *args):
        done = self.run_wine(TOOL, *args)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.strip()

    def test_signin_state_reads_the_credential_manager(self):
        self.run_tool("store", "not a record")
        done = self.run_wine(PROGRAM, "--vemra-signin-state")
        self.assertEqual((done.returncode, done.stdout), (0, "shared sign-in: signed out\n"))
        self.run_tool("store", RECORD)
        done = self.run_wine(PROGRAM, "--vemra-signin-state")
        self.assertEqual((done.returncode, done.stdout), (0, "shared sign-in: signed in\n"))
        # The state mode wins when both are given, and changes nothing.
        done = self.run_wine(PROGRAM, "--vemra-signout", "--vemra-signin-state")
        self.assertEqual((done.returncode, done.stdout), (0, "shared sign-in: signed in\n"))
        self.assertEqual(self.run_tool("record"), "present")

    def test_signout_removes_the_record_and_writes_the_stamp(self):
        self.run_tool("store", RECORD)
        before = int(time.time() * 1000)
        done = self.run_wine(PROGRAM, "--vemra-signout")
        self.assertEqual((done.returncode, done.stdout), (0, "shared sign-in: signed out (record removed)\n"),
                         done.stderr)
        self.assertEqual(self.run_tool("record"), "absent")
        with open(os.path.join(self.state, "signed-out-at")) as stamp:
            self.assertGreaterEqual(int(stamp.read()), before)
        self.assertFalse(os.path.exists(os.path.join(self.state, "device.lock")))
        done = self.run_wine(PROGRAM, "--vemra-signout")
        self.assertEqual((done.returncode, done.stdout), (0, "shared sign-in: signed out (no record)\n"))

    def test_a_busy_lock_fails_the_signout_with_exit_2(self):
        self.run_tool("store", RECORD)
        os.makedirs(self.state)
        with open(os.path.join(self.state, "device.lock"), "w") as lock:
            lock.write("99999")  # fresh: another program holds it
        done = self.run_wine(PROGRAM, "--vemra-signout")
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (2, "", "shared sign-in: sign-out failed (busy)\n"))
        self.assertEqual(self.run_tool("record"), "present")
        self.assertFalse(os.path.exists(os.path.join(self.state, "signed-out-at")))

    def test_a_window_is_a_clear_fatal_error(self):
        done = self.run_wine(PROGRAM)
        self.assertEqual(done.returncode, 101)
        self.assertIn("error while running vemra desktop shell: this Windows build has no web view", done.stderr)

    def test_the_program_carries_its_icon_manifest_and_version(self):
        self.assertEqual(self.run_tool("resources", PROGRAM).splitlines(),
                         ["icon yes", "manifest yes", "product Vemra-sundrel"])

    def test_the_program_is_a_windowed_one_that_opens_no_console(self):
        with open(PROGRAM, "rb") as program:
            image = program.read(4096)
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[pe:pe + 4], b"PE\0\0")
        # The optional header follows the 20-byte file header; its Subsystem field is at 68.
        subsystem = struct.unpack_from("<H", image, pe + 24 + 68)[0]
        self.assertEqual(subsystem, 2, "IMAGE_SUBSYSTEM_WINDOWS_GUI")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
