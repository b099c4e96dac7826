#!/usr/bin/env bash
# Write load on brastel-server, on the million-design database of
# run-listing-bench.sh: 60-jewel uploads from 64 connections against a plain
# SQLite insert-per-commit loop on the same disk (bench_upload), and listings
# with 10 % uploads mixed in against listings alone, newest first (where an
# upload shifts every page) and most liked (where it shifts none of the top
# pages). wrk -t4 -c64; medians of alternating rounds. In the mix every
# connection waits out each of its uploads' commits, so the last rows also
# give the listing rate of 58 connections while 6 others upload without
# pause, against those 58 alone: what the uploads cost the listings.
#
#   bench/server/run-write-bench.sh [BUILD_DIR]     (default: build)
#
# BRASTEL_BENCH_DIR, BRASTEL_BENCH_DURATION and BRASTEL_BENCH_ROUNDS as in
# run-listing-bench.sh. The server runs on a copy of the seeded database,
# removed afterwards, so the uploads never reach the listing benchmark's.
# Unpinned unless BRASTEL_BENCH_SERVER_CPUS (the server) and
# BRASTEL_BENCH_CLIENT_CPUS (wrk and the SQLite loop) name cores for taskset.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
WORK=${BRASTEL_BENCH_DIR:-/tmp/brastel-bench}
DURATION=${BRASTEL_BENCH_DURATION:-10s}
ROUNDS=${BRASTEL_BENCH_ROUNDS:-3}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-}
SPIN=() CPIN=()
[ -z "$SCPUS" ] || SPIN=(taskset -c "$SCPUS")
[ -z "$CCPUS" ] || CPIN=(taskset -c "$CCPUS")
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
LOAD="$BUILD/bench/server/brastel-writeload"
UPLOADBENCH="$BUILD/bench/server/bench_upload"
LUA="$(pwd)/bench/server/mix.lua"
export BRASTEL_CHKKEY=${BRASTEL_CHKKEY:-Kp4Vw9Rt2Xz7Lm3Q}
command -v wrk >/dev/null || { echo "missing wrk" >&2; exit 1; }
for tool in "$SERVER" "$SEED" "$LOAD" "$UPLOADBENCH"; do
  [ -x "$tool" ] || { echo "build $tool first" >&2; exit 1; }
done
mkdir -p "$WORK"
DB="$WORK/server.sqlite"
if [ ! -f "$DB" ]; then
  echo "seeding one million designs into $DB ..."
  "$SEED" --db "$DB" --count 1000000
fi

. bench/server/http.sh
COPY="$WORK/write-bench.sqlite"
cp "$DB" "$COPY"
sync "$COPY" # a copy still being written back would slow every sync measured
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null; rm -f "$COPY" "$COPY-wal" "$COPY-shm"' EXIT
"${SPIN[@]}" "$SERVER" --listen 127.0.0.1:0 --db "$COPY" --access-log off --upload-interval 0 --uploads-per-minute 0 \
  2>"$WORK/server.err" &
server_pid=$!
port=""
for _ in $(seq 200); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/server.err")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$WORK/server.err" >&2; exit 1; }

uuid=$(http POST "$port" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
  sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
[ -n "$uuid" ] || { echo "registration failed" >&2; exit 1; }
t=1700000000
key=$(printf '%s' "$t$uuid$BRASTEL_CHKKEY" | md5sum | cut -c1-32)
"$LOAD" --upload-body "$uuid" >"$WORK/upload.txt"
export BRASTEL_BENCH_UPLOAD="$WORK/upload.txt"
for mode in 1 2; do
  printf '%s' "uuid=$uuid&chkKey=$key&sendtime=$t&PAGEITEMCNT=4&pageCnt=1&selectMode=$mode" >"$WORK/list-$mode.txt"
done

run_wrk() { # share body-file [connections threads] -> "requests/s p99 max refused"
  local out
  out=$(BRASTEL_BENCH_UPLOAD_SHARE="$1" BRASTEL_BENCH_BODY="$2" \
    "${CPIN[@]}" wrk -t"${4:-4}" -c"${3:-64}" -d"$DURATION" --latency -s "$LUA" "http://127.0.0.1:$port/")
  echo "$out" >>"$WORK/wrk-write.log"
  echo "$(echo "$out" | awk '/^Requests\/sec/ {print $2}') $(echo "$out" | awk '$1 == "99%" {print $2}')" \
    "$(echo "$out" | awk '$1 == "Latency" {print $4}') $(echo "$out" | awk '$1 == "refused" {print $2}')"
}
: >"$WORK/wrk-write.log"
declare -A result
add() { result[$1]="${result[$1]:-}$2"$'\n'; }
for round in $(seq "$ROUNDS"); do
  add uploads "$(run_wrk 1 "$WORK/list-1.txt")"
  for mode in 1 2; do
    add "list-$mode" "$(run_wrk 0 "$WORK/list-$mode.txt")"
    add "mix-$mode" "$(run_wrk 0.1 "$WORK/list-$mode.txt")"
    add "alone58-$mode" "$(run_wrk 0 "$WORK/list-$mode.txt" 58)"
    run_wrk 1 "$WORK/list-$mode.txt" 6 2 >"$WORK/beside-uploads.txt" &
    uploader=$!
    add "beside-$mode" "$(run_wrk 0 "$WORK/list-$mode.txt" 58)"
    wait "$uploader"
    add "beside-up-$mode" "$(cat "$WORK/beside-uploads.txt")"
  done
done
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""
loop=$("${CPIN[@]}" "$UPLOADBENCH" --benchmark_filter=PlainInsert --benchmark_format=csv 2>/dev/null |
  awk -F, '/PlainInsert/ { print $7 }')
median() { printf '%s' "$1" | grep . | sort -n -k1,1 | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'; }

printf '\n%-34s %10s %10s %10s %8s %7s\n' "" "req/s" "p99" "max" "refused" "ratio"
read -r urps up99 umax uref <<<"$(median "${result[uploads]}")"
printf '%-34s %10s %10s %10s %8s %7s\n' "uploads, 60 jewels, 64 connections" "$urps" "$up99" "$umax" "$uref" \
  "$(awk -v a="$urps" -v b="$loop" 'BEGIN { if (b > 0) printf "%.2f", a / b }')"
printf '%-34s %10.0f %10s %10s %8s %7s\n' "plain SQLite insert-per-commit" "$loop" "" "" "" "1.00"
for mode in 1 2; do
  read -r lrps lp99 lmax lref <<<"$(median "${result[list-$mode]}")"
  read -r mrps mp99 mmax mref <<<"$(median "${result[mix-$mode]}")"
  printf '%-34s %10s %10s %10s %8s %7s\n' "listing mode $mode page 1" "$lrps" "$lp99" "$lmax" "$lref" "1.00"
  printf '%-34s %10s %10s %10s %8s %7s\n' "  with 10 % uploads" "$mrps" "$mp99" "$mmax" "$mref" \
    "$(awk -v a="$mrps" -v b="$lrps" 'BEGIN { printf "%.2f", a / b }')"
done
for mode in 1 2; do
  read -r arps ap99 amax aref <<<"$(median "${result[alone58-$mode]}")"
  read -r brps bp99 bmax bref <<<"$(median "${result[beside-$mode]}")"
  read -r urps up99 umax uref <<<"$(median "${result[beside-up-$mode]}")"
  printf '%-34s %10s %10s %10s %8s %7s\n' "listing mode $mode, 58 connections" "$arps" "$ap99" "$amax" "$aref" "1.00"
  printf '%-34s %10s %10s %10s %8s %7s\n' "  while 6 others upload" "$brps" "$bp99" "$bmax" "$bref" \
    "$(awk -v a="$brps" -v b="$arps" 'BEGIN { printf "%.2f", a / b }')"
  printf '%-34s %10s %10s %10s %8s\n' "  (those 6 uploading)" "$urps" "$up99" "$umax" "$uref"
done
echo "(median of $ROUNDS rounds; every run in $WORK/wrk-write.log; load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
