# Sourced by the load scripts that give the servers, the database and the load
# generators cores of their own: starting a pinned server, and reading how busy
# each core was over a run, so that a figure bound by the load generator or by
# the database shows as such and is not read as the servers' limit.
#
#   start_brastel NAME CPUS ARGS...  starts $SERVER on CPUS listening on a free
#       loopback port (and its metrics on another), stderr in $WORK/NAME.err,
#       its pid added to the array pids; sets port and mport once /healthz
#       answers. Needs http.sh.
#   cpu_list SET                     "0-2,5" -> "0 1 2 5"
#   cpu_snapshot FILE                the busy and total ticks of every core
#   cpu_busy BEFORE AFTER SET        mean and highest busy % of the cores in SET
start_brastel() {
  local name=$1 cpus=$2
  shift 2
  taskset -c "$cpus" "$SERVER" --listen 127.0.0.1:0 --metrics-listen 127.0.0.1:0 "$@" \
    >/dev/null 2>"$WORK/$name.err" &
  pids+=($!)
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/$name.err")
    mport=$(sed -n 's/.*metrics on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$WORK/$name.err")
    [ -n "$port" ] && [ "$(http GET "$port" /healthz 2>/dev/null)" = ok ] && return 0
    sleep 0.1
  done
  echo "server $name did not start:" >&2
  cat "$WORK/$name.err" >&2
  exit 1
}
cpu_list() {
  local part out=()
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then out+=($(seq "${part%-*}" "${part#*-}")); else out+=("$part"); fi
  done
  echo "${out[*]}"
}
# Busy is user, nice, system, irq and softirq time; total adds idle and iowait.
cpu_snapshot() { awk '$1 ~ /^cpu[0-9]+$/ { print substr($1, 4), $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8 }' /proc/stat >"$1"; }
cpu_busy() {
  paste "$1" "$2" | awk -v set=" $(cpu_list "$3") " 'index(set, " " $1 " ") {
      b = 100 * ($5 - $2) / ($6 - $3); sum += b; n++; if (b > top) top = b }
    END { printf "%.0f %.0f\n", sum / n, top }'
}
