#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the windowed game need.
# Safe to run again; uses sudo when not root.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  cmake g++ make pkg-config ca-certificates \
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-dev libegl1-mesa-dev libgles-dev \
  xvfb xauth libstb-dev libopenal-dev libcereal-dev nlohmann-json3-dev libglm-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
