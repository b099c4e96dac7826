#!/usr/bin/env bash
# The README's picture of the shared-design browser: a local brastel-server
# with its own database, two devices (each its own data folder) that dress
# and upload two designs each, like and load each other's, and the first
# device's browser photographed. The designs are the saved-design browser's
# four (tests/browser/browser_screenshots.script), dressed the same way.
#   docs/screenshots/shared-browser.sh OUT.png   (BUILD=folder for another build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build}"
app="$build/src/app/brastel"
server="$build/server/brastel-server"
out="${1:?usage: shared-browser.sh OUT.png}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

# The server keeps its own upload interval on its own clock: off here, where
# one minute of real time stands for hours on the devices.
"$server" --listen 127.0.0.1:0 --db "$work/server.sqlite" --upload-interval 0 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do grep -q 'listening on' "$work/server.log" && break; sleep 0.05; done
port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/server.log" | head -1 | cut -d: -f2)
export BRASTEL_DATA_HOSTURL="http://127.0.0.1:$port/brastel/"

# design N: the taps that dress design N in the saved-design browser's script.
design() {
    awk -v n="# design $1" '$0 == n {f = 1; next} f && /^tap m_saveBtn/ {exit} f {print}' \
        "$root/tests/browser/browser_screenshots.script"
}
# Dresses design N from a fresh editor and shares it; the app's own interval
# between uploads is passed on the device's clock.
share() {
    printf 'tap m_resetBtn\nwait 0.5\ntap onStart\nwait 0.5\n'
    design "$1"
    printf 'advance-clock 3600\ntap m_uploadBtn\ntap onShare\nwait 2.1\nwait-requests\n'
    printf 'expect-text obj_msgPanel/m_msgText "share success"\ntap obj_msgPanel/hidePanl\n'
}
start='wait 0.1\nwait-requests\ntap onStart\nwait 0.5\n'
# A device's first start opens the tutorial (skipped: the title moves on by
# itself), then the day's login bonus over the editor.
first="${start}tap onTtrSkip\nwait 0.5\ntap obj_loginBonusPanel/hidePanl\n"
browse='tap m_networkBtn\nwait 0.4\nwait-requests\n'
run() { # device script
    "$app" --headless --size 720x1280 --data-dir "$work/$1" --clock 1767225600 --script - >"$work/$1.log" 2>&1 ||
        { cat "$work/$1.log" >&2; exit 1; }
}

{ printf "$first"; share 1; share 2; } | run phone-a
# The second device shares two, likes both of the first device's and loads one.
{ printf "$first"; share 3; share 4; printf "$browse"
  printf 'tap obj_networkPanel/cell_2/m_goodBtn\nwait 0.6\nwait-requests\n'
  printf 'tap obj_networkPanel/cell_3/m_goodBtn\nwait 0.6\nwait-requests\n'
  printf 'tap obj_networkPanel/cell_3/onSelectSW\ntap selectItem2\nwait 0.1\nwait-requests\n'; } | run phone-b
# The first device likes one of the second's and looks at the page.
{ printf "$start$browse"
  printf 'tap obj_networkPanel/cell_1/m_goodBtn\nwait 0.6\nwait-requests\n'
  printf 'tap obj_networkPanel/hidePanl\n'"$browse"
  printf 'screenshot %s\n' "$out"; } | run phone-a
