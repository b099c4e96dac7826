#!/usr/bin/env bash
# The server's memory while a crawler walks every gallery page and every
# design page of a large gallery once: seeds BRASTEL_BENCH_DESIGNS designs
# (default 1,000,000), starts the server on its pinned cores with an image
# folder, lets wrk walk the gallery (bench/server/crawl.lua) and samples the
# server's resident memory every second. Prints the requests, their rate
# and the peak anonymous and file-backed resident sizes.
#
#   bench/server/run-crawl-bench.sh BUILD
#
# Settings: BRASTEL_BENCH_DESIGNS, BRASTEL_BENCH_SERVER_CPUS (default 9,10),
# BRASTEL_BENCH_CLIENT_CPUS (default 11-13), BRASTEL_BENCH_WORK (default
# /tmp/brastel-crawl; removed at the end).
set -euo pipefail
BUILD=$(realpath "${1:?usage: $0 BUILD}")
HERE=$(cd "$(dirname "$0")" && pwd)
DESIGNS=${BRASTEL_BENCH_DESIGNS:-1000000}
SCPUS=${BRASTEL_BENCH_SERVER_CPUS:-9,10}
CCPUS=${BRASTEL_BENCH_CLIENT_CPUS:-11-13}
WORK=${BRASTEL_BENCH_WORK:-/tmp/brastel-crawl}
SERVER="$BUILD/server/brastel-server"
SEED="$BUILD/bench/server/brastel-seed"
for bin in "$SERVER" "$SEED"; do [ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }; done
command -v wrk >/dev/null || { echo "missing wrk (scripts/install-deps.sh bench installs it)" >&2; exit 1; }

rm -rf "$WORK"
mkdir -p "$WORK"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
"$SEED" --db "$WORK/server.sqlite" --count "$DESIGNS" >/dev/null
port=$((20000 + RANDOM % 12000))
taskset -c "$SCPUS" "$SERVER" --listen "127.0.0.1:$port" --db "$WORK/server.sqlite" --access-log off \
  --assets "$BUILD/assets" --image-cache "$WORK/images" 2>"$WORK/server.err" &
server=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/healthz" >/dev/null && break; sleep 0.1; done

rss() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$server/status"; }
start_anon=$(rss RssAnon)
pages=$(((DESIGNS + 23) / 24))
# Long enough for every page at some ten thousand a second; the script asks
# for the last design again once it has walked them all.
seconds=$(((pages + DESIGNS) / 10000 + 15))
peak_anon=0
peak_file=0
samples=()
(
  BRASTEL_BENCH_PAGES=$pages BRASTEL_BENCH_DESIGNS=$DESIGNS BRASTEL_BENCH_THREADS=4 \
    taskset -c "$CCPUS" wrk -t4 -c64 -d"${seconds}s" --latency -s "$HERE/crawl.lua" "http://127.0.0.1:$port" \
    >"$WORK/wrk.log"
) &
crawler=$!
while kill -0 "$crawler" 2>/dev/null; do
  a=$(rss RssAnon); f=$(rss RssFile)
  [ "$a" -gt "$peak_anon" ] && peak_anon=$a
  [ "$f" -gt "$peak_file" ] && peak_file=$f
  samples+=("$((a / 1024))")
  sleep 1
done
wait "$crawler"
requests=$(awk '/requests in/ {print $1}' "$WORK/wrk.log")
rate=$(awk '/^Requests\/sec/ {print $2}' "$WORK/wrk.log")
errors=$(grep -E "Non-2xx|Socket errors" "$WORK/wrk.log" || echo "none")
walked=$(grep -E "^walk" "$WORK/wrk.log")
echo "designs $DESIGNS, gallery pages $pages, $walked; run of ${seconds} s: $requests requests, $rate/s; errors: $errors"
echo "RssAnon at start $((start_anon / 1024)) MB, peak $((peak_anon / 1024)) MB; RssFile peak $((peak_file / 1024)) MB"
# Whether the memory levels off as the walk goes on: every 10th sample.
every=""
for ((i = 0; i < ${#samples[@]}; i += 10)); do every="$every ${samples[i]}"; done
echo "RssAnon every 10 s (MB):$every"
