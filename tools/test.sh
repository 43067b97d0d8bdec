#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest:
# once in a Release build, then a minute of fuzzing the DICOM reader, then once more with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

tools/install.sh

mkdir -p build
tools/build.sh build/release -DCMAKE_BUILD_TYPE=Release
(cd build/release && ctest --output-on-failure -j"$(nproc)")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A minute of fuzzing the DICOM reader, before the last suite so that its summary closes the run.
tools/fuzz.sh 60

tools/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1"
(cd build/sanitize && ctest --output-on-failure -j"$(nproc)")
