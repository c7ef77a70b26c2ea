#!/usr/bin/env bash
# Sign-ups and currency adds against a fresh truco-server --backend on 1, 2, 4
# and 8 cores (as many server threads), each figure the median of RUNS runs
# with its spread, printed beside the database's own rate for the same
# statements, each server run paired with a baseline run just before it:
# backend-raw on SQLite (one writer, the service's pragmas, 16 per
# transaction), pgbench on PostgreSQL (the same statements, prepared, as many
# clients). The load average over the runs closes each line.
# Usage: bench/backend/run-scaling.sh sqlite|postgres [build dir] [seconds] [clients]
# Environment: CORES ("1 2 4 8"), SCENARIOS ("signup currency"), RUNS (3),
# SERVER_FIRST_CORE (0), LOAD_CORES (8-13), DB_CORES (14; PostgreSQL),
# THREADS_PER_CORE (1; on PostgreSQL each request waits on the database, so
# several threads per core keep its connections busy).
set -euo pipefail
engine="${1:-sqlite}"
build="${2:-build/release}"
seconds="${3:-5}"
clients="${4:-32}"
cores_list="${CORES:-1 2 4 8}"
scenarios="${SCENARIOS:-signup currency}"
runs="${RUNS:-3}"
first="${SERVER_FIRST_CORE:-0}"
load_cores="${LOAD_CORES:-8-13}"
db_cores="${DB_CORES:-14}"
per_core="${THREADS_PER_CORE:-1}"
pg=/usr/lib/postgresql/15/bin

work="$(mktemp -d /tmp/truco-scaling-XXXXXX)"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
cleanup() {
  stop_server
  if [ -d "$work/pg" ]; then as_pg "$pg/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<" $2"; }

pg_port=""
fresh_postgres() {
  if [ -d "$work/pg" ]; then as_pg "$pg/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null; rm -rf "$work/pg"; fi
  [ "$(id -u)" -eq 0 ] && chown postgres "$work"
  as_pg "$pg/initdb" -D "$work/pg" -U postgres -A trust -E UTF8 >/dev/null
  pg_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  as_pg taskset -c "$db_cores" "$pg/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
    -o "-k $work -p $pg_port -c listen_addresses= -c max_connections=200 -c shared_buffers=256MB" start >/dev/null
  as_pg "$pg/createdb" -h "$work" -p "$pg_port" -U postgres truco
}
pg_url() { echo "postgresql:///truco?host=$work&port=$pg_port&user=postgres"; }

start_server() {  # cores
  local n=$1 last=$((first + $1 - 1))
  rm -rf "$work/data"
  local database=()
  if [ "$engine" = postgres ]; then fresh_postgres; database=(--database "$(pg_url)"); fi
  taskset -c "$first-$last" "$build/apps/truco-server/truco-server" --backend --port 0 --data-dir "$work/data" \
    --log-level warning --threads "$((n * per_core))" "${database[@]}" >"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q 'listening port=' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$work/server.out")
  [ -n "$port" ] || { cat "$work/server.out"; exit 1; }
}

# The baseline of one scenario, one run: requests per second.
baseline_once() {  # scenario cores
  if [ "$engine" = sqlite ]; then
    local line
    line=$(taskset -c "$first" "$build/bench/backend/backend-raw" --sqlite "$work/raw.sqlite3" --scenario "$1" \
      --seconds "$seconds" --batch 16 --accounts "$clients" --clients "$clients" | tail -1)
    rm -f "$work"/raw.sqlite3*
    field rps "$line"
  else
    fresh_postgres
    "$build/bench/backend/backend-raw" --postgres "$(pg_url)" --setup --accounts "$clients" >/dev/null
    "$build/bench/backend/backend-raw" --pgbench-script "$1" --accounts "$clients" >"$work/$1.sql"
    as_pg taskset -c "$load_cores" "$pg/pgbench" -h "$work" -p "$pg_port" -U postgres -n -M prepared \
      -c "$clients" -j 4 -T "$seconds" -f "$work/$1.sql" truco 2>/dev/null |
      sed -n 's/^tps = \([0-9.]*\).*/\1/p' | head -1
  fi
}

baseline_name=$([ "$engine" = sqlite ] && echo "raw-sqlite-batch16" || echo "pgbench-prepared-c$clients")

# Each server run is paired with a baseline run just before it, so that both
# see the same load on the shared machine; the ratio is the median of the
# pairs' ratios.
for n in $cores_list; do
  for scenario in $scenarios; do
    rps=(); p50=(); p99=(); base=(); ratios=(); loads=()
    for run in $(seq "$runs"); do
      b=$(baseline_once "$scenario")
      start_server "$n"
      line=$(taskset -c "$load_cores" "$build/bench/backend/backend-load" --url "http://127.0.0.1:$port" \
        --scenario "$scenario" --clients "$clients" --seconds "$seconds" --io-threads 4 | tail -1)
      stop_server
      r=$(field rps "$line")
      rps+=("$r"); p50+=("$(field p50_ms "$line")"); p99+=("$(field p99_ms "$line")"); base+=("$b")
      ratios+=("$(awk -v a="$r" -v b="$b" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')")
      loads+=("$(cut -d' ' -f1 /proc/loadavg)")
      errors=$(field errors "$line")
      [ "$errors" = 0 ] || echo "  run $run had errors=$errors: $line" >&2
    done
    echo "engine=$engine cores=$n scenario=$scenario clients=$clients seconds=$seconds" \
         "rps=$(printf '%s\n' "${rps[@]}" | median) spread=$(printf '%s\n' "${rps[@]}" | spread)" \
         "p50_ms=$(printf '%s\n' "${p50[@]}" | median) p99_ms=$(printf '%s\n' "${p99[@]}" | median)" \
         "p99_spread=$(printf '%s\n' "${p99[@]}" | spread)" \
         "baseline=$baseline_name baseline_rps=$(printf '%s\n' "${base[@]}" | median)" \
         "baseline_spread=$(printf '%s\n' "${base[@]}" | spread)" \
         "ratio=$(printf '%s\n' "${ratios[@]}" | median) ratio_spread=$(printf '%s\n' "${ratios[@]}" | spread)" \
         "load=$(printf '%s\n' "${loads[@]}" | spread)"
  done
done
