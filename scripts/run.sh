#!/usr/bin/env bash
# Installs what is missing, builds the Quorva program alone (Release, in build/) and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" build Release program
exec "$root/build/Quorva" "$@"
