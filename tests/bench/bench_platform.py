"""What the shell benchmarks share: the local platform, one X server, and the two programs.

Each benchmark runs the real shell and the yardstick program (minimal_webkit_window: one WebKit
view, one bare echo handler) against the end-to-end test platform inside its private namespaces
(tests/e2e/namespace.sh; a script re-runs itself there), one program at a time, and prints what
it measured next to the goal. Nothing here asserts a time.
"""
import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import platform_server  # noqa: E402
from harness import Display, Shell  # noqa: E402

PANEL_URL = "https://app.vemra.test/app/sundrel?standalone=1&sv=1.0.0.10"
OWN = "https://app.vemra.test"
DEFAULT_BUILD = os.path.join(ROOT, "build", "bench")


def arguments(description, **extra):
    """The command line every benchmark takes, plus its own integer options (name=default)."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--shell", default=os.environ.get("VEMRA_SHELL_BINARY")
                        or os.path.join(DEFAULT_BUILD, "src", "shell", "vemra-sundrel"))
    parser.add_argument("--minimal", default=os.environ.get("VEMRA_MINIMAL_WINDOW")
                        or os.path.join(DEFAULT_BUILD, "tests", "bench", "minimal_webkit_window"))
    parser.add_argument("--carrier", default=os.path.join(DEFAULT_BUILD, "tests", "bench", "carrier"),
                        help="the folder of the yardstick's byte carrier extension")
    for name, default in extra.items():
        parser.add_argument("--" + name.replace("_", "-"), type=int, default=default)
    args = parser.parse_args()
    for program in (args.shell, args.minimal):
        if not os.access(program, os.X_OK):
            parser.error(f"{program} is not an executable program (build it first)")
    return args


class BenchPlatform(platform_server.Platform):
    """The test platform, with the start-up page at the panel address and every report stamped
    with the monotonic time at which it arrived."""

    def page_file(self, path):
        if path == "/app/sundrel":
            path = "/bench/startup.html"
        return super().page_file(path)

    def add_report(self, report):
        report["_received"] = time.monotonic()
        super().add_report(report)


class Program:
    """One run of a program under test, with the times of its spawn."""

    def __init__(self, binary, display, args):
        env = {name: "" for name in platform_server._PROXY_VARIABLES}
        env["LANG"] = "en_US.UTF-8"
        # Taken just before the private home is made and the process spawned; that costs both
        # programs the same fraction of a millisecond.
        self.spawned = time.monotonic()
        self.spawned_epoch_ms = time.time() * 1000
        self.shell = Shell(binary, display, args=args, env=env)

    @property
    def pid(self):
        return self.shell.proc.pid

    def peak_rss_kib(self):
        """VmHWM of the process itself (not its web processes), in KiB."""
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError(f"no VmHWM for process {self.pid}")

    def close(self):
        self.shell.close()


class Bench:
    """The namespace's platform servers and one X server for all runs of a benchmark."""

    def __init__(self, args):
        platform_server.ensure_private_namespace()
        self.args = args
        self.platform = BenchPlatform(platform_server.test_network())
        self.platform.start()
        self.display = Display()

    def run(self, which, *args):
        """Starts "shell" or "minimal" with `args`."""
        binary = self.args.shell if which == "shell" else self.args.minimal
        return Program(binary, self.display, args)

    def wait_page(self, page, after, program, timeout):
        """The report of bench page `page` that came after report number `after`."""
        try:
            report = self.platform.wait_report(page, timeout=timeout, after=after)
        except AssertionError as error:
            raise SystemExit(f"{error}\n--- program output ---\n{program.shell.output()[-4000:]}")
        if "failure" in report:
            raise SystemExit(f"the {page} page failed: {report['failure']}")
        return report

    def visit(self, which, address, page, timeout=120, extra=()):
        """Runs one program on `address` (and `extra` arguments) until its page reports;
        (report, program), still running."""
        before = len(self.platform.reports())
        program = self.run(which, address, *extra)
        report = self.wait_page(page, before, program, timeout)
        want = "shell" if which == "shell" else "bare"
        if report.get("channel") != want:
            program.close()
            raise SystemExit(f"the {which} program's page found channel {report.get('channel')!r}, not {want!r}")
        return report, program

    def close(self):
        self.display.close()
        self.platform.stop()
        network = platform_server._network
        if network is not None:
            network.close()


def median(values):
    return statistics.median(values)


def goal_line(name, ratio, goal, at_most):
    met = ratio <= goal if at_most else ratio >= goal
    sign = "<=" if at_most else ">="
    return f"{name}: {ratio:.3f}x   goal {sign} {goal:.2f}x   {'met' if met else 'MISSED'}"


def table(header, rows):
    """Prints rows of cells as aligned columns under `header`."""
    cells = [header] + [[str(cell) for cell in row] for row in rows]
    widths = [max(len(row[i]) for row in cells) for i in range(len(header))]
    for index, row in enumerate(cells):
        print("  ".join(cell.rjust(width) if i else cell.ljust(width) for i, (cell, width) in enumerate(zip(row, widths))))
        if index == 0:
            print("  ".join("-" * width for width in widths))
