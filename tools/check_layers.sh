#!/usr/bin/env bash
# Fails when a source file includes a folder of a higher layer. The layers,
# from the bottom: base, channel, webext, shell (with the host API), the
# subsystems (platform, sheet, store, login, broadcast: one flat layer, none
# includes another), app. A subsystem reaches the program only through the
# host API library (vorlane_host_api) and uses from shell only that and the
# shared widgets below; it never links the main window (vorlane_shell).
# sweeper links base alone; tools may use the program's layers but never the
# tests.
#
# Usage: check_layers.sh [source tree]   (default: this repository)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

subsystems=" platform sheet store login broadcast "
# What a subsystem may include from shell: the host API, then the widgets.
host_api=" shell/subsystem_host.hpp shell/host_settings.hpp shell/login_state.hpp shell/user_agent.hpp shell/toplevel_ptr.hpp "
shared_widgets=" shell/skinned_window.hpp shell/popup_window.hpp "

rank() {
  case "$1" in
    base) echo 0 ;; channel) echo 1 ;; webext) echo 2 ;; shell) echo 3 ;;
    platform | sheet | store | login | broadcast) echo 4 ;; app) echo 5 ;;
    *) echo -1 ;;
  esac
}

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h' '*.c'
  else
    find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' \) \
      -printf '%P\0'
  fi
}

status=0
fail() {
  echo "layer check: $1" >&2
  status=1
}

while IFS= read -r -d '' file; do
  folder=${file%%/*}
  while IFS= read -r included; do
    target=${included%%/*}
    [[ "$included" == */* ]] || target=$folder
    case "$folder" in
      sweeper) allowed=$([[ $target == base || $target == sweeper ]] && echo yes || echo no) ;;
      tools) allowed=$([[ $target != tests && $target != bench ]] && echo yes || echo no) ;;
      tests | bench) allowed=yes ;;
      *)
        from=$(rank "$folder")
        to=$(rank "$target")
        allowed=$([[ $to -ge 0 && $to -le $from ]] && echo yes || echo no)
        if [[ $allowed == yes && $subsystems == *" $folder "* ]]; then
          if [[ $subsystems == *" $target "* && $target != "$folder" ]]; then
            allowed=no
          elif [[ $target == shell && $host_api != *" $included "* && $shared_widgets != *" $included "* ]]; then
            fail "$file includes \"$included\" (a subsystem uses the host API, not the host)"
            continue
          fi
        fi
        ;;
    esac
    if [[ $allowed == no ]]; then
      fail "$file includes \"$included\" (a layer above $folder or a sibling subsystem)"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(sources)

# The same rule for linking: no subsystem library links the main window's.
for folder in $subsystems; do
  [[ -f $folder/CMakeLists.txt ]] || continue
  if grep -nE '(^|[[:space:]])vorlane_shell([[:space:])]|$)' "$folder/CMakeLists.txt" >/dev/null; then
    fail "$folder/CMakeLists.txt links vorlane_shell (a subsystem links vorlane_host_api)"
  fi
done

[[ $status -eq 0 ]] && echo "layer check: every include stays in its layer or below"
exit $status
