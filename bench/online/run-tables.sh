#!/usr/bin/env bash
# Many online tables at once on one truco-server: TABLES tables of four
# headless clients each (all people), the match clock sped up SCALE times.
# Prints how many matches finished with one digest per table, the server's
# CPU seconds and memory per table, and each client's CPU and peak memory
# (medians), from /usr/bin/time and the server's /rooms/stats.
#   bench/online/run-tables.sh BUILD_DIR [TABLES=25] [SCALE=20]
set -euo pipefail
build=$1 tables=${2:-25} scale=${3:-20}
. "$(dirname "$0")/../../tests/e2e/lib.sh"
truco="$build/apps/truco/truco" server="$build/apps/truco-server/truco-server"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT
start_server "$work/server.log" "$server" --no-client-grants --port 0 --data-dir "$work/server"
url="http://127.0.0.1:$server_port"
stats() { exec 3<>"/dev/tcp/127.0.0.1/$server_port"; printf 'GET /rooms/stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' >&3; tail -n1 <&3; exec 3<&-; }
# The server writes doubles like 2.1E1.
num() { printf '%.3f' "$(sed -n "s/.*\"$1\":\([0-9.eE+-]*\).*/\1/p")"; }
for t in $(seq 1 "$tables"); do for i in 1 2 3 4; do
  "$truco" --headless --login guest --server "$url" --data-dir "$work/t$t-$i" --no-log-file >/dev/null 2>&1 &
done; done
wait_clients() { local p; for p in $(jobs -p); do [ "$p" = "$server_pid" ] || wait "$p" || true; done; }
wait_clients
cpu0=$(stats | num cpu_seconds)
start=$(date +%s.%N)
for t in $(seq 1 "$tables"); do for i in 1 2 3 4; do
  /usr/bin/time -f "%U %S %M" -o "$work/t$t-$i.time" "$truco" --headless --online --autoplay --server "$url" \
    --data-dir "$work/t$t-$i" --no-log-file --room "t$t" --players 2 --seed "$i" --time-scale "$scale" \
    >"$work/t$t-$i.out" 2>"$work/t$t-$i.err" &
done; done
wait_clients
wall=$(echo "$(date +%s.%N) - $start" | bc)
s=$(stats); cpu1=$(echo "$s" | num cpu_seconds); rss=$(echo "$s" | num rss_mb)
finished=0
for t in $(seq 1 "$tables"); do
  d=$(for i in 1 2 3 4; do tail -n1 "$work/t$t-$i.out"; done | grep -c 'divergences=0$' || true)
  u=$(for i in 1 2 3 4; do tail -n1 "$work/t$t-$i.out" | sed -n 's/.*match_digest=\([0-9a-f]*\).*/\1/p'; done | sort -u | wc -l)
  [ "$d" -eq 4 ] && [ "$u" -eq 1 ] && finished=$((finished + 1))
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ccpu=$(cat "$work"/t*.time | awk '{print $1+$2}' | median)
cmem=$(cat "$work"/t*.time | awk '{print $3/1024}' | median)
# Why the others did not finish, by reason.
grep -h '^online:' "$work"/t*.err 2>/dev/null | sort | uniq -c | sort -rn | head -5 || true
echo "tables=$tables scale=$scale finished_equal=$finished wall_s=$wall"
echo "server cpu_s_per_table=$(echo "($cpu1 - $cpu0) / $tables" | bc -l | cut -c1-6) rss_mb=$rss rss_mb_per_table=$(echo "$rss / $tables" | bc -l | cut -c1-6)"
echo "client median cpu_s=$ccpu peak_rss_mb=$cmem"
