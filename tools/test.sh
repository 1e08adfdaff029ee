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
ASAN_OPTIONS=detect_leaks=0 ctest --preset asan -j "$jobs"

if [ -x tests/signin/run-fuzzers.sh ]; then
  echo "== fuzzers =="
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  tests/signin/run-fuzzers.sh build/fuzz 20
fi
