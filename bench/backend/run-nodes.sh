#!/usr/bin/env bash
# Sign-ups per second with 1, 2 and 4 backend nodes (one core each) on one
# PostgreSQL: a fresh cluster per run on its own cores, one backend-load per
# node with CLIENTS clients each, all at once; the nodes' sum, the median of
# RUNS runs with its spread, beside the database's commit rate in that run
# (pg_stat_database's xact_commit over the run), where the scaling stops.
# Usage: bench/backend/run-nodes.sh [build dir] [seconds]
# Environment: NODES ("1 2 4"), CLIENTS (16 per node), RUNS (3), SCENARIO
# (signup), SERVER_FIRST_CORE (0), LOAD_CORES (6-11), DB_CORES (12-14).
set -euo pipefail
build="${1:-build/release}"
seconds="${2:-5}"
nodes_list="${NODES:-1 2 4}"
clients="${CLIENTS:-16}"
runs="${RUNS:-3}"
scenario="${SCENARIO:-signup}"
first="${SERVER_FIRST_CORE:-0}"
load_cores="${LOAD_CORES:-6-11}"
db_cores="${DB_CORES:-12-14}"
pg=/usr/lib/postgresql/15/bin

work="$(mktemp -d /tmp/truco-nodes-XXXXXX)"
pids=()
stop_nodes() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
cleanup() {
  stop_nodes
  if [ -d "$work/pg" ]; then as_pg "$pg/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<" $2"; }

port=5432  # names the socket only: the cluster listens in $work
fresh_postgres() {
  if [ -d "$work/pg" ]; then as_pg "$pg/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null; rm -rf "$work/pg"; fi
  [ "$(id -u)" -eq 0 ] && chown postgres "$work"
  as_pg "$pg/initdb" -D "$work/pg" -U postgres -A trust -E UTF8 >/dev/null
  as_pg taskset -c "$db_cores" "$pg/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
    -o "-k $work -p $port -c listen_addresses= -c max_connections=200 -c shared_buffers=256MB" start >/dev/null
  as_pg "$pg/createdb" -h "$work" -p "$port" -U postgres truco
}
url="postgresql:///truco?host=$work&port=$port&user=postgres"
commits() {
  as_pg "$pg/psql" -h "$work" -p "$port" -U postgres -d truco -qAtX \
    -c "SELECT xact_commit FROM pg_stat_database WHERE datname = 'truco'"
}

start_node() {  # index
  local core=$((first + $1))
  taskset -c "$core" "$build/apps/truco-server/truco-server" --backend --port 0 --data-dir "$work/data$1" \
    --log-level warning --threads 8 --database "$url" >"$work/node$1.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q 'listening port=' "$work/node$1.out" 2>/dev/null && break; sleep 0.1; done
  local p
  p=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$work/node$1.out")
  [ -n "$p" ] || { cat "$work/node$1.out"; exit 1; }
  node_ports+=("$p")
}

for n in $nodes_list; do
  sums=(); p99s=(); rates=()
  for run in $(seq "$runs"); do
    fresh_postgres
    node_ports=()
    for i in $(seq 0 $((n - 1))); do start_node "$i"; done
    before=$(commits)
    loads=()
    for i in $(seq 0 $((n - 1))); do
      taskset -c "$load_cores" "$build/bench/backend/backend-load" --url "http://127.0.0.1:${node_ports[$i]}" \
        --scenario "$scenario" --clients "$clients" --seconds "$seconds" --io-threads 2 >"$work/load$i.txt" &
      loads+=($!)
    done
    for pid in "${loads[@]}"; do wait "$pid"; done
    after=$(commits)
    stop_nodes
    total=0; worst=0
    for i in $(seq 0 $((n - 1))); do
      line=$(tail -1 "$work/load$i.txt")
      errors=$(field errors "$line")
      [ "$errors" = 0 ] || echo "  nodes=$n run $run node $i errors=$errors: $line" >&2
      total=$(awk -v a="$total" -v b="$(field rps "$line")" 'BEGIN {print a + b}')
      worst=$(awk -v a="$worst" -v b="$(field p99_ms "$line")" 'BEGIN {print (b > a ? b : a)}')
    done
    sums+=("$total"); p99s+=("$worst")
    rates+=("$(awk -v a="$before" -v b="$after" -v s="$seconds" 'BEGIN {printf "%.0f", (b - a) / s}')")
  done
  echo "nodes=$n scenario=$scenario clients_per_node=$clients seconds=$seconds" \
       "rps=$(printf '%s\n' "${sums[@]}" | median) spread=$(printf '%s\n' "${sums[@]}" | spread)" \
       "p99_ms=$(printf '%s\n' "${p99s[@]}" | median)" \
       "pg_commits_per_s=$(printf '%s\n' "${rates[@]}" | median)"
done
