#!/bin/sh
# Runs each sign-in fuzzer for a while; fails when one of them finds a crash.
#   run-fuzzers.sh <fuzz-build-dir> <seconds-each>
# The build folder is one configured with the fuzz preset (VEMRA_BUILD_FUZZERS=ON).
set -u

if [ $# -ne 2 ]; then
  echo "usage: $0 <fuzz-build-dir> <seconds-each>" >&2
  exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vemra-signin-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

failed=0
for name in record stamp next_path percent_encode; do
  program="$build/tests/shared-signin/fuzz/signin_${name}_fuzz"
  if [ ! -x "$program" ]; then
    echo "missing fuzzer: $program (build target signin_${name}_fuzz)" >&2
    failed=1
    continue
  fi
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp "$here/fuzz/seeds/$name/"* "$corpus/" 2>/dev/null || true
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
