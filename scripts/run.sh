#!/usr/bin/env bash
# Installs what is missing, builds the Quorva program and the local sync service (Release, in
# build/), then runs them as the installed quorva-local-service command does
# (tools/sync-service/quorva-local-service): the service on 127.0.0.1 with the certificate it keeps
# in the user's data folder, the local account created or reused, and the program's main window
# signed in to it. The service stops with the program. Needs a desktop session (a display).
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

QUORVA_PROGRAM="$build/Quorva" QUORVA_SYNC_SERVICE="$build/tools/sync-service/quorva-sync-service" \
  exec bash "$root/tools/sync-service/quorva-local-service" "$@"
