#!/usr/bin/env bash
# Builds the Windows program and its tests (the `windows` preset) and runs the tests under Wine,
# in a Wine prefix of the build's own so nothing of the user's Wine set-up is read or changed.
# Arguments go to ctest (-j 6, -R regex, -L label).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

export WINEPREFIX=$PWD/build/windows/wine-prefix WINEDEBUG=-all
# Made once per build folder (a few seconds); headless, no display needed.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  # Its server lingers a few seconds; the one below must be the only one.
  wineserver -w
fi
# One Wine server for the whole run: each test's start then takes a fraction of a second.
wineserver -p
trap 'wineserver -k || true' EXIT
# Wine's own services start with the first program of a session and stay for the session; they
# are started here, away from the tests, or they would hold the first test's output pipe open.
wineboot >/dev/null 2>&1
ctest --preset windows "$@"
