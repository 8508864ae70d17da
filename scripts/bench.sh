#!/usr/bin/env bash
# Runs the benchmarks and the whole-process timings and prints them as tables (medians of
# five runs). The machine may be shared: run it under `nice` and compare builds side by
# side in one run rather than with figures from another day.
#
#   scripts/bench.sh                  this tree's build (BUILD, default build/)
#   scripts/bench.sh --baseline DIR   and, beside it, an earlier checkout in DIR whose
#                                     build is DIR/build (its benchmark is compiled here)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build}
baseline=""
if [ "${1:-}" = "--baseline" ]; then baseline=$(cd "$2" && pwd); fi

scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_core bench_ui oxtavel-cli >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name -> median real time with its unit, one line each
medians() {
  "$@" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '$1 ~ /_median$/ { name = $1; sub(/_median$/, "", name); printf "%s %s %s\n", name, $2, $3 }'
}

medians "$build/bin/bench_core" >"$work/new"
QT_QPA_PLATFORM=offscreen medians "$build/bin/bench_ui" >>"$work/new"
if [ -n "$baseline" ]; then
  g++ -std=c++20 -O2 -DOX_BASELINE -DOX_SOURCE_DIR="\"$root\"" -I"$baseline" -I"$baseline/build/generated" \
    bench/bench_core.cpp "$baseline"/build/lib{oxcli,oxapp,oxmodel,oxstore,oxnumerics}.a \
    -lbenchmark -lpthread -o "$work/bench_core_baseline"
  medians "$work/bench_core_baseline" >"$work/old"
fi

echo "Benchmarks (median real time)"
printf '%-44s %14s %14s\n' "benchmark" "this build" "baseline"
while read -r name time unit; do
  old=$( [ -f "$work/old" ] && awk -v n="$name" '$1 == n { print $2 " " $3 }' "$work/old" || true)
  printf '%-44s %14s %14s\n' "$name" "$time $unit" "${old:--}"
done <"$work/new"

# Whole process: oxtavel-cli solve on the race car with its step counts changed.
steps() {  # steps N: the race car with N x N steps
  sed -e "s/\"Environment:RANGE SPEED STEPS\": [0-9]*/\"Environment:RANGE SPEED STEPS\": $1/" \
    -e "s/\"Environment:RANGE HEAT STEPS\": [0-9]*/\"Environment:RANGE HEAT STEPS\": $1/" \
    examples/race-car.csy >"$work/race-$1.csy"
}
# CPU seconds (user + system), wall seconds and peak memory in MB: medians of five runs.
measure() {
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%U %S %e %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    cat "$work/time"
  done | awk '{ print $1 + $2, $3, $4 / 1024 }' | sort -n |
    awk '{ cpu[NR] = $1; wall[NR] = $2; mem[NR] = $3 } END { printf "%.3f %.3f %.0f", cpu[3], wall[3], mem[3] }'
}
echo
echo "Whole process: oxtavel-cli solve on the race car (median of 5: CPU s, wall s, peak MB)"
printf '%-22s %26s %26s\n' "case" "this build" "baseline"
for n in 0 49 199 999; do
  steps $n
  for json in "" "--json"; do
    [ $n = 999 ] && [ -n "$json" ] && continue  # 3 GB and minutes a run for the earlier build
    args=(solve "$work/race-$n.csy" --data-path data $json)
    new=$(measure "$build/bin/oxtavel-cli" "${args[@]}")
    old="-"
    [ -n "$baseline" ] && old=$(measure "$baseline/build/bin/oxtavel-cli" "${args[@]}")
    printf '%-22s %26s %26s\n' "${n}x${n} ${json}" "$new" "$old"
  done
done
