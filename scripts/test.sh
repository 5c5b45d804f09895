#!/usr/bin/env bash
# Installs what is missing, builds Quorva and its tests as a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test label. A label that runs no test fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QUORVA_TEST_BUILD_DIR:-build-tests}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$dir" Debug sanitize

cd "$root/$dir"
status=0
for label in unit widgets dbus; do
  count=$(ctest -N -L "^${label}\$" | sed -n 's/^Total Tests: *//p')
  if [ "${count:-0}" -eq 0 ]; then
    echo "label '$label' has no tests"
    status=1
    continue
  fi
  echo "== label $label: $count tests"
  ctest -L "^${label}\$" --output-on-failure -j"$(nproc)" || status=1
done
exit $status
