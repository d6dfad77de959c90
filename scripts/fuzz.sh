#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (a build folder of their own, build-fuzz/) and
# runs each one for SECONDS; fails if any target crashes, hangs, leaks or runs out of memory.
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 20)
# Environment:
#   FUZZ_TARGETS="scene clip"  only these targets (names of fuzz/*.cpp)
#   FUZZ_RUNS=N                stop each target after N executions (SECONDS still caps the time)
#   FUZZ_PARALLEL=N            run N targets at once (default 1; the build uses FUZZ_BUILD_JOBS, 4)
#   FUZZ_BUILD_DIR=DIR         build folder (default build-fuzz)
#   FUZZ_LEAN=1                do not compile the game: scenes of engine components only (CI)
#   FUZZ_BUILD_ONLY=1          build the targets and stop (the test script builds them early)
# Each target starts from its seeds in fuzz/corpus/<target>/ (and splices the tokens of
# fuzz/dict/<target>.dict, where there is one) plus what earlier runs found (kept in
# the build folder: the seeds in the repository are never written to). Logs, crashing inputs and
# a summary table (executions, seconds, peak RSS, result) go to <build>/fuzz-out/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-20}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
PARALLEL=${FUZZ_PARALLEL:-1}
BUILD_JOBS=${FUZZ_BUILD_JOBS:-4}
CXX_FUZZ=${CXX_FUZZ:-clang++}

echo "== fuzz build ($CXX_FUZZ, $BUILD)"
# -O1 and line tables only: a quicker build than the release flags, stack traces still have lines.
# In unity batches, as the test script builds: a clean build in about 60% of the time.
CXX="$CXX_FUZZ" cmake -S . -B "$BUILD" -DRINGFIRE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_UNITY_BUILD=ON \
  -DRINGFIRE_FUZZ_GAME="$([ "${FUZZ_LEAN:-0}" = 1 ] && echo OFF || echo ON)" >/dev/null
cmake --build "$BUILD" -j"$BUILD_JOBS"
[ "${FUZZ_BUILD_ONLY:-0}" = 1 ] && exit 0

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# Longest input per target: enough for the seeds, small enough to keep executions quick.
max_len() {
  case "$1" in
  scene | controller | clip) echo 8192 ;;
  *) echo 4096 ;;
  esac
}

OUT="$BUILD/fuzz-out"
mkdir -p "$OUT"
# The targets' scratch folders go under one folder of this run, removed at the end even when a
# crashed target could not clean up after itself.
if [ -z "${RINGFIRE_FUZZ_TMP:-}" ]; then
  RINGFIRE_FUZZ_TMP=$(mktemp -d "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/ringfire-fuzz-run.XXXXXX")
  export RINGFIRE_FUZZ_TMP
  trap 'rm -rf "$RINGFIRE_FUZZ_TMP"' EXIT
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1
  local work="$BUILD/fuzz-corpus/$t" art="$OUT/artifacts/$t/" log="$OUT/$t.log"
  mkdir -p "$work" "$art"
  local args=(-max_len="$(max_len "$t")" -rss_limit_mb=2048 -timeout=10 -max_total_time="$SECONDS_PER_TARGET"
    -print_final_stats=1 -artifact_prefix="$art")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="fuzz/dict/$t.dict")
  [ -n "${FUZZ_RUNS:-}" ] && args+=(-runs="$FUZZ_RUNS")
  local start end status=0
  start=$(date +%s.%N)
  "$BUILD/fuzz/fuzz_$t" "${args[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)
  local runs rss
  runs=$(grep -o '^stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  rss=$(grep -o '^stat::peak_rss_mb: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  local result=ok
  if [ "$status" -ne 0 ]; then
    result="FAILED ($(grep -m1 -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer): [a-zA-Z -]+|runtime error: .*|fuzz invariant broken: .*' "$log" || echo "exit $status"))"
  fi
  printf '%-14s %10s %8.1f %8s  %s\n' "$t" "${runs:-?}" "$(awk "BEGIN {print $end - $start}")" "${rss:-?}" "$result" \
    >"$OUT/$t.summary"
  return "$status"
}

echo "== fuzzing ${targets[*]}: ${SECONDS_PER_TARGET}s each${FUZZ_RUNS:+, at most $FUZZ_RUNS runs}, $PARALLEL at once"
for t in "${targets[@]}"; do
  [ -x "$BUILD/fuzz/fuzz_$t" ] || { echo "no fuzz target '$t'" >&2; exit 2; }
  rm -f "$OUT/$t.summary"
  run_one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
done
wait || true
failed=()
for t in "${targets[@]}"; do
  grep -q ' ok$' "$OUT/$t.summary" 2>/dev/null || failed+=("$t")
done

{
  printf '%-14s %10s %8s %8s  %s\n' target executions seconds peakMB result
  for t in "${targets[@]}"; do cat "$OUT/$t.summary"; done
} | tee "$OUT/summary.txt"
if [ "${#failed[@]}" -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "--- $t: $OUT/$t.log (inputs in $OUT/artifacts/$t/)" >&2
    grep -m1 -A12 -E '^==[0-9]+==ERROR|runtime error|fuzz invariant broken|ERROR: libFuzzer' "$OUT/$t.log" >&2 || true
  done
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "== fuzzing found nothing"
