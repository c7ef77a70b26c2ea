#!/usr/bin/env bash
# The accounts' figures, on one machine:
#  1. start to menu: `truco --headless --login M` on a device that signed in
#     before (a stored guest, a stored Facebook account), RUNS times each, the
#     median wall time from the process start to its signed_in line;
#  2. social sign-ins per second: truco-server (backend and identity provider)
#     pinned to one core, social-load on others, three runs of each mode.
# Usage: bench/accounts/run-bench.sh [build dir] [runs] [seconds] [clients]
set -euo pipefail
build="${1:-build/release}"
runs="${2:-11}"
seconds="${3:-5}"
clients="${4:-16}"
server_core="${SERVER_CORE:-2}"
load_cores="${LOAD_CORES:-6-9}"
work="$(mktemp -d /tmp/truco-accounts-bench-XXXXXX)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

taskset -c "$server_core" "$build/apps/truco-server/truco-server" --identity-provider --port 0 \
  --data-dir "$work/server" --log-level warning >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening port=\([0-9]*\).*/\1/p' "$work/server.out" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "truco-server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port"

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
client() {  # data dir, args...
  local dir=$1; shift
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/apps/truco/truco" --headless --server "$url" \
    --data-dir "$dir" --no-log-file "$@" 2>/dev/null | tail -n1
}
for mode in guest facebook; do
  dir="$work/device-$mode"
  first=$(client "$dir" --login "$mode" --idp-user "Bench Player")
  case "$first" in signed_in*) ;; *) echo "first sign-in failed: $first" >&2; exit 1;; esac
  for _ in $(seq 1 "$runs"); do
    t0=$(date +%s%N)
    line=$(client "$dir" --login "$mode")
    t1=$(date +%s%N)
    case "$line" in signed_in*newly_created=0) ;; *) echo "stored sign-in failed: $line" >&2; exit 1;; esac
    echo $(( (t1 - t0) / 1000000 ))
  done | median | sed "s/^/start_to_menu mode=$mode runs=$runs median_ms=/"
done

for mode in login full; do
  for _ in 1 2 3; do
    taskset -c "$load_cores" "$build/bench/accounts/social-load" --url "$url" --mode "$mode" \
      --clients "$clients" --seconds "$seconds" | tail -n1
  done | sort -t= -k6 -n | sed -n 2p | sed 's/^/median of 3: /'
done
