#!/usr/bin/env bash
# The gallery from cache beside nginx serving the same bytes, on pinned
# cores: a card picture, a design's page and a gallery page, each with wrk
# at 64 connections. Prints requests/s and p99 of both and their ratio.
#
#   bench/server/run-gallery-bench.sh [BUILD_DIR]   (a build with the bench programs)
#
# BRASTEL_BENCH_DIR (/tmp/brastel-gallery-bench), BRASTEL_BENCH_DURATION
# (10s), BRASTEL_BENCH_SERVER_CPUS (2,3) and BRASTEL_BENCH_CLIENT_CPUS (4-7)
# as in run-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-bench}
WORK=${BRASTEL_BENCH_DIR:-/tmp/brastel-gallery-bench}
DURATION=${BRASTEL_BENCH_DURATION:-10s}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-2,3}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-4-7}
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
for tool in wrk nginx curl taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh bench installs it)" >&2; exit 1; }
done
for bin in "$SERVER" "$SEED"; do [ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }; done
NCORES=$(taskset -c "$SCPUS" nproc)
rm -rf "$WORK"
mkdir -p "$WORK/nginx/html/brastel/d" "$WORK/nginx/logs" "$WORK/nginx/tmp"
"$SEED" --db "$WORK/server.sqlite" --count 2000 >/dev/null

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
port() { echo $((20000 + RANDOM % 12000)); }
SPORT=$(port); NPORT=$(port)
taskset -c "$SCPUS" "$SERVER" --listen "127.0.0.1:$SPORT" --db "$WORK/server.sqlite" --access-log off \
  --assets "$BUILD/assets" --image-cache "$WORK/images" 2>"$WORK/server.err" &
pids+=($!)
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$SPORT/healthz" >/dev/null && break; sleep 0.1; done

# The same bytes for nginx, fetched (and so drawn and cached) once.
NG="$WORK/nginx"
curl -sf "http://127.0.0.1:$SPORT/brastel/d/1000.png?size=card" >"$NG/html/brastel/d/1000-card.png"
curl -sf "http://127.0.0.1:$SPORT/brastel/d/1000" >"$NG/html/brastel/d/1000.html"
curl -sf "http://127.0.0.1:$SPORT/brastel/gallery?mode=1&page=3" >"$NG/html/brastel/gallery-3.html"
cat >"$NG/nginx.conf" <<CONF
worker_processes $NCORES;
pid $NG/nginx.pid;
error_log $NG/logs/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $NG/tmp/body;
  proxy_temp_path $NG/tmp/proxy;
  fastcgi_temp_path $NG/tmp/fastcgi;
  uwsgi_temp_path $NG/tmp/uwsgi;
  scgi_temp_path $NG/tmp/scgi;
  types { image/png png; text/html html; }
  server { listen 127.0.0.1:$NPORT; root $NG/html; keepalive_requests 100000; }
}
CONF
taskset -c "$SCPUS" nginx -p "$NG" -c "$NG/nginx.conf" -e "$NG/logs/error.log"
for _ in $(seq 50); do [ -s "$NG/nginx.pid" ] && break; sleep 0.1; done
pids+=("$(cat "$NG/nginx.pid")")

run_wrk() { # URL -> "requests/s p99"
  local out
  out=$(taskset -c "$CCPUS" wrk -t4 -c64 -d"$DURATION" --latency "$1")
  echo "$out" >>"$WORK/wrk.log"
  echo "$(echo "$out" | awk '/^Requests\/sec/ {print $2}') $(echo "$out" | awk '$1 == "99%" {print $2}')"
}
printf '%-28s %12s %9s %12s %9s %7s\n' row "server r/s" p99 "nginx r/s" p99 ratio
for row in "card picture|/brastel/d/1000.png?size=card|/brastel/d/1000-card.png" \
           "design page|/brastel/d/1000|/brastel/d/1000.html" \
           "gallery page 3|/brastel/gallery?mode=1&page=3|/brastel/gallery-3.html"; do
  IFS='|' read -r name spath npath <<<"$row"
  read -r srps sp99 <<<"$(run_wrk "http://127.0.0.1:$SPORT$spath")"
  read -r nrps np99 <<<"$(run_wrk "http://127.0.0.1:$NPORT$npath")"
  printf '%-28s %12s %9s %12s %9s %7.2f\n' "$name" "$srps" "$sp99" "$nrps" "$np99" "$(echo "$srps / $nrps" | bc -l)"
done
