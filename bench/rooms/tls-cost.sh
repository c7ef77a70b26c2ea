#!/usr/bin/env bash
# The cost of TLS on the room service: the same S2 load through ws:// and
# wss:// against a server pinned to one core, runs alternated, RUNS of each.
#   bench/rooms/tls-cost.sh [rooms-load flags...]   (default: --scenario s2 --rooms 1000 --seconds 20)
# BUILD (build/release), SERVER_CORE (2), LOAD_CORES (4-7), RUNS (3).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build/release}
RUNS=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/key.pem" \
  -out "$work/cert.pem" -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1
load=("$@")
[ ${#load[@]} -gt 0 ] || load=(--scenario s2 --rooms 1000 --seconds 20)

run() {  # ws|wss: one run, prints the generator's result line
  local secret port out="$work/server.out"
  secret=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
  local tls=() scheme=ws ca=()
  if [ "$1" = wss ]; then tls=(--tls-cert "$work/cert.pem" --tls-key "$work/key.pem"); scheme=wss; ca=(--ca-file "$work/cert.pem"); fi
  : >"$out"
  taskset -c "${SERVER_CORE:-2}" "$BUILD/apps/truco-server/truco-server" --rooms --port 0 --data-dir "$work/data" \
    --rooms-secret "$secret" --log-level warning "${tls[@]}" >"$out" 2>"$work/server.err" &
  local server=$!
  for _ in $(seq 1 200); do grep -q "listening port=" "$out" && break; sleep 0.05; done
  port=$(sed -n 's/listening port=//p' "$out")
  TRUCO_ROOMS_SECRET=$secret taskset -c "${LOAD_CORES:-4-7}" "$BUILD/bench/rooms/rooms-load" \
    --url "$scheme://127.0.0.1:$port/rooms" "${ca[@]}" "${load[@]}" | tail -n1
  kill -TERM "$server"; wait "$server" || true
}

for i in $(seq 1 "$RUNS"); do
  echo "ws  $(run ws)"
  echo "wss $(run wss)"
done
