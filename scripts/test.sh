#!/usr/bin/env bash
# Builds the game and its tests twice (warnings as errors; then AddressSanitizer + UBSan) and runs
# the suites. Usage: scripts/test.sh [--no-install]
set -euo pipefail
cd "$(dirname "$0")/.."
# each stage's time goes to the log, so a slow CI run shows where it went
stage_start=$SECONDS
took() { echo "== $1 took $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }
if [ "${1:-}" != "--no-install" ]; then
  bash scripts/setup.sh
fi
echo "== layout of code and data"
bash scripts/format.sh --check
bash scripts/check_scene_names.sh
python3 scripts/check_layers.py && python3 scripts/check_layers.py --self-test
took "setup and layout"

JOBS=$(nproc 2>/dev/null || echo 2)
[ "$JOBS" -gt 8 ] && JOBS=8

# The fuzz targets build in the background at the lowest priority, in the moments the stages below
# leave a core idle (the last object of a build, the last tests of a run); the fuzzing stage waits
# for what is left. Its output goes to build-fuzz-ci/build.log, shown if it fails.
fuzz_env=(FUZZ_LEAN=1 FUZZ_BUILD_DIR=build-fuzz-ci FUZZ_BUILD_JOBS="$JOBS")
mkdir -p build-fuzz-ci
# A process group of its own (job control on for the launch), so that a failing stage ends the
# whole background build with the script. Not a session of its own: where the kernel groups tasks
# by session (autogroup), nice counts only within the session, and the build would take half the CPU.
set -m
env "${fuzz_env[@]}" FUZZ_BUILD_ONLY=1 nice -n 19 bash scripts/fuzz.sh >build-fuzz-ci/build.log 2>&1 &
fuzz_build=$!
set +m
trap 'kill -- -$fuzz_build 2>/dev/null || true' EXIT

echo "== release build (warnings are errors; no debug info: the sanitizer build below keeps it)"
cmake -S . -B build-ci -DCMAKE_BUILD_TYPE=Release -DRINGFIRE_WERROR=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build-ci -j"$JOBS"
# rendering and sound tests run without any X server or sound card
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
env -u DISPLAY ctest --test-dir build-ci --output-on-failure -j"$JOBS" --timeout 300
took "release build and suites"

echo "== sanitizer build (AddressSanitizer + UBSan), core suite"
# Line tables only (-g1): the sanitizers' stack traces keep their files and lines, the compile
# takes a tenth less. The suite runs in shards, a few processes instead of one a test: an
# instrumented process spends longer starting and ending than most tests take.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DRINGFIRE_SANITIZE=ON \
  -DRINGFIRE_WERROR=ON -DRINGFIRE_WINDOW=OFF -DCMAKE_UNITY_BUILD=ON -DRINGFIRE_TEST_SHARDS=$((JOBS * 4)) >/dev/null
cmake --build build-asan -j"$JOBS" --target ringfire_tests ringfire
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan -L core --output-on-failure -j"$JOBS" --timeout 600
took "sanitizer build and core suite"

echo "== fuzzing every loader briefly (clang, libFuzzer; the game itself is not compiled)"
wait "$fuzz_build" || { cat build-fuzz-ci/build.log; echo "fuzz build failed" >&2; exit 1; }
trap - EXIT
# each target replays its whole seed corpus first, then mutates for the rest of its seconds
env "${fuzz_env[@]}" FUZZ_PARALLEL="$JOBS" bash scripts/fuzz.sh 3
took "fuzzing"
echo "== all tests passed"
