#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan + UBSan), replays
# each one's regression corpus (tests/fuzz/corpus/NAME, every input once) and
# then fuzzes each for a while from that corpus and seeds made from the test
# data. Usage: tools/fuzz.sh [SECONDS_PER_FUZZER]   (default 20)
# Each run prints its executions, coverage and corpus size. A crash stops the
# script with the fuzzer's report; the crashing input is kept in
# build/fuzz/crashes/ and can be replayed with `build/fuzz/tests/fuzz/NAME FILE`.
# After a long run, `tools/fuzz.sh --merge` adds what the runs found to the
# regression corpus, keeping only inputs that reach new code.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
data=tests/data
fuzzers=(string_to_digits_fuzzer solve_grid_fuzzer grid_message_fuzzer)

# shellcheck disable=SC2086 # GRIDWICK_CONFIGURE_ARGS holds several arguments
cmake --preset fuzz ${GRIDWICK_CONFIGURE_ARGS:-} >/dev/null
cmake --build --preset fuzz -j 2 --target "${fuzzers[@]}"

if [ "${1:-}" = --merge ]; then
  for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "tests/fuzz/corpus/$fuzzer"
    "$build/tests/fuzz/$fuzzer" -merge=1 "tests/fuzz/corpus/$fuzzer" "$build/corpus/$fuzzer" \
      > "$build/logs/$fuzzer-merge.log" 2>&1
    echo "$fuzzer: $(ls "tests/fuzz/corpus/$fuzzer" | wc -l) inputs in its corpus"
  done
  exit 0
fi
seconds=${1:-20}

# Seeds: a few lines of every puzzle file, with variants that libFuzzer's
# mutations reach only slowly (dots, spaces, line feeds, a letter).
seeds=$build/seeds
rm -rf "$seeds"; mkdir -p "$seeds/grids" "$seeds/json"
n=0
for f in "$data"/puzzles/*.txt; do
  while IFS= read -r line; do
    n=$((n + 1))
    printf '%s' "$line" > "$seeds/grids/p$n"
  done < <(head -n 25 "$f")
done
first=$(head -n 1 "$data/puzzles/typical_qqwing_10000.txt")
printf '%s\n' "$(sed 's/.\{9\}/& /g' <<< "$first")" > "$seeds/grids/spaced"
sed 's/.\{9\}/&\n/g' <<< "$first" > "$seeds/grids/lines"
tr 0 . <<< "$first" > "$seeds/grids/dots"
printf '%081d' 0 > "$seeds/grids/empty"
printf '11%079d' 0 > "$seeds/grids/repeated"
printf '%080d' 0 > "$seeds/grids/short"
printf '%s%s' "$first" "$first" > "$seeds/grids/twice"
# The JSON seeds: every file of the test suite and the messages the page sends.
cp "$data"/JSONTestSuite/test_parsing/*.json "$seeds/json/"
printf '{"string_value":"%s"}' "$(head -n 1 "$data/puzzles/magictour_top1465.txt")" > "$seeds/json/grid_message"
printf '{"a":[1,{"b":null}],"string_value":"\\u0058\\ud83d\\ude00","c":"\\n"}' > "$seeds/json/members"
printf '["X"]' > "$seeds/json/stop_array"
printf '{"string_value":"1","value":"2"}' > "$seeds/json/two_members"
printf '{"o":{"string_value":"1"},"string_value":"2"}' > "$seeds/json/nested_member"

run() {
  local fuzzer=$1 seed_dir=$2
  shift 2
  local corpus=tests/fuzz/corpus/$fuzzer work=$build/corpus/$fuzzer log=$build/logs/$fuzzer.log
  mkdir -p "$corpus" "$work" "$build/crashes" "$build/logs"
  local options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$fuzzer-" "$@")
  echo "--- $fuzzer: replaying $(ls "$corpus" | wc -l) inputs, then fuzzing for ${seconds}s"
  if ! "$build/tests/fuzz/$fuzzer" -runs=0 "${options[@]}" "$corpus" > "$log" 2>&1 ||
     ! "$build/tests/fuzz/$fuzzer" "$work" "$corpus" "$seed_dir" -max_total_time="$seconds" \
       -print_final_stats=1 "${options[@]}" >> "$log" 2>&1; then
    tail -n 60 "$log"
    echo "$fuzzer failed; full report in $log" >&2
    exit 1
  fi
  # The last status line holds the coverage; the final stats the executions.
  local status execs
  status=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$execs runs; last status: $status"
}

run string_to_digits_fuzzer "$seeds/grids" -max_len=1024
run solve_grid_fuzzer "$seeds/grids" -max_len=1024
run grid_message_fuzzer "$seeds/json" -max_len=8192 -dict=tests/fuzz/json.dict
echo "fuzzing: no crash found"
