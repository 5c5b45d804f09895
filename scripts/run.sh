#!/usr/bin/env bash
# Installs what is missing, builds the Quorva program and the local sync service (Release, in
# build/), starts the service on 127.0.0.1 with a certificate it makes at start, creates or reuses
# the local account, and opens the program's main window signed in to it (through the login
# window's hand-over). The service stops with the program. Needs a desktop session (a display).
#
# The local account's password is generated once and kept in a file only its owner may read,
# under the user's data folder; it is never printed. Without a desktop session (no D-Bus session
# bus), the program runs in a private session whose keyring is unlocked with a second generated
# secret kept beside it, so that it has a keychain to store the password in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Quorva is a desktop program and found no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run this command inside a desktop session." >&2
  exit 2
fi
# QUORVA_BUILD_DIR runs the programs of a build made already (the tests use theirs): nothing is
# installed or built then.
build=${QUORVA_BUILD_DIR:-}
if [ -z "$build" ]; then
  bash "$root/scripts/install-deps.sh"
  bash "$root/scripts/build.sh" build Release program
  build="$root/build"
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}/QuorvaMac/local-service"
mkdir -p "$data"
chmod 700 "$data"
secret() {
  if [ ! -s "$1" ]; then
    (umask 077 && openssl rand -base64 32 > "$1.tmp" && mv "$1.tmp" "$1")
  fi
  chmod 600 "$1"
}
password_file="$data/account-password"
secret "$password_file"
email="$(id -un)@quorva.localhost"

# The service prints its ports and certificate, then "ready".
coproc SERVICE { exec "$build/tools/sync-service/quorva-sync-service" --data-dir "$data" \
  --create-account "$email" --password-file "$password_file" 2>&1; }
service_pid=$SERVICE_PID
trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true' EXIT
international_port="" mainland_port="" certificate=""
while IFS= read -r -t 60 line <&"${SERVICE[0]}"; do
  case "$line" in
    international_port=*) international_port=${line#*=} ;;
    mainlandchina_port=*) mainland_port=${line#*=} ;;
    certificate=*) certificate=${line#*=} ;;
    ready) break ;;
    account=*) ;;
    *) echo "sync service: $line" >&2 ;;
  esac
done
if [ -z "$international_port" ] || [ -z "$certificate" ]; then
  echo "The local sync service did not start." >&2
  exit 1
fi
echo "Local sync service on 127.0.0.1:$international_port (mainland China region: $mainland_port), account $email"

program=("$build/Quorva" --api-host "localhost:$international_port" --api-host-mainlandchina "localhost:$mainland_port"
  --server-ca "$certificate" --sign-in "$email" --password-file "$password_file" "$@")
status=0
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus" ]; then
  keyring_file="$data/keyring-secret"
  secret "$keyring_file"
  dbus-run-session -- bash -c 'gnome-keyring-daemon --unlock --components=secrets < "$1" > /dev/null; shift; exec "$@"' \
    keyring "$keyring_file" "${program[@]}" || status=$?
else
  "${program[@]}" || status=$?
fi
exit "$status"
