#!/usr/bin/env bash
# A soak of the fault paths: MATCHES matches of four headless clients at
# --time-scale SCALE, AT_ONCE tables at a time, where a seeded tenth of the
# clients cut their connection at a random hand and come back. Prints how
# many matches finished with one digest on all four clients, how many
# clients came back, and whether coins were conserved: every client's
# balance before its stake and after the pot, summed, must agree (what the
# house adds to lone players aside: every table here is four people).
#   bench/online/soak.sh BUILD_DIR [MATCHES=200] [SCALE=20] [AT_ONCE=10] [SEED=1]
set -euo pipefail
build=$1 matches=${2:-200} scale=${3:-20} atOnce=${4:-10} seed=${5:-1}
. "$(dirname "$0")/../../tests/e2e/lib.sh"
truco="$build/apps/truco/truco" server="$build/apps/truco-server/truco-server"
work=$(mktemp -d)
trap 'stop_server; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
start_server "$work/server.log" "$server" --no-client-grants --port 0 --data-dir "$work/server"
url="http://127.0.0.1:$server_port"
RANDOM=$seed
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p; s/^$1=\([^ ]*\).*/\1/p" | head -n1; }

finished=0 agreed=0 cuts=0 back=0 before=0 after=0
play_round() {  # first last
  local t i pids=()
  for t in $(seq "$1" "$2"); do for i in 1 2 3 4; do
    "$truco" --headless --login guest --server "$url" --data-dir "$work/t$t-$i" --no-log-file >/dev/null 2>&1 &
    pids+=($!)
  done; done
  for p in "${pids[@]}"; do wait "$p"; done
  pids=()
  for t in $(seq "$1" "$2"); do for i in 1 2 3 4; do
    local extra=()
    if [ $((RANDOM % 10)) -eq 0 ]; then
      extra=(--drop-at "hand=$((1 + RANDOM % 4))" --continue)
      cuts=$((cuts + 1))
    fi
    timeout 600 "$truco" --headless --online --autoplay --server "$url" --data-dir "$work/t$t-$i" --no-log-file \
      --room "t$t" --players 2 --seed "$((t * 4 + i))" --time-scale "$scale" "${extra[@]}" \
      >"$work/t$t-$i.out" 2>"$work/t$t-$i.err" &
    pids+=($!)
  done; done
  for p in "${pids[@]}"; do wait "$p" || true; done
  for t in $(seq "$1" "$2"); do
    local ok=1 digests="" l
    for i in 1 2 3 4; do
      l=$(tail -n1 "$work/t$t-$i.out")
      [[ "$l" == *" divergences=0 "* ]] || ok=0
      if [[ "$l" == *" rejoined=1 "* ]]; then back=$((back + 1)); fi
      digests+="$(echo "$l" | field match_digest)"$'\n'
      local b a
      b=$(echo "$l" | field coins_before) a=$(echo "$l" | field coins_after)
      before=$((before + ${b:-0})) after=$((after + ${a:-0}))
    done
    if [ "$ok" -eq 1 ]; then
      finished=$((finished + 1))
      [ "$(printf '%s' "$digests" | sort -u | wc -l)" -eq 1 ] && agreed=$((agreed + 1))
    fi
  done
  return 0  # a last table that did not finish is counted, not a failure of the script
}
start=$(date +%s)
for first in $(seq 1 "$atOnce" "$matches"); do
  last=$((first + atOnce - 1))
  [ "$last" -gt "$matches" ] && last=$matches
  play_round "$first" "$last"
done
[ -n "${KEEP_WORK:-}" ] && echo "work=$work"
echo "matches=$matches finished=$finished agreed=$agreed cuts=$cuts rejoined=$back" \
  "coins_before=$before coins_after=$after conserved=$([ "$before" -eq "$after" ] && echo 1 || echo 0)" \
  "seconds=$(($(date +%s) - start))"
