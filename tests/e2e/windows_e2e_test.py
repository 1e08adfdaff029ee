"""The window commands in real windows: further windows opened by the page, the calling window
changed under a window manager, and a second copy of the shell started on a panel address.

Pages run their calls through pages/e2e/calls.html; what a window looks like is read from the
X server (xwininfo, xprop) and polled until it holds, since the window manager answers late.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, DOMAIN, PANEL_URL, PlatformTestCase, main, page_address, plan_steps  # noqa: E402

OWN = f"https://{APP_HOST}"
HELLO = OWN + "/e2e/hello.html"
MAIN_TITLE = "Sundrel"
DEFAULT_TITLE = "ومرا"
NULL = ("ok", None)
UNKNOWN_OP = ("error", "vemra_window_ctl: unknown op")
NOT_OWN_GATE = ("error", "gate: not the application's own page")
NOT_OWN_READY = ("error", "ready: not the application's own page")
FOREIGN = ("error", "vemra_open_window: foreign host refused")
SCREEN = (1600, 1000)  # the test display's size
MAXIMISED = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
FULLSCREEN = ("_NET_WM_STATE_FULLSCREEN",)


def refused(cmd):
    return ("error", f"Command {cmd} not allowed by ACL")


def ctl(op, **size):
    return {"call": "vemra_window_ctl", "args": dict(op=op, **size)}


def open_window(url, **args):
    return {"call": "vemra_open_window", "args": dict(url=url, **args)}


def all_windows(labels):
    return ({"call": "core:window|get_all_windows"}, ("ok", labels))


def poll(read, holds, describe, timeout=15):
    """The first value of read() for which holds(value), read every 0.1 s for up to `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        seen = read()
        if holds(seen):
            return seen
        if time.monotonic() > deadline:
            raise AssertionError(f"{describe}: not within {timeout} s (last seen: {seen!r})")
        time.sleep(0.1)


class WindowTestCase(PlatformTestCase):
    """Plans, X-server readings and process listings shared by the window tests."""

    def plan(self, case, steps, then=None, next=None):
        """The page of `case` runs `steps`, then waits for case `then` or goes to address `next`."""
        plan = {"steps": plan_steps(steps), "next": next}
        if then:
            plan["then"] = then
        self.platform.plans[case] = plan

    def start_on(self, case, steps, then=None):
        self.plan(case, steps, then)
        return self.start_shell(page_address(OWN, case))

    def check_case(self, case, steps, timeout=20):
        report = self.wait_case(case, timeout=timeout)
        self.assertNotIn("failure", report)
        self.check_steps(case, steps, report.get("results", []))
        return report

    def run_next(self, case, steps, then=None):
        """Lets the waiting page go on with `case` and checks what its calls answered."""
        self.plan(case, steps, then)
        return self.check_case(case, steps)

    def x(self, *argv):
        return subprocess.run(argv, env=self.display.env(), capture_output=True, text=True).stdout

    def named(self, name):
        return [window for window in self.display.windows() if window[1] == name]

    def window_id(self, name):
        window = self.display.wait_for_window(name)
        return window[0]

    def geometry(self, win_id):
        """(x, y, width, height) of a window's own area on the screen, frame left out."""
        out = self.x("xwininfo", "-id", win_id)
        values = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            found = re.search(rf"{key}:\s+(-?\d+)", out)
            if not found:
                return None
            values[key] = int(found.group(1))
        return tuple(values.values())

    def atoms(self, win_id, prop):
        """The atom names of an ATOM property, empty when it is not set."""
        out = self.display.property(win_id, prop)
        return set() if "=" not in out else {a.strip() for a in out.split("=", 1)[1].split(",") if a.strip()}

    def cardinals(self, win_id, prop, root=False):
        out = self.x("xprop", "-root", prop) if root else self.display.property(win_id, prop)
        if "=" not in out:
            return None
        return tuple(int(v) for v in out.split("=", 1)[1].split(","))

    def frame_extents(self, win_id):
        """(left, right, top, bottom) of the window manager's frame, or None."""
        return self.cardinals(win_id, "_NET_FRAME_EXTENTS")

    def motif_decorations(self, win_id):
        """The decorations field of _MOTIF_WM_HINTS, or None when the hints are not set."""
        out = self.x("xprop", "-id", win_id, "-notype", "_MOTIF_WM_HINTS")
        if "=" not in out:
            return None
        return int(out.split("=", 1)[1].split(",")[2], 0)

    def active_window(self):
        out = self.x("xprop", "-root", "_NET_ACTIVE_WINDOW")
        found = re.search(r"0x[0-9a-f]+", out)
        return int(found.group(0), 16) if found else None

    def work_area(self):
        area = self.cardinals(None, "_NET_WORKAREA", root=True)
        return area[:4] if area else (0, 0, *SCREEN)

    def wait_state(self, win_id, describe, want=(), lose=()):
        """Waits until the window's _NET_WM_STATE holds every atom of `want` and none of `lose`."""
        return poll(lambda: self.atoms(win_id, "_NET_WM_STATE"),
                    lambda state: set(want) <= state and not (set(lose) & state),
                    f"{describe}: _NET_WM_STATE with {want} and without {lose}")

    def wait_size(self, win_id, width, height, describe):
        return poll(lambda: self.geometry(win_id), lambda g: g is not None and g[2:] == (width, height),
                    f"{describe}: inner size {width} x {height}")

    def wait_centred(self, win_id, width, height, describe):
        """Waits for the inner size and for the window to sit in the middle of the work area.

        The window is moved by its frame's corner, so its own area lies off the middle by at
        most the frame's widest side."""
        def centred(seen):
            geometry, extents, (ax, ay, aw, ah) = seen
            if not geometry or geometry[2:] != (width, height):
                return False
            x, y, w, h = geometry
            slack = max(extents or (0,)) + 2
            return abs(x + w / 2 - (ax + aw / 2)) <= slack and abs(y + h / 2 - (ay + ah / 2)) <= slack
        return poll(lambda: (self.geometry(win_id), self.frame_extents(win_id), self.work_area()), centred,
                    f"{describe}: {width} x {height} in the middle of the work area (geometry, frame, area)")

    def shell_processes(self):
        """The pids of the running shell processes in this test's namespace."""
        binary = os.path.realpath(os.environ["VEMRA_SHELL_BINARY"])
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.readlink(f"/proc/{entry}/exe") == binary:
                    found.append(int(entry))
            except OSError:
                continue
        return sorted(found)

    def requested_query(self, path, query):
        return any(r["path"] == path and r["query"] == query for r in self.platform.requests)


class OpenedWindows(WindowTestCase):
    def test_battle_window_opens_and_its_page_may_call_commands(self):
        battle = page_address(OWN, "battle")
        main_steps = [
            (open_window(battle, label="vemra-battle-1", width=200, height=200), NULL),
            all_windows(["main", "vemra-battle-1"]),
        ]
        battle_steps = [
            ({"call": "core:app|name"}, ("ok", "Vemra-sundrel")),
            ({"call": "core:window|title"}, ("ok", DEFAULT_TITLE)),
            (ctl("front"), NULL),
            # Its label admits it to the commands, but the own-page gate wants the main window.
            ({"call": "vemra_app_ready"}, NOT_OWN_READY),
            ({"call": "vemra_gate_open"}, NOT_OWN_GATE),
            ({"call": "vemra_gate_show"}, NOT_OWN_GATE),
        ]
        self.plan("battle", battle_steps, next=HELLO + "?after-battle")
        self.start_on("main", main_steps)
        self.check_case("main", main_steps)
        report = self.check_case("battle", battle_steps)
        self.assertEqual(report["href"], battle)
        self.assertTrue(report["top"])
        # The opened window's global is the panel address, not the address it shows.
        self.assertEqual(report["panelUrl"], PANEL_URL)
        # ... on every page it loads.
        moved_on = self.wait_report("hello")
        self.assertEqual(moved_on["href"], HELLO + "?after-battle")
        self.assertEqual(moved_on["panelUrl"], PANEL_URL)
        # 200 x 200 is below the opened window's bounds of 480 x 360.
        self.wait_size(self.window_id(DEFAULT_TITLE), 480, 360, "the battle window")
        self.assertEqual(len(self.named(DEFAULT_TITLE)), 1, self.display.windows())

    def test_opened_window_sizes_and_titles(self):
        # (label, width, height, title, inner size); no window manager, so nothing trims them.
        table = [
            ("vemra-battle-default", None, None, "Default size", (1280, 800)),
            ("vemra-battle-wide", 99999, 500, "Wide", (7680, 500)),
            ("vemra-battle-tall", 700, 99999, "Tall", (700, 4320)),
            ("vemra-battle-exact", 640, 480, None, (640, 480)),
        ]
        steps = []
        for label, width, height, title, _ in table:
            args = {"label": label}
            args.update({k: v for k, v in (("width", width), ("height", height), ("title", title)) if v is not None})
            steps.append((open_window(f"{HELLO}?{label}", **args), NULL))
        # A given empty title stays empty.
        steps.append((open_window(f"{HELLO}?untitled", label="vemra-battle-untitled", title=""), NULL))
        steps.append(({"call": "core:window|title", "args": {"label": "vemra-battle-untitled"}}, ("ok", "")))
        steps.append(({"call": "core:window|title", "args": {"label": "vemra-battle-exact"}}, ("ok", DEFAULT_TITLE)))
        self.start_on("sizes", steps)
        self.check_case("sizes", steps)
        for label, _, _, title, (width, height) in table:
            with self.subTest(label=label):
                self.wait_size(self.window_id(title or DEFAULT_TITLE), width, height, label)

    def test_window_without_label_is_refused_every_call(self):
        game = page_address(OWN, "game")
        cleaned = page_address(OWN, "cleaned")
        main_steps = [
            (open_window(game), NULL),
            # Blanks, marks and letters outside A-Z drop out, leaving a battle label.
            (open_window(cleaned, label=" vemra-battle-é x!9", title="Cleaned"), NULL),
            all_windows(["main", "vemra-game", "vemra-battle-x9"]),
        ]
        game_steps = [({"call": cmd, "args": args}, refused(cmd)) for cmd, args in (
            ("core:app|name", {}),
            ("core:window|title", {}),
            ("vemra_window_ctl", {"op": "front"}),
            ("vemra_open_window", {"url": HELLO}),
            ("tts_speak", {"text": "salam"}),
            ("vemra_app_ready", {}),
        )]
        cleaned_steps = [({"call": "core:app|name"}, ("ok", "Vemra-sundrel"))]
        self.plan("game", game_steps)
        self.plan("cleaned", cleaned_steps)
        self.start_on("labels", main_steps)
        self.check_case("labels", main_steps)
        report = self.check_case("game", game_steps)
        # The page API and the global are there; the calls are refused all the same.
        self.assertTrue(report["shell"])
        self.assertEqual(report["panelUrl"], PANEL_URL)
        self.check_case("cleaned", cleaned_steps)
        self.window_id(DEFAULT_TITLE)

    def test_same_label_twice_gives_one_window(self):
        first = page_address(OWN, "first")
        second = page_address(OWN, "second")
        after = page_address(OWN, "after")
        main_steps = [
            (open_window(first, label="vemra-battle-twice", title="Twice"), NULL),
            (open_window(second, label="vemra-battle-twice", title="Twice again", width=900, height=700), NULL),
            # Opened after the second call: once its page has reported, a load of the second
            # address would have reached the server too.
            (open_window(after, label="vemra-battle-after", title="After"), NULL),
            all_windows(["main", "vemra-battle-twice", "vemra-battle-after"]),
        ]
        page_steps = [({"call": "core:app|name"}, ("ok", "Vemra-sundrel"))]
        for case in ("first", "second", "after"):
            self.plan(case, page_steps)
        self.start_on("twice", main_steps)
        self.check_case("twice", main_steps)
        report = self.check_case("first", page_steps)
        self.assertEqual(report["href"], first)
        self.check_case("after", page_steps)
        self.assertFalse(self.requested_query("/e2e/calls.html", "case=second"), self.platform.requests)
        self.assertEqual(len(self.named("Twice")), 1, self.display.windows())
        self.assertEqual(self.named("Twice again"), [])
        # The window keeps the size it was opened with.
        self.wait_size(self.window_id("Twice"), 1280, 800, "the twice-opened window")

    def test_same_label_at_once_gives_one_window(self):
        # Calls that the page does not wait for run side by side in the shell.
        opens = [open_window(f"{HELLO}?race-{n}", label="vemra-battle-race", title=f"Race {n}") for n in range(4)]
        self.start_on("race", [({"together": opens}, None), all_windows(["main", "vemra-battle-race"])])
        results = self.wait_case("race")["results"]
        for result in results[0]["together"]:
            self.check_result(result, NULL)
        self.check_result(results[1], ("ok", ["main", "vemra-battle-race"]))
        self.wait_report("hello")
        racing = [window for window in self.display.windows() if window[1].startswith("Race ")]
        self.assertEqual(len(racing), 1, self.display.windows())

    def test_addresses_off_the_panel_host_open_nothing(self):
        steps = [
            (open_window(f"http://{APP_HOST}/e2e/hello.html", label="vemra-battle-a"), FOREIGN),
            (open_window("https://elsewhere.example/e2e/hello.html", label="vemra-battle-b"), FOREIGN),
            (open_window(f"https://other.{DOMAIN}/e2e/hello.html", label="vemra-battle-c"), FOREIGN),
            (open_window(f"https://{DOMAIN}/e2e/hello.html", label="vemra-battle-d"), FOREIGN),
            (open_window("not an address", label="vemra-battle-e"), ("error", "vemra_open_window: bad address")),
            all_windows(["main"]),
            # The port is free: only scheme and host are checked.
            (open_window(f"https://{APP_HOST}:8443/e2e/hello.html", label="vemra-battle-port", title="Port"), NULL),
        ]
        self.start_on("foreign", steps)
        self.check_case("foreign", steps)
        hello = self.wait_report("hello")
        self.assertEqual(hello["_from"]["port"], 8443)
        self.window_id("Port")
        for host in ("elsewhere.example", f"other.{DOMAIN}", DOMAIN):
            self.assertFalse(self.platform.requested(host, "/e2e/hello.html"), host)
        self.assertFalse(self.platform.requested(APP_HOST, "/e2e/hello.html", "http"))

    def test_opened_window_closes_itself(self):
        main_steps = [(open_window(page_address(OWN, "closing"), label="vemra-battle-closing", title="Closing"), NULL)]
        self.plan("closing", [({"call": "core:app|name"}, ("ok", "Vemra-sundrel"))], then="closing-now")
        self.start_on("opener", main_steps, then="opener-after")
        self.check_case("opener", main_steps)
        self.wait_case("closing")
        win_id = self.window_id("Closing")
        # The page goes with its window, so the close call's answer is not waited for.
        self.plan("closing-now", [(ctl("close"), NULL)])
        poll(lambda: self.named("Closing"), lambda found: not found, "the closed window leaves the screen")
        self.assertIsNone(self.geometry(win_id))
        self.run_next("opener-after", [all_windows(["main"]), ({"call": "core:app|name"}, ("ok", "Vemra-sundrel"))])
        self.assertIsNone(self.shells[0].proc.poll())


class MainWindowControl(WindowTestCase):
    window_manager = True

    def start_maximised(self, then):
        """The shell on the own page, once the window manager shows its main window maximised."""
        self.start_on("start", [], then=then)
        self.check_case("start", [])
        main_id = self.window_id(MAIN_TITLE)
        self.wait_state(main_id, "the main window at start", want=MAXIMISED)
        return main_id

    def test_size_leaves_maximised_and_centres(self):
        main_id = self.start_maximised(then="small")
        # (case, size arguments, inner size), one after the other, the first from maximised;
        # the main window keeps its minimum of 480 x 360.
        table = [
            ("small", {"width": 100, "height": 100}, (480, 360)),
            ("default", {}, (1280, 800)),
            ("asked", {"width": 1000.4, "height": 700}, (1000, 700)),
        ]
        for index, (case, size, (width, height)) in enumerate(table):
            following = table[index + 1][0] if index + 1 < len(table) else "maximize"
            with self.subTest(case=case):
                self.run_next(case, [(ctl("size", **size), NULL)], then=following)
                self.wait_state(main_id, case, lose=MAXIMISED)
                self.wait_centred(main_id, width, height, case)
        self.run_next("maximize", [(ctl("maximize"), NULL)], then="size-again")
        self.wait_state(main_id, "maximize", want=MAXIMISED)
        poll(lambda: self.geometry(main_id), lambda g: g is not None and g[2] == self.work_area()[2],
             "the maximised window spans the work area")
        self.run_next("size-again", [(ctl("size", width=900, height=600), NULL)])
        self.wait_state(main_id, "size after maximize", lose=MAXIMISED)
        self.wait_centred(main_id, 900, 600, "size after maximize")

    def test_fullscreen_then_size(self):
        main_id = self.start_maximised(then="fullscreen")
        self.run_next("fullscreen", [(ctl("fullscreen"), NULL)], then="size")
        self.wait_state(main_id, "fullscreen", want=FULLSCREEN)
        poll(lambda: self.geometry(main_id), lambda g: g == (0, 0, *SCREEN), "the full-screen window fills the screen")
        self.run_next("size", [(ctl("size", width=900, height=600), NULL)])
        self.wait_state(main_id, "size after fullscreen", lose=FULLSCREEN + MAXIMISED)
        self.wait_centred(main_id, 900, 600, "size after fullscreen")

    def test_frame_off_and_on_and_unknown_ops(self):
        main_id = self.start_maximised(then="frameless")
        self.run_next("frameless", [(ctl("frameless"), NULL)], then="framed")
        poll(lambda: self.motif_decorations(main_id), lambda d: d == 0, "frameless: no decorations in _MOTIF_WM_HINTS")
        poll(lambda: self.frame_extents(main_id), lambda e: e == (0, 0, 0, 0), "frameless: no frame")
        self.run_next("framed", [(ctl("framed"), NULL)], then="unknown")
        poll(lambda: self.frame_extents(main_id), lambda e: e is not None and e[2] > 0, "framed: a title bar again")
        self.assertNotEqual(self.motif_decorations(main_id), 0)
        state = self.atoms(main_id, "_NET_WM_STATE")
        geometry = self.geometry(main_id)
        # Exact and case-sensitive; width and height make no op of their own.
        unknown = [(ctl(op, width=500, height=400), UNKNOWN_OP) for op in ("Size", "minimize", "", "FULLSCREEN", "size ")]
        self.run_next("unknown", unknown)
        self.assertEqual(self.atoms(main_id, "_NET_WM_STATE"), state)
        self.assertEqual(self.geometry(main_id), geometry)

    def test_front_gives_focus_and_close_closes_only_the_caller(self):
        main_id = int(self.start_maximised(then="open"), 16)
        self.plan("battle", [({"call": "core:app|name"}, ("ok", "Vemra-sundrel"))], then="battle-size")
        self.run_next("open", [(open_window(page_address(OWN, "battle"), label="vemra-battle-front", title="Front"), NULL)],
                      then="front")
        self.wait_case("battle")
        battle_id = self.window_id("Front")
        poll(self.active_window, lambda active: active == int(battle_id, 16), "the opened window takes the focus")
        self.run_next("front", [(ctl("front"), NULL)], then="close")
        poll(self.active_window, lambda active: active == main_id, "front gives the main window the focus")
        # The opened window has no minimum size: 100 x 100 is held at the lower bounds only.
        self.run_next("battle-size", [(ctl("size", width=100, height=100), NULL)])
        self.wait_centred(battle_id, 320, 240, "the opened window's size")
        self.plan("close", [(ctl("close"), NULL)])
        poll(lambda: self.named(MAIN_TITLE), lambda found: not found, "the main window closes")
        # The opened window keeps the shell running.
        self.assertEqual(len(self.named("Front")), 1, self.display.windows())
        self.assertIsNone(self.shells[0].proc.poll(), self.shells[0].output())


class OpenAppWindow(WindowTestCase):
    def stop_other_copies(self, known):
        for pid in self.shell_processes():
            if pid not in known:
                try:
                    os.kill(pid, 15)
                except ProcessLookupError:
                    pass

    def test_second_copy_of_the_shell_opens_the_address(self):
        refusals = [
            ({"call": "vemra_open_app_window", "args": {"url": "https://elsewhere.example/"}},
             ("error", "foreign host refused")),
            ({"call": "vemra_open_app_window", "args": {"url": f"http://{APP_HOST}/e2e/hello.html"}},
             ("error", "foreign host refused")),
            ({"call": "vemra_open_app_window", "args": {"url": f"https://other.{DOMAIN}/e2e/hello.html"}},
             ("error", "foreign host refused")),
            ({"call": "vemra_open_app_window", "args": {"url": "not an address"}}, ("error", "bad address")),
        ]
        self.plan("refusals", refusals, then="second-copy")
        first = self.start_shell(page_address(OWN, "refusals"), VEMRA_E2E_MARK="inherited")
        self.check_case("refusals", refusals)
        self.assertEqual(self.shell_processes(), [first.proc.pid])
        self.addCleanup(self.stop_other_copies, [first.proc.pid])

        address = page_address(OWN, "copy") + "&from=second"
        # Handed on in the parser's serialized form: scheme and host in lower case, port 443 dropped.
        asked = address.replace(f"https://{APP_HOST}/", f"HTTPS://{APP_HOST.upper()}:443/")
        copy_steps = [({"call": "vemra_app_ready"}, NULL), all_windows(["main"])]
        self.plan("copy", copy_steps)
        self.run_next("second-copy", [({"call": "vemra_open_app_window", "args": {"url": asked}}, NULL),
                                      all_windows(["main"])])
        report = self.check_case("copy", copy_steps, timeout=30)
        # The new copy's main window shows exactly that address, as its start address.
        self.assertEqual(report["href"], address)
        self.assertEqual(report["panelUrl"], address)
        self.assertTrue(self.requested_query("/e2e/calls.html", "case=copy&from=second"))
        pids = self.shell_processes()
        self.assertEqual(len(pids), 2, pids)
        other = [pid for pid in pids if pid != first.proc.pid][0]
        with open(f"/proc/{other}/cmdline", "rb") as cmdline:
            self.assertEqual(cmdline.read().split(b"\0")[1:-1], [address.encode()])
        # Environment and working folder are the first copy's.
        with open(f"/proc/{other}/environ", "rb") as environ:
            self.assertIn(b"VEMRA_E2E_MARK=inherited", environ.read().split(b"\0"))
        self.assertEqual(os.readlink(f"/proc/{other}/cwd"), os.readlink(f"/proc/{first.proc.pid}/cwd"))
        poll(lambda: self.named(MAIN_TITLE), lambda found: len(found) == 2, "two main windows")


if __name__ == "__main__":
    main()
