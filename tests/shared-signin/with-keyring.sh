#!/bin/sh
# Runs a command against a private Secret Service: a fresh gnome-keyring in a
# D-Bus session of its own, with HOME and the XDG folders in a temp folder, so
# tests never touch the user's real keyring.
#   with-keyring.sh [--no-keyring] command [args...]
# --no-keyring: a D-Bus session in which no Secret Service exists or can start.
set -eu

mode=keyring
if [ "${1:-}" = "--no-keyring" ]; then
  mode=none
  shift
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/vemra-keyring.XXXXXX")
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/home" "$root/data" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_RUNTIME_DIR="$root/runtime"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

status=0
if [ "$mode" = none ]; then
  # No service folders: nothing can be started on demand, a keyring included.
  cat > "$root/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-run-session --config-file="$root/session.conf" -- "$@" || status=$?
else
  # The keyring runs in the foreground of this session, so it is ours to end
  # whatever the command does; the command starts once the service is on the bus.
  dbus-run-session -- sh -c '
    printf pass | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
    keyring=$!
    tries=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true"; do
      tries=$((tries + 1))
      if [ "$tries" -gt 200 ] || ! kill -0 "$keyring" 2>/dev/null; then
        echo "with-keyring: gnome-keyring did not start" >&2
        kill "$keyring" 2>/dev/null
        exit 1
      fi
      sleep 0.05
    done
    status=0
    "$@" || status=$?
    kill "$keyring" 2>/dev/null
    wait "$keyring" 2>/dev/null
    exit "$status"' sh "$@" || status=$?
fi
exit "$status"
