#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SECONDS WORKDIR SEED... : runs a fuzz target for a
# while on a fresh corpus seeded with the given fixture files.
set -euo pipefail
fuzzer=$(realpath "$1") seconds=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/seeds"
cp "$@" "$work/seeds/"
here=$(cd "$(dirname "$0")" && pwd)
cd "$work"
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Full stacks for allocations, so the suppression can see the library frames.
export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 corpus seeds
