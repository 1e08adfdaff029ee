"""The Debian package: built from the install rules, checked by lintian, unpacked into a scratch
root (never the machine's package database), its files checked, and its program started under
Xvfb."""
import gzip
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
MAINTAINER = os.environ["VEMRA_PACKAGE_MAINTAINER"]
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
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

    def doc(self, name):
        return os.path.join(self.root, "usr", "share", "doc", "vemra-sundrel", name)

    def test_lintian_finds_no_error_or_warning(self):
        lintian = shutil.which("lintian")
        self.assertIsNotNone(lintian, "lintian is missing: tools/install-deps.sh installs it")
        run = subprocess.run([lintian, "--fail-on", "error,warning", self.deb], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, f"lintian:\n{run.stdout}{run.stderr}")
        self.assertEqual([line for line in run.stdout.splitlines() if line[:2] in ("E:", "W:")], [])

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "vemra-sundrel")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), ARCH)
        self.assertEqual(self.field("Maintainer"), MAINTAINER)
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

    def test_no_maintainer_scripts(self):
        # The module and the extension are private: nothing to tell the dynamic linker about.
        control = os.path.join(self.workdir, "control")
        subprocess.run(["dpkg-deb", "-e", self.deb, control], check=True)
        self.assertEqual(sorted(os.listdir(control)), ["control", "md5sums"])

    def test_copyright_carries_the_tree_licence(self):
        with open(self.doc("copyright"), encoding="utf-8") as f:
            copyright_file = f.read()
        with open(os.path.join(SOURCE_DIR, "LICENSE"), encoding="utf-8") as f:
            licence = f.read().strip()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn(f"Upstream-Contact: {MAINTAINER}\n", copyright_file)
        # Within a field, a paragraph break is a line holding a lone dot.
        body = copyright_file.split("\nLicense: proprietary\n", 1)[1]
        lines = [line[1:] for line in body.rstrip("\n").split("\n")]
        self.assertEqual("\n".join("" if line == "." else line for line in lines), licence)

    def test_changelog_names_this_version(self):
        with gzip.open(self.doc("changelog.gz"), "rt", encoding="utf-8") as f:
            entry = f.read()
        self.assertTrue(entry.startswith(f"vemra-sundrel ({VERSION}) "), entry)
        self.assertIn(f"\n -- {MAINTAINER}  ", entry)

    def test_manual_page_tells_the_command_line(self):
        manual = os.path.join(self.root, "usr", "share", "man", "man1", "vemra-sundrel.1.gz")
        run = subprocess.run(["man", "--warnings", "-l", manual], capture_output=True, text=True,
                             env={**os.environ, "MANWIDTH": "100", "LC_ALL": "C.UTF-8"})
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        for text in ("--vemra-signin-state", "--vemra-signout", "VEMRA_SHARED_SIGNIN", "VEMRA_SIGNIN_DIR",
                     "shared sign-in: signed in", "shared sign-in: signed out",
                     "shared sign-in: signed out (record removed)", "shared sign-in: signed out (no record)",
                     "shared sign-in: sign-out failed (busy)", "shared sign-in: sign-out failed (no-vault)"):
            self.assertIn(text, run.stdout)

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
