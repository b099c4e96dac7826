#!/usr/bin/env bash
# Crash test of the one writer: starts brastel-server, puts write load on it
# (registrations, 60-jewel uploads, likes, downloads from 16 connections),
# kills it with SIGKILL at a random moment, checks the file and starts it
# again, ROUNDS times on one database. Every change the server acknowledged
# must be in the database afterwards, and PRAGMA integrity_check must say ok.
#
#   bench/server/kill9.sh [BUILD_DIR] [ROUNDS]     (defaults: build 20)
#
# Needs brastel-server and brastel-writeload built, and the sqlite3 shell.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
ROUNDS=${2:-20}
SERVER="$BUILD/server/brastel-server"
LOAD="$BUILD/bench/server/brastel-writeload"
for tool in sqlite3 comm; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -x "$SERVER" ] && [ -x "$LOAD" ] || { echo "build $SERVER and $LOAD first" >&2; exit 1; }
WORK=$(mktemp -d /tmp/brastel-kill9.XXXXXX)
DB="$WORK/server.sqlite"
ACKS="$WORK/acks.txt"
: >"$ACKS"
export BRASTEL_CHKKEY=Kp4Vw9Rt2Xz7Lm3Q
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill -9 "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

start_server() { # sets server_pid and port
  : >"$WORK/server.err"
  "$SERVER" --listen 127.0.0.1:0 --db "$DB" --access-log off --upload-interval 0 \
    --registrations-per-hour 0 --uploads-per-minute 0 --likes-per-minute 0 --reports-per-minute 0 \
    2>"$WORK/server.err" &
  server_pid=$!
  port=""
  for _ in $(seq 200); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/server.err")
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "the server did not start:" >&2
  cat "$WORK/server.err" >&2
  exit 1
}

# Acknowledged changes missing from the database, one per line.
lost() {
  sqlite3 "$DB" "SELECT 'device ' || uuid FROM device;
                 SELECT 'design ' || info_no FROM design;
                 SELECT 'like ' || l.info_no || ' ' || d.uuid FROM design_like l JOIN device d USING (account_id);
                 SELECT 'download ' || l.info_no || ' ' || d.uuid FROM design_download l JOIN device d USING (account_id);" |
    sort >"$WORK/have.txt"
  sort "$ACKS" >"$WORK/want.txt"
  comm -23 "$WORK/want.txt" "$WORK/have.txt"
}

total_lost=0
bad_checks=0
for round in $(seq "$ROUNDS"); do
  start_server
  "$LOAD" --port "$port" --acks "$ACKS" --threads 16 --seconds 30 >"$WORK/load.out" 2>&1 &
  load_pid=$!
  # Somewhere between 0.3 s and 1.5 s into the load.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.3 + 1.2 * r / 32767 }')"
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  wait "$load_pid" || true
  check=$(sqlite3 "$DB" "PRAGMA integrity_check;")
  missing=$(lost | wc -l)
  [ "$check" = ok ] || bad_checks=$((bad_checks + 1))
  total_lost=$((total_lost + missing))
  printf 'round %2d: %s; acknowledged so far %6d, lost %d, integrity_check %s\n' "$round" \
    "$(sed 's/brastel-writeload: //' "$WORK/load.out" | tail -1)" "$(wc -l <"$ACKS")" "$missing" "$check"
done
echo "kill -9 under write load, $ROUNDS rounds: $(wc -l <"$ACKS") acknowledged changes, $total_lost lost," \
  "$bad_checks failed integrity checks"
if [ "$total_lost" -eq 0 ] && [ "$bad_checks" -eq 0 ]; then
  rm -rf "$WORK"
else
  echo "the files are kept in $WORK" >&2
  exit 1
fi
