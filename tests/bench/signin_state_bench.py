#!/usr/bin/env python3
"""`--vemra-signin-state` as a whole process next to a bare lookup of the same Secret Service
entry (`secret-tool lookup`), interleaved in one run against a private keyring.

Re-runs itself inside tests/shared-signin/with-keyring.sh. Besides the two timings it runs
both programs with no reachable D-Bus session (start-up and library loading alone), so the
difference shows what the bus and the keyring cost, and counts the libraries each one loads.
Prints medians; asserts nothing.

  signin_state_bench.py --shell <vemra-sundrel> [--runs 40]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WITH_KEYRING = os.path.join(HERE, "..", "shared-signin", "with-keyring.sh")
SERVICE = "com.vemra.shared-signin"
GOAL = 1.5


def timed(argv, env):
    started = time.perf_counter()
    done = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return (time.perf_counter() - started) * 1000, done


def libraries(program):
    out = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return sum(1 for line in out.splitlines() if "=>" in line or line.strip().startswith("/"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", required=True)
    parser.add_argument("--runs", type=int, default=40)
    options = parser.parse_args()
    if os.environ.get("VEMRA_BENCH_KEYRING") != "1":
        os.execv(WITH_KEYRING, [WITH_KEYRING, "env", "VEMRA_BENCH_KEYRING=1", sys.executable, *sys.argv])

    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["VEMRA_SIGNIN_DIR"] = os.path.join(env["HOME"], "signin")
    record = json.dumps({"v": 1, "user_id": "bench", "refresh_token": "bench-refresh-token-0001",
                         "updated_at": 1}, separators=(",", ":"))
    subprocess.run(["secret-tool", "store", "--label=Vemra shared sign-in", "xdg:schema", SERVICE,
                    "service", SERVICE, "user", "shared"], input=record, text=True, check=True, env=env)
    no_bus = dict(env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(env["HOME"], "no-bus"))

    shell = [options.shell, "--vemra-signin-state"]
    lookup = ["secret-tool", "lookup", "service", SERVICE, "user", "shared"]
    runs = {"shell": [], "lookup": [], "shell_no_bus": [], "lookup_no_bus": []}
    for which, argv, run_env in (("shell", shell, env), ("lookup", lookup, env)):
        _, done = timed(argv, run_env)  # warm the page cache once
        print(f"{which}: {done.stdout.strip()!r}", file=sys.stderr)
    for _ in range(options.runs):
        for which, argv, run_env in (("shell", shell, env), ("lookup", lookup, env),
                                     ("shell_no_bus", shell, no_bus), ("lookup_no_bus", lookup, no_bus)):
            ms, done = timed(argv, run_env)
            if which == "shell" and done.stdout != "shared sign-in: signed in\n":
                raise SystemExit(f"unexpected answer: {done.stdout!r} {done.stderr!r}")
            runs[which].append(ms)

    median = {k: statistics.median(v) for k, v in runs.items()}
    ratio = median["shell"] / median["lookup"]
    print(f"runs per program: {options.runs} (interleaved)")
    for which in runs:
        print(f"  {which:14s} median {median[which]:7.2f} ms   min {min(runs[which]):7.2f} ms")
    print(f"  shell / lookup: {ratio:.2f}x (goal <= {GOAL}x)")
    print("where the time goes:")
    print(f"  start-up and library loading (no bus): shell {median['shell_no_bus']:.2f} ms, "
          f"lookup {median['lookup_no_bus']:.2f} ms")
    print(f"  D-Bus session and keyring search: shell {median['shell'] - median['shell_no_bus']:.2f} ms, "
          f"lookup {median['lookup'] - median['lookup_no_bus']:.2f} ms")
    print(f"  libraries loaded: shell {libraries(options.shell)}, secret-tool {libraries('/usr/bin/secret-tool')}")


if __name__ == "__main__":
    main()
