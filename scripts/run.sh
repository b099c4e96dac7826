#!/usr/bin/env bash
# Starts a local brastel-server on loopback and opens the app against it.
# Without a display it says so and prints the headless command instead.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
APP="$BUILD/src/app/brastel"
SERVER="$BUILD/server/brastel-server"

if [ ! -x "$APP" ]; then
  echo "The app shell is not built yet ($APP is missing); nothing to run." >&2
  exit 1
fi

RUNDIR=${BRASTEL_RUN_DIR:-"$HOME/.local/share/brastel-dev"}
mkdir -p "$RUNDIR"
server_pid=""
if [ -x "$SERVER" ]; then
  port=${BRASTEL_PORT:-8088}
  "$SERVER" --listen "127.0.0.1:$port" --db "$RUNDIR/server.sqlite" >>"$RUNDIR/server.log" 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  export BRASTEL_DATA_HOSTURL="http://127.0.0.1:$port/brastel/"
  echo "brastel-server on 127.0.0.1:$port (log: $RUNDIR/server.log)"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open."
  echo "Run the app headless with a script instead, for example:"
  echo "  printf 'wait 1\\nscreenshot title.png\\nquit\\n' | $APP --headless --data-dir /tmp/brastel-demo --script -"
  exit 0
fi
"$APP" --data-dir "$RUNDIR/app" "$@"
