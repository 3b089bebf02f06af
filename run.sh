#!/usr/bin/env bash
# Builds and runs Vorlane; the README's run command. Without a display it
# runs on a virtual one and saves a screenshot of the window after start-up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
build=${VORLANE_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target Vorlane x11shot
bin=$build/bin

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  exec "$bin/Vorlane" "$@"
fi

echo "No display found: running Vorlane on a virtual display (Xvfb + Openbox)."
export VORLANE_BIN=$bin
exec "$here/tools/with-display.sh" bash -c '
  "$VORLANE_BIN/Vorlane" "$@" &
  app=$!
  for _ in $(seq 150); do
    xwininfo -root -tree 2>/dev/null | grep -q "禾风淘客助手" && break
    sleep 0.2
  done
  sleep 3 # let the start page paint
  shot=$(mktemp --tmpdir vorlane-XXXXXX.png)
  if "$VORLANE_BIN/x11shot" "$shot"; then
    echo "Screenshot of the window after start-up: $shot"
  else
    echo "Could not take a screenshot." >&2
  fi
  if [[ -n "${VORLANE_RUN_SECONDS:-}" ]]; then
    sleep "$VORLANE_RUN_SECONDS"
    kill "$app" 2>/dev/null || true
  else
    echo "Vorlane is running on the virtual display; press Ctrl-C to stop."
  fi
  wait "$app" || true
' vorlane "$@"
