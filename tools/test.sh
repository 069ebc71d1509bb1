#!/usr/bin/env bash
# Builds and runs every test of Gridwick: unit, server and browser tests,
# the sanitizer build of the unit, server and load tests, the Windows build
# under Wine and a short run of each fuzzer. Installs what it needs first
# (Debian 12, root).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

step "Installing dependencies"
tools/install-deps.sh test
# The browser tests drive Debian's Chromium through playwright-core, which
# must never fetch a browser of its own.
if [ ! -x /usr/bin/chromium ]; then
  echo "The browser tests need /usr/bin/chromium (apt-get install chromium)." >&2
  exit 1
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/e2e --no-audit --no-fund

step "Debug build and all tests"
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j 1

step "Unit, server and load tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
# The server and load tests drive the sanitized binary; the preset tells them
# so (GRIDWICK_SANITIZED), and they skip their memory ceilings. They take
# port 3030 one at a time, as in the debug run.
ctest --preset asan -j "$jobs"

step "Windows build, tested under Wine"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
# gridwick.exe on port 3030 in a throwaway Wine prefix, and gridwick-solve.exe
# against the native build's answers. The test cleans up after itself, also
# when the time limit ends it.
GRIDWICK_WINDOWS_DIR=build/windows GRIDWICK_NATIVE_SOLVE=build/dev/tools/gridwick-solve \
  timeout 900 node --test-reporter=spec tests/windows/wine.test.mjs

step "Fuzzing: a short run of each fuzzer under ASan and UBSan"
tools/fuzz.sh 60
