#!/usr/bin/env bash
# Cold pictures under load: wrk with 64 connections, each request the page
# picture of a design not drawn before (cold-pictures.lua), against the
# server on pinned cores with one drawing process and then with one per
# pinned core. Prints pictures/s, p50, p99 and refusals of each.
#
#   bench/server/run-draw-bench.sh [BUILD_DIR]   (a build with the bench programs)
#
# Before each run the same designs' card pictures are asked for during
# BRASTEL_BENCH_WARMUP (2s; 0 skips it), as on a server that has run a
# while: the artwork is then kept decoded, the page pictures still cold.
#
# BRASTEL_BENCH_DIR (/tmp/brastel-draw-bench), BRASTEL_BENCH_DURATION (10s),
# BRASTEL_BENCH_SERVER_CPUS (2,3), BRASTEL_BENCH_CLIENT_CPUS (4-7) and
# BRASTEL_BENCH_WORKERS (1 and the number of server cores) as in run-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build-bench}
WORK=${BRASTEL_BENCH_DIR:-/tmp/brastel-draw-bench}
DURATION=${BRASTEL_BENCH_DURATION:-10s}
WARMUP=${BRASTEL_BENCH_WARMUP:-2s}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-2,3}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-4-7}
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
for tool in wrk curl taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh bench installs it)" >&2; exit 1; }
done
for bin in "$SERVER" "$SEED"; do [ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }; done
NCORES=$(taskset -c "$SCPUS" nproc)
WORKERS=${BRASTEL_BENCH_WORKERS:-"1 $NCORES"}
rm -rf "$WORK"
mkdir -p "$WORK"
# More designs than any run asks for, so that none is asked for twice.
"$SEED" --db "$WORK/server.sqlite" --count 20000 >/dev/null

pid=
cleanup() { if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
printf '%-8s %12s %9s %9s %9s\n' workers pictures/s p50 p99 refused
first=1
for workers in $WORKERS; do
  port=$((20000 + RANDOM % 12000))
  rm -rf "$WORK/images"
  taskset -c "$SCPUS" "$SERVER" --listen "127.0.0.1:$port" --db "$WORK/server.sqlite" --access-log off \
    --assets "$BUILD/assets" --image-cache "$WORK/images" --draw-workers "$workers" 2>"$WORK/server-$workers.err" &
  pid=$!
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done
  if [ "$WARMUP" != 0 ]; then
    BRASTEL_BENCH_FIRST=$first BRASTEL_BENCH_THREADS=4 BRASTEL_BENCH_SIZE=card taskset -c "$CCPUS" \
      wrk -t4 -c64 -d"$WARMUP" --timeout 20s -s bench/server/cold-pictures.lua "http://127.0.0.1:$port/" >>"$WORK/wrk.log"
  fi
  out=$(BRASTEL_BENCH_FIRST=$first BRASTEL_BENCH_THREADS=4 taskset -c "$CCPUS" \
    wrk -t4 -c64 -d"$DURATION" --timeout 20s --latency -s bench/server/cold-pictures.lua "http://127.0.0.1:$port/")
  echo "$out" >>"$WORK/wrk.log"
  rps=$(echo "$out" | awk '/^Requests\/sec/ {print $2}')
  p50=$(echo "$out" | awk '$1 == "50%" {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  refused=$(echo "$out" | awk '/Non-2xx/ {print $NF}')
  printf '%-8s %12s %9s %9s %9s\n' "$workers" "$rps" "$p50" "$p99" "${refused:-0}"
  cleanup
  pid=
  # The next run asks for designs this one did not.
  first=$((first + 10000))
done
