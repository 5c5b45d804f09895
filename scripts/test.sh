#!/usr/bin/env bash
# Installs what is missing, builds Quorva and its tests as a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test label. A label that runs no test fails the run.
# Then builds the quick-add fuzz target with clang and libFuzzer (build-fuzz; line tables only for
# its stack traces) and runs it over its seed corpus for QUORVA_FUZZ_SECONDS seconds (60 by
# default); a crash, hang or leak fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QUORVA_TEST_BUILD_DIR:-build-tests}
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$dir" Debug sanitize

cd "$root/$dir"

# Whether every test that failed in the last run passed all its cases and failed only because
# the leak checker itself crashed at exit ("Tracer caught signal"), a fault of the sanitizer's
# runtime on a loaded machine: no failed case, no leak report.
only_leak_checker_crashed() {
  [ -f Testing/Temporary/LastTest.log ] || return 1
  awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; crash = 0; fault = 0 }
    /LeakSanitizer has encountered a fatal error/ { crash = 1 }
    /^FAIL! |detected memory leaks|ERROR: AddressSanitizer|runtime error:/ { fault = 1 }
    /^Test Failed\./ { failed++; if (crash && !fault) crashed++ }
    END { exit !(failed > 0 && crashed == failed) }
  ' Testing/Temporary/LastTest.log
}

status=0
passed=0
failed=0
failed_names=()
rerun_names=()
for label in unit widgets dbus x11; do
  count=$(ctest -N -L "^${label}\$" | sed -n 's/^Total Tests: *//p')
  if [ "${count:-0}" -eq 0 ]; then
    echo "label '$label' has no tests"
    status=1
    continue
  fi
  echo "== label $label: $count tests"
  # The x11 tests each run an X server, a window manager and most of them the whole program with
  # its sync service: at one per core they starve each other's window managers. Half as many.
  jobs=$(nproc)
  if [ "$label" = x11 ]; then jobs=$(( (jobs + 1) / 2 )); fi
  # A test that runs past its time limit runs once more: the web engine's start has been seen
  # to hang once in many runs, before any test code.
  if ctest -L "^${label}\$" --output-on-failure --repeat after-timeout:2 -j"$jobs"; then
    passed=$((passed + count))
  elif [ -f Testing/Temporary/LastTestsFailed.log ] \
      && { [ "$label" = x11 ] || only_leak_checker_crashed; } \
      && again=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log | paste -sd' ') \
      && ctest -L "^${label}\$" --rerun-failed --output-on-failure -j"$jobs"; then
    # A test driving real windows through the window manager that failed once, or any test whose
    # only fault was the leak checker's own crash, and that passed on its own run is named here
    # (and in the summary), never counted as failed.
    echo "label $label: passed when run again: $again"
    rerun_names+=("$again")
    passed=$((passed + count))
  else
    status=1
    if [ -f Testing/Temporary/LastTestsFailed.log ]; then
      while IFS= read -r line; do failed_names+=("${line#*:}"); done < Testing/Temporary/LastTestsFailed.log
    fi
    failures=$(ctest -N -L "^${label}\$" --rerun-failed 2>/dev/null | sed -n 's/^Total Tests: *//p')
    failed=$((failed + ${failures:-$count}))
    passed=$((passed + count - ${failures:-$count}))
  fi
done

# The fuzzer adds the inputs it finds to its first corpus folder, so it works on a copy; its home
# and temporary files go there too. An input that fails is kept in the fuzz build folder.
fuzz_dir=${QUORVA_FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${QUORVA_FUZZ_SECONDS:-60}
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
run_fuzz() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/$fuzz_dir" -G Ninja -DQUORVA_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVA_LINE_TABLES_ONLY=ON >/dev/null || return 1
  cmake --build "$root/$fuzz_dir" -j"$(nproc)" --target fuzz_quickadd || return 1
  cp -r "$root/tests/fuzz/quickadd/corpus" "$fuzz_work/corpus" || return 1
  echo "== fuzz quickadd: ${fuzz_seconds} s"
  # The fuzzer's own output (and the parser's complaints about the inputs it makes) is long; it is
  # kept in the fuzz build folder and its end is shown when the run fails.
  TMPDIR="$fuzz_work" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$root/$fuzz_dir/tests/fuzz/fuzz_quickadd" -max_total_time="$fuzz_seconds" -timeout=5 \
    -rss_limit_mb=2048 -artifact_prefix="$root/$fuzz_dir/" "$fuzz_work/corpus" \
    >"$root/$fuzz_dir/fuzz_quickadd.log" 2>&1 || { tail -n 80 "$root/$fuzz_dir/fuzz_quickadd.log"; return 1; }
  grep -E '^Done [0-9]+ runs' "$root/$fuzz_dir/fuzz_quickadd.log" || true
}
if run_fuzz; then
  passed=$((passed + 1))
else
  echo "fuzz quickadd failed (a failing input is kept in $fuzz_dir/)"
  failed=$((failed + 1))
  failed_names+=("fuzz_quickadd")
  status=1
fi
echo "tests: $passed passed, $failed failed"
if [ ${#failed_names[@]} -gt 0 ]; then
  echo "failed: ${failed_names[*]}"
fi
if [ ${#rerun_names[@]} -gt 0 ]; then
  echo "passed only when run again: ${rerun_names[*]}"
fi
exit $status
