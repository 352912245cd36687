#!/usr/bin/env bash
# Builds the libFuzzer programs with clang in build-fuzz/ and runs one of them.
#   fuzz/run.sh NAME [libFuzzer options...]     e.g. fuzz/run.sh bridge -max_total_time=60
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?name of a fuzz target}; shift || true
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTANDEO_FUZZ=ON -DTANDEO_BUILD_BENCH=OFF -DTANDEO_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" >/dev/null
cmake --build build-fuzz --target "fuzz_${name}"
mkdir -p "build-fuzz/corpus-${name}"
export QT_QPA_PLATFORM=offscreen
exec "build-fuzz/fuzz/fuzz_${name}" "build-fuzz/corpus-${name}" "fuzz/corpus/${name}" "$@"
