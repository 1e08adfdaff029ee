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

echo "== Windows build (MinGW-w64), tests under Wine =="
tools/windows-tests.sh -j "$jobs"

echo "== fuzzers (a short run each) =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target \
  signin_record_fuzz signin_stamp_fuzz signin_next_path_fuzz signin_percent_encode_fuzz signin_server_reply_fuzz \
  downloads_base64_fuzz downloads_installer_name_fuzz programs_installed_output_fuzz \
  programs_rd_info_fuzz programs_desktop_entry_fuzz \
  platform_call_parse_fuzz platform_utf16_to_utf8_fuzz address_fuzz
tests/shared-signin/run-fuzzers.sh build/fuzz 20
tools/run-fuzzers.sh 20 \
  build/fuzz/tests/downloads/fuzz/downloads_base64_fuzz tests/downloads/fuzz/seeds/base64 \
  build/fuzz/tests/downloads/fuzz/downloads_installer_name_fuzz tests/downloads/fuzz/seeds/installer_name \
  build/fuzz/tests/programs/fuzz/programs_installed_output_fuzz tests/programs/fuzz/seeds/installed_output \
  build/fuzz/tests/programs/fuzz/programs_rd_info_fuzz tests/programs/fuzz/seeds/rd_info \
  build/fuzz/tests/programs/fuzz/programs_desktop_entry_fuzz tests/programs/fuzz/seeds/desktop_entry \
  build/fuzz/tests/platform/fuzz/platform_call_parse_fuzz tests/platform/fuzz/seeds/call_parse \
  build/fuzz/tests/platform/fuzz/platform_utf16_to_utf8_fuzz tests/platform/fuzz/seeds/utf16_to_utf8 \
  build/fuzz/tests/address/fuzz/address_fuzz tests/address/fuzz/seeds/address
