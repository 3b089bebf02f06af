#!/usr/bin/env bash
# Fails when a source file includes a folder of a higher layer. The layers,
# from the bottom: base, channel, webext, shell, the subsystems (platform,
# sheet and store; login and broadcast above them), app. sweeper links base alone;
# tools may use the program's layers but never the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    base) echo 0 ;; channel) echo 1 ;; webext) echo 2 ;; shell) echo 3 ;;
    platform | sheet | store) echo 4 ;; login | broadcast) echo 5 ;; app) echo 6 ;;
    *) echo -1 ;;
  esac
}

status=0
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
        ;;
    esac
    if [[ $allowed == no ]]; then
      echo "layer check: $file includes \"$included\" (a layer above $folder)" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h' '*.c')

[[ $status -eq 0 ]] && echo "layer check: every include stays in its layer or below"
exit $status
