#!/usr/bin/env bash
# Soak: every scene of the build list played headless for a long stretch by a scripted player
# (steering back and forth, dashing, shielding, firing, and clicking through the menu's title, the
# loading cover, the lose panel's replay, the stat-up choice and the result panel as they come up),
# under AddressSanitizer and UBSan. A run fails on any sanitizer report, a leak at exit, a data
# fault, a crash or a hang; each scene's line shows its frames, wall time, peak memory and the
# scenes the play went through. (Peak memory under the sanitizers includes the freed memory they
# hold back to catch late use, a quarter of a gigabyte: scripts/memory_run.py measures a release
# build.)
#
#   scripts/soak.sh [--seconds S] [--game BINARY] [--build-dir DIR] [--jobs N] [--keep DIR]
#
#   --seconds S    seconds of each scene (real time of the run: frames x 1/60; default 600)
#   --game BINARY  the game to run (default: build it as the test script's sanitizer build does,
#                  in build-asan)
#   --jobs N       scenes run side by side (default 2)
#   --keep DIR     keep each scene's script, trace and log there
#
# CI runs a short soak (a few seconds a scene) through CTest; the long one is for a release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
game=""
build="$root/build-asan"
jobs=2
keep=""
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --game) game=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "soak.sh: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
case $seconds in
'' | *[!0-9]*) echo "soak.sh: --seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

if [ -z "$game" ]; then
    echo "== sanitizer build in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DRINGFIRE_SANITIZE=ON -DRINGFIRE_WERROR=ON \
        -DRINGFIRE_WINDOW=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
    cmake --build "$build" -j"$jobs" --target ringfire
    game=$build/ringfire
fi
[ -x "$game" ] || { echo "soak.sh: no game at $game" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${keep:-$work}
mkdir -p "$out"

# The scripted player: real-time stamps throughout, since game time nearly stands still behind the
# loading cover and the lose panel. Every few seconds it steers, dashes or shields; every 20 s it
# waits for each button that ends a panel, so every death, stat-up and win is played through.
player_script() { # SECONDS
    awk -v total="$1" 'BEGIN {
        print "0r waitclick EnableFirstLaunchPanel"
        for (t = 0; t < total; t += 20) {
            printf "%dr waitclick Play\n%dr waitclick Replay\n%dr waitclick UseHealthStatUp\n", t, t, t
            printf "%dr waitclick NextBoss\n%dr waitclick ContinueGame\n", t, t
        }
        n = 0
        for (t = 0.5; t < total; t += 1.25) {
            k = n++ % 8
            if (k == 0) printf "%.2fr axis Horizontal 1\n", t
            else if (k == 1) printf "%.2fr press Fire2\n%.2fr release Fire2\n", t, t + 0.1
            else if (k == 2) printf "%.2fr axis Horizontal 0\n%.2fr press Fire1\n", t, t
            else if (k == 3) printf "%.2fr press Fire3\n%.2fr release Fire3\n", t, t + 0.2
            else if (k == 4) printf "%.2fr axis Horizontal -1\n%.2fr release Fire1\n", t, t
            else if (k == 5) printf "%.2fr press Fire2\n%.2fr release Fire2\n", t, t + 0.1
            else if (k == 6) printf "%.2fr axis Horizontal 0.4\n", t
            else printf "%.2fr axis Horizontal 0\n", t
        }
    }'
}

scenes=$(python3 -c 'import json,sys; print("\n".join(json.load(open(sys.argv[1]))["scenes"]))' "$root/data/build.json")
[ -n "$scenes" ] || { echo "soak.sh: the build list names no scene" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:exitcode=99}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

soak_one() { # SCENE
    local scene=$1 dir="$out/$1"
    mkdir -p "$dir/user"
    player_script "$seconds" >"$dir/player.txt"
    local start end code=0
    start=$(date +%s.%N)
    # a hang is a failure too: the run gets ten times its game time at 60 frames a second, at least 5 minutes
    local timer=()
    [ -x /usr/bin/time ] && timer=(/usr/bin/time -f "%M" -o "$dir/peak_kb")
    timeout $((seconds * 10 > 300 ? seconds * 10 : 300)) "${timer[@]}" \
        "$game" --headless --scene "$scene" --seconds "$seconds" --data-dir "$dir/user" \
        --input "$dir/player.txt" --trace "$dir/trace.jsonl" --log-level warning >"$dir/log.txt" 2>&1 || code=$?
    end=$(date +%s.%N)
    local visited frames
    visited=$(grep -o '"event":"scene_activated","name":"[^"]*"' "$dir/trace.jsonl" 2>/dev/null |
        sed 's/.*"name":"\([^"]*\)"/\1/' | sort | uniq -c | awk '{printf "%s%s x%d", (NR > 1 ? ", " : ""), $2, $1}')
    frames=$(tail -n 1 "$dir/trace.jsonl" 2>/dev/null | grep -o '"frame":[0-9]*' | cut -d: -f2)
    local peak
    peak=$(tail -n 1 "$dir/peak_kb" 2>/dev/null || echo 0)
    printf '%-16s exit %-3s %7s frames %7.1f s wall %6d MB peak   scenes: %s\n' "$scene" "$code" "${frames:-?}" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$((${peak:-0} / 1024))" "${visited:-none}"
    if [ "$code" -ne 0 ] || grep -q -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$dir/log.txt"; then
        echo "---- $scene failed (exit $code); the end of its log:"
        tail -n 40 "$dir/log.txt"
        return 1
    fi
}
export -f soak_one player_script
export game seconds out

echo "== soak: every scene for $seconds s headless ($(basename "$game"), $jobs at a time)"
failed=0
# shellcheck disable=SC2016
printf '%s\n' $scenes | xargs -P "$jobs" -I{} bash -c 'soak_one "$1"' _ {} >"$work/report.txt" 2>&1 || failed=1
cat "$work/report.txt"
if [ "$failed" -ne 0 ]; then
    echo "== soak FAILED"
    exit 1
fi
echo "== soak passed: $(printf '%s\n' $scenes | wc -l) scenes, $seconds s each"
