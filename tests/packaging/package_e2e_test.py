"""The Debian package: built from the install rules, unpacked into a scratch root (never the
machine's package database), its files checked, and its program started under Xvfb."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from harness import Display, Shell  # noqa: E402

BUILD_DIR = os.environ["VEMRA_BUILD_DIR"]
IDENTIFIER = os.environ["VEMRA_APP_IDENTIFIER"]
VERSION = os.environ["VEMRA_VERSION"]
ARCH = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workdir = tempfile.mkdtemp(prefix="vemra-package-")
        subprocess.run([os.environ["VEMRA_CPACK"], "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                        "-B", cls.workdir], check=True, capture_output=True)
        cls.deb = os.path.join(cls.workdir, f"vemra-sundrel_{VERSION}_{ARCH}.deb")
        cls.root = os.path.join(cls.workdir, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.workdir, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "vemra-sundrel")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), ARCH)
        self.assertEqual(self.field("Recommends"), "gnome-keyring | kwalletmanager, speech-dispatcher")
        # Computed from the program's shared libraries, not written by hand.
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6"):
            self.assertIn(library, depends)

    def test_files(self):
        share = os.path.join(self.root, "usr", "share")
        expected = [
            "usr/bin/vemra-sundrel",
            "usr/lib/vemra-sundrel/vemra-sundrel-shell.so",
            "usr/lib/vemra-sundrel/web-extension/libvemra-web-extension.so",
            f"usr/share/applications/{IDENTIFIER}.desktop",
            f"usr/share/metainfo/{IDENTIFIER}.metainfo.xml",
        ] + [f"usr/share/icons/hicolor/{side}x{side}/apps/{IDENTIFIER}.png" for side in (32, 128, 256, 512)]
        for path in expected:
            self.assertTrue(os.path.isfile(os.path.join(self.root, path)), path)
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/vemra-sundrel"), os.X_OK))
        subprocess.run(["desktop-file-validate", os.path.join(share, "applications", f"{IDENTIFIER}.desktop")],
                       check=True)
        subprocess.run(["appstreamcli", "validate", "--no-net",
                        os.path.join(share, "metainfo", f"{IDENTIFIER}.metainfo.xml")], check=True,
                       stdout=subprocess.DEVNULL)

    def test_program_from_the_package_opens_its_window(self):
        display = Display()
        self.addCleanup(display.close)
        shell = Shell(os.path.join(self.root, "usr", "bin", "vemra-sundrel"), display,
                      env={"LANG": "en_US.UTF-8", "LC_ALL": ""})
        self.addCleanup(shell.close)
        try:
            _, _, width, height = display.wait_for_window("Sundrel", timeout=60)
        except AssertionError as error:
            raise AssertionError(f"{error}\nshell output:\n{shell.output()}") from None
        self.assertEqual((width, height), (1280, 800))
        self.assertIsNone(shell.proc.poll(), shell.output())


if __name__ == "__main__":
    unittest.main()
