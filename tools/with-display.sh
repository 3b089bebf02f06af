#!/usr/bin/env bash
# Runs a command on a virtual X display (Xvfb + Openbox) when none is set.
# Usage: tools/with-display.sh COMMAND [ARGS...]
set -euo pipefail
if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi

# A free display number: no lock file and no socket.
num=90
while [[ -e /tmp/.X$num-lock || -e /tmp/.X11-unix/X$num ]]; do num=$((num + 1)); done
export DISPLAY=:$num
echo "no display: starting Xvfb + Openbox on $DISPLAY" >&2

Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  [[ -n "${wm_pid:-}" ]] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
# Openbox owns the selection once it manages the screen. It has been seen
# to fail to open a display that had just answered, so it gets three tries.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in 1 2 3; do
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    wm_running && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  wm_running && break
  kill "$wm_pid" 2>/dev/null || true
  sleep 0.5
done
wm_running || { echo "Openbox did not start on $DISPLAY" >&2; exit 1; }
export WEBKIT_DISABLE_COMPOSITING_MODE=1
set +e
"$@"
rc=$?
exit $rc
