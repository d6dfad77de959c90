#!/usr/bin/env bash
# Fails when game code spells a scene of the build list or a build index itself: only the stage
# table (src/state/Stage.cpp) reads meaning into scene names; everything else asks it, so a new
# scene needs no code outside its own folder. Whole-line comments are not looked at.
# Usage: scripts/check_scene_names.sh [ROOT]   (ROOT: the tree to check, the repository by default)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
table="src/state/Stage.cpp"

# grep's matches in the sources, less the table's own and whole-line comments
in_src() {
  { grep -rn --include='*.cpp' --include='*.hpp' "$@" src || true; } |
    { grep -v -e "^$table:" | grep -v -E '^[^:]+:[0-9]+:[[:space:]]*//' || true; }
}

patterns=$(mktemp)
trap 'rm -f "$patterns"' EXIT
# every scene name of the build list as a string literal
python3 -c 'import json,sys; [print("\"%s\"" % n) for n in json.load(open(sys.argv[1]))["scenes"]]' data/build.json \
  >"$patterns"

names=$(in_src -F -f "$patterns")
# a phase name put together from pieces ("Boss_" + b + "_Phase_" + p)
pieces=$(in_src -E '"Boss_[0-9]*(_Phase_[0-9]*)?"|"_Phase_[0-9]*"')
# a literal build index given to a scene load, or arithmetic and comparisons on the active index
indices=$(in_src -E 'LoadScene[A-Za-z]*\([[:space:]]*-?[0-9]|activeSceneIndex\(\)[[:space:]]*([-+<>]|[=!]=)[[:space:]]*[0-9]')

found=$(printf '%s\n%s\n%s\n' "$names" "$pieces" "$indices" | sed '/^$/d' | sort -t: -k1,1 -k2,2n -u)
if [ -n "$found" ]; then
  echo "scene names or build indices outside the stage table ($table); ask the table instead:" >&2
  echo "$found" >&2
  exit 1
fi
echo "no scene names or build indices outside the stage table"
