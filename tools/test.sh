#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest:
# once in a Release build, then the fuzz targets of fuzz/ for a minute, then once
# more with AddressSanitizer and UndefinedBehaviorSanitizer. Ends with how long each
# phase took.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

phases=()
started=$SECONDS
# phase <name> <command...>: runs the command and notes its time, also when it fails.
phase() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  phases+=("$(printf '%-18s %5d s%s' "$name" $((SECONDS - start)) "$([ "$status" -eq 0 ] || echo "  (failed)")")")
  return "$status"
}
report() {
  echo
  echo "Phase times:"
  printf '  %s\n' "${phases[@]}"
  printf '  %-18s %5d s\n' "total" $((SECONDS - started))
}
trap report EXIT

phase "install" tools/install.sh
phase "Release build" tools/build.sh build/release -DCMAKE_BUILD_TYPE=Release
phase "Release tests" ctest --test-dir build/release --output-on-failure -j"$(nproc)"

# intercept_tls_get_addr=0: the runtime of gcc 12 and clang 14 takes a dynamic TLS
# block (the GL driver's libraries have them) that lies 16 bytes past a page start
# for one with a pre-2.25 glibc header, reads a bogus range from the allocator's
# chunk header, and LeakSanitizer's tracer dies scanning it at exit ("Tracer caught
# signal 11"). Without the hook those blocks are still found as heap blocks
# reachable from the thread's DTV, so no leak goes unreported.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every fuzz target side by side for a minute, before the last suite so that its
# summary closes the run.
phase "fuzzing" tools/fuzz.sh 60

phase "sanitizer build" tools/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
  -DCORVANE_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-O1"
phase "sanitizer tests" ctest --test-dir build/sanitize --output-on-failure -j"$(nproc)"
