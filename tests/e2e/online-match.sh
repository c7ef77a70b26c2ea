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
line_re='^result=(win|lose) games=[0-9]+-[0-9]+ team=[12] seat=[1-6] humans=[1-6] bots=[0-5] pot=[0-9]+ coins_before=[0-9]+ coins_after=[0-9]+ match_digest=[0-9a-f]{16} divergences=0 rejoined=0 resynced=0 bot_turns=0$'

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

# Every guest signs in once first, so all of a table's clients reach it
# within the waiting room's first bot (20 s of the table's clock).
signin() {  # room clients
  local i
  for i in $(seq 1 "$2"); do
    "$truco" --headless --login guest --server "$url" --data-dir "$work/$1-$i" --no-log-file >/dev/null 2>&1 &
  done
}
for variant in 1 2 3; do signin "duo-$variant" 2; signin "quad-$variant" 4; signin "six-$variant" 6; done
signin pair 2
wait_all() { local p; for p in $(jobs -p); do [ "$p" = "$server_pid" ] || wait "$p" || fail "a guest did not sign in"; done; }
wait_all

# Each variant's three tables at once (a loaded machine seats fewer in time).
tables=()
for variant in 1 2 3; do
  round=()
  play "duo-$variant" 2 1 "$variant" 1 & round+=("duo-$variant:$!:2")
  play "quad-$variant" 4 2 "$variant" 1 & round+=("quad-$variant:$!:4")
  play "six-$variant" 6 3 "$variant" 1 & round+=("six-$variant:$!:6")
  for t in "${round[@]}"; do
    IFS=: read -r room pid humans <<<"$t"
    wait "$pid" || fail "$room"
    check "$room" "$humans"
  done
  tables+=("${round[@]}")
done

# Two people at a table of four: the waiting room seats two bots.
play pair 2 2 1 1
check pair 2
grep -q ' bots=2 ' "$work/pair.lines" || fail "pair: $(cat "$work/pair.lines")"

# The backend's ledger: each stake once, the pot once to each winner, and
# every balance as the stakes and the pot say.
ledger() { sqlite3 "$work/server/backend.sqlite3" "$1"; }
for t in "${tables[@]}" pair:0:2; do
  IFS=: read -r room _ humans <<<"$t"
  [ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'stake $room/%'")" -eq "$humans" ] || fail "$room: stakes"
  winners=$(grep -c '^result=win' "$work/$room.lines" || true)
  [ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'pot $room/%'")" -eq "$winners" ] || fail "$room: pots"
  pot=$(head -n1 "$work/$room.lines" | field pot)
  while read -r l; do
    before=$(echo "$l" | field coins_before) after=$(echo "$l" | field coins_after)
    expected=$((before - 100))
    [[ "$l" == result=win* ]] && expected=$((expected + pot / winners))
    [ "$after" -eq "$expected" ] || fail "$room: balance $before -> $after, expected $expected: $l"
  done <"$work/$room.lines"
done

# Refusals, each in words on stderr and exit 1.
refused() {  # name expected-text args...
  local name=$1 text=$2; shift 2
  if "$truco" --headless --online --autoplay --data-dir "$work/$name" --no-log-file --time-scale "$scale" "$@" \
      >"$work/$name.out" 2>"$work/$name.err"; then
    fail "$name: played: $(tail -n1 "$work/$name.out")"
  fi
  grep -q "^online: .*$text" "$work/$name.err" || fail "$name: $(grep '^online:' "$work/$name.err")"
}
# Nobody answers at that address.
refused unreachable "entrar como convidado. Verifique sua conexão" --server "http://127.0.0.1:9" --room r1
# A table that fills while someone joins it.
"$truco" --headless --online --autoplay --server "$url" --data-dir "$work/full-1" --no-log-file --room full \
  --seed 1 --time-scale "$scale" >"$work/full-1.out" 2>"$work/full-1.err" & first=$!
"$truco" --headless --online --autoplay --server "$url" --data-dir "$work/full-2" --no-log-file --room full \
  --seed 2 --time-scale "$scale" >"$work/full-2.out" 2>"$work/full-2.err" & second=$!
for _ in $(seq 1 400); do grep -q "match starts" "$work/full-1.err" && break; sleep 0.05; done
refused full-3 "Jogo Cheio\|fechada" --server "$url" --room full
wait "$first" && wait "$second" || fail "the full table did not play: $(tail -n1 "$work/full-1.out")"
# A stake the balance cannot cover: the guest spent its coins elsewhere.
"$truco" --headless --login guest --server "$url" --data-dir "$work/poor" --no-log-file >/dev/null 2>&1 ||
  fail "the poor guest did not sign in"
post() {  # path json [token]: the body of the answer
  exec 3<>"/dev/tcp/127.0.0.1/$server_port"
  printf 'POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %s\r\nConnection: close\r\n%s\r\n%s' \
    "$1" "${#2}" "${3:+Authorization: Bearer $3$'\r\n'}" "$2" >&3
  sed -n '/^\r$/,$p' <&3 | tail -n +2
  exec 3<&-
}
device="$(cat "$work/poor/device-id")_Game_Guest"
token=$(post /v1/login/android "{\"androidId\":\"$device\",\"createAccount\":false}" | sed -n 's/.*"sessionToken":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || fail "no session for the poor guest"
post /v1/currency/subtract '{"currency":"GO","amount":950,"reason":"shop"}' "$token" | grep -q '"balance":50' ||
  fail "the poor guest kept its coins"
"$truco" --headless --online --autoplay --server "$url" --data-dir "$work/rich" --no-log-file --room broke \
  --seed 5 --time-scale "$scale" >"$work/rich.out" 2>"$work/rich.err" & rich=$!
for _ in $(seq 1 400); do grep -q "Creating Room" "$work/rich.err" && break; sleep 0.05; done
refused poor "Moedas insuficientes" --server "$url" --room broke
wait "$rich" || fail "the table the poor guest left did not play: $(tail -n1 "$work/rich.out")"
# Alone against the bot that took the seat: the house puts in the second stake.
[[ "$(tail -n1 "$work/rich.out")" == *" humans=1 bots=1 pot=200 "* ]] || fail "rich: $(tail -n1 "$work/rich.out")"
[ "$(ledger "SELECT count(*) FROM ledger WHERE reason LIKE 'stake broke/%'")" -eq 1 ] || fail "the poor guest paid"

# A quick game: the first finds no open table and makes one (two against
# two, so bots leave a seat for a while), the second joins it once the
# lobby lists it.
quick() {
  "$truco" --headless --online --autoplay --server "$url" --data-dir "$work/quick-$1" --no-log-file --quick \
    --players 2 --seed "$1" --time-scale "$scale" >"$work/quick-$1.out" 2>"$work/quick-$1.err"
}
quick 1 & q1=$!
for _ in $(seq 1 400); do grep -q "Esperando" "$work/quick-1.err" && break; sleep 0.05; done
sleep 1.3  # a lobby list is at most a second and a snapshot old
quick 2 & q2=$!
wait "$q1" && wait "$q2" || fail "quick: $(tail -n1 "$work/quick-1.out") / $(tail -n1 "$work/quick-2.out")"
tail -qn1 "$work/quick-1.out" "$work/quick-2.out" >"$work/quick.lines"
check quick 2
echo ok
