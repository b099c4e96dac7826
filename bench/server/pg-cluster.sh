#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the benchmarks: made in DIR, owned
# by `nobody` when run as root (initdb refuses root), listening on a unix
# socket in DIR only. Prints the URI of its database "brastel".
#
#   bench/server/pg-cluster.sh start DIR [PORT]   (PORT default 54331)
#   bench/server/pg-cluster.sh stop DIR
#   bench/server/pg-cluster.sh pin DIR CPUS       (the running cluster's processes;
#                                                  backends it starts later inherit them)
#   bench/server/pg-cluster.sh pids DIR           (its processes, one a line)
#
# Durable settings (fsync on, synchronous_commit on), so crash figures are
# real; shared_buffers 1 GB for the million-design table.
set -euo pipefail
BIN=/usr/lib/postgresql/15/bin
[ -x "$BIN/initdb" ] || { echo "PostgreSQL 15 is not installed ($BIN/initdb)" >&2; exit 1; }
cmd=$1
DIR=$2
PORT=${3:-54331}
as_owner() { if [ "$(id -u)" = 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }
case "$cmd" in
  start)
    mkdir -p "$DIR"
    [ "$(id -u)" = 0 ] && chown nobody: "$DIR"
    if [ ! -d "$DIR/data" ]; then
      as_owner "$BIN/initdb" -D "$DIR/data" -U brastel --auth=trust -E UTF8 --locale=C.UTF-8 >"$DIR/initdb.log"
    fi
    as_owner "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -o "-c listen_addresses='' -k $DIR -p $PORT \
      -c shared_buffers=1GB -c max_connections=300 -c max_wal_size=8GB" start >/dev/null
    as_owner "$BIN/psql" -h "$DIR" -p "$PORT" -U brastel -d postgres -qAt \
      -c "SELECT 1 FROM pg_database WHERE datname = 'brastel'" | grep -q 1 ||
      as_owner "$BIN/createdb" -h "$DIR" -p "$PORT" -U brastel brastel
    echo "postgresql://brastel@${DIR//\//%2F}:$PORT/brastel"
    ;;
  stop)
    as_owner "$BIN/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null
    ;;
  pids)
    main=$(head -1 "$DIR/data/postmaster.pid" 2>/dev/null) || exit 0
    echo "$main"
    pgrep -P "$main" || true
    ;;
  pin)
    for pid in $("$0" pids "$DIR"); do taskset -a -pc "$3" "$pid" >/dev/null 2>&1 || true; done
    ;;
  *) echo "usage: $0 start|stop|pids DIR [PORT], $0 pin DIR CPUS" >&2; exit 2 ;;
esac
