#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Corvane:
# tools/install.sh [program]; "program" installs only what building and running
# the program needs.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache
  qt6-base-dev qt6-declarative-dev qt6-datavisualization-dev libqt6opengl6-dev
  libopencv-dev libgdcm-dev libgdcm-tools
  libgl1-mesa-dri
)
if [ "${1:-}" != program ]; then
  packages+=(
    libbenchmark-dev
    xvfb xauth
    clang libclang-rt-14-dev
    python3
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
