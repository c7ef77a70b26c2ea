#!/usr/bin/env bash
# Online matches as outside tests play them: a truco-server that refuses
# client grants, and headless clients that sign in as their guests, meet at
# a named table and play it to the end. Every client of a table must print
# the same match digest; partners the same result, rivals the other.
#   online-match.sh TRUCO TRUCO_SERVER [SCALE]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
truco="$1" server="$2" scale="${3:-20}"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT
start_server "$work/server.log" "$server" --no-client-grants --port 0 --data-dir "$work/server"
url="http://127.0.0.1:$server_port"

# play ROOM CLIENTS PLAYERS VARIANT BEST_OF: every client's last line in $work/ROOM.lines
play() {
  local room=$1 clients=$2 players=$3 variant=$4 bestof=$5 pids=() i
  for i in $(seq 1 "$clients"); do
    "$truco" --headless --online --autoplay --server "$url" --data-dir "$work/$room-$i" --no-log-file \
      --room "$room" --players "$players" --variant "$variant" --best-of "$bestof" --seed "$i" \
      --time-scale "$scale" >"$work/$room-$i.out" 2>"$work/$room-$i.err" &
    pids+=($!)
  done
  local failed=0
  for i in "${!pids[@]}"; do wait "${pids[$i]}" || failed=$((i + 1)); done
  [ "$failed" -eq 0 ] || { tail -n 20 "$work/$room-$failed.err" >&2; fail "$room: client $failed failed: $(tail -n1 "$work/$room-$failed.out")"; }
  for i in $(seq 1 "$clients"); do tail -n1 "$work/$room-$i.out"; done >"$work/$room.lines"
}

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p; s/^$1=\([^ ]*\).*/\1/p" | head -n1; }
line_re='^result=(win|lose) games=[0-9]+-[0-9]+ team=[12] seat=[1-6] humans=[1-6] bots=[0-5] pot=[0-9]+ coins_before=[0-9]+ coins_after=[0-9]+ match_digest=[0-9a-f]{16} divergences=0$'

# check ROOM HUMANS: one digest, partners agree, every seat once.
check() {
  local room=$1 humans=$2 digests seats
  while read -r line; do [[ "$line" =~ $line_re ]] || fail "$room: $line"; done <"$work/$room.lines"
  digests=$(field match_digest <"$work/$room.lines" | sort -u | wc -l)
  [ "$digests" -eq 1 ] || fail "$room: the clients disagree on the match: $(cat "$work/$room.lines")"
  seats=$(while read -r l; do echo "$l" | field seat; done <"$work/$room.lines" | sort -u | wc -l)
  [ "$seats" -eq "$humans" ] || fail "$room: seats taken twice: $(cat "$work/$room.lines")"
  while read -r l; do
    [ "$(echo "$l" | field humans)" -eq "$humans" ] || fail "$room: humans: $l"
  done <"$work/$room.lines"
  # result by team: one team wins, on every client
  local t1 t2
  t1=$(grep ' team=1 ' "$work/$room.lines" | field result | sort -u | tr '\n' ' ')
  t2=$(grep ' team=2 ' "$work/$room.lines" | field result | sort -u | tr '\n' ' ')
  case "$t1|$t2" in
    "win |lose "|"lose |win "|"win ||"|"lose ||"|"|win "|"|lose ") ;;
    *) fail "$room: partners disagree: $(cat "$work/$room.lines")" ;;
  esac
}

for variant in 1 2 3; do
  play "duo-$variant" 2 1 "$variant" 1 &
  play "quad-$variant" 4 2 "$variant" 1 &
  play "six-$variant" 6 3 "$variant" 1 &
  wait %1 || fail "duo-$variant"
  wait %2 || fail "quad-$variant"
  wait %3 || fail "six-$variant"
  check "duo-$variant" 2
  check "quad-$variant" 4
  check "six-$variant" 6
done

# Two people at a table of four: the waiting room seats two bots.
play pair 2 2 1 1
check pair 2
grep -q ' bots=2 ' "$work/pair.lines" || fail "pair: $(cat "$work/pair.lines")"
echo ok
