#!/usr/bin/env python3
"""Start-up of the shell next to the smallest WebKitGTK window.

Both programs open the panel address (the shell by itself, the yardstick as its argument),
served by the local platform as a page that reports its load event. Measured per run: from the
spawn to the server's receipt of that report, and the UI process's peak RSS (VmHWM) read after
it. Runs alternate between the two programs; the figures are medians.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_platform as bp  # noqa: E402

GOAL = 1.10


def one_run(bench, which):
    before = len(bench.platform.reports())
    program = bench.run(which) if which == "shell" else bench.run(which, bp.PANEL_URL)
    try:
        report = bench.wait_page("startup", before, program, timeout=60)
        rss = program.peak_rss_kib()
    finally:
        program.close()
    return {
        "startup_ms": (report["_received"] - program.spawned) * 1000,
        "rss_kib": rss,
        # Where the time went, from the page's own clock (its navigation start, epoch ms).
        "to_navigation_ms": report["timeOrigin"] - program.spawned_epoch_ms,
        "navigation_to_load_ms": report["load"],
    }


def main():
    args = bp.arguments(__doc__, runs=5, warmup=1)
    bench = bp.Bench(args)
    programs = ("shell", "minimal")
    runs = {which: [] for which in programs}
    try:
        for index in range(args.warmup + args.runs):
            # Alternate which program goes first, so neither always meets the other's leftovers.
            for which in (programs if index % 2 == 0 else programs[::-1]):
                result = one_run(bench, which)
                if index >= args.warmup:
                    runs[which].append(result)
    finally:
        bench.close()

    def med(which, key):
        return bp.median([run[key] for run in runs[which]])

    print(f"start-up to first finished load, {args.runs} runs (after {args.warmup} warm-up), medians")
    bp.table(["", "shell", "minimal", "shell / minimal"], [
        ["to load report (ms)", f"{med('shell', 'startup_ms'):.1f}", f"{med('minimal', 'startup_ms'):.1f}",
         f"{med('shell', 'startup_ms') / med('minimal', 'startup_ms'):.3f}"],
        ["  spawn to navigation start (ms)", f"{med('shell', 'to_navigation_ms'):.1f}",
         f"{med('minimal', 'to_navigation_ms'):.1f}", ""],
        ["  navigation start to load (ms)", f"{med('shell', 'navigation_to_load_ms'):.1f}",
         f"{med('minimal', 'navigation_to_load_ms'):.1f}", ""],
        ["peak RSS, UI process (MiB)", f"{med('shell', 'rss_kib') / 1024:.1f}", f"{med('minimal', 'rss_kib') / 1024:.1f}",
         f"{med('shell', 'rss_kib') / med('minimal', 'rss_kib'):.3f}"],
    ])
    for which in programs:
        print(f"{which} runs (ms): " + ", ".join(f"{run['startup_ms']:.1f}" for run in runs[which]))
    print(bp.goal_line("start-up time ratio", med("shell", "startup_ms") / med("minimal", "startup_ms"), GOAL, True))
    print(bp.goal_line("peak RSS ratio", med("shell", "rss_kib") / med("minimal", "rss_kib"), GOAL, True))


if __name__ == "__main__":
    main()
