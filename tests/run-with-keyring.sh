#!/usr/bin/env bash
# Runs one test program inside a private D-Bus session with a freshly unlocked keyring of its
# own, in a temporary home, so that the user's own keyring is never touched. The session bus is
# configured by tests/session-bus.conf: it starts no service installed on the machine, so the
# keyring is the one started here and nothing else answers on the bus unless the test starts it.
# The temporary folder is removed when the run ends, however the test ended.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Not exec: this shell stays to run the removal above.
dbus-run-session --config-file="$here/session-bus.conf" -- bash -c '
  printf "quorva-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' keyring "$@"
