#!/bin/sh
# Pictures of the game for people to look at, taken by the game itself.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]      (defaults: build, screenshots)
#
# Headless shots need no X server (SDL's offscreen driver); if xvfb-run is installed, a windowed
# run under a virtual screen is added, and portrait shots show the phone layout. If the back end's
# test program is built, its showcase pictures (lit solids, particles, a line renderer and an
# interface panel with text, a half-filled radial image, a button and a slider) are copied too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
out=${2:-screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
game=$build/ringfire
if [ ! -x "$game" ]; then
    echo "screenshot.sh: no game at $game (build it first: cmake --build $build --target ringfire)" >&2
    exit 1
fi
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
# no sound card, no controller, no display server: the game must still run
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

headless() { # SCENE NAME W H SECONDS...
    scene=$1 name=$2 w=$3 h=$4
    shift 4
    args=""
    last=0
    for t in "$@"; do
        args="$args --screenshot $out/${name}_${t}s.png --at $t"
        last=$t
    done
    # shellcheck disable=SC2086
    env -u DISPLAY SDL_VIDEODRIVER=offscreen "$game" --headless --scene "$scene" --data-dir "$saves" \
        --width "$w" --height "$h" --seconds "$last" $args
}

headless MainMenu menu 1280 720 2
headless Boss_1_Phase_1 boss1 1280 720 3 8
headless Boss_1_Phase_1 boss1_portrait 720 1280 8
headless Tutorial tutorial 1280 720 4

if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" --scene Boss_1_Phase_1 --data-dir "$saves" \
        --seconds 5 --screenshot "$out/boss1_windowed_5s.png" --at 5
fi

tests=$build/ringfire_backend_tests
if [ -x "$tests" ]; then
    RINGFIRE_SHOT_DIR=$saves/shots env -u DISPLAY SDL_VIDEODRIVER=offscreen \
        "$tests" --gtest_filter='Render.Showcase*' >/dev/null
    for f in showcase showcase_nopanel showcase_portrait; do cp "$saves/shots/$f.png" "$out/"; done
fi
ls -1 "$out"
