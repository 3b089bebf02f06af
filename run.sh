#!/usr/bin/env bash
# Builds and runs Vorlane; the README's run command.
#   ./run.sh          with a display: runs the program for the user;
#                     without one: runs the demo tour on a virtual display
#   ./run.sh --demo   runs the demo tour on the display, visibly
# The tour drives the real program against the platform emulator and exits
# 0 only when every step landed; it prints the screenshots' paths.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
build=${VORLANE_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
bin=$build/bin

has_display() { [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; }

tour() {
  local targets=(Vorlane platform_emulator x11shot vorlane_bundle)
  # The stand-in chat windows, where this build has them.
  [[ -f "$here/tools/test_chat/CMakeLists.txt" ]] && targets+=(testchat)
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
  python3 "$here/tools/demo_tour/tour.py" --bin "$bin" --out "$build/tour" "$@"
}

demo=
if [[ "${1:-}" == "--demo" ]]; then
  demo=1
  shift
fi

if ! has_display; then
  echo "No display found: running the demo tour on a virtual display (Xvfb + Openbox)."
  export -f tour
  export build bin here
  exec "$here/tools/with-display.sh" bash -c 'tour "$@"' tour "$@"
fi

if [[ -n "$demo" ]]; then
  tour --pace 1.5 "$@"
  exit
fi

cmake --build "$build" -j"$(nproc)" --target Vorlane vorlane_bundle platform_emulator

# Demo mode (VORLANE_DEMO=1): the affiliate platform and the maker's site are
# emulated on loopback, so the program can be tried without an account.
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
  # The emulator's short links stand in for the real short-link hosts.
  deal_host=${VORLANE_API_URL#*://}
  export VORLANE_DEAL_HOSTS=${deal_host%%[:/]*}
  echo "Demo mode: platform emulated at $VORLANE_API_URL, maker's site at $VORLANE_SITE_URL,"
  echo "account sign-in at $VORLANE_LOGIN_URL (any account and password)"
  "$bin/Vorlane" "$@"
  exit
fi
exec "$bin/Vorlane" "$@"
