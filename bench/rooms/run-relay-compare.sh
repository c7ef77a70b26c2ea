#!/usr/bin/env bash
# s2 on the room server and on the raw Beast relay, alternating run by run
# under the same rooms-load and the same cores; prints the median and the
# range of each figure side by side. After the timed traffic at each size,
# the closed loop at saturation: every member sends its next call as soon as
# the last one reached the others (the server's per-connection rate limit
# lifted, as the relay has none), with the calls relayed per second.
#   bench/rooms/run-relay-compare.sh [rooms...]       (default: 1000 4000)
# RUNS (default 3), SECONDS_PER_RUN (default 10), BUILD, SERVER_CORE and
# LOAD_CORES as for run-scenario.sh; SATURATION_ROOMS (default 1000, empty
# for none) the rooms of the closed loop.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-build/release}
RUNS=${RUNS:-3}
ROOMS=("$@")
[ ${#ROOMS[@]} -eq 0 ] && ROOMS=(1000 4000)
declare -A BIN=([server]="$BUILD/apps/truco-server/truco-server" [beast]="$BUILD/bench/rooms/raw-beast-relay")
RESULTS=$(mktemp)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run_size() {  # label rooms server-flags [rooms-load flags...]
  local label=$1 rooms=$2 server_flags=$3
  shift 3
  for run in $(seq 1 "$RUNS"); do
    for peer in server beast; do
      # shellcheck disable=SC2086
      line=$(SERVER_BIN=${BIN[$peer]} BUILD=$BUILD "$HERE/run-scenario.sh" $server_flags -- --scenario s2 \
        --rooms "$rooms" --seconds "${SECONDS_PER_RUN:-10}" "$@" 2>/dev/null | tail -1)
      echo "size=$label peer=$peer run=$run load=$(cut -d' ' -f1 /proc/loadavg) $line" | tee -a "$RESULTS" >&2
    done
  done
}
for rooms in "${ROOMS[@]}"; do run_size "$rooms" "$rooms" ""; done
SATURATION_ROOMS=${SATURATION_ROOMS-1000}
[ -n "$SATURATION_ROOMS" ] && run_size "saturation-$SATURATION_ROOMS" "$SATURATION_ROOMS" "--rooms-max-rate 1000000" --closed-loop
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$RESULTS" <<'PY'
import statistics, sys
rows = []
for line in open(sys.argv[1]):
    rows.append(dict(kv.split("=", 1) for kv in line.split() if "=" in kv))
keys = [("server_cpu_pct", "CPU %"), ("p50_ms", "p50 ms"), ("p99_ms", "p99 ms"), ("p999_ms", "p99.9 ms"),
        ("calls_per_s", "calls/s")]
def cell(rs, k):
    v = sorted(float(r[k]) for r in rs if k in r)
    return f"{statistics.median(v):.2f} ({v[0]:.2f}-{v[-1]:.2f})" if v else "-"
print("| rooms | runs | figure | server | raw Beast relay | server / relay |")
print("|---|---|---|---|---|---|")
def ratio(a, b, k):
    va = [float(r[k]) for r in a if k in r]
    vb = [float(r[k]) for r in b if k in r]
    return f"{statistics.median(va) / statistics.median(vb):.2f}" if va and vb and statistics.median(vb) > 0 else "-"
for size in dict.fromkeys(r["size"] for r in rows):
    mine = [r for r in rows if r["size"] == size and r["peer"] == "server"]
    beast = [r for r in rows if r["size"] == size and r["peer"] == "beast"]
    for k, name in keys:
        print(f"| {size} | {len(mine)} | {name} | {cell(mine, k)} | {cell(beast, k)} | {ratio(mine, beast, k)} |")
    print(f"| {size} | {len(mine)} | lost | {sum(int(r.get('lost', 0)) for r in mine)} | {sum(int(r.get('lost', 0)) for r in beast)} | |")
    loads = sorted(float(r["load"]) for r in mine + beast)
    print(f"| {size} | {len(mine)} | load average | {loads[0]:.1f}-{loads[-1]:.1f} | | |")
PY
rm -f "$RESULTS"
