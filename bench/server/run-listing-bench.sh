#!/usr/bin/env bash
# Load test of the listing script with one million stored designs, at page 1
# and page 25,000, against nginx serving a static file of the same size as
# each answer, and cpp-httplib alone answering the same bytes. All on
# loopback, wrk -t4 -c64 -d10s.
#
#   bench/server/run-listing-bench.sh [BUILD_DIR]     (default: build)
#
# BRASTEL_BENCH_DIR (default /tmp/brastel-bench) keeps the seeded database
# between runs; delete it to seed again. BRASTEL_BENCH_DURATION sets -d.
# BRASTEL_BENCH_PAGE_CACHE=0 runs the server without its page cache, so
# every request walks the ranking and reads the designs from SQLite.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
WORK=${BRASTEL_BENCH_DIR:-/tmp/brastel-bench}
DURATION=${BRASTEL_BENCH_DURATION:-10s}
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
BARE="$BUILD/bench/server/bare-httplib"
LUA="$(pwd)/bench/server/post.lua"
KEY=${BRASTEL_CHKKEY:-Kp4Vw9Rt2Xz7Lm3Q}
for tool in wrk nginx md5sum; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$SERVER" ] && [ -x "$SEED" ] || { echo "build $SERVER and $SEED first" >&2; exit 1; }
mkdir -p "$WORK"
DB="$WORK/server.sqlite"
if [ ! -f "$DB" ]; then
  echo "seeding one million designs into $DB ..."
  "$SEED" --db "$DB" --count 1000000
fi

# Plain bash over /dev/tcp, so the benchmark needs no HTTP client of its own.
http() { # METHOD PORT PATH [BODY] -> the answer's body
  local body=${4:-}
  exec 3<>"/dev/tcp/127.0.0.1/$2" || return 1
  printf '%s %s HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$1" "$3" "${#body}" "$body" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}
free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
SPORT=$(free_port)
NPORT=$(free_port)
server_pid=""
nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "${bare_pid:-}" ] && kill "$bare_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Both access logs start empty each run: a run writes millions of lines.
: >"$WORK/access.log"
mkdir -p "$WORK/nginx/logs"
: >"$WORK/nginx/logs/access.log"
BRASTEL_CHKKEY="$KEY" "$SERVER" --listen "127.0.0.1:$SPORT" --db "$DB" --access-log "$WORK/access.log" \
  --page-cache "${BRASTEL_BENCH_PAGE_CACHE:-1024}" \
  2>"$WORK/server.err" &
server_pid=$!
for _ in $(seq 100); do [ "$(http GET "$SPORT" /healthz 2>/dev/null)" = ok ] && break; sleep 0.1; done

BASE="http://127.0.0.1:$SPORT/brastel"
uuid=$(http POST "$SPORT" /brastel/app_init.php 'uuid=&osInfo=bench&sendtime=1&OS=20' |
  sed -n 's/.*"uuid":"\([0-9a-f]*\)".*/\1/p')
[ -n "$uuid" ] || { echo "registration failed; see $WORK/server.err" >&2; exit 1; }
t=1700000000
key=$(printf '%s' "$t$uuid$KEY" | md5sum | cut -c1-32)

# nginx: our own configuration on loopback, temp prefix, same logging.
NG="$WORK/nginx"
mkdir -p "$NG/html" "$NG/logs" "$NG/tmp"
cat >"$NG/nginx.conf" <<CONF
worker_processes auto;
pid $NG/nginx.pid;
error_log $NG/logs/error.log;
events { worker_connections 1024; }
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

run_wrk() { # url, then extra wrk arguments; prints "requests/s p99"
  local out
  out=$(wrk -t4 -c64 -d"$DURATION" --latency "$@")
  echo "$out" >>"$WORK/wrk.log"
  local rps p99
  rps=$(echo "$out" | awk '/^Requests\/sec/ {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  echo "$rps $p99"
}

: >"$WORK/wrk.log"
declare -A result
for page in 1 25000; do
  body="uuid=$uuid&chkKey=$key&sendtime=$t&PAGEITEMCNT=4&pageCnt=$page&selectMode=1"
  printf '%s' "$body" >"$WORK/body-$page.txt"
  http POST "$SPORT" /brastel/app_getDataListBrastel.php "$body" >"$NG/html/answer-$page.json"
  grep -q '"errorstatus":0' "$NG/html/answer-$page.json" || { echo "listing page $page failed" >&2; exit 1; }
  result[size-$page]=$(stat -c %s "$NG/html/answer-$page.json")
done

nginx -p "$NG" -c "$NG/nginx.conf" -e "$NG/logs/error.log"
for _ in $(seq 50); do [ -s "$NG/nginx.pid" ] && break; sleep 0.1; done
nginx_pid=$(cat "$NG/nginx.pid")
bare_pid=""
if [ -x "$BARE" ]; then
  BPORT=$(free_port)
  "$BARE" "$BPORT" "$NG/html/answer-1.json" &
  bare_pid=$!
  for _ in $(seq 50); do http POST "$BPORT" / x >/dev/null 2>&1 && break; sleep 0.1; done
fi

# On a shared machine one run says little: the runs alternate between the
# three servers, ROUNDS times, and the median of each is reported.
ROUNDS=${BRASTEL_BENCH_ROUNDS:-3}
add() { result[$1]="${result[$1]:-}$2"$'\n'; }
for round in $(seq "$ROUNDS"); do
  for page in 1 25000; do
    add "server-$page" "$(BRASTEL_BENCH_BODY="$WORK/body-$page.txt" run_wrk -s "$LUA" "$BASE/app_getDataListBrastel.php")"
    add "nginx-$page" "$(run_wrk "http://127.0.0.1:$NPORT/answer-$page.json")"
  done
  if [ -n "$bare_pid" ]; then
    add bare "$(BRASTEL_BENCH_BODY="$WORK/body-1.txt" run_wrk -s "$LUA" "http://127.0.0.1:$BPORT/brastel/app_getDataListBrastel.php")"
  fi
done
[ -n "$bare_pid" ] && { kill "$bare_pid"; wait "$bare_pid" 2>/dev/null || true; }
median() { printf '%s' "$1" | grep . | sort -n -k1,1 | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'; }

printf '\n%-12s %8s %14s %10s %14s %10s %7s\n' "listing" "bytes" "server req/s" "p99" "nginx req/s" "p99" "ratio"
for page in 1 25000; do
  read -r srps sp99 <<<"$(median "${result[server-$page]}")"
  read -r nrps np99 <<<"$(median "${result[nginx-$page]}")"
  ratio=$(awk -v a="$srps" -v b="$nrps" 'BEGIN { printf "%.2f", a / b }')
  printf '%-12s %8s %14s %10s %14s %10s %7s\n' "page $page" "${result[size-$page]}" "$srps" "$sp99" "$nrps" "$np99" "$ratio"
done
if [ -n "${result[bare]:-}" ]; then
  read -r brps bp99 <<<"$(median "${result[bare]}")"
  read -r nrps np99 <<<"$(median "${result[nginx-1]}")"
  printf '%-12s %8s %14s %10s %14s %10s %7s\n' "bare httplib" "${result[size-1]}" "$brps" "$bp99" "$nrps" "$np99" \
    "$(awk -v a="$brps" -v b="$nrps" 'BEGIN { printf "%.2f", a / b }')"
fi
echo "(median of $ROUNDS rounds; every run in $WORK/wrk.log; load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
