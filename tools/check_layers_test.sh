#!/usr/bin/env bash
# The layer check on copies of the tree: the tree as it stands passes, and
# each planted include or link that climbs makes it fail.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
check=$here/tools/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the sources and build files alone, outside any git work tree.
copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$here" && git ls-files -z --cached --others --exclude-standard -- \
    '*.cpp' '*.hpp' '*.h' '*.c' '*CMakeLists.txt' | xargs -0 cp --parents -t "$work/tree")
}

failures=0
copy
if ! "$check" "$work/tree" >/dev/null 2>&1; then
  echo "FAIL: the unchanged tree does not pass"
  failures=$((failures + 1))
fi

# file | line planted at its top | what it shows
cases=(
  'shell/page_host.cpp|#include "platform/platform_client.hpp"|shell includes a subsystem'
  'base/app_folders.cpp|#include "channel/mailbox.hpp"|base includes channel'
  'platform/platform_subsystem.cpp|#include "login/login_window.hpp"|a subsystem includes a sibling'
  'broadcast/broadcast_subsystem.cpp|#include "store/store_service.hpp"|a subsystem includes a sibling'
  'login/login_subsystem.cpp|#include "shell/main_window.hpp"|a subsystem includes the host'
  'store/store_subsystem.cpp|#include "app/program.hpp"|a subsystem includes app'
  'sweeper/main.cpp|#include "channel/mailbox.hpp"|sweeper includes more than base'
  'tools/screenshot.cpp|#include "tests/support/temp_dir.hpp"|a tool includes the tests'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file line what <<<"$entry"
  copy
  [[ -f $work/tree/$file ]] || { echo "FAIL: no $file to plant in ($what)"; failures=$((failures + 1)); continue; }
  sed -i "1i $line" "$work/tree/$file"
  if said=$("$check" "$work/tree" 2>&1); then
    echo "FAIL: passed although $what ($file: $line)"
    failures=$((failures + 1))
  elif [[ $said != *"$file includes"* ]]; then
    echo "FAIL: failed without naming $file ($what): $said"
    failures=$((failures + 1))
  fi
done

# A subsystem that links the main window's library.
copy
echo 'target_link_libraries(vorlane_sheet_commands PUBLIC vorlane_shell)' >>"$work/tree/sheet/CMakeLists.txt"
if "$check" "$work/tree" >/dev/null 2>&1; then
  echo "FAIL: passed although sheet links vorlane_shell"
  failures=$((failures + 1))
fi

[[ $failures -eq 0 ]] && echo "layer check test: all cases behave"
exit $((failures > 0))
