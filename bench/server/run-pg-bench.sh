#!/usr/bin/env bash
# Several servers on one PostgreSQL database beside one server on SQLite:
# listing page 1 (page cache on), listing page 25,000 (page cache off, so
# every request reaches the database) and 60-jewel uploads from 64 devices in
# turn, with 1, 2 and 4 servers. Each server has two cores of its own; wrk's
# 64 connections are split evenly over the servers and the rates summed.
#
#   bench/server/run-pg-bench.sh BUILD_DIR SQLITE_FILE POSTGRES_URI
#
# Both databases hold the same seeded designs (brastel-seed, then
# brastel-server migrate). BRASTEL_BENCH_DURATION (10s) sets each run.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$1
SQLITE=$2
URI=$3
DURATION=${BRASTEL_BENCH_DURATION:-10s}
SERVER="$BUILD/server/brastel-server"
FORM="$BUILD/bench/server/brastel-upload-form"
LUA="$(pwd)/bench/server/post.lua"
CORES=(2,3 4,5 6,7 8,9)
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-10-13}
WORK=$(mktemp -d /tmp/brastel-pgbench-run.XXXXXX)
export BRASTEL_CHKKEY=${BRASTEL_CHKKEY:-Kp4Vw9Rt2Xz7Lm3Q}
KEY=$BRASTEL_CHKKEY
LIST=/brastel/app_getDataListBrastel.php
UPLOAD=/brastel/app_updataBrastelData.php
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'cleanup; rm -rf "$WORK"' EXIT

. bench/server/http.sh
start_servers() { # COUNT DB EXTRA... ; sets ports
  local count=$1 db=$2
  shift 2
  ports=()
  for i in $(seq 0 $((count - 1))); do
    local port=$((31000 + RANDOM % 20000))
    taskset -c "${CORES[$i]}" "$SERVER" --listen "127.0.0.1:$port" --db "$db" --access-log off --upload-interval 0 \
      --registrations-per-hour 0 --uploads-per-minute 0 --likes-per-minute 0 --reports-per-minute 0 "$@" \
      2>"$WORK/server$i.err" &
    pids+=($!)
    for _ in $(seq 100); do [ "$(http GET "$port" /healthz 2>/dev/null)" = ok ] && break; sleep 0.1; done
    ports+=("$port")
  done
}
# Runs wrk against every server at once with BODY; the summed requests/s.
load() { # BODY-FILE PATH [LUA]
  local conns=$((64 / ${#ports[@]})) outs=()
  for i in "${!ports[@]}"; do
    BRASTEL_BENCH_BODY="$1" BRASTEL_BENCH_UPLOADS="$WORK/uploads" BRASTEL_BENCH_UPLOAD_COUNT=64 \
      taskset -c "$CCPUS" wrk -t2 -c"$conns" -d"$DURATION" -s "${3:-$LUA}" \
      "http://127.0.0.1:${ports[$i]}$2" >"$WORK/wrk$i.out" 2>&1 &
    outs+=($!)
  done
  for p in "${outs[@]}"; do wait "$p"; done
  cat "$WORK"/wrk*.out | awk '/^Requests\/sec/ { s += $2 } END { printf "%.0f", s }'
  rm -f "$WORK"/wrk*.out
}
bodies() { # writes the listing and upload bodies for server 0's port
  local uuid t=1700000000
  uuid=$(http POST "${ports[0]}" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
    sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
  local key
  key=$(printf '%s' "$t$uuid$KEY" | md5sum | cut -c1-32)
  for page in 1 25000; do
    printf '%s' "uuid=$uuid&chkKey=$key&sendtime=$t&PAGEITEMCNT=4&pageCnt=$page&selectMode=1" >"$WORK/body-$page.txt"
  done
  # Uploads come from 64 devices in turn, as real traffic would.
  mkdir -p "$WORK/uploads"
  for i in $(seq 0 63); do
    local u
    u=$(http POST "${ports[0]}" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
      sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
    "$FORM" "$u" "$t" >"$WORK/uploads/body-$i.txt"
  done
}
measure() { # LABEL COUNT DB
  start_servers "$2" "$3" --page-cache 1024
  bodies
  local cached
  cached=$(load "$WORK/body-1.txt" "$LIST")
  cleanup
  start_servers "$2" "$3" --page-cache 0
  bodies
  local deep uploads
  deep=$(load "$WORK/body-25000.txt" "$LIST")
  uploads=$(load "" "$UPLOAD" "$(pwd)/bench/server/uploads-many.lua")
  cleanup
  printf '| %s | %s | %s | %s | %s |\n' "$1" "$2" "$cached" "$deep" "$uploads"
}
echo "| database | servers | listing page 1, cache on (req/s) | listing page 25,000, cache off (req/s) | uploads (req/s) |"
echo "|---|---|---|---|---|"
measure SQLite 1 "$SQLITE"
for n in 1 2 4; do measure PostgreSQL "$n" "$URI"; done
echo "(wrk -c64 split over the servers, $DURATION each; servers on cores ${CORES[*]}, wrk on $CCPUS;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg))"
