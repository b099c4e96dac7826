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

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open."
  echo "Run the app headless with a script instead, for example:"
  echo "  printf 'wait 1\\nscreenshot title.png\\nquit\\n' | $APP --headless --data-dir /tmp/brastel-demo --script -"
  exit 0
fi

RUNDIR=${BRASTEL_RUN_DIR:-"$HOME/.local/share/brastel-dev"}
mkdir -p "$RUNDIR"
server_pid=""
if [ -x "$SERVER" ]; then
  port=${BRASTEL_PORT:-8088}
  # The gallery (http://127.0.0.1:$port/brastel/gallery) draws with the build's artwork.
  "$SERVER" --listen "127.0.0.1:$port" --db "$RUNDIR/server.sqlite" --assets "$BUILD/assets" \
    --image-cache "$RUNDIR/images" >>"$RUNDIR/server.log" 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  export BRASTEL_DATA_HOSTURL="http://127.0.0.1:$port/brastel/"
  # The title scene registers the device as soon as it opens: wait (up to
  # about 5 s) until the server accepts connections.
  for _ in $(seq 50); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "brastel-server stopped at once; see $RUNDIR/server.log (is port $port taken? set BRASTEL_PORT)" >&2
      server_pid=""
      break
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.1
  done
  [ -n "$server_pid" ] && echo "brastel-server on 127.0.0.1:$port (log: $RUNDIR/server.log)"
fi

"$APP" --data-dir "$RUNDIR/app" "$@"
