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
printf '0.5r waitclick Play\n8r keydown Right\n8.3r keyup Right\n' > "$scripts/keys_fight.txt"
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
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 12 --input "$scripts/keys_fight.txt" \
        --screenshot "$out/hud_keys_$tag.png" --at 10r
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 12 --input "$scripts/pause.txt" \
        --screenshot "$out/hud_pause_$tag.png" --at 11r
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 13 --input "$scripts/sound.txt" \
        --screenshot "$out/hud_sound_$tag.png" --at 12r
    run x "$w" "$h" --scene Boss_2_Phase_1 --seconds 14 --input "$scripts/play.txt" --set Boss_2_Stats.health=1 \
        --screenshot "$out/hud_statup_$tag.png" --at 13r
    run x "$w" "$h" --scene Boss_2_Phase_3 --seconds 14 --set Boss_2_Stats.health=1 \
        --screenshot "$out/hud_result_$tag.png" --at 13r
done
echo "screenshots in $out"
# Full size (1280x720 and upright 720x1280): the menu and the pause panel with the keyboard and
# controller focus on their defaults, and boss 1's three phases with the ship at the bottom, the
# side and the top of its ring (steered right from its start at the bottom, let go on the way).
printf '0.5r waitclick Play\n10r key Escape\n' > "$scripts/pause.txt"
printf '0.5 key Return\n3.2 key Right\n' > "$scripts/keys.txt" # START by Enter; then the focus goes right of PLAY
for shape in 1280x720 720x1280; do
    w=${shape%x*} h=${shape#*x}
    tag=$([ "$w" -gt "$h" ] && echo 16x9 || echo 9x16)
    fresh=$(mktemp -d)
    env -u DISPLAY SDL_VIDEODRIVER=offscreen "$bin" --headless --scene MainMenu --data-dir "$fresh" --width "$w" \
        --height "$h" --seconds 4 --input "$scripts/keys.txt" --screenshot "$out/focus_title_$tag.png" --at 0.4 \
        --screenshot "$out/focus_menu_$tag.png" --at 3.1 --screenshot "$out/focus_menu_right_$tag.png" --at 3.5 \
        >/dev/null 2>&1
    rm -rf "$fresh"
    run x "$w" "$h" --scene Boss_1_Phase_1 --seconds 12 --input "$scripts/pause.txt" \
        --screenshot "$out/focus_pause_$tag.png" --at 11r
    for phase in 1 2 3; do
        # controls from 5 s in the first phase (behind its cover), from 3 s in the others
        go=$([ "$phase" = 1 ] && echo 5.5 || echo 3.5)
        for spot in bottom side top; do
            hold=$(case $spot in bottom) echo 0 ;; side) echo 0.8 ;; top) echo 1.5 ;; esac)
            {
                [ "$phase" = 1 ] && printf '0.5r waitclick Play\n'
                [ "$hold" != 0 ] && printf '%s axis Horizontal 1\n' "$go" &&
                    printf "%s axis Horizontal 0\n" "$(awk "BEGIN { print $go + $hold }")"
                true
            } > "$scripts/steer.txt"
            at=$(awk "BEGIN { print $go + 3 }")
            run x "$w" "$h" --scene "Boss_1_Phase_$phase" --seconds 16 --input "$scripts/steer.txt" \
                --screenshot "$out/boss1_phase${phase}_${spot}_$tag.png" --at "$at"
        done
    done
    # bosses 2 and 3 mid-fight, the ship left at the bottom of its ring
    for boss in 2 3; do
        for phase in 1 2 3; do
            run x "$w" "$h" --scene "Boss_${boss}_Phase_$phase" --seconds 12 --input "$scripts/play.txt" \
                --screenshot "$out/boss${boss}_phase${phase}_$tag.png" --at 9
        done
    done
done
# A pad plugged in (the script's button line): the charge display in place of the on-screen
# controls, with the heal charge of the first stat-up in phase 2, and the second stat-up's attack
# boost counting down in phase 3
for shape in 1280x720 720x1280; do
    w=${shape%x*} h=${shape#*x}
    tag=$([ "$w" -gt "$h" ] && echo 16x9 || echo 9x16)
    run x "$w" "$h" --seed 3 --scene Boss_1_Phase_1 --seconds 60 --set Boss_1_Alpha_Behav.health=25 \
        --input "$here/../../tests/data/app/pad_charges.txt" --screenshot "$out/hud_pad_heal_$tag.png" --at 30 \
        --screenshot "$out/hud_pad_boost_$tag.png" --at 57
done
echo "full-size screenshots in $out"
