#!/usr/bin/env bash
# Room nodes sharing a directory in one redis-server, each node on a core of
# its own, one rooms-load per node (the generator's work split the same way);
# prints each generator's result line, then the sums, and what the directory
# cost: entries written per second over all nodes, Redis commands per second
# and Redis's CPU share over the run.
#   bench/rooms/run-cluster.sh NODES [rooms-load flags...]
# The flags go to every generator as given, except --clients and --rooms,
# which are the totals and are split evenly. NODES=1 runs one node with the
# directory too, to compare the same total on one node.
# BUILD (build/release), NODE_CORES (2,3,4: one per node), LOAD_CORES (6-11),
# REDIS_CORE (13).
set -u
nodes=${1:?usage: run-cluster.sh NODES [rooms-load flags...]}
shift
BUILD=${BUILD:-build/release}
IFS=, read -r -a node_cores <<<"${NODE_CORES:-2,3,4}"
SECRET=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
DATA=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$DATA"
}
trap cleanup EXIT

args=(); clients=0; rooms=0
while [ $# -gt 0 ]; do
  case "$1" in
    --clients) clients=$2; shift 2 ;;
    --rooms) rooms=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

redis_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
taskset -c "${REDIS_CORE:-13}" redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$DATA" --save "" \
  --appendonly no --logfile "$DATA/redis.log" &
pids+=($!)
for _ in $(seq 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.05; done
redis_cpu() { redis-cli -p "$redis_port" info cpu | awk -F: '/used_cpu_(user|sys):/ {s += $2} END {print s}'; }
redis_cmds() { redis-cli -p "$redis_port" info stats | awk -F: '/total_commands_processed/ {print $2 + 0}'; }

ports=()
for i in $(seq 0 $((nodes - 1))); do
  out=$DATA/node$i.out
  # Placement off: each generator's rooms stay on the node it talks to.
  taskset -c "${node_cores[$i]}" "$BUILD/apps/truco-server/truco-server" --rooms --port 0 --data-dir "$DATA/n$i" \
    --rooms-secret "$SECRET" --log-level warning --cluster "redis://127.0.0.1:$redis_port" --node-id "n$i" \
    --cluster-placement-margin 1000000000 >"$out" 2>"$DATA/node$i.err" &
  pids+=($!)
  for _ in $(seq 200); do grep -q "listening port=" "$out" && break; sleep 0.05; done
  p=$(sed -n 's/listening port=//p' "$out")
  [ -n "$p" ] || { echo "node $i did not start" >&2; exit 1; }
  ports+=("$p")
done
stat() { exec 3<>"/dev/tcp/127.0.0.1/$1"; printf 'GET /rooms/stats HTTP/1.0\r\n\r\n' >&3; tail -1 <&3; exec 3<&-; }
updates() {
  local sum=0 u
  for p in "${ports[@]}"; do
    u=$(stat "$p" | sed -n 's/.*"updates_out":\([0-9]*\).*/\1/p')
    sum=$((sum + ${u:-0}))
  done
  echo "$sum"
}

cpu0=$(redis_cpu); cmd0=$(redis_cmds); up0=$(updates); t0=$(date +%s.%N)
loads=()
for i in $(seq 0 $((nodes - 1))); do
  split=()
  [ "$clients" -gt 0 ] && split+=(--clients $((clients / nodes)))
  [ "$rooms" -gt 0 ] && split+=(--rooms $((rooms / nodes)))
  TRUCO_ROOMS_SECRET=$SECRET taskset -c "${LOAD_CORES:-6-11}" "$BUILD/bench/rooms/rooms-load" \
    --url "ws://127.0.0.1:${ports[$i]}/rooms" --name-prefix "n$i-" "${split[@]}" "${args[@]}" >"$DATA/load$i.txt" 2>&1 &
  loads+=($!)
done
for pid in "${loads[@]}"; do wait "$pid"; done
t1=$(date +%s.%N); cpu1=$(redis_cpu); cmd1=$(redis_cmds); up1=$(updates)
for i in $(seq 0 $((nodes - 1))); do echo "node=$i $(tail -1 "$DATA/load$i.txt")"; done
awk -v n="$nodes" -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" \
  -v cpu="$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN {print b - a}')" -v cmds=$((cmd1 - cmd0)) -v ups=$((up1 - up0)) \
  'BEGIN {printf "nodes=%d seconds=%.1f directory_updates_per_s=%.1f redis_commands_per_s=%.1f redis_cpu_pct=%.2f\n",
          n, t, ups / t, cmds / t, 100 * cpu / t}'
