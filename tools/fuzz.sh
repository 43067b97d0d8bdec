#!/usr/bin/env bash
# Builds the libFuzzer target of the DICOM reader with clang and runs it for a
# bounded time: tools/fuzz.sh <seconds> [build dir, default build/fuzz]
# Seeds are the real files of Debian's python3-pydicom package; the corpus grows in
# <build dir>/corpus, and inputs that crash land in <build dir>/artifacts.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: tools/fuzz.sh <seconds> [build dir]}
dir=${2:-$here/build/fuzz}
mkdir -p "$dir"

CC=clang CXX=clang++ cmake -S "$here/fuzz" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)"

cmake -DDEST="$dir/pydicom" -P "$here/tests/analysis/FetchPydicomSamples.cmake"
files="$dir/pydicom/usr/lib/python3/dist-packages/pydicom/data/test_files"
mkdir -p "$dir/corpus" "$dir/seeds" "$dir/artifacts"
cp "$files"/MR_small*.dcm "$files"/CT_small.dcm "$files"/SC_rgb_rle*.dcm "$dir/seeds/"

# Each input costs a decoder process, so several fuzzing processes run side by side.
jobs=$(( $(nproc) / 2 > 1 ? $(nproc) / 2 : 1 ))
"$dir/fuzz_DICOMUtil" -fork="$jobs" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=4096 \
  -artifact_prefix="$dir/artifacts/" -print_final_stats=1 "$dir/corpus" "$dir/seeds"
