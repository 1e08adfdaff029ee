#!/usr/bin/env python3
"""The round trip of a cheap command through the shell's whole invoke channel, next to a bare
WebKit script message handler with reply in the smallest WebKitGTK window.

One page serves both: in the shell it awaits `core:app|name` and `vemra_app_ready` through
window.__SHELL__.core.invoke, in the yardstick it awaits the bare echo; each measures rounds of
sequential calls with performance.now() and reports the mean per call. The two programs take
turns for --runs runs each; the figures are medians of all round means.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_platform as bp  # noqa: E402

GOAL = 1.10


def measure(bench, which, args):
    address = f"{bp.OWN}/bench/channel.html?calls={args.calls}&rounds={args.rounds}&warm={args.warm}"
    report, program = bench.visit(which, address, "channel")
    program.close()
    return report["results"]


def main():
    args = bp.arguments(__doc__, calls=2000, rounds=5, warm=200, runs=3)
    bench = bp.Bench(args)
    means = {}  # channel -> microseconds per call of every round
    answers = {}
    try:
        for _ in range(args.runs):
            for which in ("shell", "minimal"):
                for name, result in measure(bench, which, args).items():
                    means.setdefault(name, []).extend(m * 1000 for m in result["means"])
                    answers[name] = result["answer"]
    finally:
        bench.close()

    bare_us = bp.median(means.pop("bare"))
    print(f"round trip per call, {args.runs} runs of {args.rounds} rounds of {args.calls} sequential awaits, "
          "median of the round means")
    rows = [["bare echo (minimal window)", f"{bare_us:.1f}", "1.000"]]
    for name, values in means.items():
        rows.append([f"{name} (shell), answer {answers[name]!r}", f"{bp.median(values):.1f}",
                     f"{bp.median(values) / bare_us:.3f}"])
    bp.table(["", "us / call", "ratio"], rows)
    for name, values in means.items():
        print(bp.goal_line(f"{name} / bare", bp.median(values) / bare_us, GOAL, True))


if __name__ == "__main__":
    main()
