#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Corvane.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

tools/install.sh
mkdir -p build
tools/build.sh build/release -DCMAKE_BUILD_TYPE=Release

if [ -x build/release/app/corvane ]; then
  exec build/release/app/corvane
else
  echo "Built the analysis core, the views and the form into build/release; the main window is not part of this version yet, so there is no program to start."
fi
