#!/usr/bin/env bash
# Builds everything and runs every test; the README's test command.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
build=${VORLANE_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
"$here/tools/with-display.sh" ctest --output-on-failure -j2 "$@"
