#!/usr/bin/env bash
# Installs what is missing, builds Quorva (Release) and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" build Release
exec "$root/build/Quorva" "$@"
