#!/usr/bin/env python3
"""An update streamed from the page into the shell's update slot, next to the bare message
throughput of the same base64 strings in the smallest WebKitGTK window.

The page makes its chunks once before timing (random bytes as base64 text), then sends them one
after another: in the shell through vemra_update_begin and vemra_update_chunk, in the yardstick
through the bare echo handler. The file the shell wrote is checked for its size and removed.
The two programs take turns for --runs runs each; the figures are medians of all rounds.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_platform as bp  # noqa: E402

GOAL = 0.85


def measure(bench, which, args):
    address = f"{bp.OWN}/bench/stream.html?mib={args.mib}&chunk_mib={args.chunk_mib}&rounds={args.rounds}"
    report, program = bench.visit(which, address, "stream", timeout=600)
    try:
        for index, result in enumerate(report["rounds"]):
            if result["received"] != report["bytes"]:
                raise SystemExit(f"{which} round {index}: {result['received']} bytes arrived of {report['bytes']}")
        path = report["rounds"][-1].get("path")
        if path:
            # The update file is left for its installer; here it is only ours to check and remove.
            size = os.path.getsize(path)
            os.remove(path)
            if size != report["bytes"]:
                raise SystemExit(f"the shell wrote {size} bytes of {report['bytes']} to {path}")
    finally:
        program.close()
    return report


def mb_per_s(report, times):
    return report["bytes"] / (sum(times) / 1000) / 1e6


def main():
    args = bp.arguments(__doc__, mib=100, chunk_mib=2, rounds=3, runs=2)
    bench = bp.Bench(args)
    rates = {"shell": [], "minimal": []}  # MB/s of every round
    chunk_ms = {"shell": [], "minimal": []}
    try:
        for _ in range(args.runs):
            for which in rates:
                report = measure(bench, which, args)
                for result in report["rounds"]:
                    rates[which].append(mb_per_s(report, result["times"]))
                    chunk_ms[which].extend(result["times"])
    finally:
        bench.close()

    shell_rate, bare_rate = bp.median(rates["shell"]), bp.median(rates["minimal"])
    print(f"{args.mib} MiB in {report['chunks']} chunks of {args.chunk_mib} MiB "
          f"({report['chunkChars']} base64 characters), {args.runs} runs of {args.rounds} rounds, medians")
    bp.table(["", "MB/s", "ms / chunk", "round rates (MB/s)"], [
        [label, f"{bp.median(rates[which]):.1f}", f"{bp.median(chunk_ms[which]):.1f}",
         " ".join(f"{r:.0f}" for r in rates[which])]
        for label, which in (("vemra_update_chunk (shell)", "shell"), ("bare echo (minimal window)", "minimal"))
    ])
    print(bp.goal_line("shell / bare throughput", shell_rate / bare_rate, GOAL, False))


if __name__ == "__main__":
    main()
