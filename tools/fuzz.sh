#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan + UBSan) and runs
# each one for a while on seeds made from the shared puzzle sets and the JSON
# test suite. Usage: tools/fuzz.sh [SECONDS_PER_FUZZER]   (default 60)
# A crash stops the script with the fuzzer's report and the crashing input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shared=$(cd .. && pwd)/shared
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Seeds: a few lines of every puzzle file, with variants that libFuzzer's
# mutations reach only slowly (dots, spaces, line feeds, a letter).
seeds=$build/seeds
rm -rf "$seeds"; mkdir -p "$seeds/grids" "$seeds/json"
n=0
for f in "$shared"/puzzles/*.txt; do
  while IFS= read -r line; do
    n=$((n + 1))
    printf '%s' "$line" > "$seeds/grids/p$n"
  done < <(head -n 25 "$f")
done
printf '%s\n' "$(head -n 1 "$shared/puzzles/typical_qqwing_10000.txt" | sed 's/.\{9\}/& /g')" > "$seeds/grids/spaced"
head -n 1 "$shared/puzzles/typical_qqwing_10000.txt" | tr 0 . > "$seeds/grids/dots"
printf '%081d' 0 > "$seeds/grids/empty"
printf '11%079d' 0 > "$seeds/grids/repeated"
printf '%080d' 0 > "$seeds/grids/short"
cp "$shared"/JSONTestSuite/test_parsing/*.json "$seeds/json/"
printf '{"string_value":"%s"}' "$(head -n 1 "$shared/puzzles/magictour_top1465.txt")" > "$seeds/json/grid_message"
printf '["X"]' > "$seeds/json/stop_array"

run() {
  local fuzzer=$1 corpus=$2
  [ -x "$build/tests/fuzz/$fuzzer" ] || { echo "skipping $fuzzer (not built)"; return 0; }
  local work=$build/corpus/$fuzzer
  mkdir -p "$work" "$build/crashes"
  echo "--- $fuzzer for ${seconds}s"
  "$build/tests/fuzz/$fuzzer" "$work" "$corpus" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$fuzzer-" 2>&1 | tail -n 12
}

run string_to_digits_fuzzer "$seeds/grids"
run solve_grid_fuzzer "$seeds/grids"
run grid_message_fuzzer "$seeds/json"
echo "fuzzing: no crash found"
