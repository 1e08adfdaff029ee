#!/usr/bin/env python3
"""An update streamed from the page into the shell's update slot, next to the bare message
throughput of the same base64 strings in the smallest WebKitGTK window; then the same bytes as
raw byte bodies, next to the least web-process extension that carries bytes.

The page makes its chunks once before timing (random bytes as base64 text), then sends them one
after another: in the shell through vemra_update_begin and vemra_update_chunk, in the yardstick
through the bare echo handler. The file the shell wrote is checked for its size and removed.
Byte bodies go to vemra_update_chunk, which answers a body with its error once all of it has
arrived; the yardstick's carrier answers the byte count (the engine's script messages carry
no bytes). The programs take turns for --runs runs each; the figures are medians of all rounds.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_platform as bp  # noqa: E402

GOAL = 0.90


def measure(bench, which, args, kind="text"):
    address = (f"{bp.OWN}/bench/stream.html?mib={args.mib}&chunk_mib={args.chunk_mib}&rounds={args.rounds}"
               f"&kind={kind}")
    extra = (args.carrier,) if which == "minimal" and kind == "bytes" else ()
    report, program = bench.visit(which, address, "stream", timeout=600, extra=extra)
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
    kinds = ("text", "bytes")
    rates = {(kind, which): [] for kind in kinds for which in ("shell", "minimal")}  # MB/s of every round
    chunk_ms = {key: [] for key in rates}
    reports = {}
    try:
        for _ in range(args.runs):
            for kind, which in rates:
                report = reports[kind] = measure(bench, which, args, kind)
                for result in report["rounds"]:
                    rates[kind, which].append(mb_per_s(report, result["times"]))
                    chunk_ms[kind, which].extend(result["times"])
    finally:
        bench.close()

    report = reports["text"]
    print(f"{args.mib} MiB in {report['chunks']} chunks of {args.chunk_mib} MiB "
          f"({report['chunkChars']} base64 characters, or raw bytes), {args.runs} runs of {args.rounds} rounds, medians")
    labels = {("text", "shell"): "vemra_update_chunk, base64 text (shell)",
              ("text", "minimal"): "bare echo, base64 text (minimal window)",
              ("bytes", "shell"): "byte body (shell)",
              ("bytes", "minimal"): "bare byte carrier (minimal window)"}
    bp.table(["", "MB/s", "ms / chunk", "round rates (MB/s)"], [
        [labels[key], f"{bp.median(rates[key]):.1f}", f"{bp.median(chunk_ms[key]):.1f}",
         " ".join(f"{r:.0f}" for r in rates[key])]
        for key in rates
    ])
    for kind in kinds:
        ratio = bp.median(rates[kind, "shell"]) / bp.median(rates[kind, "minimal"])
        print(bp.goal_line(f"shell / bare throughput, {kind}", ratio, GOAL, False))


if __name__ == "__main__":
    main()
