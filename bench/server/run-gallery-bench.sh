#!/usr/bin/env bash
# The gallery from cache beside nginx serving the same bytes, on pinned
# cores: a card picture, a design's page and a gallery page, each with wrk
# at 64 connections, server and nginx in turn within each round. nginx
# serves the files as it does by default (sendfile off: each answer read
# from the file into memory and written); the card picture is run once more
# against nginx with sendfile on. Prints, per row, the medians over the
# rounds of requests/s and p99 of both, the ratio of the medians and the
# median of the rounds' own ratios.
#
#   bench/server/run-gallery-bench.sh [BUILD_DIR]   (a build with the bench programs)
#
# BRASTEL_BENCH_DIR (/tmp/brastel-gallery-bench), BRASTEL_BENCH_DURATION
# (10s), BRASTEL_BENCH_ROUNDS (3), BRASTEL_BENCH_SERVER_CPUS (2,3) and
# BRASTEL_BENCH_CLIENT_CPUS (4-7) as in run-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-bench}
WORK=${BRASTEL_BENCH_DIR:-/tmp/brastel-gallery-bench}
DURATION=${BRASTEL_BENCH_DURATION:-10s}
ROUNDS=${BRASTEL_BENCH_ROUNDS:-3}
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
SPORT=$(port); NPORT=$(port); FPORT=$(port)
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
  server { listen 127.0.0.1:$NPORT; root $NG/html; keepalive_requests 100000; sendfile off; }
  server { listen 127.0.0.1:$FPORT; root $NG/html; keepalive_requests 100000; sendfile on; }
}
CONF
taskset -c "$SCPUS" nginx -p "$NG" -c "$NG/nginx.conf" -e "$NG/logs/error.log"
for _ in $(seq 50); do [ -s "$NG/nginx.pid" ] && break; sleep 0.1; done
pids+=("$(cat "$NG/nginx.pid")")

run_wrk() { # URL -> "requests/s p99 (ms)"
  local out
  out=$(taskset -c "$CCPUS" wrk -t4 -c64 -d"$DURATION" --latency "$1")
  echo "$out" >>"$WORK/wrk.log"
  local rps p99
  rps=$(echo "$out" | awk '/^Requests\/sec/ {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {v = $2; if (v ~ /us$/) {sub(/us$/, "", v); v /= 1000} else if (v ~ /ms$/) sub(/ms$/, "", v); else if (v ~ /s$/) {sub(/s$/, "", v); v *= 1000}; print v}')
  echo "$rps $p99"
}
ROWS=("card picture|/brastel/d/1000.png?size=card|/brastel/d/1000-card.png|$NPORT"
      "card picture, nginx sendfile on|/brastel/d/1000.png?size=card|/brastel/d/1000-card.png|$FPORT"
      "design page|/brastel/d/1000|/brastel/d/1000.html|$NPORT"
      "gallery page 3|/brastel/gallery?mode=1&page=3|/brastel/gallery-3.html|$NPORT")
declare -A results
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS ..." >&2
  for i in "${!ROWS[@]}"; do
    IFS='|' read -r name spath npath nport <<<"${ROWS[$i]}"
    read -r srps sp99 <<<"$(run_wrk "http://127.0.0.1:$SPORT$spath")"
    read -r nrps np99 <<<"$(run_wrk "http://127.0.0.1:$nport$npath")"
    results[$i]+="$srps $sp99 $nrps $np99 $(echo "$srps / $nrps" | bc -l)"$'\n'
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_median() { printf '%s' "$1" | grep . | awk -v c="$2" '{ print $c }' | median; }
printf '%-32s %12s %9s %12s %9s %7s %9s\n' row "server r/s" "p99 ms" "nginx r/s" "p99 ms" ratio "by round"
for i in "${!ROWS[@]}"; do
  IFS='|' read -r name _ <<<"${ROWS[$i]}"
  srps=$(column_median "${results[$i]}" 1); sp99=$(column_median "${results[$i]}" 2)
  nrps=$(column_median "${results[$i]}" 3); np99=$(column_median "${results[$i]}" 4)
  byround=$(column_median "${results[$i]}" 5)
  printf '%-32s %12.0f %9.2f %12.0f %9.2f %7.2f %9.2f\n' "$name" "$srps" "$sp99" "$nrps" "$np99" \
    "$(echo "$srps / $nrps" | bc -l)" "$byround"
done
echo "(medians of $ROUNDS alternating rounds of $DURATION; both servers on cores $SCPUS, wrk -t4 -c64 on $CCPUS;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg))"
