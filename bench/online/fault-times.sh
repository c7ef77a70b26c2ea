#!/usr/bin/env bash
# How long the fault paths take on the real clock: RUNS tables of four
# headless clients at --time-scale 1; the third cuts its connection at its
# turn in hand 1, trick 2, and comes back through the continue flow. Prints
# the medians of the time from the cut to the bot's first move for the lost
# seat (seen by the three others; the bot's shared delay of 0-5 s is most of
# it) and from the rejoin (back in the room) to the returner's table rebuilt.
# The clients are stopped once both are measured.
#   bench/online/fault-times.sh BUILD_DIR [RUNS=5]
set -euo pipefail
build=$1 runs=${2:-5}
. "$(dirname "$0")/../../tests/e2e/lib.sh"
truco="$build/apps/truco/truco" server="$build/apps/truco-server/truco-server"
work=$(mktemp -d)
pids=()
cleanup() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; stop_server; rm -rf "$work"; }
trap cleanup EXIT
start_server "$work/server.log" "$server" --no-client-grants --port 0 --data-dir "$work/server"
url="http://127.0.0.1:$server_port"
for t in $(seq 1 "$runs"); do for i in 1 2 3 4; do
  "$truco" --headless --login guest --server "$url" --data-dir "$work/t$t-$i" --no-log-file >/dev/null 2>&1 &
done; done
for p in $(jobs -p); do [ "$p" = "$server_pid" ] || wait "$p"; done
for t in $(seq 1 "$runs"); do for i in 1 2 3 4; do
  extra=()
  [ "$i" -eq 3 ] && extra=(--drop-at hand=1,trick=2 --continue)
  "$truco" --headless --online --autoplay --server "$url" --data-dir "$work/t$t-$i" --no-log-file --room "t$t" \
    --players 2 --seed "$i" --time-scale 1 "${extra[@]}" >"$work/t$t-$i.out" 2>"$work/t$t-$i.err" &
  pids+=($!)
done; done
measured() { grep -h "measure: $1=" "$work"/*.err 2>/dev/null | sed "s/.*$1=//" ; }
for _ in $(seq 1 1200); do
  [ "$(measured rejoin_to_table_seconds | wc -l)" -ge "$runs" ] &&
    [ "$(measured cut_to_bot_game_seconds | wc -l)" -ge $((3 * runs)) ] && break
  sleep 0.5
done
median() { sort -g | awk '{v[NR]=$1} END {if (NR == 0) print "none"; else print (NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2)}'; }
echo "cut_to_bot_seconds median=$(measured cut_to_bot_game_seconds | median) of $(measured cut_to_bot_game_seconds | wc -l)"
echo "rejoin_to_table_seconds median=$(measured rejoin_to_table_seconds | median) of $(measured rejoin_to_table_seconds | wc -l)"
