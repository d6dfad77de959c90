#!/usr/bin/env bash
# Installs what the game needs (Debian 12), builds it and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINGFIRE_WINDOW=ON >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target ringfire
exec ./build/ringfire "$@"
