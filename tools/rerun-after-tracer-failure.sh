#!/usr/bin/env bash
# Runs one test of the sanitizer build: tools/rerun-after-tracer-failure.sh <command...>
# LeakSanitizer looks for leaks at exit from a tracer that stops the process's
# threads. When that tracer itself dies ("Tracer caught signal 11", "LeakSanitizer
# has encountered a fatal error") the test fails without any finding. Such a run,
# and only such a run, is repeated once; the second run's result stands. A run that
# reports a leak, an AddressSanitizer error, undefined behaviour or a failed Qt Test
# check keeps its result, whatever else its output holds.
set -uo pipefail

# Whether the output file shows the tracer's failure and nothing else that fails.
tracerFailureOnly() {
  grep -q 'LeakSanitizer has encountered a fatal error' "$1" &&
    ! grep -q -e 'ERROR: LeakSanitizer' -e 'ERROR: AddressSanitizer' -e 'ERROR: UndefinedBehaviorSanitizer' \
      -e 'SUMMARY: [A-Za-z]*Sanitizer' -e 'runtime error:' -e '^FAIL!' -e '^XPASS' "$1"
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
run() {
  "$@" 2>&1 | tee "$out"
  return "${PIPESTATUS[0]}"
}

run "$@"
status=$?
if [ "$status" -ne 0 ] && tracerFailureOnly "$out"; then
  echo "rerun-after-tracer-failure: LeakSanitizer's tracer died at exit with nothing reported" \
    "(exit status $status); running the test once more"
  run "$@"
  status=$?
fi
exit "$status"
