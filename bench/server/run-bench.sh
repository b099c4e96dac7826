#!/usr/bin/env bash
# The server's load table, side by side on pinned cores: brastel-server, nginx
# serving files of exactly the same answer bytes, and bare-beast (the same
# HTTP library answering the same bytes with no work at all). Rows:
#   listing page 1 and page 25,000 of one million designs, page cache on;
#   page cache off (the designs' texts still kept); nothing kept at all
#   the bare library, same bytes
#   uploads of 60-jewel designs, 64 connections, against a plain SQLite
#   insert-and-commit loop on the same disk
#   10 % uploads + 90 % listings, against pure listing: the uploads are
#   designs like the seeded ones (0 to 8 jewels, in turn), so page 1 keeps
#   the size of a seeded page; then the same with 60-jewel uploads, against
#   listing alone the page that mix lists (about three times the bytes)
#   the mix with its uploads from 64 devices in turn instead of one
#   listing while 2,000 slow clients trickle one header line every 3 s
#   listing page 1, the server and nginx, while busy loops take the
#   background cores (none of the servers' or wrk's)
# then the hostile client's summary (pipelining, oversized and compressed
# bodies, half-closes).
#
#   bench/server/run-bench.sh [BUILD_DIR]     (default: build)
#
# BRASTEL_BENCH_DIR (default /tmp/brastel-bench) keeps the seeded database
# between runs; delete it to seed again. BRASTEL_BENCH_DURATION (10s) and
# BRASTEL_BENCH_ROUNDS (3) set each wrk run and the rounds whose medians are
# printed; BRASTEL_BENCH_SERVER_CPUS (2,3), BRASTEL_BENCH_CLIENT_CPUS (4-7)
# and BRASTEL_BENCH_SLOW_CPUS (8) are the cores the servers, wrk and the slow
# clients are pinned to; BRASTEL_BENCH_BACKGROUND_CPUS (8) those the
# background row's busy loops take, one loop per core.
# BRASTEL_BENCH_CONNECTIONS (64) is every wrk run's connection count, so a
# row and the row it is compared with always run with the same number; wrk
# keeps each connection waiting for its answer, so at a low count the rows
# that upload measure the uploads' latency rather than the server's capacity
# (the "idle" line after the table shows how much of the servers' cores went
# unused under the many-device mix and its page alone). BRASTEL_BENCH_ROWS (all) runs only the rows named in
# a comma-separated list of: listing (page cache on), nginx, uncached (page
# cache off), nothing (nothing kept), bare, upload (with the SQLite loop),
# mixed, many (the mix from 64 devices), slow, background, hostile; a row whose comparison was not run prints without a
# ratio. BRASTEL_BENCH_MODE (1) is the listing rows' order: 1 newest first,
# 2 most liked, 3 most downloaded.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
WORK=${BRASTEL_BENCH_DIR:-/tmp/brastel-bench}
DURATION=${BRASTEL_BENCH_DURATION:-10s}
ROUNDS=${BRASTEL_BENCH_ROUNDS:-3}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-2,3}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-4-7}
SLOWCPUS=${BRASTEL_BENCH_SLOW_CPUS:-8}
BGCPUS=${BRASTEL_BENCH_BACKGROUND_CPUS:-8}
ROWS=${BRASTEL_BENCH_ROWS:-all}
MODE=${BRASTEL_BENCH_MODE:-1}
CONNS=${BRASTEL_BENCH_CONNECTIONS:-64}
want() { [ "$ROWS" = all ] || [[ ",$ROWS," == *",$1,"* ]]; }
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
BARE="$BUILD/bench/server/bare-beast"
FORM="$BUILD/bench/server/brastel-upload-form"
LUA="$(pwd)/bench/server/post.lua"
MIXLUA="$(pwd)/bench/server/mixed.lua"
HOSTILE="$(pwd)/bench/server/hostile"
export BRASTEL_CHKKEY=${BRASTEL_CHKKEY:-Kp4Vw9Rt2Xz7Lm3Q}
KEY=$BRASTEL_CHKKEY
for tool in wrk nginx md5sum taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
for bin in "$SERVER" "$SEED" "$BARE" "$FORM"; do
  [ -x "$bin" ] || { echo "build $bin first (see docs/server.md)" >&2; exit 1; }
done
NCORES=$(taskset -c "$SCPUS" nproc)
mkdir -p "$WORK"
DB="$WORK/server.sqlite"
if [ ! -f "$DB" ]; then
  echo "seeding one million designs into $DB ..."
  "$SEED" --db "$DB" --count 1000000
fi

. bench/server/http.sh
free_port() {
  local p
  while :; do
    # Below the kernel's ephemeral range, which outgoing connections take
    # without listening (a connect test cannot see them).
    p=$((20000 + RANDOM % 12000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
wait_healthy() { # PORT
  for _ in $(seq 100); do [ "$(http GET "$1" /healthz 2>/dev/null)" = ok ] && return 0; sleep 0.1; done
  echo "server on port $1 did not start" >&2
  return 1
}
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

start_server() { # NAME PORT DB EXTRA-FLAGS...
  local name=$1 port=$2 db=$3
  shift 3
  : >"$WORK/access-$name.log"
  taskset -c "$SCPUS" "$SERVER" --listen "127.0.0.1:$port" --db "$db" --access-log "$WORK/access-$name.log" \
    "$@" 2>"$WORK/server-$name.err" &
  pids+=($!)
  wait_healthy "$port"
}

# The listing server (page cache on), the same database without a page
# cache and with nothing kept at all, an upload server on a database of its own, and the mixed row's
# server on a copy of the seeded one, so that the listing rows always list
# the seeded designs.
LPORT=$(free_port); OPORT=$(free_port); XPORT=$(free_port); UPORT=$(free_port); MPORT=$(free_port); NPORT=$(free_port); BPORT=$(free_port)
start_server cached "$LPORT" "$DB" --page-cache 1024
start_server uncached "$OPORT" "$DB" --page-cache 0
start_server nothing "$XPORT" "$DB" --page-cache 0 --design-cache 0
rm -f "$WORK/uploads.sqlite"* "$WORK/mixed.sqlite"*
# Every upload comes from one address and one device: without these the
# per-address limit would answer all but the first ten a minute with a
# refusal, and the rows would measure refusals.
NOLIMITS=(--upload-interval 0 --registrations-per-hour 0 --uploads-per-minute 0 --likes-per-minute 0 --reports-per-minute 0)
start_server uploads "$UPORT" "$WORK/uploads.sqlite" "${NOLIMITS[@]}"
cp --reflink=auto "$DB" "$WORK/mixed.sqlite"
# On disk before the rows start, so that writing back 1.7 GB of copied pages
# does not run under them.
sync "$WORK/mixed.sqlite"
start_server mixed "$MPORT" "$WORK/mixed.sqlite" --page-cache 1024 "${NOLIMITS[@]}"

register() { # PORT -> uuid
  http POST "$1" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' | sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p'
}
uuid=$(register "$LPORT")
uuuid=$(register "$UPORT")
muuid=$(register "$MPORT")
[ -n "$uuid" ] && [ -n "$uuuid" ] && [ -n "$muuid" ] || { echo "registration failed; see $WORK/server-*.err" >&2; exit 1; }
t=1700000000
key=$(printf '%s' "$t$uuid$KEY" | md5sum | cut -c1-32)
mkey=$(printf '%s' "$t$muuid$KEY" | md5sum | cut -c1-32)
"$FORM" "$uuuid" "$t" >"$WORK/body-upload.txt"
"$FORM" "$muuid" "$t" >"$WORK/body-upload-mixed-60.txt"
# brastel-seed gives each design 0 to 8 jewels.
mixed_uploads=""
for jewels in 0 1 2 3 4 5 6 7 8; do
  "$FORM" "$muuid" "$t" "$jewels" >"$WORK/body-upload-mixed-$jewels.txt"
  mixed_uploads="$mixed_uploads${mixed_uploads:+,}$WORK/body-upload-mixed-$jewels.txt"
done
printf '%s' "uuid=$muuid&chkKey=$mkey&sendtime=$t&PAGEITEMCNT=4&pageCnt=1&selectMode=1" >"$WORK/body-1-mixed.txt"
# The many-device mix: 64 devices, each uploading its own designs (0 to 8
# jewels, in turn), as real traffic would, so that no device's uploads wait
# on one another.
many_uploads=""
if want many; then
  for i in $(seq 0 63); do
    duuid=$(register "$MPORT")
    [ -n "$duuid" ] || { echo "registration failed; see $WORK/server-mixed.err" >&2; exit 1; }
    "$FORM" "$duuid" "$t" $((i % 9)) >"$WORK/body-upload-many-$i.txt"
    many_uploads="$many_uploads${many_uploads:+,}$WORK/body-upload-many-$i.txt"
  done
fi

NG="$WORK/nginx"
mkdir -p "$NG/html" "$NG/logs" "$NG/tmp"
: >"$NG/logs/access.log"
declare -A size
for page in 1 25000; do
  body="uuid=$uuid&chkKey=$key&sendtime=$t&PAGEITEMCNT=4&pageCnt=$page&selectMode=$MODE"
  printf '%s' "$body" >"$WORK/body-$page.txt"
  http POST "$LPORT" /brastel/app_getDataListBrastel.php "$body" >"$NG/html/answer-$page.json"
  grep -q '"errorstatus":0' "$NG/html/answer-$page.json" || { echo "listing page $page failed" >&2; exit 1; }
  size[$page]=$(stat -c %s "$NG/html/answer-$page.json")
done

# nginx: our own configuration on loopback, temp prefix, access log on, as
# many workers as the server has cores.
cat >"$NG/nginx.conf" <<CONF
worker_processes $NCORES;
pid $NG/nginx.pid;
error_log $NG/logs/error.log;
events { worker_connections 4096; }
http {
  access_log $NG/logs/access.log;
  client_body_temp_path $NG/tmp/body;
  proxy_temp_path $NG/tmp/proxy;
  fastcgi_temp_path $NG/tmp/fastcgi;
  uwsgi_temp_path $NG/tmp/uwsgi;
  scgi_temp_path $NG/tmp/scgi;
  default_type application/json;
  server {
    listen 127.0.0.1:$NPORT;
    root $NG/html;
    keepalive_requests 100000;
  }
}
CONF
taskset -c "$SCPUS" nginx -p "$NG" -c "$NG/nginx.conf" -e "$NG/logs/error.log"
for _ in $(seq 50); do [ -s "$NG/nginx.pid" ] && break; sleep 0.1; done
pids+=("$(cat "$NG/nginx.pid")")
taskset -c "$SCPUS" "$BARE" "$BPORT" "$NG/html/answer-1.json" "$NCORES" &
pids+=($!)
for _ in $(seq 50); do http POST "$BPORT" / x >/dev/null 2>&1 && break; sleep 0.1; done

# The servers' cores' idle and busy jiffies, summed from /proc/stat.
cpu_times() {
  local cpus
  cpus=$(taskset -c "$SCPUS" python3 -c 'import os; print(" ".join("cpu%d" % c for c in sorted(os.sched_getaffinity(0))))')
  awk -v cpus=" $cpus " 'index(cpus, " " $1 " ") { idle += $5 + $6; all += $2 + $3 + $4 + $5 + $6 + $7 + $8 + $9 } END { print idle, all }' /proc/stat
}
run_wrk() { # url, then extra wrk arguments; prints "requests/s p99 max" and
  # leaves the servers' cores' idle share over the run in $WORK/idle.last
  local out before after
  before=$(cpu_times)
  out=$(taskset -c "$CCPUS" wrk -t4 -c"$CONNS" -d"$DURATION" --latency "$@")
  after=$(cpu_times)
  awk -v b="$before" -v a="$after" 'BEGIN { split(b, x); split(a, y); if (y[2] > x[2]) printf "%.1f\n", 100 * (y[1] - x[1]) / (y[2] - x[2]); else print "-" }' \
    >"$WORK/idle.last"
  echo "$out" >>"$WORK/wrk.log"
  local rps p99 max
  rps=$(echo "$out" | awk '/^Requests\/sec/ {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  max=$(echo "$out" | awk '$1 == "Latency" {print $4}')
  echo "$rps $p99 $max"
}
sqlite_loop() { # the same disk, one ~20 KB insert per commit, WAL + FULL
  python3 - "$WORK/loop.sqlite" "${DURATION%s}" <<'PY'
import os, sqlite3, sys, time
path, seconds = sys.argv[1], float(sys.argv[2])
for suffix in ("", "-wal", "-shm"):
    if os.path.exists(path + suffix): os.remove(path + suffix)
db = sqlite3.connect(path, isolation_level=None)
db.execute("PRAGMA journal_mode=WAL"); db.execute("PRAGMA synchronous=FULL")
db.execute("CREATE TABLE d(id INTEGER PRIMARY KEY, fields BLOB, jewels BLOB)")
fields, jewels = os.urandom(284 * 4), os.urandom(60 * 23 * 4)
n, start = 0, time.monotonic()
while time.monotonic() - start < seconds:
    db.execute("BEGIN"); db.execute("INSERT INTO d(fields, jewels) VALUES (?, ?)", (fields, jewels)); db.execute("COMMIT")
    n += 1
print("%.2f - -" % (n / (time.monotonic() - start)))
PY
}

: >"$WORK/wrk.log"
declare -A result
add() { result[$1]="${result[$1]:-}$2"$'\n'; }
LIST=/brastel/app_getDataListBrastel.php
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS ..." >&2
  for page in 1 25000; do
    if want listing; then add "cached-$page" "$(BRASTEL_BENCH_BODY="$WORK/body-$page.txt" run_wrk -s "$LUA" "http://127.0.0.1:$LPORT$LIST")"; fi
    if want nginx; then add "nginx-$page" "$(run_wrk "http://127.0.0.1:$NPORT/answer-$page.json")"; fi
    if want uncached; then add "uncached-$page" "$(BRASTEL_BENCH_BODY="$WORK/body-$page.txt" run_wrk -s "$LUA" "http://127.0.0.1:$OPORT$LIST")"; fi
    if want nothing; then add "nothing-$page" "$(BRASTEL_BENCH_BODY="$WORK/body-$page.txt" run_wrk -s "$LUA" "http://127.0.0.1:$XPORT$LIST")"; fi
  done
  if want bare; then add bare "$(BRASTEL_BENCH_BODY="$WORK/body-1.txt" run_wrk -s "$LUA" "http://127.0.0.1:$BPORT$LIST")"; fi
  if want upload; then
    add upload "$(BRASTEL_BENCH_BODY="$WORK/body-upload.txt" run_wrk -s "$LUA" "http://127.0.0.1:$UPORT/brastel/app_updataBrastelData.php")"
    add loop "$(sqlite_loop)"
    # The two rows leave a gigabyte or more of written pages for the kernel
    # to write back; flushed here, so that this is not done under the next
    # row's load.
    sync
  fi
  if want mixed; then
    add mixed "$(BRASTEL_BENCH_BODY="$WORK/body-1-mixed.txt" BRASTEL_BENCH_UPLOAD="$mixed_uploads" \
      run_wrk -s "$MIXLUA" "http://127.0.0.1:$MPORT$LIST")"
    add mixed-60 "$(BRASTEL_BENCH_BODY="$WORK/body-1-mixed.txt" BRASTEL_BENCH_UPLOAD="$WORK/body-upload-mixed-60.txt" \
      run_wrk -s "$MIXLUA" "http://127.0.0.1:$MPORT$LIST")"
    # Page 1 now holds the last 60-jewel uploads, about three times the
    # bytes of a seeded page: the same page listed alone.
    add mixed-alone "$(BRASTEL_BENCH_BODY="$WORK/body-1-mixed.txt" run_wrk -s "$LUA" "http://127.0.0.1:$MPORT$LIST")"
  fi
  if want many; then
    add many "$(BRASTEL_BENCH_BODY="$WORK/body-1-mixed.txt" BRASTEL_BENCH_UPLOAD="$many_uploads" \
      run_wrk -s "$MIXLUA" "http://127.0.0.1:$MPORT$LIST")"
    add many-idle "$(cat "$WORK/idle.last")"
    # The page alone, as it stands after the mix (the last uploads' designs).
    add many-alone "$(BRASTEL_BENCH_BODY="$WORK/body-1-mixed.txt" run_wrk -s "$LUA" "http://127.0.0.1:$MPORT$LIST")"
    add many-alone-idle "$(cat "$WORK/idle.last")"
  fi
  if want background; then
    # One busy loop per background core, for the length of both runs.
    busy=()
    for cpu in $(taskset -c "$BGCPUS" python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))'); do
      taskset -c "$cpu" bash -c 'while :; do :; done' &
      busy+=($!)
    done
    add background "$(BRASTEL_BENCH_BODY="$WORK/body-1.txt" run_wrk -s "$LUA" "http://127.0.0.1:$LPORT$LIST")"
    add background-nginx "$(run_wrk "http://127.0.0.1:$NPORT/answer-1.json")"
    kill "${busy[@]}" 2>/dev/null || true
    wait "${busy[@]}" 2>/dev/null || true
  fi
  want slow || continue
  # 2,000 slow clients, each sending a header line every 3 s (reconnecting
  # when the server cuts it off), while wrk lists.
  secs=${DURATION%s}
  taskset -c "$SLOWCPUS" python3 "$HOSTILE" --port "$LPORT" --slow-clients 2000 --seconds $((secs + 4)) \
    >"$WORK/slow.log" 2>&1 &
  slow_pid=$!
  sleep 3
  add slow "$(BRASTEL_BENCH_BODY="$WORK/body-1.txt" run_wrk -s "$LUA" "http://127.0.0.1:$LPORT$LIST")"
  wait "$slow_pid" || true
done
median() { printf '%s' "$1" | grep . | sort -g -k1,1 | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2f", a / b }'; }

# The median of the rounds' own ratios: each pair ran minutes apart at most,
# so this follows the machine's drift over a run better than the ratio of
# the two medians does.
round_ratio() { # key basekey
  paste -d' ' <(printf '%s' "${result[$1]:-}" | grep .) <(printf '%s' "${result[$2]:-}" | grep .) |
    awk 'NF >= 4 && $4 > 0 { print $1 / $4 }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", v[int((NR + 1) / 2)]; else print "-" }'
}
row() { # label bytes key basekey baseline-name
  local a b ar ap am br bp bm
  a=$(median "${result[$3]:-}" || true)
  b=$(median "${result[$4]:-}" || true)
  [ -n "$a" ] || return 0
  read -r ar ap am <<<"$a"
  read -r br bp bm <<<"$b"
  printf '%-34s %7s %10s %9s %9s | %-9s %10s %9s %6s %8s\n' "$1" "$2" "$ar" "$ap" "$am" "$5" "$br" "$bp" \
    "$(ratio "$ar" "$br")" "$(round_ratio "$3" "$4")"
}
printf '\n%-34s %7s %10s %9s %9s | %-9s %10s %9s %6s %8s\n' "row" "bytes" "req/s" "p99" "max" "against" "req/s" "p99" "ratio" \
  "by round"
for page in 1 25000; do
  row "listing page $page, cache on" "${size[$page]}" "cached-$page" "nginx-$page" nginx
done
for page in 1 25000; do
  row "listing page $page, cache off" "${size[$page]}" "uncached-$page" "nginx-$page" nginx
done
for page in 1 25000; do
  row "listing page $page, nothing kept" "${size[$page]}" "nothing-$page" "nginx-$page" nginx
done
row "bare Beast, same bytes" "${size[1]}" "bare" "nginx-1" nginx
row "uploads (60 jewels), $CONNS conns" "$(stat -c %s "$WORK/body-upload.txt")" "upload" "loop" "sqlite"
row "10% uploads + 90% listings" "-" "mixed" "cached-1" listing
row "  uploads of 60 jewels instead" "-" "mixed-60" "cached-1" listing
row "  the same, vs its page alone" "-" "mixed-60" "mixed-alone" "same page"
row "10% uploads from 64 devices" "-" "many" "cached-1" listing
row "  the same, vs its page alone" "-" "many" "many-alone" "same page"
row "listing with 2,000 slow clients" "${size[1]}" "slow" "cached-1" listing
row "listing page 1, background load" "${size[1]}" "background" "background-nginx" nginx
# Any upload answered with an error code is a refusal; the upload rows are
# only worth reading with none.
refusals=$(cat "$WORK/access-uploads.log" "$WORK/access-mixed.log" | grep -c 'app_updataBrastelData.php .* sub=[1-9]' || true)
if want many; then
  echo "servers' cores idle (medians): $(median "${result[many-idle]}")% under the many-device mix," \
    "$(median "${result[many-alone-idle]}")% under its page alone"
fi
echo "(medians of $ROUNDS alternating rounds of $DURATION; servers on cores $SCPUS, wrk -t4 -c$CONNS on $CCPUS;"
echo " uploads refused (upload and mix rows): $refusals; every run in $WORK/wrk.log; load average: $(cut -d' ' -f1-3 /proc/loadavg))"
want hostile || exit 0
echo
echo "hostile client against a fresh server:"
python3 "$HOSTILE" --server "$SERVER" --cpus "$SCPUS" --work "$WORK/hostile"
