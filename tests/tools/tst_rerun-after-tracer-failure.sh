#!/usr/bin/env bash
# tools/rerun-after-tracer-failure.sh against a fake test that prints canned
# sanitizer output: one case a line, each saying with which exit status the
# launcher ends and how often it ran the test.
set -uo pipefail
launcher=$(cd "$(dirname "$0")/../.." && pwd)/tools/rerun-after-tracer-failure.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

PASS='Totals: 12 passed, 0 failed, 0 skipped, 0 blacklisted, 40ms
********* Finished testing of TestSolutionGrid *********'
TRACER='Tracer caught signal 11: addr=0x18 pc=0x7f75056e80f0 sp=0x7f75035ffd10
==2283==LeakSanitizer has encountered a fatal error.
==2283==HINT: For debugging, try setting environment variable LSAN_OPTIONS=verbosity=1:log_threads=1
==2283==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)'
LEAK='==2284==ERROR: LeakSanitizer: detected memory leaks

Direct leak of 33 byte(s) in 1 object(s) allocated from:
    #0 0x7f6e7c8b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69
SUMMARY: AddressSanitizer: 33 byte(s) leaked in 1 allocation(s).'
ASAN='==2285==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010 at pc 0x55d1 bp 0x7ffd sp 0x7ffd
SUMMARY: AddressSanitizer: heap-use-after-free /work/analysis/SolutionGrid.cpp:40 in SolutionGrid::reset(int, int)'
UB='/work/analysis/SafeConversion.cpp:12:5: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type int'
FAIL='FAIL!  : TestSolutionGrid::freshProductIsOneEverywhere() Compared doubles are not the same (fuzzy compare)
Totals: 11 passed, 1 failed, 0 skipped, 0 blacklisted, 41ms'

failures=0
# check <name> <expected status> <expected runs> <output 1> <status 1> [<output 2> <status 2>]
check() {
  local name=$1 want=$2 wantRuns=$3
  shift 3
  rm -rf "$work/case"; mkdir "$work/case"
  local k=1
  while [ $# -ge 2 ]; do
    printf '%s\n' "$1" >"$work/case/out$k"; echo "$2" >"$work/case/status$k"
    k=$((k + 1)); shift 2
  done
  cat >"$work/case/fake.sh" <<'FAKE'
#!/usr/bin/env bash
dir=$(dirname "$0")
n=$(( $(cat "$dir/runs" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$dir/runs"
cat "$dir/out$n"
exit "$(cat "$dir/status$n")"
FAKE
  chmod +x "$work/case/fake.sh"
  "$launcher" "$work/case/fake.sh" >"$work/case/log" 2>&1
  local got=$? runs
  runs=$(cat "$work/case/runs")
  if [ "$got" -ne "$want" ] || [ "$runs" -ne "$wantRuns" ] || ! grep -qF "$(head -1 "$work/case/out1")" "$work/case/log"; then
    echo "FAIL: $name: exit status $got after $runs run(s), expected $want after $wantRuns"
    sed 's/^/    /' "$work/case/log"
    failures=$((failures + 1))
  else
    echo "PASS: $name"
  fi
}

check "a clean pass runs once" 0 1 "$PASS" 0
check "a tracer failure alone runs again and the pass stands" 0 2 "$PASS
$TRACER" 1 "$PASS" 0
check "a tracer failure twice stays failed" 1 2 "$PASS
$TRACER" 1 "$PASS
$TRACER" 1
check "a leak found in the second run stands" 23 2 "$PASS
$TRACER" 1 "$PASS
$LEAK" 23
check "a leak report beside the tracer failure is not run again" 1 1 "$LEAK
$TRACER" 1 "$PASS" 0
check "an AddressSanitizer error beside the tracer failure is not run again" 1 1 "$ASAN
$TRACER" 1 "$PASS" 0
check "undefined behaviour beside the tracer failure is not run again" 1 1 "$UB
$PASS
$TRACER" 1 "$PASS" 0
check "a failed check beside the tracer failure is not run again" 1 1 "$FAIL
$TRACER" 1 "$PASS" 0
check "a leak report alone keeps its status" 23 1 "$PASS
$LEAK" 23 "$PASS" 0
check "a failure without sanitizer output keeps its status" 1 1 "$FAIL" 1 "$PASS" 0
check "a failure of another kind keeps its status" 134 1 "Segmentation fault" 134 "$PASS" 0

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
