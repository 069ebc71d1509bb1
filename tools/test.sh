#!/usr/bin/env bash
# Builds and runs every test of Gridwick: unit, server, browser and load
# tests on the AddressSanitizer + UndefinedBehaviorSanitizer build, the load
# tests with their memory ceilings and the install test on a plain build, the
# engine's tests on a solver built without its SSE2 paths and on the
# optimised one, the Windows programs under Wine, and each fuzzer's corpus
# with a short run.
# Warnings are errors. Installs what it needs first (Debian 12, root) and
# ends with the time each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
strict=(-DGRIDWICK_WARNINGS_AS_ERRORS=ON)

times=()
step_name=""
step_start=$(date +%s)
step() {
  local now
  now=$(date +%s)
  [ -n "$step_name" ] && times+=("$(printf '%5ds  %s' $((now - step_start)) "$step_name")")
  step_name=$1
  step_start=$now
  [ -n "$step_name" ] && printf '\n=== %s ===\n' "$step_name"
  return 0
}
started=$(date +%s)
report() {
  step ""
  printf '\n=== Time per step ===\n'
  printf '%s\n' "${times[@]}"
  printf '%5ds  in all\n' $(($(date +%s) - started))
}
trap report EXIT

step "Installing dependencies"
tools/install-deps.sh test
# The browser tests drive Debian's Chromium through playwright-core, which
# must never fetch a browser of its own.
if [ ! -x /usr/bin/chromium ]; then
  echo "The browser tests need /usr/bin/chromium (apt-get install chromium)." >&2
  exit 1
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/e2e --no-audit --no-fund

step "Sanitizer build (clang, ASan + UBSan)"
cmake --preset asan "${strict[@]}"
cmake --build --preset asan -j "$jobs"

step "Tests on the sanitizer build but the load tests, and meanwhile the other builds at low priority"
# The tests that hold port 3030 take it one at a time (RESOURCE_LOCK); the
# unit tests run beside them. The port tests leave a core mostly idle, so the
# plain, Windows and fuzzer builds run meanwhile, niced so that the tests keep
# their pace; their output follows the tests'. The load tests, which time the
# answers of a page beside their load, wait until the builds are done.
builds_log=build/other-builds.log
mkdir -p build
build_in_background() {
  local preset=$1 began=$SECONDS
  shift
  nice -n 19 cmake --preset "$preset" "${strict[@]}"
  nice -n 19 cmake --build --preset "$preset" -j "$jobs" "$@"
  echo "--- preset $preset built in $((SECONDS - began)) s"
}
(
  set -e
  build_in_background dev --target gridwick gridwick-solve
  # The solver's portable loops, which ARM processors run, for the engine's
  # differential tests.
  build_in_background portable --target engine_tests
  # The engine's tests on the optimised build, the only kind that holds the
  # band board's build for BMI2 beside its baseline build.
  build_in_background release --target engine_tests
  build_in_background windows
  # The fuzzers only: the server program itself is not fuzzed.
  build_in_background fuzz --target string_to_digits_fuzzer solve_grid_fuzzer grid_message_fuzzer
) > "$builds_log" 2>&1 &
builds=$!
tests_status=0
ctest --preset asan -j "$jobs" -LE '^load$' || tests_status=$?

step "The other builds: plain programs (gcc, debug), portable and optimised solvers, Windows, fuzzers; the engine's tests on both solvers"
builds_status=0
wait "$builds" || builds_status=$?
cat "$builds_log"
[ "$tests_status" -eq 0 ] || { echo "tests on the sanitizer build failed" >&2; exit "$tests_status"; }
[ "$builds_status" -eq 0 ] || { echo "a build failed; see above" >&2; exit "$builds_status"; }
ctest --preset portable -j "$jobs"
build/release/tests/engine/engine_tests --gtest_brief=1

step "Load tests on the sanitizer build, then with their memory ceilings on the plain build; the install test"
# Under the sanitizers the load tests skip only their memory ceilings
# (GRIDWICK_SANITIZED, set by the preset).
ctest --preset asan -L '^load$'
ctest --preset dev -j "$jobs" -L '^(load|install)$'

step "Windows programs under Wine, beside the fuzzers (each corpus replayed, then 20 s each)"
# gridwick.exe on port 3030 in a throwaway Wine prefix, and gridwick-solve.exe
# against the native build's answers; the test cleans up after itself, also
# when the time limit ends it. It mostly waits for Wine, so the fuzzers run
# meanwhile; its report follows theirs.
wine_log=build/wine-test.log
GRIDWICK_WINDOWS_DIR=build/windows GRIDWICK_NATIVE_SOLVE=build/dev/tools/gridwick-solve \
  timeout 900 node --test-reporter=spec tests/windows/wine.test.mjs > "$wine_log" 2>&1 &
wine_test=$!
fuzz_status=0
GRIDWICK_CONFIGURE_ARGS="${strict[*]}" tools/fuzz.sh 20 || fuzz_status=$?
wine_status=0
wait "$wine_test" || wine_status=$?
cat "$wine_log"
[ "$fuzz_status" -eq 0 ] || { echo "fuzzing failed" >&2; exit "$fuzz_status"; }
[ "$wine_status" -eq 0 ] || { echo "the Wine test failed" >&2; exit "$wine_status"; }
