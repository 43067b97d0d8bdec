#!/usr/bin/env bash
# Installs what is missing, builds the program (no tests or benchmarks) and starts Corvane.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

tools/install.sh program
mkdir -p build
cmake -S . -B build/program -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCH=OFF \
  >build/program.configure.log 2>&1 || { cat build/program.configure.log; exit 1; }
cmake --build build/program --target corvane -j"$(nproc)"
exec build/program/app/corvane
