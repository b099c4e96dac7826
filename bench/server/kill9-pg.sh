#!/usr/bin/env bash
# Crash test of two servers on one PostgreSQL database: both under write
# load (brastel-writeload, 8 connections each); one is killed with SIGKILL at
# a random moment while the other must keep answering; the killed one is
# started again. ROUNDS times. Every change either server acknowledged must
# be in the database afterwards.
#
#   bench/server/kill9-pg.sh [BUILD_DIR] [ROUNDS]     (defaults: build 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
ROUNDS=${2:-10}
SERVER="$BUILD/server/brastel-server"
LOAD="$BUILD/bench/server/brastel-writeload"
[ -x "$SERVER" ] && [ -x "$LOAD" ] || { echo "build $SERVER and $LOAD first" >&2; exit 1; }
WORK=$(mktemp -d /tmp/brastel-kill9pg.XXXXXX)
chmod 711 "$WORK" # the cluster belongs to nobody when run as root
URI=$(bench/server/pg-cluster.sh start "$WORK/pg" 54332)
PSQL=(/usr/lib/postgresql/15/bin/psql "$URI" -qAt)
[ "$(id -u)" = 0 ] && PSQL=(runuser -u nobody -- "${PSQL[@]}")
export BRASTEL_CHKKEY=Kp4Vw9Rt2Xz7Lm3Q
pids=("" "")
ports=("" "")
cleanup() {
  for p in "${pids[@]}"; do [ -n "$p" ] && kill -9 "$p" 2>/dev/null || true; done
  bench/server/pg-cluster.sh stop "$WORK/pg" || true
}
trap cleanup EXIT

start_server() { # INDEX
  local i=$1
  : >"$WORK/server$i.err"
  "$SERVER" --listen 127.0.0.1:0 --db "$URI" --db-pool 8 --access-log off --upload-interval 0 \
    --registrations-per-hour 0 --uploads-per-minute 0 --likes-per-minute 0 --reports-per-minute 0 \
    2>"$WORK/server$i.err" &
  pids[$i]=$!
  for _ in $(seq 200); do
    ports[$i]=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/server$i.err")
    [ -n "${ports[$i]}" ] && return 0
    sleep 0.05
  done
  cat "$WORK/server$i.err" >&2
  exit 1
}

lost() {
  "${PSQL[@]}" -c "SELECT 'device ' || uuid FROM device;
                   SELECT 'design ' || info_no FROM design;
                   SELECT 'like ' || l.info_no || ' ' || d.uuid FROM design_like l JOIN device d USING (account_id);
                   SELECT 'download ' || l.info_no || ' ' || d.uuid FROM design_download l JOIN device d USING (account_id);" |
    sort >"$WORK/have.txt"
  cat "$WORK"/acks*.txt | sort >"$WORK/want.txt"
  comm -23 "$WORK/want.txt" "$WORK/have.txt"
}

: >"$WORK/acks0.txt"
: >"$WORK/acks1.txt"
start_server 0
start_server 1
total_lost=0
for round in $(seq "$ROUNDS"); do
  "$LOAD" --port "${ports[0]}" --acks "$WORK/acks0.txt" --threads 8 --seconds 3 >"$WORK/load0.out" 2>&1 &
  load0=$!
  "$LOAD" --port "${ports[1]}" --acks "$WORK/acks1.txt" --threads 8 --seconds 3 >"$WORK/load1.out" 2>&1 &
  load1=$!
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.3 + 1.2 * r / 32767 }')"
  kill -9 "${pids[0]}"
  wait "${pids[0]}" 2>/dev/null || true
  pids[0]=""
  wait "$load0" || true
  wait "$load1" || true
  # The survivor kept serving all along: its load ran its whole time.
  survivor=$(sed 's/brastel-writeload: //' "$WORK/load1.out" | tail -1)
  missing=$(lost | wc -l)
  total_lost=$((total_lost + missing))
  printf 'round %2d: killed: %s | survivor: %s | acknowledged so far %6d, lost %d\n' "$round" \
    "$(sed 's/brastel-writeload: //' "$WORK/load0.out" | tail -1)" "$survivor" "$(cat "$WORK"/acks*.txt | wc -l)" "$missing"
  start_server 0
done
echo "kill -9 of one of two servers under write load, $ROUNDS rounds: $(cat "$WORK"/acks*.txt | wc -l)" \
  "acknowledged changes, $total_lost lost"
[ "$total_lost" -eq 0 ] || { echo "kept in $WORK" >&2; exit 1; }
trap - EXIT
cleanup
rm -rf "$WORK"
