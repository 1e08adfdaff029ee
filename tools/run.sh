#!/usr/bin/env bash
# Builds and starts the shell. Without a display it runs under Xvfb and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vemra-sundrel
shell=build/default/src/shell/vemra-sundrel

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$shell" "$@"
fi

# No display: a private X server, the shell in it, and a picture of its window.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
"$shell" "$@" &
shell_pid=$!
trap 'kill $shell_pid $xvfb 2>/dev/null || true' EXIT INT TERM

screenshot="$PWD/build/screenshot.png"
window=
for _ in $(seq 1 60); do
  # The shell's main window: the top-level window of the main window's size.
  window=$(xwininfo -root -tree 2>/dev/null | awk '/ 1280x800\+/ {print $1; exit}')
  [ -n "$window" ] && break
  kill -0 $shell_pid 2>/dev/null || { echo "the shell ended early" >&2; exit 1; }
  sleep 0.5
done
[ -n "$window" ] || { echo "the shell's window did not appear" >&2; exit 1; }
sleep 3  # let the page paint
import -window "$window" "$screenshot"
echo "No display here: the shell runs under Xvfb on $DISPLAY."
echo "Screenshot of its window: $screenshot"
echo "Press Ctrl-C to stop the shell."
wait $shell_pid
