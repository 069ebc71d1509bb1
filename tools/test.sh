#!/usr/bin/env bash
# Builds and runs every test of Gridwick: unit, server, browser, load and
# install tests on the debug build, the same minus the browser and install
# tests on the AddressSanitizer + UndefinedBehaviorSanitizer build, the
# Windows build under Wine, and each fuzzer's corpus with a short run.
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

step "Debug build"
cmake --preset dev "${strict[@]}"
cmake --build --preset dev -j "$jobs"

step "Debug tests"
# Tests that hold port 3030 take it one at a time (RESOURCE_LOCK); the rest
# run beside them.
ctest --preset dev -j "$jobs"

step "Sanitizer build"
cmake --preset asan "${strict[@]}"
cmake --build --preset asan -j "$jobs"

step "Sanitizer tests"
# The server and load tests drive the sanitized binary; the preset tells them
# so (GRIDWICK_SANITIZED), and they skip only their memory ceilings.
ctest --preset asan -j "$jobs"

step "Windows build"
cmake --preset windows "${strict[@]}"
cmake --build --preset windows -j "$jobs"

step "Windows programs under Wine"
# gridwick.exe on port 3030 in a throwaway Wine prefix, and gridwick-solve.exe
# against the native build's answers. The test cleans up after itself, also
# when the time limit ends it.
GRIDWICK_WINDOWS_DIR=build/windows GRIDWICK_NATIVE_SOLVE=build/dev/tools/gridwick-solve \
  timeout 900 node --test-reporter=spec tests/windows/wine.test.mjs

step "Fuzzing: each corpus replayed, then 20 s of each fuzzer"
GRIDWICK_CONFIGURE_ARGS="${strict[*]}" tools/fuzz.sh 20
