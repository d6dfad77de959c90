#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the windowed game need.
# Safe to run again: when every package is already there it returns at once (one dpkg query).
# Uses sudo when not root.
set -euo pipefail
PACKAGES=(
  cmake g++ make pkg-config ca-certificates python3 clang-format
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-dev libegl1-mesa-dev libgles-dev
  xvfb xauth libstb-dev libopenal-dev libcereal-dev nlohmann-json3-dev rapidjson-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core clang libclang-rt-14-dev
  gnuplot-nox
)
missing=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$1 == "installed" {print $2}' | sort | comm -13 - <(printf '%s\n' "${PACKAGES[@]}" | sort) || true)
if [ -z "$missing" ]; then
  exit 0
fi
echo "installing:" $missing
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
