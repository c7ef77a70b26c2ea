#!/usr/bin/env bash
# Starts a room server pinned to one core (its address space capped, so a server
# without limits cannot take the machine down) and runs rooms-attack against it;
# prints the attack's result line.
#   bench/rooms/run-attack.sh SCENARIO SECONDS CONNECTIONS [server flags...]
# BUILD (default build/release), SERVER_CORE (default 2), LOAD_CORES (default 4-7),
# SERVER_BIN overrides the server, to compare two servers under one attack.
set -u
BUILD=${BUILD:-build/release}
SCENARIO=$1; SECONDS_=$2; CONNECTIONS=$3; shift 3
SECRET=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
DATA=$(mktemp -d)
taskset -c "${SERVER_CORE:-2}" prlimit --as=6000000000 "${SERVER_BIN:-$BUILD/apps/truco-server/truco-server}" --rooms \
  --port 0 --data-dir "$DATA" --rooms-secret "$SECRET" --log-level error "$@" > "$DATA/server.out" 2> "$DATA/server.err" &
SERVER=$!
for _ in $(seq 1 200); do grep -q "listening port=" "$DATA/server.out" && break; sleep 0.05; done
PORT=$(sed -n 's/listening port=//p' "$DATA/server.out")
if [ -z "$PORT" ]; then echo "server did not start" >&2; kill "$SERVER"; exit 1; fi
TRUCO_ROOMS_SECRET=$SECRET taskset -c "${LOAD_CORES:-4-7}" "$BUILD/bench/rooms/rooms-attack" --port "$PORT" \
  --scenario "$SCENARIO" --seconds "$SECONDS_" --connections "$CONNECTIONS"
RC=$?
kill -TERM "$SERVER" 2>/dev/null; wait "$SERVER" 2>/dev/null
rm -rf "$DATA"
exit $RC
