#!/bin/sh
# Writes screenshots of the main menu into OUT_DIR (default /tmp/ringfire_menu_shots), rendered
# offscreen: the title panel of a first start; then, for a player who has finished the tutorial,
# the first boss's page, the tutorial's page, the settings panel and the credits.
#   tests/data/menu/screenshots.sh [RINGFIRE_BINARY] [OUT_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../../build/ringfire}
out=${2:-/tmp/ringfire_menu_shots}
mkdir -p "$out"
run() { env -u DISPLAY SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$bin" --headless --scene MainMenu "$@"; }

fresh=$(mktemp -d)
run --seconds 2.1 --data-dir "$fresh" --screenshot "$out/title.png" --at 2
rm -rf "$fresh"

later=$(mktemp -d)
printf 'levelSelection int 1\n' > "$later/prefs.txt"
run --seconds 17 --data-dir "$later" --input "$here/shots.txt" \
    --screenshot "$out/page_boss1.png" --at 2.5 --screenshot "$out/page_tutorial.png" --at 5.5 \
    --screenshot "$out/settings.png" --at 8.5 --screenshot "$out/credits.png" --at 16.6
rm -rf "$later"
echo "screenshots in $out"
