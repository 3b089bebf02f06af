#!/usr/bin/env bash
# run.sh [BUILD_DIR] [RUNS]: reads a 20,000-row x 26-column workbook, as
# .xls and .xlsx, with sheet_bench and with xlrd, openpyxl (read-only) and
# xlsx2csv, and prints medians, peak memory and ratios. The workbooks are
# made once with xlwt and openpyxl and kept in the build folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-5}
data=$build/bench-sheet-data
cmake --build "$build" --target sheet_bench >/dev/null
if [[ ! -f $data/bench.xlsx ]]; then
    /usr/bin/python3 "$here/make_bench_workbook.py" "$data"
fi
exec "$build/bin/sheet_bench" compare "$data/bench.xls" "$data/bench.xlsx" "$runs"
