#!/usr/bin/env python3
"""The add-on installer bridge next to its three steps taken one after another, in one page and
one run of the shell: the download alone (read to its end with the bridge's fetch options), the
base64 of the same bytes alone (the bridge's encoder) and the vemra_sibrel_chunk calls alone
(ready-made 2 MiB base64 chunks). The bridge is timed from its install request to its
"verifying" state. Beside them: vemra_update_chunk with the same chunks in the same run (the two
slots' cost per byte), the download with the engine's default cache mode, the block encoder, the
download in the bare engine (the yardstick's window, the same page code and body) and what the
test server gives when Python's TLS client reads it. MB/s are medians of all rounds of --runs runs.
"""
import http.client
import os
import ssl
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_platform as bp  # noqa: E402

GOAL = 0.90  # the bridge takes at most 1/0.90 of its steps' time one after another
STEPS = ("download", "encode", "sibrel")
ROWS = (("download", "download alone, the bridge's fetch options"),
        ("encode", "base64 alone, the bridge's encoder"),
        ("sibrel", "vemra_sibrel_chunk calls alone"),
        ("steps", "the three one after another"),
        ("bridge", "installer bridge: download, base64, chunks"),
        ("update", "vemra_update_chunk calls, same chunks"),
        ("defaultCache", "download, engine's default cache mode"),
        ("blockEncode", "base64, 32,768-byte blocks and btoa"),
        ("bare", "download in the bare engine (yardstick window)"),
        ("server", "the test server, read by Python's TLS client"))
BLOCK = 1 << 20


def server_ms(host, path):
    """Milliseconds to read `path` from the platform's https server to its end."""
    connection = http.client.HTTPSConnection(host, context=ssl.create_default_context())
    try:
        start = time.monotonic()
        connection.request("GET", path)
        answer = connection.getresponse()
        block = memoryview(bytearray(BLOCK))
        while answer.readinto(block):
            pass
        return (time.monotonic() - start) * 1000
    finally:
        connection.close()


def main():
    args = bp.arguments(__doc__, mib=100, rounds=4, runs=2, chunk_mib=2)
    bench = bp.Bench(args)
    times = {key: [] for key, _ in ROWS}  # milliseconds of every round
    try:
        for _ in range(args.runs):
            address = (f"{bp.OWN}/app/sibrel-desktop/bench?mib={args.mib}&rounds={args.rounds}"
                       f"&chunk_mib={args.chunk_mib}")
            report, program = bench.visit("shell", address, "installer", timeout=900)
            program.close()
            report["encodeMs"] = report[report["encoder"] + "Ms"]
            for key in ("bridge", "update", "defaultCache", "blockEncode") + STEPS:
                times[key].extend(report[key + "Ms"])
            times["steps"].extend(map(sum, zip(*(report[key + "Ms"] for key in STEPS))))
            bare, program = bench.visit("minimal", f"{bp.OWN}/bench/download.html?mib={args.mib}&rounds={args.rounds}",
                                        "download", timeout=300)
            program.close()
            times["bare"].extend(bare["downloadMs"])
        # The page's own download address, so the server sends the installer it has made.
        host = bp.OWN.split("//", 1)[1]
        for _ in range(args.rounds):
            times["server"].append(server_ms(host, report["address"]))
    finally:
        bench.close()

    def rate(ms):
        return report["bytes"] / (ms / 1000) / 1e6

    print(f"{args.mib} MiB; chunks of {args.chunk_mib} MiB; the download in about {report['reads']} reads "
          f"({report['defaultReads']} with the default cache mode); encoder {report['encoder']}; "
          f"{args.runs} runs of {args.rounds} rounds, medians")
    bp.table(["", "MB/s", "ms", "round rates (MB/s)"], [
        [label, f"{rate(bp.median(times[key])):.1f}", f"{bp.median(times[key]):.0f}",
         " ".join(f"{rate(ms):.0f}" for ms in times[key])]
        for key, label in ROWS])
    print(bp.goal_line("steps one after another / bridge, time", bp.median(times["steps"]) / bp.median(times["bridge"]),
                       GOAL, False))
    print(f"vemra_sibrel_chunk / vemra_update_chunk, time per byte: "
          f"{bp.median(times['sibrel']) / bp.median(times['update']):.3f}x")


if __name__ == "__main__":
    main()
