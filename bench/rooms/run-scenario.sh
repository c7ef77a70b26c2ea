#!/usr/bin/env bash
# Starts a room server pinned to one core and runs rooms-load against it,
# pinned to other cores; prints the generator's result line.
#   bench/rooms/run-scenario.sh [server flags...] -- [rooms-load flags...]
# BUILD (default build/release), SERVER_CORE (default 2), LOAD_CORES (default 4-7);
# SERVER_BIN and LOAD_BIN override the binaries, to compare two servers under one generator.
set -u
BUILD=${BUILD:-build/release}
SECRET=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
DATA=$(mktemp -d)
OUT=$DATA/server.out
SERVER_ARGS=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do SERVER_ARGS+=("$1"); shift; done
[ $# -gt 0 ] && shift
taskset -c "${SERVER_CORE:-2}" "${SERVER_BIN:-$BUILD/apps/truco-server/truco-server}" --rooms --port 0 --data-dir "$DATA" \
  --rooms-secret "$SECRET" --log-level warning "${SERVER_ARGS[@]}" > "$OUT" 2> "$DATA/server.err" &
SERVER=$!
for _ in $(seq 1 200); do grep -q "listening port=" "$OUT" && break; sleep 0.05; done
PORT=$(sed -n 's/listening port=//p' "$OUT")
if [ -z "$PORT" ]; then echo "server did not start" >&2; kill "$SERVER"; exit 1; fi
TRUCO_ROOMS_SECRET=$SECRET taskset -c "${LOAD_CORES:-4-7}" "${LOAD_BIN:-$BUILD/bench/rooms/rooms-load}" \
  --url "ws://127.0.0.1:$PORT/rooms" "$@"
RC=$?
kill -TERM "$SERVER"; wait "$SERVER"
rm -rf "$DATA"
exit $RC
