#!/usr/bin/env bash
# Builds everything and runs every test; the README's test command.
#   0. the layer check: no folder includes a folder above it;
#   1. the release build: every test, GUI tests on a virtual display when
#      there is no display;
#   2. an AddressSanitizer + UBSan build: the tests that need no display;
#   3. the program alone, without the tests (-DBUILD_TESTING=OFF): it must
#      build without anything the tests bring;
#   4. the benchmarks, which only print figures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
"$here/tools/check_layers.sh"
jobs=$(nproc)

build=${VORLANE_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && "$here/tools/with-display.sh" ctest --output-on-failure -j2 "$@")

asan=${VORLANE_ASAN_BUILD_DIR:-$here/build-asan}
cmake -S "$here" -B "$asan" -DCMAKE_BUILD_TYPE=Asan >/dev/null
cmake --build "$asan" -j"$jobs"
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j2 -L unit)

alone=${VORLANE_ALONE_BUILD_DIR:-$here/build-alone}
cmake -S "$here" -B "$alone" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$alone" -j"$jobs"

echo "== benchmarks (figures only) =="
"$here/tools/with-display.sh" "$build/bin/bridge_bench" || echo "bridge benchmark did not finish"
"$build/bin/store_bench" || echo "store benchmark did not finish"
"$here/tools/with-display.sh" "$build/bin/flood_bench" || echo "flood benchmark did not finish"
"$here/tools/with-display.sh" "$build/bin/idle_memory_bench" || echo "idle memory benchmark did not finish"
"$here/tools/with-display.sh" "$build/bin/login_memory_bench" || echo "login memory benchmark did not finish"
