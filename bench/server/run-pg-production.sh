#!/usr/bin/env bash
# Two servers on one PostgreSQL database, as in production:
#
# 1. Changes elsewhere: server B's cached most-liked page 1 alone, and while
#    server A takes likes as fast as 8 connections send them (every like a
#    change: each pair of device and design is liked once); 3 alternating
#    rounds, medians, and B's rate with the likes as a share of B alone.
# 2. A stall: B serves its cached newest page 1 and /healthz while taking
#    likes itself; after STALL_AT seconds every process of the database is
#    stopped (SIGSTOP) for STALL seconds, then continued. Prints the listing's
#    and /healthz's p99 and max over the whole run, the likes refused by
#    second, and from B's /metrics read every 0.1 s the time from SIGCONT to
#    the last refusal, so the stall and the recovery show.
#
#   bench/server/run-pg-production.sh BUILD_DIR
#
# BUILD_DIR holds brastel-server and bench/server/brastel-upload-form (a
# build with BRASTEL_BUILD_BENCH=ON). The database is a throwaway durable
# cluster (pg-cluster.sh) seeded with a few thousand designs. Cores:
# BRASTEL_BENCH_A_CPUS (2,3), BRASTEL_BENCH_B_CPUS (4,5),
# BRASTEL_BENCH_DB_CPUS (6-9), BRASTEL_BENCH_CLIENT_CPUS (10-13) for the
# wrk that reads B's listing with BRASTEL_BENCH_CLIENT_THREADS (2) threads,
# BRASTEL_BENCH_LIKER_CPUS (the client cores) for the wrk that likes;
# BRASTEL_BENCH_DURATION (8s) per run; BRASTEL_BENCH_STALENESS (250) is
# the servers' --staleness-bound. Beside each rate the busy % of the cores
# of B and of its load generator (mean, and the busiest core) show what bound
# it.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$1
SERVER="$BUILD/server/brastel-server"
FORM="$BUILD/bench/server/brastel-upload-form"
[ -x "$SERVER" ] && [ -x "$FORM" ] || { echo "build $SERVER and $FORM first" >&2; exit 1; }
for tool in wrk taskset md5sum; do command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }; done
ACPUS=${BRASTEL_BENCH_A_CPUS:-2,3}
BCPUS=${BRASTEL_BENCH_B_CPUS:-4,5}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-10-13}
CTHREADS=${BRASTEL_BENCH_CLIENT_THREADS:-2}
LCPUS=${BRASTEL_BENCH_LIKER_CPUS:-$CCPUS}
DBCPUS=${BRASTEL_BENCH_DB_CPUS:-6-9}
DURATION=${BRASTEL_BENCH_DURATION:-8s}
# 0 tells each change elsewhere at once, as before the bound.
STALENESS=${BRASTEL_BENCH_STALENESS:-250}
STALL_AT=3
STALL=10
LUA="$(pwd)/bench/server"
WORK=$(mktemp -d /tmp/brastel-pgprod.XXXXXX)
chmod 711 "$WORK" # the cluster belongs to nobody when run as root
URI=$(bench/server/pg-cluster.sh start "$WORK/pg" $((40000 + RANDOM % 20000)))
export BRASTEL_CHKKEY=Kp4Vw9Rt2Xz7Lm3Q
T=1700000000
pids=()
cleanup() {
  # Never leave the cluster stopped.
  for pid in $(cluster_pids); do kill -CONT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  bench/server/pg-cluster.sh stop "$WORK/pg" || true
  rm -rf "$WORK"
}
cluster_pids() { bench/server/pg-cluster.sh pids "$WORK/pg"; }
trap cleanup EXIT
# The database on cores of its own; the backends it starts later inherit them.
bench/server/pg-cluster.sh pin "$WORK/pg" "$DBCPUS"

. bench/server/http.sh
. bench/server/pinned.sh
start_server() { # NAME CPUS; sets port and mport (its metrics)
  start_brastel "$1" "$2" --db "$URI" --db-pool 16 --staleness-bound "$STALENESS" --access-log off \
    --upload-interval 0 --registrations-per-hour 0 --uploads-per-minute 0 --likes-per-minute 0 \
    --reports-per-minute 0
}
register() { # PORT; prints "uuid chkKey"
  local uuid
  uuid=$(http POST "$1" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
    sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
  echo "$uuid $(printf '%s' "$T$uuid$BRASTEL_CHKKEY" | md5sum | cut -c1-32)"
}
wrk_run() { # OUT URL DURATION [wrk arguments...]; on the client cores
  local out=$1 url=$2 d=$3
  shift 3
  taskset -c "${WRK_CPUS:-$CCPUS}" wrk --latency -d"$d" "$@" "$url" >"$out" 2>&1
}
# Runs B's listing for DURATION into OUT; sets busy to the busy % of B's and
# the client's cores meanwhile.
read_listing() { # OUT
  cpu_snapshot "$WORK/cpu0"
  BRASTEL_BENCH_BODY="$WORK/liked.txt" wrk_run "$1" "$LIST" "$DURATION" -t"$CTHREADS" -c32 -s "$LUA/post.lua"
  cpu_snapshot "$WORK/cpu1"
  read -r bmean _ < <(cpu_busy "$WORK/cpu0" "$WORK/cpu1" "$BCPUS")
  read -r cmean ctop < <(cpu_busy "$WORK/cpu0" "$WORK/cpu1" "$CCPUS")
  busy="B $bmean %, wrk $cmean % (top $ctop %)"
}
rate() { awk '/^Requests\/sec/ { printf "%.0f", $2 }' "$1"; }
p99() { awk '$1 == "99%" { print $2 }' "$1"; }
maxlat() { awk '$1 == "Latency" { print $4 }' "$1"; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_server a "$ACPUS"
A=$port
start_server b "$BCPUS"
B=$port
BMETRICS=$mport
# 64 devices that like, and a viewer of its own.
: >"$WORK/devices"
for _ in $(seq 64); do register "$A" >>"$WORK/devices"; done
read -r vuuid vkey < <(register "$B")
# Designs: uploads from the 64 devices in turn for a few seconds.
mkdir -p "$WORK/uploads"
i=0
while read -r uuid _; do "$FORM" "$uuid" "$T" >"$WORK/uploads/body-$i.txt"; i=$((i + 1)); done <"$WORK/devices"
BRASTEL_BENCH_UPLOADS="$WORK/uploads" BRASTEL_BENCH_UPLOAD_COUNT=64 \
  wrk_run "$WORK/seed.out" "http://127.0.0.1:$A/brastel/app_updataBrastelData.php" 5s -t2 -c16 -s "$LUA/uploads-many.lua"
listing() { printf 'uuid=%s&chkKey=%s&sendtime=%s&PAGEITEMCNT=4&pageCnt=1&selectMode=%s' "$vuuid" "$vkey" "$T" "$1"; }
listing 2 >"$WORK/liked.txt"
listing 1 >"$WORK/newest.txt"
DESIGNS=$(http POST "$B" /brastel/app_getDataListBrastel.php "$(cat "$WORK/newest.txt")" |
  sed -n 's/.*"ttlSWCnt":\([0-9]*\).*/\1/p')
echo "seeded $DESIGNS designs; 64 liking devices"
export BRASTEL_BENCH_DEVICES="$WORK/devices" BRASTEL_BENCH_DESIGN_COUNT="$DESIGNS" BRASTEL_BENCH_SENDTIME="$T"
LIST="http://127.0.0.1:$B/brastel/app_getDataListBrastel.php"

misses() { http GET "$BMETRICS" /metrics | awk '$1 == "brastel_page_cache_misses_total" { print $2 }'; }
alone=() beside=() likes=() reads=()
for round in 1 2 3; do
  read_listing "$WORK/alone.out"
  alone+=("$(rate "$WORK/alone.out")")
  alone_busy=$busy
  BRASTEL_BENCH_PAIR_START=$((round * 100000)) WRK_CPUS=$LCPUS \
    wrk_run "$WORK/likes.out" "http://127.0.0.1:$A/brastel/app_updataGoodItemBrastel.php" "$DURATION" -t2 -c8 \
    -s "$LUA/likes-many.lua" &
  liker=$!
  before=$(misses)
  read_listing "$WORK/beside.out"
  reads+=($(($(misses) - before)))
  wait "$liker"
  beside+=("$(rate "$WORK/beside.out")")
  likes+=("$(rate "$WORK/likes.out")")
  echo "round $round: B alone ${alone[-1]}/s ($alone_busy), beside A's ${likes[-1]} likes/s ${beside[-1]}/s" \
    "($busy; B read ${reads[-1]} pages again meanwhile)"
done
ma=$(median "${alone[@]}")
mb=$(median "${beside[@]}")
echo
echo "| server B, cached most-liked page 1 | req/s | ratio |"
echo "|---|---|---|"
echo "| alone | $ma | 1 |"
echo "| while A takes $(median "${likes[@]}") likes/s (8 connections) | $mb | **$(awk -v a="$ma" -v b="$mb" 'BEGIN { printf "%.2f", b / a }') ×** |"

# The stall, on B alone: its own likes keep the newest page valid (a like
# moves no design in that order), so the page stays in memory throughout.
run=$((STALL_AT + STALL + 5))
outcomes() { http GET "$BMETRICS" /metrics | grep '^brastel_requests_total{script="app_getDataListBrastel.php"' || true; }
outcomes >"$WORK/outcomes-before"
BRASTEL_BENCH_BODY="$WORK/newest.txt" wrk_run "$WORK/stall-list.out" "$LIST" "${run}s" -t1 -c16 -s "$LUA/post.lua" &
w1=$!
wrk_run "$WORK/stall-health.out" "http://127.0.0.1:$B/healthz" "${run}s" -t1 -c4 &
w2=$!
BRASTEL_BENCH_PAIR_START=900000 WRK_CPUS=$LCPUS \
  wrk_run "$WORK/stall-likes.out" "http://127.0.0.1:$B/brastel/app_updataGoodItemBrastel.php" "${run}s" -t1 -c8 \
  --timeout 20s -s "$LUA/likes-many.lua" &
w3=$!
# B's refused likes, read every 0.1 s: "seconds-since-the-epoch count".
refusals() { http GET "$BMETRICS" /metrics |
  awk '$1 ~ /^brastel_requests_total\{script="app_updataGoodItemBrastel.php",/ && $1 !~ /outcome="ok"/ { n += $2 }
    END { print n + 0 }'; }
(while kill -0 "$w3" 2>/dev/null; do echo "$(date +%s.%N) $(refusals)"; sleep 0.1; done) >"$WORK/refusals" &
poller=$!
sleep "$STALL_AT"
stopped=$(date +%s)
for pid in $(cluster_pids); do kill -STOP "$pid"; done
sleep "$STALL"
for pid in $(cluster_pids); do kill -CONT "$pid"; done
continued_at=$(date +%s.%N)
continued=${continued_at%.*}
wait "$w1" "$w2" "$w3" "$poller"
echo
echo "Database stopped at second $stopped, continued at $continued:"
echo "| B during a ${STALL} s stall | req/s | p99 | max |"
echo "|---|---|---|---|"
echo "| cached newest page 1 (16 connections) | $(rate "$WORK/stall-list.out") | $(p99 "$WORK/stall-list.out") | $(maxlat "$WORK/stall-list.out") |"
echo "| /healthz (4 connections) | $(rate "$WORK/stall-health.out") | $(p99 "$WORK/stall-health.out") | $(maxlat "$WORK/stall-health.out") |"
echo "| likes (8 connections) | $(rate "$WORK/stall-likes.out") | $(p99 "$WORK/stall-likes.out") | $(maxlat "$WORK/stall-likes.out") |"
echo "B's listings by outcome in the stall run (from its /metrics):"
outcomes | awk 'NR == FNR { before[$1] = $2; next } { printf "  %s %d\n", $1, $2 - before[$1] }' "$WORK/outcomes-before" -
echo "likes by second (answered, refused):"
grep '^second' "$WORK/stall-likes.out" | awk -v s="$stopped" -v c="$continued" \
  '{ printf "  %+d s after the stop%s: %d answered, %d refused\n", $2 - s, ($2 >= c ? " (continued)" : ""), $4, $6 }'
# The servers' default time-outs: a free connection within 1 s, then one
# statement's 5 s and the 0.5 s the server waits beyond it.
echo "longest like $(maxlat "$WORK/stall-likes.out") against its deadline of 6.5 s (1 s pool wait + 5 s statement + 0.5 s)"
# The last time the count of refusals rose, against SIGCONT.
awk -v c="$continued_at" '$2 > last { last = $2; at = $1 } END {
    if (at > c) printf "last refusal %.1f s after SIGCONT (read every 0.1 s)\n", at - c
    else print "no refusal after SIGCONT (read every 0.1 s)" }' "$WORK/refusals"
echo "(B on cores $BCPUS, A on $ACPUS, the database on $DBCPUS, the listing's wrk -t$CTHREADS on $CCPUS," \
  "the likes' wrk on $LCPUS; load average $(cut -d' ' -f1-3 /proc/loadavg))"
