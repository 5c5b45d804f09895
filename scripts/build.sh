#!/usr/bin/env bash
# Configures and builds Quorva. Usage: scripts/build.sh <build-dir> [Debug|Release] [sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
type=${2:-Release}
sanitize=OFF
[ "${3:-}" = "sanitize" ] && sanitize=ON
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUORVA_SANITIZE="$sanitize" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)"
