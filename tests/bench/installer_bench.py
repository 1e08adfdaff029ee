#!/usr/bin/env python3
"""The add-on installer bridge's streaming (the page's download, base64 and chunk commands) next
to the bare chunk stream of the same shell (ready-made base64 chunks through vemra_sibrel_begin
and vemra_sibrel_chunk), MB/s in one run of the shell; the bridge is timed from its install
request to its "verifying" state. Beside them, the parts of a bridge round on their own: the
download read to its end, and the base64 of the data (the engine's typed-array encoder, and
32,768-byte blocks through btoa). The figures are medians of all rounds of --runs runs. Last,
the same download read by this script's own TLS client: what the server gives when the web
engine is not the reader.
"""
import http.client
import os
import ssl
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_platform as bp  # noqa: E402

GOAL = 0.90  # the bridge costs at most 10 % on top of the channel
ROWS = (("channel", "vemra_sibrel_chunk, ready-made base64"),
        ("bridge", "installer bridge: download, base64, chunks"),
        ("download", "  the download alone"),
        ("nativeEncode", "  base64, typed-array encoder"),
        ("blockEncode", "  base64, 32,768-byte blocks and btoa"),
        ("server", "  the server alone, read by Python's TLS client"))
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
    args = bp.arguments(__doc__, mib=100, rounds=3, runs=2, chunk_mib=2)
    bench = bp.Bench(args)
    rates = {key: [] for key, _ in ROWS}
    try:
        for _ in range(args.runs):
            address = (f"{bp.OWN}/app/sibrel-desktop/bench?mib={args.mib}&rounds={args.rounds}"
                       f"&chunk_mib={args.chunk_mib}")
            report, program = bench.visit("shell", address, "installer", timeout=900)
            program.close()
            for key in rates:
                if key != "server":
                    rates[key].extend(report["bytes"] / (ms / 1000) / 1e6 for ms in report[key + "Ms"])
        # The page's own download address, so the server sends the installer it has made.
        host = bp.OWN.split("//", 1)[1]
        for _ in range(args.rounds):
            rates["server"].append(report["bytes"] / (server_ms(host, report["address"]) / 1000) / 1e6)
    finally:
        bench.close()
    print(f"{args.mib} MiB; the channel in chunks of {args.chunk_mib} MiB; the download in about "
          f"{report['reads']} reads; {args.runs} runs of {args.rounds} rounds, medians")
    bp.table(["", "MB/s", "round rates (MB/s)"], [
        [label, f"{bp.median(rates[key]):.1f}" if rates[key] else "-", " ".join(f"{r:.0f}" for r in rates[key])]
        for key, label in ROWS])
    print(bp.goal_line("bridge / channel throughput", bp.median(rates["bridge"]) / bp.median(rates["channel"]),
                       GOAL, False))


if __name__ == "__main__":
    main()
