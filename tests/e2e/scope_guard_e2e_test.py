"""The launcher scope guard in the real engine: a panel that keeps sending its window to the
platform's root is sent back three times and then left on the launcher; a launcher shown in a
frame of a further window is left alone."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, PlatformTestCase, main  # noqa: E402

OWN = f"https://{APP_HOST}"
START = OWN + "/app/guarded?standalone=1"


class ScopeGuardTest(PlatformTestCase):
    def visits(self, path):
        return [r for r in self.platform.requests if r["host"] == APP_HOST and r["path"] == path]

    def test_three_bounces_then_the_launcher_stays(self):
        self.start_shell(START)
        launcher = self.wait_report("launcher", timeout=40)
        self.assertEqual(launcher["href"], OWN + "/")
        self.assertTrue(launcher["top"], launcher)
        self.assertTrue(launcher["guard"], launcher)
        self.assertTrue(launcher["scopeTarget"], launcher)
        record = json.loads(launcher["record"])
        self.assertEqual(record["n"], 3, launcher)
        time.sleep(1)
        panels = [r for r in self.platform.reports() if r.get("page") == "guard-panel"]
        # The start, then one landing for each bounce, each back at the start address in full.
        self.assertEqual(len(panels), 4, panels)
        self.assertTrue(all(p["href"] == START for p in panels), panels)
        self.assertEqual([p["record"] is None for p in panels], [True, False, False, False], panels)
        self.assertEqual(len(self.visits("/")), 4, self.platform.requests)
        launchers = [r for r in self.platform.reports() if r.get("page") == "launcher"]
        self.assertEqual(len(launchers), 1, launchers)

    def test_a_launcher_in_a_frame_is_left_alone(self):
        self.start_shell(OWN + "/scope/opener.html")
        opened = self.wait_report("opener", timeout=30)
        self.assertTrue(opened.get("ok"), opened)
        framed = self.wait_report("framed", timeout=30)
        self.assertTrue(framed["guard"], framed)
        launcher = self.wait_report("launcher", timeout=30)
        self.assertFalse(launcher["top"], launcher)
        self.assertEqual(launcher["href"], OWN + "/")
        self.assertTrue(launcher["guard"], launcher)  # the scripts run there, the guard only stays idle
        self.assertIsNone(launcher["record"], launcher)
        self.assertEqual(len(self.visits("/scope/framed.html")), 1, self.platform.requests)


if __name__ == "__main__":
    main()
