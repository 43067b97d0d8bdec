#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs them side by side, each for
# the given number of seconds: tools/fuzz.sh <seconds> [target...] (default: all).
# Seeds come from the real files of Debian's python3-pydicom package; each target's
# corpus grows in build/fuzz/corpus/<target>, inputs that crash land in
# build/fuzz/artifacts/<target>/, its output in build/fuzz/logs/<target>.log.
# CORVANE_FUZZ_DIR moves build/fuzz elsewhere.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: tools/fuzz.sh <seconds> [target...]}
shift
dir=${CORVANE_FUZZ_DIR:-$here/build/fuzz}
mkdir -p "$dir"

CC=clang CXX=clang++ cmake -S "$here/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)"

cmake -DDEST="$dir/pydicom" -P "$here/tests/analysis/FetchPydicomSamples.cmake"
files="$dir/pydicom/usr/lib/python3/dist-packages/pydicom/data/test_files"
samples=("$files"/MR_small*.dcm "$files"/CT_small.dcm "$files"/SC_rgb_rle*.dcm)

# targets.txt: name, kind (decoder or in-process), seeds (see fuzz/CMakeLists.txt).
declare -A kind seeds
all=()
while read -r name k s; do
  all+=("$name"); kind[$name]=$k; seeds[$name]=$s
done <"$dir/targets.txt"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -n "${kind[$t]:-}" ] || { echo "No fuzz target $t; there are: ${all[*]}" >&2; exit 2; }
done

makeSeeds() { # <target> <seed dir>
  case ${seeds[$1]} in
    none) ;;
    files) cp "${samples[@]}" "$2/" ;;
    json) cp "$here"/tests/app/golden/*.json "$2/"; printf '{}' >"$2/empty.json" ;;
    replies)
      for f in "${samples[@]}"; do
        "$dir/decoder/corvane-dicom-decoder" "$f" >"$2/$(basename "$f").reply"
      done ;;
    *) "$dir/${seeds[$1]}" "$2" "${samples[@]}" >/dev/null ;;
  esac
}

# AddressSanitizer keeps freed blocks in a 256 MB quarantine and, after it, in its
# free lists; libFuzzer hands them back to the system only once the peak resident
# size passes half of -rss_limit_mb. An in-process target whose every input churns
# through Qt's allocations (fuzz_ParameterBlock) so grew from 70 MB to near 1 GB
# in ten minutes with nothing leaked. A 64 MB quarantine still holds what many
# inputs freed, far more than one input's use after free needs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=64"

mkdir -p "$dir/logs"
pids=()
for t in "${targets[@]}"; do
  rm -rf "$dir/seeds/$t"
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t" "$dir/artifacts/$t"
  makeSeeds "$t" "$dir/seeds/$t"
  options=(-max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1
           -artifact_prefix="$dir/artifacts/$t/")
  [ -f "$here/fuzz/$t.dict" ] && options+=(-dict="$here/fuzz/$t.dict")
  if [ "${kind[$t]}" = decoder ]; then
    # Each input costs a decoder process, so several fuzzing processes run side by side.
    jobs=$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))
    options+=(-fork="$jobs" -max_len=65536 -timeout=60)
  else
    options+=(-timeout=10)
  fi
  "$dir/$t" "${options[@]}" "$dir/corpus/$t" "$dir/seeds/$t" >"$dir/logs/$t.log" 2>&1 &
  pids+=($!)
done

# What each target did: inputs run, inputs per second, corpus size, findings.
failed=0
echo "Fuzzing, $seconds s per target:"
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$dir/logs/$t.log"
  if grep -q '^stat::number_of_executed_units' "$log"; then
    runs=$(awk '/^stat::number_of_executed_units/ {print $2}' "$log" | tail -1)
    rate=$(awk '/^stat::average_exec_per_sec/ {print $2}' "$log" | tail -1)
  else
    # The fork mode reports as it goes: "#<runs>: ... time: <seconds>s ...".
    last=$(grep '^#[0-9]*:' "$log" | tail -1 || true)
    runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    elapsed=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")
    rate=$([ -n "$runs" ] && [ "${elapsed:-0}" -gt 0 ] && echo $((runs / elapsed)) || true)
  fi
  corpus=$(find "$dir/corpus/$t" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    result="nothing found"
  else
    result="FOUND something (exit status $status): see $log and $dir/artifacts/$t/"
    failed=1
  fi
  printf '  %-22s %10s inputs, %7s/s, corpus %5s: %s\n' "$t" "${runs:-?}" "${rate:-?}" "$corpus" "$result"
done
if [ "$failed" -ne 0 ]; then
  for t in "${targets[@]}"; do
    if grep -q 'ERROR: \|SUMMARY: \|deadly signal' "$dir/logs/$t.log"; then
      echo "--- $t:"; grep -B2 -A30 -m1 'ERROR: \|SUMMARY: \|deadly signal' "$dir/logs/$t.log" | head -60 || true
    fi
  done
fi
exit "$failed"
