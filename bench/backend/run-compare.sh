#!/usr/bin/env bash
# Two or more truco-server builds side by side: ROUNDS rounds, each a
# backend-raw run (the baseline, on the server's first core) and then one run
# of backend-load against a fresh server of each build in turn, so that all
# see the same load on a shared machine. Prints each build's median rate with
# its runs, the median p99, and its CPU per request (from /proc around the run).
# Usage: bench/backend/run-compare.sh ROUNDS SECONDS SCENARIO SERVER... 
# Environment: BUILD (build/release: backend-load, backend-raw), THREADS (1),
# SERVER_CORES (12), LOAD_CORES (13-14), CLIENTS (32).
set -uo pipefail
rounds=$1; seconds=$2; scenario=$3; shift 3
build=${BUILD:-build/release}
threads=${THREADS:-1}
server_cores=${SERVER_CORES:-12}
load_cores=${LOAD_CORES:-13-14}
clients=${CLIENTS:-32}
work=$(mktemp -d /tmp/truco-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" <<<" $2"; }

declare -A rps p99 cpu
raws=""
for _ in $(seq "$rounds"); do
  rm -f "$work"/raw.sqlite3*
  line=$(taskset -c "${server_cores%%[-,]*}" "$build/bench/backend/backend-raw" --sqlite "$work/raw.sqlite3" \
    --scenario "$scenario" --seconds "$seconds" --batch 16 --clients "$clients" --accounts "$clients" | tail -1)
  raws="$raws $(field rps "$line")"
  i=0
  for server in "$@"; do
    rm -rf "$work/data"
    taskset -c "$server_cores" "$server" --backend --port 0 --data-dir "$work/data" --log-level warning \
      --threads "$threads" >"$work/server.out" 2>&1 &
    pid=$!
    for _ in $(seq 100); do grep -q 'listening port=' "$work/server.out" && break; sleep 0.1; done
    port=$(sed -n 's/.*listening port=\([0-9]*\).*/\1/p' "$work/server.out")
    line=$(taskset -c "$load_cores" "$build/bench/backend/backend-load" --url "http://127.0.0.1:$port" \
      --scenario "$scenario" --clients "$clients" --seconds "$seconds" --io-threads 4 | tail -1)
    ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    kill "$pid"; wait "$pid" 2>/dev/null
    [ "$(field errors "$line")" = 0 ] || echo "  $server: $line" >&2
    rps[$i]="${rps[$i]:-} $(field rps "$line")"
    p99[$i]="${p99[$i]:-} $(field p99_ms "$line")"
    cpu[$i]="${cpu[$i]:-} $(awk -v t="$ticks" -v n="$(field requests "$line")" -v hz="$(getconf CLK_TCK)" \
      'BEGIN {printf "%.0f", n > 0 ? t * 1e6 / hz / n : 0}')"
    i=$((i + 1))
  done
done
echo "baseline=raw-sqlite-batch16 rps=$(echo "$raws" | median) runs=[$raws ]"
i=0
for server in "$@"; do
  echo "server=$server rps=$(echo "${rps[$i]}" | median) runs=[${rps[$i]} ] p99_ms=$(echo "${p99[$i]}" | median)" \
       "cpu_us_per_request=$(echo "${cpu[$i]}" | median) cpu_runs=[${cpu[$i]} ]"
  i=$((i + 1))
done
echo "load=$(cut -d' ' -f1-3 /proc/loadavg)"
