#!/usr/bin/env python3
"""Installed programs, launching one, and the remote-desktop commands, through the real shell.

The list comes from a fixture of desktop entries (a system root before the machine's own, and the
user's root); launches reach a stand-in desktop opener on the shell's PATH that records them.
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, PlatformTestCase, main, page_address, plan_steps  # noqa: E402

OWN = f"https://{APP_HOST}"
NULL = ("ok", None)
NOT_RD = ("error", "not the remote-desktop app")

# One line per start: its arguments, separated by spaces.
OPENER = """#!/bin/sh
echo "$*" >> "$VEMRA_E2E_OPENED"
"""


def entry(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "w") as f:
        f.write("[Desktop Entry]\nType=Application\n" + text)


def app(key, name, version="", location="", icon=""):
    return {"key": key, "name": name, "version": version, "location": location, "icon": icon}


class Programs(PlatformTestCase):
    def setUp(self):
        super().setUp()
        # No part of these paths names the maker but the folders that should.
        self.work = tempfile.mkdtemp(prefix="programs-e2e-")
        self.addCleanup(shutil.rmtree, self.work, True)
        system = os.path.join(self.work, "system", "applications")
        user = os.path.join(self.work, "user", "applications")
        entry(system, "vemra-tool.desktop", "Name=Vemra Tool\nExec=/opt/vemra-tool/tool %U\nIcon=vemra-tool\n"
                                            "X-AppImage-Version=2.0.1\n")
        entry(system, "other.desktop", "Name=Other\nExec=/usr/bin/other\n")
        entry(system, "fa.desktop", "Name=دستیار ومرا\nPath=/srv/fa\n")
        entry(system, "vemra-gone.desktop", "Name=Gone\nHidden=true\n")
        entry(user, "vemra-mine.desktop", "Name=Mine\nExec=/home/u/Apps/Vemra.AppImage\n")
        self.expected_system = [app("fa.desktop", "دستیار ومرا", location="/srv/fa"),
                                app("vemra-tool.desktop", "Vemra Tool", "2.0.1", "/opt/vemra-tool", "vemra-tool")]
        self.expected_user = [app("vemra-mine.desktop", "Mine", location="/home/u/Apps")]

        self.tool_folder = os.path.join(self.work, "apps", "Vemra Tool")
        os.makedirs(self.tool_folder)
        for name in ("unins000.exe", "Tool.exe", "app.exe"):
            open(os.path.join(self.tool_folder, name), "w").close()
        # A relative path that begins with "-", in the shell's own folder.
        os.makedirs(os.path.join(self.work, "-vemra"))
        open(os.path.join(self.work, "-vemra", "notes.txt"), "w").close()
        only_uninstaller = os.path.join(self.work, "apps", "Vemra Old")
        os.makedirs(only_uninstaller)
        open(os.path.join(only_uninstaller, "uninstall.exe"), "w").close()

        self.bin = os.path.join(self.work, "bin")
        os.makedirs(self.bin)
        with open(os.path.join(self.bin, "xdg-open"), "w") as f:
            f.write(OPENER)
        os.chmod(os.path.join(self.bin, "xdg-open"), 0o755)
        self.opened = os.path.join(self.work, "opened")
        self.env = {
            "PATH": self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_DATA_DIRS": os.path.join(self.work, "system") + ":/usr/local/share:/usr/share",
            "XDG_DATA_HOME": os.path.join(self.work, "user"),
            "VEMRA_E2E_OPENED": self.opened,
        }

        def listed(value):
            n, m = len(self.expected_system), len(self.expected_user)
            # The machine's own roots come between the fixture's; they hold none of the maker's
            # programs here, but whatever they hold stands between.
            return (isinstance(value, list) and value[:n] == self.expected_system
                    and value[len(value) - m:] == self.expected_user)

        self.steps = [
            ({"call": "vemra_sibrel_installed"}, ("ok", listed)),
            ({"call": "vemra_sibrel_launch", "args": {"path": '"' + self.tool_folder + '"'}}, NULL),
            ({"call": "vemra_sibrel_launch", "args": {"path": self.work}}, ("error", "not a Vemra program")),
            ({"call": "vemra_sibrel_launch", "args": {"path": ""}}, ("error", "not a Vemra program")),
            ({"call": "vemra_sibrel_launch", "args": {"path": os.path.join(self.work, "vemra", "x.exe")}},
             ("error", "not installed")),
            # The name test would pass on the text after the NUL, the disk read only what is
            # before it: an existing program outside the maker's folders.
            ({"call": "vemra_sibrel_launch", "args": {"path": os.path.join(self.bin, "xdg-open") + "\0vemra"}},
             ("error", "not installed")),
            # Handed on as "./-vemra/notes.txt", never as an option of the opener.
            ({"call": "vemra_sibrel_launch", "args": {"path": "-vemra/notes.txt"}}, NULL),
            ({"call": "vemra_sibrel_launch", "args": {"path": only_uninstaller}},
             ("error", "no program in this folder")),
            ({"call": "vemra_sibrel_launch"},
             ("error", "command vemra_sibrel_launch is missing the argument `path`")),
            ({"call": "vemra_rd_info"}, NOT_RD),
            ({"call": "vemra_rd_start"}, NOT_RD),
            ({"call": "vemra_rd_new_password"}, NOT_RD),
            ({"call": "vemra_rd_set_password", "args": {"password": "short"}}, NOT_RD),
            ({"call": "vemra_rd_set_password"},
             ("error", "command vemra_rd_set_password is missing the argument `password`")),
        ]
        self.platform.plans["programs"] = {"steps": plan_steps(self.steps), "next": None}

    def test_list_launch_and_refusals(self):
        self.start_shell(page_address(OWN, "programs"), cwd=self.work, **self.env)
        report = self.wait_case("programs", timeout=30)
        self.assertTrue(report.get("shell"), "the own page has no window.__SHELL__")
        self.check_steps("programs", self.steps, report.get("results", []))
        # The launches answered null started Tool.exe (not the uninstaller or app.exe) and the
        # notes in the shell's folder; nothing else reached the opener.
        expected = sorted([os.path.join(self.tool_folder, "Tool.exe"), "./-vemra/notes.txt"])
        deadline = time.monotonic() + 10
        seen = []
        while time.monotonic() < deadline:
            if os.path.exists(self.opened):
                with open(self.opened) as f:
                    seen = sorted(f.read().splitlines())
                if len(seen) >= len(expected):
                    break
            time.sleep(0.05)
        time.sleep(0.5)
        with open(self.opened) as f:
            self.assertEqual(sorted(f.read().splitlines()), expected)


if __name__ == "__main__":
    main()
