#!/bin/sh
# Writes the pictures of every screen at 16:9 (640x360) and upright 9:16 (360x640) into this folder
# (or OUT_DIR), rendered offscreen by the game itself.
#   docs/screens/shots.sh [RINGFIRE_BINARY] [OUT_DIR]
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/ringfire}
out=${2:-$here}
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
run() { # NAME W H ARGS...
    name=$1 w=$2 h=$3
    shift 3
    saves=$(mktemp -d)
    printf 'levelSelection int 1\n' > "$saves/prefs.txt"
    env -u DISPLAY SDL_VIDEODRIVER=offscreen "$bin" --headless --data-dir "$saves" --width "$w" --height "$h" "$@" \
        >/dev/null 2>&1
    rm -rf "$saves"
}
printf '0.5r waitclick Play\n' > "$scripts/play.txt"
printf '0.5r waitclick Play\n10r key Escape\n' > "$scripts/pause.txt"
printf '0.5r waitclick Play\n10r key Escape\n11r click SoundSetting\n' > "$scripts/sound.txt"
printf '0.3 click EnableFirstLaunchPanel\n3 click leaderboard\n' > "$scripts/board.txt"
for shape in 640x360 360x640; do
    w=${shape%x*} h=${shape#*x}
    tag=$([ "$w" -gt "$h" ] && echo 16x9 || echo 9x16)
    fresh=$(mktemp -d)
    env -u DISPLAY SDL_VIDEODRIVER=offscreen "$bin" --headless --scene MainMenu --data-dir "$fresh" --width "$w" \
        --height "$h" --seconds 2.1 --screenshot "$out/menu_title_$tag.png" --at 2 >/dev/null 2>&1
    rm -rf "$fresh"
    run x "$w" "$h" --scene MainMenu --seconds 17 --input "$here/../../tests/data/menu/shots.txt" \
        --screenshot "$out/menu_page_$tag.png" --at 2.5 --screenshot "$out/menu_settings_$tag.png" --at 8.5 \
        --screenshot "$out/menu_credits_$tag.png" --at 14.1
    run x "$w" "$h" --scene MainMenu --seconds 5 --input "$scripts/board.txt" \
        --screenshot "$out/menu_leaderboard_$tag.png" --at 4.5
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 12 --input "$scripts/play.txt" \
        --screenshot "$out/loading_cover_$tag.png" --at 0.3r --screenshot "$out/hud_fight_$tag.png" --at 10r
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 12 --input "$scripts/pause.txt" \
        --screenshot "$out/hud_pause_$tag.png" --at 11r
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 13 --input "$scripts/sound.txt" \
        --screenshot "$out/hud_sound_$tag.png" --at 12r
    run x "$w" "$h" --scene Boss_2_Phase_1 --seconds 14 --input "$scripts/play.txt" --set StandInBoss.dieAfter=2 \
        --screenshot "$out/hud_statup_$tag.png" --at 13r
    run x "$w" "$h" --scene Boss_2_Phase_3 --seconds 14 --input "$scripts/play.txt" --set StandInBoss.dieAfter=2 \
        --screenshot "$out/hud_result_$tag.png" --at 13r
done
echo "screenshots in $out"
