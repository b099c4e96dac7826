#!/usr/bin/env bash
# Every text the picture scripts show fits and has its glyphs, in one
# language at one window size: each script of docs/screenshots/ (and the
# browser's) is run headless with its pictures replaced by check-texts, so
# the texts are checked wherever a picture of them is taken. The scripts of
# tests/i18n/ check the panels of sharing, each against a brastel-server of
# its own on loopback.
#
#   text_fit_test.sh APP SOURCE_DIR LANG SIZE SERVER
set -euo pipefail
app="$1" src="$2" lang="$3" size="$4" server="$5"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A short folder: the share sheet names the folder a picture went to.
work="$(mktemp -d /tmp/text-fit.XXXXXX)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
trap 'stop_server; rm -rf "$work"' EXIT

# start_server DIR [OPTION…]: a server with its own database in DIR, for
# the app's address; it takes uploads one after another (its interval is
# off), and takes the script's own options after that.
start_server() {
  "$server" --listen 127.0.0.1:0 --db "$1/server.sqlite" --upload-interval 0 "${@:2}" 2>"$1/server.log" &
  server_pid=$!
  local tries=0
  until grep -qs 'listening on' "$1/server.log"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$server_pid" 2>/dev/null; then
      echo "brastel-server did not start:"; cat "$1/server.log"; return 1
    fi
    sleep 0.05
  done
  local port
  port="$(grep -o '127\.0\.0\.1:[0-9]*' "$1/server.log" | head -1 | cut -d: -f2)"
  export BRASTEL_DATA_HOSTURL="http://127.0.0.1:$port/brastel/"
}

# The links' script runs with no programs to find, so its taps say that no
# browser or picture viewer could be started (and none is started).
scripts=("$src"/docs/screenshots/*.script "$src"/tests/browser/browser_screenshots.script "$src"/tests/i18n/*.script
         "$src"/tests/engage/no_browser.script)
mkdir "$work/no-programs"
failed=0
for script in "${scripts[@]}"; do
  name="$(basename "$script" .script)"
  dir="$work/$name"
  mkdir -p "$dir"
  export BRASTEL_DATA_HOSTURL=
  if [ "$(basename "$(dirname "$script")")" = i18n ]; then
    # A script's line "# server-options: …" gives its server more options.
    read -r -a options <<<"$(sed -n 's/^# server-options: //p' "$script")"
    start_server "$dir" "${options[@]}"
  fi
  # A picture's line checks the texts instead; a hold keeps its picture.
  # The scripts' expected texts are English: another language shows others.
  sed -E -e 's/^screenshot .*/check-texts/' -e '/^expect-text /d' "$script" > "$dir/run.script"
  programs="$PATH"
  [ "$name" = no_browser ] && programs="$work/no-programs"
  if ! (cd "$dir" && PATH="$programs" "$app" --headless --lang "$lang" --size "$size" --data-dir "$dir/data" \
          --clock 1767225600 --script "$dir/run.script" >"$dir/out.log" 2>&1); then
    echo "--- $name ($lang, $size):"
    grep -v '^warning' "$dir/out.log" | head -40
    failed=1
  fi
  stop_server
done
exit $failed
