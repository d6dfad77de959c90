#!/usr/bin/env bash
# A windowed session under a virtual screen, played through the X server's own keyboard and mouse
# (scripts/x_player.py), recorded with --record and replayed headless with --replay: the two
# traces must be the same byte for byte. Exits 77 (skipped) where no virtual screen can be started.
#
#   scripts/record_window.sh [GAME] [KEEP_DIR]     (default: build/ringfire)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/ringfire}
[ -x "$game" ] || { echo "record_window.sh: no game at $game" >&2; exit 2; }
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "record_window.sh: skipped: no xvfb-run (Debian package xvfb)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${2:-$work}
mkdir -p "$out"

# Steering with the arrows, a dash (K), the shield (L), a pause and resume (Escape), the mouse on
# the on-screen stick and a click on the interface: keyboard and pointer both.
cat >"$out/steps.txt" <<'EOF'
1.5 keydown Right
2.4 keyup Right
2.6 key k
3.0 keydown Left
3.5 key l
4.0 keyup Left
4.3 drag 120 600 220 600 0.6
5.2 click 640 360
5.6 key Escape
6.4 key Escape
6.8 keydown a
7.6 keyup a
EOF

# the window's run: the player starts once the window is up; the game runs 9 s of wall time
cat >"$work/window.sh" <<'EOF'
set -u
"$game" --scene Boss_1_Phase_2 --seconds 9 --data-dir "$out/user" --record "$out/run.rec" \
    --trace "$out/window.jsonl" >"$out/window.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q "window:" "$out/window.log" 2>/dev/null && break
    sleep 0.05
done
player=0
python3 "$root/scripts/x_player.py" "$out/steps.txt" || player=$?
wait "$pid" || exit 1
exit "$player"
EOF
export game out root

code=0
env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    xvfb-run -a -s "-screen 0 1280x720x24" bash "$work/window.sh" || code=$?
if [ "$code" -eq 77 ]; then
    echo "record_window.sh: skipped: no X input for the virtual screen"
    exit 77
fi
if [ "$code" -ne 0 ] || [ ! -s "$out/run.rec" ]; then
    echo "record_window.sh: the windowed session failed (exit $code):"
    cat "$out/window.log"
    exit 1
fi
grep -q "window: x11" "$out/window.log" || { echo "record_window.sh: skipped: no X window"; exit 77; }
keys=$(grep -c -E '^[0-9]+ (button|axis) keyboard' "$out/run.rec" || true)
pointer=$(grep -c -E '^[0-9]+ (down|up) ' "$out/run.rec" || true)
echo "recorded $(grep -o '^end [0-9]*' "$out/run.rec" | cut -d' ' -f2) frames: $keys keyboard feeds, $pointer presses and releases"
if [ "$keys" -lt 4 ] || [ "$pointer" -lt 2 ]; then
    echo "record_window.sh: the keys and clicks did not reach the game"
    exit 1
fi
env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    "$game" --headless --replay "$out/run.rec" --trace "$out/replay.jsonl" >"$out/replay.log" 2>&1 ||
    { echo "record_window.sh: the replay failed:"; cat "$out/replay.log"; exit 1; }
if ! cmp -s "$out/window.jsonl" "$out/replay.jsonl"; then
    echo "record_window.sh: the replay's trace differs from the window's:"
    diff "$out/window.jsonl" "$out/replay.jsonl" | head -20
    exit 1
fi
echo "record_window.sh: the headless replay traced the windowed session byte for byte ($(wc -l <"$out/window.jsonl") lines)"
