#!/usr/bin/env bash
# s2 on the room server and on the raw Beast relay, alternating run by run
# under the same rooms-load and the same cores; prints the median and the
# range of each figure side by side.
#   bench/rooms/run-relay-compare.sh [rooms...]       (default: 1000 4000)
# RUNS (default 3), SECONDS_PER_RUN (default 10), BUILD, SERVER_CORE and
# LOAD_CORES as for run-scenario.sh.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${BUILD:-build/release}
RUNS=${RUNS:-3}
ROOMS=("$@")
[ ${#ROOMS[@]} -eq 0 ] && ROOMS=(1000 4000)
declare -A BIN=([server]="$BUILD/apps/truco-server/truco-server" [beast]="$BUILD/bench/rooms/raw-beast-relay")
RESULTS=$(mktemp)
for rooms in "${ROOMS[@]}"; do
  for run in $(seq 1 "$RUNS"); do
    for peer in server beast; do
      line=$(SERVER_BIN=${BIN[$peer]} BUILD=$BUILD "$HERE/run-scenario.sh" -- --scenario s2 --rooms "$rooms" \
        --seconds "${SECONDS_PER_RUN:-10}" 2>/dev/null | tail -1)
      echo "rooms=$rooms peer=$peer run=$run $line" | tee -a "$RESULTS" >&2
    done
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$RESULTS" <<'PY'
import statistics, sys
rows = []
for line in open(sys.argv[1]):
    rows.append(dict(kv.split("=", 1) for kv in line.split() if "=" in kv))
keys = [("server_cpu_pct", "CPU %"), ("p50_ms", "p50 ms"), ("p99_ms", "p99 ms"), ("p999_ms", "p99.9 ms")]
def cell(rs, k):
    v = sorted(float(r[k]) for r in rs if k in r)
    return f"{statistics.median(v):.2f} ({v[0]:.2f}-{v[-1]:.2f})" if v else "-"
print("| rooms | runs | figure | server | raw Beast relay |")
print("|---|---|---|---|---|")
for rooms in dict.fromkeys(r["rooms"] for r in rows):
    mine = [r for r in rows if r["rooms"] == rooms and r["peer"] == "server"]
    beast = [r for r in rows if r["rooms"] == rooms and r["peer"] == "beast"]
    for k, name in keys:
        print(f"| {rooms} | {len(mine)} | {name} | {cell(mine, k)} | {cell(beast, k)} |")
    print(f"| {rooms} | {len(mine)} | lost | {sum(int(r.get('lost', 0)) for r in mine)} | {sum(int(r.get('lost', 0)) for r in beast)} |")
PY
rm -f "$RESULTS"
