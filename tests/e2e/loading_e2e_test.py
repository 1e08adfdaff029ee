"""The real shell against the local platform: what its main window loads, and the offline retry."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, DOMAIN, PANEL_URL, PlatformTestCase, main  # noqa: E402

HELLO = f"https://{APP_HOST}/e2e/hello.html"
OFFLINE_BACKGROUND = "#0b1220"


class MainWindowLoads(PlatformTestCase):
    def test_accepted_start_address_is_loaded_with_panel_global(self):
        self.start_shell(HELLO)
        seen = self.wait_report("hello")
        self.assertEqual(seen["href"], HELLO)
        self.assertEqual(seen["title"], "Vemra e2e hello")
        # The global is written before the page's own scripts and carries the start address.
        self.assertEqual(seen["panelUrl"], HELLO)
        self.assertTrue(seen["top"])
        self.assertEqual(seen["_from"], {"scheme": "https", "host": APP_HOST, "port": 443})

    def test_no_argument_opens_the_panel_address(self):
        self.start_shell()
        seen = self.wait_report("panel")
        self.assertEqual(seen["href"], PANEL_URL)
        self.assertEqual(seen["panelUrl"], PANEL_URL)
        self.assertIn({"scheme": "https", "host": APP_HOST, "port": 443, "path": "/app/sundrel",
                       "query": "standalone=1&sv=1.0.0.10"}, self.platform.requests)

    def test_rejected_start_addresses_open_the_panel(self):
        # Only the first argument counts, and only as https on the panel's own host.
        for args in ((f"http://{APP_HOST}/e2e/hello.html",),
                     (f"https://other.{DOMAIN}/e2e/hello.html",),
                     ("not an address", HELLO)):
            with self.subTest(args=args):
                before = len(self.platform.reports())
                shell = self.start_shell(*args)
                seen = self.wait_report("panel", after=before)
                self.assertEqual(seen["href"], PANEL_URL)
                shell.close()
        self.assertFalse(self.platform.requested(APP_HOST, "/e2e/hello.html", "http"))
        self.assertFalse(self.platform.requested(f"other.{DOMAIN}", "/e2e/hello.html"))
        self.assertFalse(self.platform.requested(APP_HOST, "/e2e/hello.html"))


class OfflinePage(PlatformTestCase):
    start_platform = False

    def test_offline_page_retries_the_panel_once_the_platform_is_back(self):
        workdir = tempfile.mkdtemp(prefix="vemra-e2e-offline-")
        self.addCleanup(shutil.rmtree, workdir, ignore_errors=True)
        shell = self.start_shell()
        self.display.wait_for_window("Sundrel")
        self.display.wait_for_pixel(20, 20, OFFLINE_BACKGROUND, workdir=workdir)
        self.assertEqual(self.platform.reports(), [])
        self.platform.start()
        # The offline page retries every 10 seconds; one retry must bring the panel.
        seen = self.wait_report("panel", timeout=25)
        self.assertEqual(seen["href"], PANEL_URL)
        self.assertIsNone(shell.proc.poll(), shell.output())


if __name__ == "__main__":
    main()
