#!/usr/bin/env bash
# Builds Gridwick (release) and starts it; extra arguments go to the program,
# e.g. `tools/run.sh log`. Installs what the build needs first (Debian 12, root).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh build
cmake --preset release -DGRIDWICK_BUILD_TESTS=OFF -DGRIDWICK_BUILD_BENCH=OFF
cmake --build --preset release -j "$(nproc)"
exec build/release/server/gridwick "$@"
