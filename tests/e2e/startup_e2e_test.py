"""The real shell under Xvfb: its main window, its title and the offline page."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from harness import Display, Shell  # noqa: E402

SHELL = os.environ["VEMRA_SHELL_BINARY"]
OFFLINE_BACKGROUND = "#0b1220"
RETRY_BUTTON = "#2f8f5b"


class StartUp(unittest.TestCase):
    def setUp(self):
        self.display = Display()
        self.workdir = tempfile.mkdtemp(prefix="vemra-e2e-")
        self.addCleanup(shutil.rmtree, self.workdir, True)

    def tearDown(self):
        self.display.close()

    def run_shell(self, **env):
        shell = Shell(SHELL, self.display, env=env)
        self.addCleanup(shell.close)
        return shell

    def test_opens_main_window_with_offline_page(self):
        # The test build's panel host does not resolve here, so the panel cannot load.
        shell = self.run_shell(LANG="en_US.UTF-8", LC_ALL="")
        try:
            win_id, _, width, height = self.display.wait_for_window("Sundrel", timeout=60)
        except AssertionError as error:
            raise AssertionError(f"{error}\nshell output:\n{shell.output()}") from None
        self.assertEqual((width, height), (1280, 800))
        self.assertIn('"com.vemra.desktop.sundrel", "com.vemra.desktop.sundrel"',
                      self.display.property(win_id, "WM_CLASS").replace("Com.", "com."))
        shot = self.display.wait_for_pixel(20, 20, OFFLINE_BACKGROUND, workdir=self.workdir)
        # The green retry button sits in the middle of the page.
        button = [(x, y) for x in range(560, 720, 8) for y in range(470, 580, 6)
                  if self.display.pixel(shot, x, y) == RETRY_BUTTON]
        self.assertTrue(button, "no retry button on the offline page")
        self.assertIsNone(shell.proc.poll(), shell.output())

    def test_persian_locale_gives_persian_title(self):
        self.run_shell(LANG="fa_IR.UTF-8", LC_ALL="")
        win_id, name, _, _ = self.display.wait_for_window("سوندرل")
        self.assertEqual(name, "سوندرل")
        self.assertIn('"سوندرل"', self.display.property(win_id, "_NET_WM_NAME"))

    def test_foreign_start_address_opens_the_panel(self):
        shell = Shell(SHELL, self.display, args=["https://elsewhere.example/x"], env={"LANG": "en_US.UTF-8"})
        self.addCleanup(shell.close)
        self.display.wait_for_window("Sundrel")
        self.display.wait_for_pixel(20, 20, OFFLINE_BACKGROUND, workdir=self.workdir)


if __name__ == "__main__":
    unittest.main()
