#!/usr/bin/env bash
# What a like costs: one server, 64 registered devices liking designs as fast
# as CONNECTIONS connections send them (each pair of device and design once,
# so that every like changes the counts), for the duration. Prints likes/s,
# the server's CPU per like and, on PostgreSQL, the cluster's CPU per like
# (the postmaster and every child, from /proc/PID/stat).
#
#   bench/server/run-like-bench.sh BUILD_DIR DB [PG_DIR]
#
# DB is an SQLite file (changed by the run: give a copy) or a PostgreSQL URI
# whose cluster's folder is PG_DIR (bench/server/pg-cluster.sh). The designs
# must number 1 to BRASTEL_BENCH_DESIGN_COUNT (100000). BRASTEL_BENCH_DURATION
# (5s), BRASTEL_BENCH_CONNECTIONS (8), BRASTEL_BENCH_SERVER_CPUS (9,10) and
# BRASTEL_BENCH_CLIENT_CPUS (13,14) as in run-pg-listing-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$1
DB=$2
PGDIR=${3:-}
DURATION=${BRASTEL_BENCH_DURATION:-5s}
CONNS=${BRASTEL_BENCH_CONNECTIONS:-8}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-9,10}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-13,14}
SERVER="$BUILD/server/brastel-server"
WORK=$(mktemp -d /tmp/brastel-likes-run.XXXXXX)
export BRASTEL_CHKKEY=${BRASTEL_CHKKEY:-Kp4Vw9Rt2Xz7Lm3Q}
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
. bench/server/http.sh

ticks_of() { # PID...: their CPU time so far, in clock ticks
  local total=0 pid fields
  for pid in "$@"; do
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    set -- $fields
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}
db_ticks() {
  [ -n "$PGDIR" ] || { echo 0; return; }
  local root
  root=$(head -1 "$PGDIR/data/postmaster.pid")
  ticks_of "$root" $(pgrep -P "$root" || true)
}

port=$((31000 + RANDOM % 20000))
taskset -c "$SCPUS" "$SERVER" --listen "127.0.0.1:$port" --db "$DB" --access-log off --registrations-per-hour 0 \
  --likes-per-minute 0 2>"$WORK/server.err" &
server_pid=$!
for _ in $(seq 100); do [ "$(http GET "$port" /healthz 2>/dev/null)" = ok ] && break; sleep 0.1; done
t=1700000000
for _ in $(seq 64); do
  uuid=$(http POST "$port" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
    sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
  echo "$uuid $(printf '%s' "$t$uuid$BRASTEL_CHKKEY" | md5sum | cut -c1-32)"
done >"$WORK/devices"
export BRASTEL_BENCH_DEVICES="$WORK/devices" BRASTEL_BENCH_DESIGN_COUNT=${BRASTEL_BENCH_DESIGN_COUNT:-100000}
export BRASTEL_BENCH_SENDTIME=$t
server_before=$(ticks_of "$server_pid")
db_before=$(db_ticks)
taskset -c "$CCPUS" wrk -t2 -c"$CONNS" -d"$DURATION" -s bench/server/likes-many.lua \
  "http://127.0.0.1:$port/brastel/app_updataGoodItemBrastel.php" >"$WORK/wrk.out"
server_after=$(ticks_of "$server_pid")
db_after=$(db_ticks)
refused=$(awk '/^second/ { r += $6 } END { print r + 0 }' "$WORK/wrk.out")
requests=$(awk '/requests in/ { print $1 }' "$WORK/wrk.out")
rate=$(awk '/^Requests\/sec/ { printf "%.0f", $2 }' "$WORK/wrk.out")
hz=$(getconf CLK_TCK)
awk -v r="$rate" -v n="$requests" -v f="$refused" -v s="$((server_after - server_before))" \
  -v d="$((db_after - db_before))" -v hz="$hz" -v c="$CONNS" 'BEGIN {
    printf "likes/s %s (%d sent, %d refused, %d connections); server CPU %.0f µs a like; database CPU %.0f µs a like\n",
      r, n, f, c, s * 1e6 / hz / n, d * 1e6 / hz / n }'
