"""Page commands through the real shell's invoke channel, from the pages and frames that call them.

One shell runs the whole table: the main window starts on the own page, which runs its calls
(and embeds the frames, each of which runs and reports its own calls), then goes on to the next
page of the table, and so on; every page posts what each call answered to the test platform.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, DOMAIN, PlatformTestCase, main, page_address, plan_steps  # noqa: E402


OWN = f"https://{APP_HOST}"
NULL = ("ok", None)


def refused(cmd):
    return ("error", f"Command {cmd} not allowed by ACL")


def update_file(value):
    return isinstance(value, str) and value.replace("\\", "/").endswith("/vemra-update/e2e-setup.exe")


# (case, origin of its page, [(step, expected)]); see PlatformTestCase.check_result.
PAGES = [
    ("own", OWN, [
        ({"call": "vemra_app_ready"}, NULL),
        ({"call": "vemra_gate_open"}, NULL),
        ({"internal": "vemra_app_ready"}, NULL),
        ({"call": "ferlu_devtools"}, ("error", "Command ferlu_devtools not found")),
        ({"call": "core:tray|new"}, ("error", "plugin tray not found")),
        ({"call": "core:window|set_title", "args": {"title": "x"}}, refused("core:window|set_title")),
        ({"call": "core:app|name"}, ("ok", "Vemra-sundrel")),
        ({"call": "core:app|version"}, ("ok", "1.0.0")),
        ({"call": "core:app|identifier"}, ("ok", "com.vemra.desktop.sundrel")),
        ({"call": "vemra_not_a_command"}, refused("vemra_not_a_command")),
        ({"forged": "vemra_app_ready", "key": "not-the-launch-key"}, ("forged refused",)),
        ({"expect_event": "vemra://e2e-ping", "after": [
            ({"emit": "vemra://e2e-ping", "payload": {"n": 1}}, ("ok", None)),
        ]}, ("event", {"n": 1})),
    ]),
    # The capability admits every https host under the domain; the gate wants the panel's host.
    ("deep-sub", f"https://deep.sub.{DOMAIN}", [
        ({"call": "vemra_app_ready"}, ("error", "ready: not the application's own page")),
        ({"call": "vemra_gate_open"}, ("error", "gate: not the application's own page")),
    ]),
    ("bare-domain", f"https://{DOMAIN}", [({"call": "vemra_app_ready"}, refused("vemra_app_ready"))]),
    ("plain-http", f"http://{APP_HOST}", [({"call": "vemra_app_ready"}, refused("vemra_app_ready"))]),
    ("explicit-port", f"https://{APP_HOST}:8443", [
        ({"call": "vemra_app_ready"}, refused("vemra_app_ready")),
    ]),
]

# Frames inside the own page; each is judged by its own address, not by the window's.
FRAMES = [
    ("frame-elsewhere", "https://elsewhere.example", [
        ({"call": "vemra_app_ready"}, refused("vemra_app_ready")),
    ]),
    ("frame-plain-http", f"http://{APP_HOST}", [
        ({"call": "vemra_app_ready"}, refused("vemra_app_ready")),
    ]),
    ("frame-same-origin", OWN, [({"call": "vemra_app_ready"}, NULL)]),
]
# The web engine blocks an http frame inside an https page as mixed content before it loads;
# should it ever load, its calls must still be refused.
MAY_BE_BLOCKED = {"frame-plain-http"}

# A natively sent event: each update chunk makes the shell send its progress to every page.
UPDATE_PROGRESS = [
    ({"expect_event": "vemra://update-progress", "after": [
        ({"call": "vemra_update_begin", "args": {"filename": "e2e-setup.exe", "total": 4}},
         ("ok", update_file)),
        ({"call": "vemra_update_chunk", "args": {"data": "AQID"}}, ("ok", 3)),
    ]}, ("event", {"received": 3, "total": 4, "percent": 75})),
]


class InvokeChannel(PlatformTestCase):
    def setUp(self):
        super().setUp()
        for index, (case, origin, steps) in enumerate(PAGES):
            steps = plan_steps(steps)
            if case == "own":
                steps = [{"frame": page_address(o, c, "frame"), "timeout_ms": 4000} for c, o, _ in FRAMES] + steps
            following = None
            if index + 1 < len(PAGES):
                next_case, next_origin, _ = PAGES[index + 1]
                following = page_address(next_origin, next_case)
            self.platform.plans[case] = {"steps": steps, "next": following}
        for case, _, steps in FRAMES:
            self.platform.plans[case] = {"steps": plan_steps(steps), "next": None}
        self.platform.plans["update-progress"] = {"steps": plan_steps(UPDATE_PROGRESS), "next": None}

    def require_channel(self, report):
        self.assertTrue(report.get("shell"), "the own page has no window.__SHELL__")

    def test_commands_from_pages_and_frames(self):
        self.start_shell(page_address(OWN, "own"))
        self.require_channel(self.wait_case("own"))
        cases = [(case, page_address(origin, case, "frame"), steps) for case, origin, steps in FRAMES]
        cases += [(case, page_address(origin, case), steps) for case, origin, steps in PAGES]
        for case, href, steps in cases:
            if case in MAY_BE_BLOCKED and not self.platform.requested(APP_HOST, "/e2e/frame.html", "http"):
                continue
            report = self.wait_case(case)
            with self.subTest(case=case):
                self.assertNotIn("failure", report)
                self.assertEqual(report["href"], href)
                # The main window's init script is for the main frame only.
                in_frame = case in {frame_case for frame_case, _, _ in FRAMES}
                self.assertEqual(report["top"], not in_frame)
                self.assertEqual(report["panelUrl"] is None, in_frame, report)
            self.check_steps(case, steps, report.get("results", []), may_be_blocked=MAY_BE_BLOCKED)

    def test_update_progress_reaches_the_page(self):
        self.start_shell(page_address(OWN, "update-progress"))
        report = self.wait_case("update-progress")
        self.require_channel(report)
        self.check_steps("update-progress", UPDATE_PROGRESS, report.get("results", []))


if __name__ == "__main__":
    main()
