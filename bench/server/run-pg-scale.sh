#!/usr/bin/env bash
# Listing throughput with 1, 2 and 4 servers on one PostgreSQL database: each
# server on two cores of its own, the database on cores of its own, and one
# wrk per server (no Lua per request: the request is built once) on the load
# generators' cores. Three rows: listing page 1 with the page cache on, and
# page 25,000 newest first and most liked first with the page cache off, so
# that every request reaches the database (the designs' texts stay kept).
# Rounds alternate over the server counts; the table gives the medians, the
# ratio to one server, and the busy % of each group of cores in the median
# round (mean, and the busiest core), so that a figure bound by the load
# generator or by the database shows as such. The cached row, which hardly
# touches the database, gives the generators the cores the uncached rows give
# the database. The database has the same number of connections whatever the
# count of servers (they share it), so that only the servers' own work grows:
# past a few busy connections a core, more of them slow it down. Then
# run-pg-production.sh on the same machine: one server's cached listing beside
# likes through another, and a stalled database.
#
#   bench/server/run-pg-scale.sh BUILD_DIR
#
# BUILD_DIR holds brastel-server, bench/server/brastel-seed and
# bench/server/brastel-upload-form (a build with BRASTEL_BUILD_BENCH=ON). The
# database is a throwaway durable cluster (pg-cluster.sh) with
# BRASTEL_BENCH_DESIGNS (120000) seeded designs. Settings, whose defaults
# fill a 15-core machine that runs nothing else:
#   BRASTEL_BENCH_SERVER_CPUS    "0,1 2,3 4,5 6,7"  one set per server
#   BRASTEL_BENCH_CACHED_CPUS    "8 9-14"   the database, then the generators,
#                                           for the cached row
#   BRASTEL_BENCH_UNCACHED_CPUS  "8-13 14"  the same for the uncached rows
#   BRASTEL_BENCH_PRODUCTION_CPUS "0,1 2,3 4-8 9-12 13,14"  servers A and B,
#                                 the database, B's reader, the liker; "" skips
#   BRASTEL_BENCH_ROWS "cached newest deep-liked", BRASTEL_BENCH_COUNTS "1 2 4",
#   BRASTEL_BENCH_ROUNDS 3, BRASTEL_BENCH_DURATION 8s (after 1 s of warming),
#   BRASTEL_BENCH_CONNECTIONS 64 (wrk's, per server), BRASTEL_BENCH_DB_CONNECTIONS
#   24 (the database's, in all: each server's --db-pool is its share).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$1
for program in server/brastel-server bench/server/brastel-seed bench/server/brastel-upload-form wrk taskset; do
  [ -x "$BUILD/$program" ] || command -v "$program" >/dev/null || { echo "needs $BUILD/$program or $program" >&2; exit 1; }
done
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
read -r -a SCPUS <<<"${BRASTEL_BENCH_SERVER_CPUS:-0,1 2,3 4,5 6,7}"
read -r CACHED_DB CACHED_CLIENT <<<"${BRASTEL_BENCH_CACHED_CPUS:-8 9-14}"
read -r UNCACHED_DB UNCACHED_CLIENT <<<"${BRASTEL_BENCH_UNCACHED_CPUS:-8-13 14}"
PRODUCTION_CPUS=${BRASTEL_BENCH_PRODUCTION_CPUS-0,1 2,3 4-8 9-12 13,14}
read -r -a COUNTS <<<"${BRASTEL_BENCH_COUNTS:-1 2 4}"
ROUNDS=${BRASTEL_BENCH_ROUNDS:-3}
DURATION=${BRASTEL_BENCH_DURATION:-8s}
CONNS=${BRASTEL_BENCH_CONNECTIONS:-64}
POOL=${BRASTEL_BENCH_DB_CONNECTIONS:-24}
DESIGNS=${BRASTEL_BENCH_DESIGNS:-120000}
[ "${#SCPUS[@]}" -ge "${COUNTS[-1]}" ] || { echo "${COUNTS[-1]} servers need as many core sets" >&2; exit 1; }
LIST=/brastel/app_getDataListBrastel.php
WORK=$(mktemp -d /tmp/brastel-pgscale.XXXXXX)
chmod 711 "$WORK" # the cluster belongs to nobody when run as root
export BRASTEL_CHKKEY=Kp4Vw9Rt2Xz7Lm3Q
T=1700000000
pids=()
stop_servers() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
cleanup() {
  stop_servers
  bench/server/pg-cluster.sh stop "$WORK/pg" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
. bench/server/http.sh
. bench/server/pinned.sh

# The designs: seeded into SQLite, then copied (every row compared).
URI=$(bench/server/pg-cluster.sh start "$WORK/pg" $((40000 + RANDOM % 20000)))
"$SEED" --db "$WORK/seed.sqlite" --count "$DESIGNS" >/dev/null
"$SERVER" migrate --from "$WORK/seed.sqlite" --to "$URI" >/dev/null
rm -f "$WORK/seed.sqlite"

start_servers() { # COUNT PAGE-CACHE; sets ports and mports
  ports=() mports=()
  local i
  for ((i = 0; i < $1; i++)); do
    start_brastel "server$i" "${SCPUS[$i]}" --db "$URI" --db-pool $(((POOL + $1 - 1) / $1)) --page-cache "$2" --access-log off \
      --registrations-per-hour 0
    ports+=("$port") mports+=("$mport")
  done
}
# One viewing device; its listing bodies by row.
start_servers 1 0
uuid=$(http POST "${ports[0]}" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
  sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
key=$(printf '%s' "$T$uuid$BRASTEL_CHKKEY" | md5sum | cut -c1-32)
read -r -a ROWS <<<"${BRASTEL_BENCH_ROWS:-cached newest deep-liked}"
declare -A TITLE=([cached]="listing page 1, page cache on" [newest]="page 25,000 newest first, page cache off"
  [deep-liked]="page 25,000 most liked first, page cache off")
declare -A BODY=([cached]="pageCnt=1&selectMode=1" [newest]="pageCnt=25000&selectMode=1"
  [deep-liked]="pageCnt=25000&selectMode=2")
for row in "${ROWS[@]}"; do
  printf '%s' "uuid=$uuid&chkKey=$key&sendtime=$T&PAGEITEMCNT=4&${BODY[$row]}" >"$WORK/$row.txt"
  answer=$(http POST "${ports[0]}" "$LIST" "$(cat "$WORK/$row.txt")")
  case $answer in
    *'"errorstatus":0'*) ;;
    *) echo "the $row listing is refused: ${answer:0:200}" >&2; exit 1 ;;
  esac
  echo "$row: ${#answer} bytes an answer"
done
stop_servers

# Runs one wrk per server at once for DURATION after a second of warming;
# prints the summed requests/s, then the busy % (mean, top) of the servers',
# the database's and the generators' cores, and the requests that failed as
# REFUSED/ERRORS: the refusals the servers counted (a refusal is a 200 answer
# with an error code), and wrk's socket errors and non-200 answers; last the
# servers' waits for a database connection that ran out of time.
load() { # ROW COUNT DB-CPUS CLIENT-CPUS
  local n=$2 cores threads i wrks=() server_cpus=""
  cores=$(cpu_list "$4" | wc -w)
  threads=$(((cores + n - 1) / n))
  for ((i = 0; i < n; i++)); do server_cpus+="${server_cpus:+,}${SCPUS[$i]}"; done
  for phase in warm run; do
    [ "$phase" = run ] && cpu_snapshot "$WORK/cpu0"
    wrks=()
    for ((i = 0; i < n; i++)); do
      BRASTEL_BENCH_BODY="$WORK/$1.txt" taskset -c "$4" wrk -t"$threads" -c"$CONNS" \
        -d"$([ "$phase" = warm ] && echo 1s || echo "$DURATION")" -s bench/server/post.lua \
        "http://127.0.0.1:${ports[$i]}$LIST" >"$WORK/wrk$i.out" 2>&1 &
      wrks+=($!)
    done
    for pid in "${wrks[@]}"; do wait "$pid"; done
  done
  cpu_snapshot "$WORK/cpu1"
  local refused=0 timeouts=0 counts
  for ((i = 0; i < n; i++)); do
    counts=$(http GET "${mports[$i]}" /metrics | awk '$1 ~ /^brastel_requests_total\{script="app_getDataListBrastel.php",/ &&
      $1 !~ /outcome="ok"/ { n += $2 } $1 == "brastel_db_pool_timeouts_total" { t += $2 } END { print n + 0, t + 0 }')
    refused=$((refused + ${counts% *})) timeouts=$((timeouts + ${counts#* }))
  done
  awk '/^Requests\/sec/ { s += $2 } END { printf "%.0f ", s }' "$WORK"/wrk*.out
  echo "$(cpu_busy "$WORK/cpu0" "$WORK/cpu1" "$server_cpus") $(cpu_busy "$WORK/cpu0" "$WORK/cpu1" "$3")" \
    "$(cpu_busy "$WORK/cpu0" "$WORK/cpu1" "$4") $refused/$(cat "$WORK"/wrk*.out | awk '/Non-2xx/ { f += $NF }
      /Socket errors/ { gsub(",", ""); f += $4 + $6 + $8 + $10 } END { print f + 0 }') $timeouts"
  rm -f "$WORK"/wrk*.out
}

echo "servers on ${SCPUS[*]}; cached: database on $CACHED_DB, wrk on $CACHED_CLIENT;" \
  "uncached: database on $UNCACHED_DB, wrk on $UNCACHED_CLIENT; one wrk per server with $CONNS connections and" \
  "the generators' cores / servers threads (rounded up); $POOL database connections shared out; $DURATION a run"
for ((round = 1; round <= ROUNDS; round++)); do
  for row in "${ROWS[@]}"; do
    if [ "$row" = cached ]; then db=$CACHED_DB client=$CACHED_CLIENT cache=1024; else
      db=$UNCACHED_DB client=$UNCACHED_CLIENT cache=0; fi
    bench/server/pg-cluster.sh pin "$WORK/pg" "$db"
    for n in "${COUNTS[@]}"; do
      start_servers "$n" "$cache"
      result=$(load "$row" "$n" "$db" "$client")
      stop_servers
      echo "$result" >>"$WORK/$row-$n"
      read -r rate sm st dm dt cm ct failed timeouts <<<"$result"
      echo "round $round, $row, $n server(s): $rate/s; busy % servers $sm (top $st), database $dm ($dt)," \
        "wrk $cm ($ct); refused/errors $failed ($timeouts pool time-outs)"
    done
  done
done

# The median round of each row and count: its line of results.
median_line() { sort -n "$1" | awk '{ l[NR] = $0 } END { print l[int((NR + 1) / 2)] }'; }
echo
echo "| row | servers | req/s (median of $ROUNDS) | × one server | servers' cores busy | database's | generators' | refused/errors |"
echo "|---|---|---|---|---|---|---|---|"
for row in "${ROWS[@]}"; do
  read -r one _ < <(median_line "$WORK/$row-${COUNTS[0]}")
  for n in "${COUNTS[@]}"; do
    read -r rate sm st dm dt cm ct failed _ < <(median_line "$WORK/$row-$n")
    printf '| %s | %s | %s | %s | %s %% (top %s) | %s %% (top %s) | %s %% (top %s) | %s |\n' "${TITLE[$row]}" "$n" \
      "$rate" "$(awk -v a="$rate" -v b="$one" 'BEGIN { printf "%.2f", a / b }')" "$sm" "$st" "$dm" "$dt" "$cm" "$ct" "$failed"
  done
done
echo "(rounds by row and count, req/s:"
for row in "${ROWS[@]}"; do
  for n in "${COUNTS[@]}"; do echo "  $row, $n: $(cut -d' ' -f1 "$WORK/$row-$n" | paste -sd' ')"; done
done
echo " load average $(cut -d' ' -f1-3 /proc/loadavg))"

if [ -n "$PRODUCTION_CPUS" ]; then
  cleanup
  trap - EXIT
  read -r a b d c l <<<"$PRODUCTION_CPUS"
  echo
  BRASTEL_BENCH_A_CPUS=$a BRASTEL_BENCH_B_CPUS=$b BRASTEL_BENCH_DB_CPUS=$d BRASTEL_BENCH_CLIENT_CPUS=$c \
    BRASTEL_BENCH_CLIENT_THREADS=$(cpu_list "$c" | wc -w) BRASTEL_BENCH_LIKER_CPUS=$l \
    bench/server/run-pg-production.sh "$BUILD"
fi
