#!/usr/bin/env bash
# Configures and builds Quorva. Usage: scripts/build.sh <build-dir> [Debug|Release] [sanitize|thread|program]
#   (none)    the program, its tests and tools
#   sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer, debugging data of line
#             tables only (stack traces keep file:line)
#   thread    the same with ThreadSanitizer (a build of its own, for hunting data races; not in CI)
#   program   only what the run command runs: the Quorva program (AppleBase and the interface linked
#             in), its login-item starter QuorvaStarter beside it and the local sync service; no
#             tests, no other tools
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
type=${2:-Release}
mode=${3:-}
options=(-DQUORVA_SANITIZE=OFF -DQUORVA_SANITIZE_THREAD=OFF -DQUORVA_BUILD_TESTS=ON -DQUORVA_BUILD_TOOLS=ON
  -DQUORVA_SHARED_LIBRARIES=ON -DQUORVA_LINE_TABLES_ONLY=OFF)
targets=()
case "$mode" in
  "") ;;
  sanitize) options[0]=-DQUORVA_SANITIZE=ON; options[5]=-DQUORVA_LINE_TABLES_ONLY=ON ;;
  thread) options[1]=-DQUORVA_SANITIZE_THREAD=ON ;;
  program)
    options=(-DQUORVA_SANITIZE=OFF -DQUORVA_SANITIZE_THREAD=OFF -DQUORVA_BUILD_TESTS=OFF -DQUORVA_BUILD_TOOLS=OFF
      -DQUORVA_SHARED_LIBRARIES=OFF -DQUORVA_LINE_TABLES_ONLY=OFF)
    targets=(--target Quorva --target QuorvaStarter --target quorva-sync-service) ;;
  *) echo "unknown build mode '$mode' (sanitize, thread or program)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)" "${targets[@]}"
