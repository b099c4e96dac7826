#!/usr/bin/env bash
# What an uncached listing costs the PostgreSQL database: one server with the
# page cache off, listings of one mode and page from wrk, and the CPU time
# of the cluster's processes (the postmaster and every child, from
# /proc/PID/stat) over the run divided by the listings answered. Prints one
# row per mode and page: listings/s, and µs of database CPU per listing.
#
#   bench/server/run-pg-listing-bench.sh BUILD_DIR POSTGRES_URI PG_DIR
#
# PG_DIR is the cluster's folder (bench/server/pg-cluster.sh start PG_DIR),
# whose data/postmaster.pid names the postmaster; the database holds seeded
# designs (brastel-seed, then brastel-server migrate). BRASTEL_BENCH_DURATION
# (5s) sets each run; BRASTEL_BENCH_SERVER_CPUS (9,10) and
# BRASTEL_BENCH_CLIENT_CPUS (13,14) pin the server and wrk (start the cluster
# under taskset for its own cores); BRASTEL_BENCH_PAGES ("1 25000") and
# BRASTEL_BENCH_MODES ("1 2 3": newest first, most liked, most downloaded)
# choose the rows.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$1
URI=$2
PGDIR=$3
DURATION=${BRASTEL_BENCH_DURATION:-5s}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-9,10}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-13,14}
PAGES=${BRASTEL_BENCH_PAGES:-1 25000}
MODES=${BRASTEL_BENCH_MODES:-1 2 3}
SERVER="$BUILD/server/brastel-server"
LUA="$(pwd)/bench/server/post.lua"
WORK=$(mktemp -d /tmp/brastel-pglist-run.XXXXXX)
export BRASTEL_CHKKEY=${BRASTEL_CHKKEY:-Kp4Vw9Rt2Xz7Lm3Q}
LIST=/brastel/app_getDataListBrastel.php
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
. bench/server/http.sh

# The cluster's CPU time so far, in clock ticks.
db_ticks() {
  local root
  root=$(head -1 "$PGDIR/data/postmaster.pid")
  local pids=("$root" $(pgrep -P "$root" || true))
  local total=0 pid fields
  for pid in "${pids[@]}"; do
    fields=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    set -- $fields
    total=$((total + ${12} + ${13}))
  done
  echo "$total"
}

port=$((31000 + RANDOM % 20000))
taskset -c "$SCPUS" "$SERVER" --listen "127.0.0.1:$port" --db "$URI" --access-log off --page-cache 0 \
  --registrations-per-hour 0 --likes-per-minute 0 2>"$WORK/server.err" &
server_pid=$!
for _ in $(seq 100); do [ "$(http GET "$port" /healthz 2>/dev/null)" = ok ] && break; sleep 0.1; done
uuid=$(http POST "$port" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
  sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
t=1700000000
key=$(printf '%s' "$t$uuid$BRASTEL_CHKKEY" | md5sum | cut -c1-32)
hz=$(getconf CLK_TCK)
echo "| mode | page | listings/s | µs of database CPU per listing |"
echo "|---|---|---|---|"
for mode in $MODES; do
  for page in $PAGES; do
    printf '%s' "uuid=$uuid&chkKey=$key&sendtime=$t&PAGEITEMCNT=4&pageCnt=$page&selectMode=$mode" >"$WORK/body.txt"
    # A short warm-up, so that every connection has prepared its statements.
    BRASTEL_BENCH_BODY="$WORK/body.txt" taskset -c "$CCPUS" wrk -t2 -c16 -d1s -s "$LUA" \
      "http://127.0.0.1:$port$LIST" >/dev/null
    before=$(db_ticks)
    BRASTEL_BENCH_BODY="$WORK/body.txt" taskset -c "$CCPUS" wrk -t2 -c16 -d"$DURATION" -s "$LUA" \
      "http://127.0.0.1:$port$LIST" >"$WORK/wrk.out"
    after=$(db_ticks)
    requests=$(awk '/requests in/ { print $1 }' "$WORK/wrk.out")
    rate=$(awk '/^Requests\/sec/ { printf "%.0f", $2 }' "$WORK/wrk.out")
    grep -q "Non-2xx" "$WORK/wrk.out" && { echo "errors in mode $mode page $page:" >&2; cat "$WORK/wrk.out" >&2; }
    awk -v m="$mode" -v p="$page" -v r="$rate" -v d="$((after - before))" -v n="$requests" -v hz="$hz" \
      'BEGIN { printf "| %s | %s | %s | %.0f |\n", m, p, r, d * 1e6 / hz / n }'
  done
done
echo "(server on cores $SCPUS, wrk -t2 -c16 on $CCPUS, $DURATION a row; load average $(cut -d' ' -f1-3 /proc/loadavg))"
