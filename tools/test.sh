#!/usr/bin/env bash
# Builds and runs every test: unit, integration, page scripts, end-to-end, sanitizers, fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
jobs=$(nproc)

echo "== test build =="
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

echo "== AddressSanitizer + UBSan build =="
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzzers (a short run each) =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target \
  signin_record_fuzz signin_stamp_fuzz signin_next_path_fuzz signin_percent_encode_fuzz \
  platform_call_parse_fuzz platform_address_fuzz
tests/shared-signin/run-fuzzers.sh build/fuzz 20
for fuzzer in call_parse address; do
  build/fuzz/tests/platform/fuzz/platform_${fuzzer}_fuzz -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 2>&1 | tail -n 5
done
