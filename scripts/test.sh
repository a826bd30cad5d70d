#!/usr/bin/env bash
# Installs what is missing, builds with the address and undefined-behaviour
# sanitizers and runs every test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON >/dev/null
# A sanitizer build of one test suite takes up to about 0.8 GB: as many at
# once as the memory holds with room to spare, or the compiler is killed.
memory_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
jobs=$(nproc)
((memory_mb / 1500 < jobs)) && jobs=$((memory_mb / 1500))
((jobs < 1)) && jobs=1
cmake --build build-test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Each fuzz target (fuzz/NAME.cpp, seeds in fuzz/corpus/NAME/) runs for a few
# seconds. New inputs go to a scratch folder, so the seed corpora stay as they are.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQZ_SANITIZE=ON -DQZ_FUZZ=ON -DQZ_BUILD_TESTS=OFF >/dev/null
  fuzzers=()
  for source in fuzz/*.cpp; do
    fuzzers+=("$(basename "$source" .cpp)")
  done
  cmake --build build-fuzz -j "$jobs" --target "${fuzzers[@]/#/fuzz_}"
  for name in "${fuzzers[@]}"; do
    scratch=$(mktemp -d)
    log="build-fuzz/fuzz_$name.log"
    echo "Fuzzing $name for a few seconds"
    if ! build-fuzz/fuzz/"fuzz_$name" -max_total_time=10 -artifact_prefix=build-fuzz/ \
      "$scratch" "fuzz/corpus/$name" >"$log" 2>&1; then
      tail -n 40 "$log"
      echo "fuzz_$name failed; the input that failed is in build-fuzz/"
      exit 1
    fi
    grep -E "^Done" "$log" || true
    rm -rf "$scratch"
  done
else
  echo "clang++ not found: the fuzz run is skipped"
fi

cd build-test
ctest --output-on-failure -j "$(nproc)" --timeout 600
