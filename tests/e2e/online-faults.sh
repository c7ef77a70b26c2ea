#!/usr/bin/env bash
# Online matches that survive faults, as outside tests play them: a client
# that loses its connection and comes back, a master killed mid-hand, a
# player who leaves for good, someone else trying to take a seat. Every
# client has a time limit; nothing may wait for ever.
#   online-faults.sh TRUCO TRUCO_SERVER [SCALE]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
truco="$1" server="$2" scale="${3:-10}"
work=$(mktemp -d)
trap 'stop_server; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
# A killed player never reports: the room service tells the backend it left
# once it has not come back for --rooms-leave-wait-ms (short here, and under
# the report window, as it must be), and the others' reports settle the match.
start_server "$work/server.log" "$server" --no-client-grants --port 0 --data-dir "$work/server" \
  --match-report-window-ms 30000 --match-sweep-ms 500 --rooms-leave-wait-ms 15000
url="http://127.0.0.1:$server_port"
limit=240  # seconds any one client may take

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p; s/^$1=\([^ ]*\).*/\1/p" | head -n1; }
ledger() { sqlite3 "$work/server/backend.sqlite3" "$1"; }

# client ROOM I [flags...]: one headless client in the background, its pid in $pid.
client() {
  local room=$1 i=$2; shift 2
  timeout "$limit" "$truco" --headless --online --autoplay --server "$url" --data-dir "$work/$room-$i" \
    --no-log-file --room "$room" --players 2 --variant 1 --best-of 1 --seed "$i" --time-scale "$scale" "$@" \
    >"$work/$room-$i.out" 2>"$work/$room-$i.err" &
  pid=$!
}
last() { tail -n1 "$work/$1.out"; }
# same ROOM I...: those clients printed one digest and saw no divergence.
same() {
  local room=$1 i digests=""; shift
  for i in "$@"; do
    [[ "$(last "$room-$i")" == *" divergences=0 "* ]] || fail "$room-$i: $(last "$room-$i")"
    digests+="$(last "$room-$i" | field match_digest)"$'\n'
  done
  [ "$(printf '%s' "$digests" | sort -u | wc -l)" -eq 1 ] ||
    fail "$room: the clients disagree: $(for i in "$@"; do last "$room-$i"; done)"
}

for room in drop kill quit; do
  for i in 1 2 3 4; do
    "$truco" --headless --login guest --server "$url" --data-dir "$work/$room-$i" --no-log-file >/dev/null 2>&1 &
  done
done
"$truco" --headless --login guest --server "$url" --data-dir "$work/impostor" --no-log-file >/dev/null 2>&1 &
for p in $(jobs -p); do [ "$p" = "$server_pid" ] || wait "$p" || fail "a guest did not sign in"; done

# Client 3 cuts its connection in hand 2 and comes back through the continue flow.
drop=()
for i in 1 2 3 4; do
  if [ "$i" -eq 3 ]; then client drop "$i" --drop-at hand=2 --continue; else client drop "$i"; fi
  drop+=("$pid")
done
# The first client made the table and is its master; it is killed once the match runs.
kill_pids=()
for i in 1 2 3 4; do
  client kill "$i"
  kill_pids+=("$pid")
  # The others join only once the first made the table, however slow its start.
  if [ "$i" -eq 1 ]; then
    for _ in $(seq 1 1200); do grep -q "OnJoinedRoom room=kill" "$work/kill-1.err" 2>/dev/null && break; sleep 0.05; done
  fi
  sleep 0.2
done
# Client 2 leaves for good when hand 2 is dealt.
quit=()
for i in 1 2 3 4; do
  if [ "$i" -eq 2 ]; then client quit "$i" --quit-at hand=2; else client quit "$i"; fi
  quit+=("$pid")
done

# Its screen loads during the stakes: on a busy machine that takes a while.
for _ in $(seq 1 2400); do grep -q "match starts" "$work/kill-1.err" 2>/dev/null && break; sleep 0.05; done
grep -q "match starts seat=1 .* master=1" "$work/kill-1.err" || fail "kill: the first client is not the master"
sleep 1.5
# The client itself, not the timeout around it.
master=$(pgrep -P "${kill_pids[0]}")
[ -n "$master" ] || fail "kill: the master is gone already"
kill -9 "$master"
wait "${kill_pids[0]}" 2>/dev/null || true
# Someone else, whatever its name, cannot take the dead master's seat.
if timeout "$limit" "$truco" --headless --online --autoplay --server "$url" --data-dir "$work/impostor" --no-log-file \
    --room kill --players 2 --continue --time-scale "$scale" >"$work/impostor.out" 2>"$work/impostor.err"; then
  fail "impostor: played: $(tail -n1 "$work/impostor.out")"
fi
grep -q "^online: .*\(fechada\|começou\|lugar\)" "$work/impostor.err" || fail "impostor: $(grep '^online:' "$work/impostor.err")"

for i in 0 1 2 3; do wait "${drop[$i]}" || fail "drop-$((i + 1)) failed: $(last "drop-$((i + 1))")"; done
for i in 1 2 3; do wait "${kill_pids[$i]}" || fail "kill-$((i + 1)) failed: $(last "kill-$((i + 1))")"; done
for i in 0 1 2 3; do wait "${quit[$i]}" || fail "quit-$((i + 1)) failed: $(last "quit-$((i + 1))")"; done

# The returner is back in its seat: the four tables played one match and the pot was paid.
same drop 1 2 3 4
[[ "$(last drop-3)" == *" rejoined=1 resynced=1 "* ]] || fail "drop-3: $(last drop-3)"
for i in 1 2 4; do [[ "$(last "drop-$i")" == *" rejoined=0 resynced=0 "* ]] || fail "drop-$i: $(last "drop-$i")"; done
[ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'pot drop/%'")" -eq 2 ] || fail "drop: the pot was not paid"
grep -q "measure: cut_to_bot_seconds=" "$work/drop-1.err" || fail "drop: no bot took the seat"

# The master killed mid-hand: a new master, a bot in its seat, one match;
# its report never comes, but it left: its stake stays in the pot, which the
# others' reports pay out, and nothing is refunded.
same kill 2 3 4
grep -q "OnMasterClientSwitched master=1" "$work"/kill-[234].err || fail "kill: no new master"
bots=$(last kill-2 | field bot_turns)
[ "$bots" -gt 0 ] || fail "kill: no bot played the master's seat: $(last kill-2)"
[ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'refund kill/%'")" -eq 0 ] || fail "kill: refunded"
[ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'pot kill/%'")" -ge 1 ] || fail "kill: no pot paid"
before=0 after=0
for i in 2 3 4; do
  l=$(last "kill-$i")
  before=$((before + $(echo "$l" | field coins_before))) after=$((after + $(echo "$l" | field coins_after)))
done
[ $((after - before)) -eq 100 ] || fail "kill: the others got $((after - before)), not the killed master's stake of 100"

# The leaver's stake stays in the pot, which the others share; no coin appears or vanishes.
same quit 1 3 4
l=$(last quit-2)
[[ "$l" == result=lose* ]] || fail "quit-2: $l"
[ "$(echo "$l" | field coins_after)" -eq $(($(echo "$l" | field coins_before) - 100)) ] || fail "quit-2 got back: $l"
[ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'refund quit/%'")" -eq 0 ] || fail "quit: refunded"
before=0 after=0
for i in 1 2 3 4; do
  l=$(last "quit-$i")
  before=$((before + $(echo "$l" | field coins_before))) after=$((after + $(echo "$l" | field coins_after)))
done
[ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'pot quit/%'")" -ge 1 ] || fail "quit: no pot paid"
[ "$before" -eq "$after" ] || fail "quit: coins before $before, after $after"
echo ok
