#!/bin/sh
# Runs libFuzzer targets for a while each, from their seed folders; fails when one finds a crash.
#   run-fuzzers.sh <seconds-each> <fuzzer> <seed-folder> [<fuzzer> <seed-folder> ...]
# The fuzzers come from a build configured with the fuzz preset (VEMRA_BUILD_FUZZERS=ON).
set -u

if [ $# -lt 3 ] || [ $(( ($# - 1) % 2 )) -ne 0 ]; then
  echo "usage: $0 <seconds-each> <fuzzer> <seed-folder> [<fuzzer> <seed-folder> ...]" >&2
  exit 2
fi
seconds=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/vemra-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

failed=0
while [ $# -gt 0 ]; do
  program=$1
  seeds=$2
  shift 2
  name=$(basename "$program")
  if [ ! -x "$program" ]; then
    echo "missing fuzzer: $program" >&2
    failed=1
    continue
  fi
  # The seeds are copied: libFuzzer adds what it finds to its corpus folder.
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$name-" -print_final_stats=0 "$corpus" >"$work/$name.log" 2>&1; then
    echo "fuzzer $name found a problem:" >&2
    tail -n 40 "$work/$name.log" >&2
    for artifact in "$work/$name-"*; do
      [ -f "$artifact" ] && { echo "input ($artifact):" >&2; od -c "$artifact" | head -n 20 >&2; }
    done
    failed=1
  fi
done
exit "$failed"
