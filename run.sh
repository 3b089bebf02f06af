#!/usr/bin/env bash
# Builds and runs Vorlane; the README's run command. Without a display it
# runs on a virtual one and saves a screenshot of the window after start-up.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
build=${VORLANE_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(Vorlane x11shot)
[[ -n "${VORLANE_DEMO:-}" ]] && targets+=(platform_emulator)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
bin=$build/bin

# Demo mode (VORLANE_DEMO=1): the affiliate platform and the maker's site are
# emulated on loopback, so the program can be tried without an account.
run=exec
if [[ -n "${VORLANE_DEMO:-}" ]]; then
  hosts=$(mktemp)
  "$bin/platform_emulator" --demo >"$hosts" &
  emulator=$!
  trap 'kill "$emulator" 2>/dev/null || true; rm -f "$hosts"' EXIT
  for _ in $(seq 100); do
    grep -q '^api=' "$hosts" && break
    sleep 0.1
  done
  read -r api site login <"$hosts"
  export VORLANE_API_URL=${api#api=} VORLANE_SITE_URL=${site#site=}
  export VORLANE_HOME_URL=$VORLANE_API_URL VORLANE_LOGIN_URL=${login#login=}
  echo "Demo mode: platform emulated at $VORLANE_API_URL, maker's site at $VORLANE_SITE_URL,"
  echo "account sign-in at $VORLANE_LOGIN_URL (any account and password)"
  run= # stay, so the emulator is stopped afterwards
fi

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  $run "$bin/Vorlane" "$@"
  exit
fi

echo "No display found: running Vorlane on a virtual display (Xvfb + Openbox)."
export VORLANE_BIN=$bin
$run "$here/tools/with-display.sh" bash -c '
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
