#!/usr/bin/env bash
# Runs every backend-load scenario against a fresh truco-server --backend pinned
# to one core, three times each, and prints the median rps and p99 of each.
# Usage: bench/backend/run-bench.sh sqlite|postgres [build dir] [seconds] [clients]
# PostgreSQL: a throwaway cluster in a temporary directory (pinned to its own core).
# SERVER_FLAGS are added to the server's command line (e.g. --free-coins-ms 0).
set -euo pipefail
engine="${1:-sqlite}"
build="${2:-build/release}"
seconds="${3:-5}"
clients="${4:-32}"
server_core="${SERVER_CORE:-2}"
db_core="${DB_CORE:-3}"
load_cores="${LOAD_CORES:-6-9}"
pg=/usr/lib/postgresql/15/bin

work="$(mktemp -d /tmp/truco-bench-XXXXXX)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  if [ -d "$work/pg" ]; then
    as_pg "$pg/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

database=""
if [ "$engine" = postgres ]; then
  [ "$(id -u)" -eq 0 ] && chown postgres "$work"
  as_pg "$pg/initdb" -D "$work/pg" -U postgres -A trust -E UTF8 >/dev/null
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  as_pg taskset -c "$db_core" "$pg/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
    -o "-k $work -p $port -c listen_addresses= -c max_connections=50 -c shared_buffers=256MB" start >/dev/null
  as_pg "$pg/createdb" -h "$work" -p "$port" -U postgres truco
  database="postgresql:///truco?host=$work&port=$port&user=postgres"
fi

taskset -c "$server_core" "$build/apps/truco-server/truco-server" --backend --port 0 \
  --data-dir "$work/data" --log-level warning --threads "${SERVER_THREADS:-1}" ${database:+--database "$database"} --rooms-secret bench-rooms-secret ${SERVER_FLAGS:-} \
  >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do grep -q 'listening port=' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
port=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$work/server.out")
[ -n "$port" ] || { cat "$work/server.out"; exit 1; }

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
spread() { sort -n | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
for scenario in ${SCENARIOS:-signup login currency purchase lb-write lb-read settle}; do
  rps=(); p99=(); p50=(); settled=()
  for run in 1 2 3; do
    line=$(taskset -c "$load_cores" "$build/bench/backend/backend-load" --url "http://127.0.0.1:$port" \
      --scenario "$scenario" --clients "$clients" --seconds "$seconds" --io-threads 2 --rooms-secret bench-rooms-secret | tail -1)
    rps+=("$(sed -n 's/.* rps=\([0-9.]*\).*/\1/p' <<<"$line")")
    p50+=("$(sed -n 's/.* p50_ms=\([0-9.]*\).*/\1/p' <<<"$line")")
    p99+=("$(sed -n 's/.* p99_ms=\([0-9.]*\).*/\1/p' <<<"$line")")
    settled+=("$(sed -n 's/.* settlements_per_s=\([0-9.]*\).*/\1/p' <<<"$line")")
    errors=$(sed -n 's/.* errors=\([0-9]*\).*/\1/p' <<<"$line")
    [ "$errors" = 0 ] || echo "  run $run had errors=$errors: $line" >&2
  done
  echo "engine=$engine scenario=$scenario clients=$clients seconds=$seconds" \
       "rps=$(printf '%s\n' "${rps[@]}" | median) spread=$(printf '%s\n' "${rps[@]}" | spread)" \
       "p50_ms=$(printf '%s\n' "${p50[@]}" | median)" \
       "p99_ms=$(printf '%s\n' "${p99[@]}" | median)" \
       ${settled[0]:+"settlements_per_s=$(printf '%s\n' "${settled[@]}" | median) settlements_spread=$(printf '%s\n' "${settled[@]}" | spread)"}
done
