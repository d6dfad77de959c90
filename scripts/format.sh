#!/usr/bin/env bash
# Lays out the code (clang-format, the repo's .clang-format) and the JSON data (format_json.py).
# Usage: scripts/format.sh [--check]   --check changes nothing and fails naming what is off.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp' '*.h' 2>/dev/null || find src tests bench tools -name '*.[ch]pp')
if [ "${1:-}" = "--check" ]; then
  status=0
  clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/ringfire_format.$$ || status=1
  if [ $status -ne 0 ]; then
    grep -o '^[^:]*:[0-9]*' /tmp/ringfire_format.$$ | sort -u | head -20 >&2
    echo "code is not laid out: run scripts/format.sh" >&2
  fi
  rm -f /tmp/ringfire_format.$$
  python3 scripts/format_json.py --check || status=1
  exit $status
fi
clang-format -i "${sources[@]}"
python3 scripts/format_json.py
