#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for the given time:
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS defaults to 60; TARGET is one of store_loader, cooling_system, matrix_loader,
# number_text (all four without). Seeds come from examples/, data/, tests/fixtures/ and
# fuzz/seeds/; the growing corpus stays in build-fuzz/corpus/TARGET between runs, and an
# input that crashes or trips a sanitizer is kept in build-fuzz/findings/TARGET/. Exits 1
# when any target found something. ./test does not run this.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(store_loader cooling_system matrix_loader number_text)

scripts/install-deps.sh --fuzz
dir=build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-g -O1" -DOXTAVEL_FUZZ=ON -DOX_BUILD_UI=OFF -DOX_BUILD_TESTS=OFF
fi
cmake --build "$dir" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

seed() {  # seed TARGET: the files a target starts from
  case $1 in
    store_loader) ls examples/*.csy data/*.vkq tests/fixtures/robustness/*.csy ;;
    cooling_system) ls examples/*.csy tests/fixtures/robustness/*.csy ;;
    matrix_loader) ls data/*.vkq examples/*.csy ;;
    number_text) ls fuzz/seeds/number_text/* ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export OXTAVEL_FUZZ_DATA=$PWD/data
status=0
summary=()
for t in "${targets[@]}"; do
  corpus=$dir/corpus/$t findings=$dir/findings/$t log=$dir/fuzz_$t.log
  mkdir -p "$corpus" "$findings"
  # Large files only slow the mutations down; the large inputs have tests of their own. A
  # whole system is also solved, so its seeds stay smaller (a 500-element circuit takes a
  # minute under the sanitizers).
  limit=65536
  [ "$t" = cooling_system ] && limit=16384
  for f in $(seed "$t"); do
    if [ "$(stat -c %s "$f")" -le "$limit" ]; then cp -f "$f" "$corpus/"; fi
  done
  echo "== $t: $seconds s =="
  set +e
  "$dir/bin/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  # Crashes, sanitizer reports, leaks, timeouts and out-of-memory inputs are findings; a
  # slow unit on a busy machine is only noted.
  found=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  slow=$(find "$findings" -type f -name 'slow-unit-*' | wc -l)
  summary+=("$t: $runs executions, $found findings, $slow slow units (exit $rc)")
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    tail -n 40 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
