#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test,
# then the SQL dialect fuzzer for a minute. Any step that fails (the fuzzer's build included) fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKORV_SANITIZE=ON -DKORV_WITH_BENCH=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp
(cd build-asan && ctest -j "$JOBS" --output-on-failure --timeout 600)
# The fuzzer needs clang, which the install script brings.
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DKORV_FUZZ=ON -DKORV_WITH_QT=OFF -DKORV_WITH_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$JOBS" --target fuzz_jet_sql
mkdir -p build-fuzz/corpus
build-fuzz/tests/fuzz_jet_sql -max_total_time=60 -print_final_stats=0 build-fuzz/corpus tests/dbsql/fuzz_corpus \
  tests/dbsql/fuzz_regressions 2>&1 | tail -n 3
