#!/usr/bin/env bash
# The economy's headless flows as outside tests run them, on a truco-server
# that refuses currency additions from clients: every coin a flow gains is a
# grant the server decided.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
truco="$1" server="$2"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT
# Headless matches take moments: the cup's prize is not held back for its
# length, and of its match wins only the first is paid (one an hour).
start_server "$work/server.log" "$server" --no-client-grants --min-cup-ms 0 --min-match-ms 3600000 \
  --port 0 --data-dir "$work/server"
url="http://127.0.0.1:$server_port"
phone="$work/phone"
flow() {  # the client's last line
  "$truco" --headless --server "$url" --data-dir "$phone" --no-log-file --flow "$@" 2>>"$work/client.err" | tail -n1
}
line_re='^coins_before=[0-9]+ coins_after=[0-9]+ items=tradiciona01:[0-9]+,especial01:[0-9]+,ultimate01:[0-9]+,legendary01:[0-9]+,packworldcup:[0-9]+$'
expect() {  # flow, expected last line
  local out
  out=$(flow $1) || true  # a flow and its options; a failure is told below
  [[ "$out" =~ $line_re ]] || fail "$1: $out"
  [ "$out" = "$2" ] || fail "$1: $out (wanted $2)"
}
none="tradiciona01:0,especial01:0,ultimate01:0,legendary01:0,packworldcup:0"
expect daily "coins_before=1000 coins_after=1100 items=$none"
expect daily "coins_before=1100 coins_after=1100 items=$none"  # a day away
expect freecoins "coins_before=1100 coins_after=1100 items=$none"  # a new player's first wait
expect buy:tradiciona01 "coins_before=1100 coins_after=600 items=tradiciona01:1,especial01:0,ultimate01:0,legendary01:0,packworldcup:0"
expect buy:legendary01 "coins_before=600 coins_after=600 items=tradiciona01:1,especial01:0,ultimate01:0,legendary01:0,packworldcup:0"
expect buy:packworldcup "coins_before=600 coins_after=600 items=tradiciona01:1,especial01:0,ultimate01:0,legendary01:0,packworldcup:0"
expect open:tradiciona01 "coins_before=600 coins_after=600 items=$none"
expect open:1 "coins_before=600 coins_after=600 items=$none"
expect video "coins_before=600 coins_after=625 items=$none"
# Whole cups on new phones (new guests): seed 4 wins all four matches and
# takes the one cup pack; seed 8 loses the first, the rest is played out at
# once and nothing is granted.
phone="$work/cup-won"
expect "cup --seed 4" "coins_before=1000 coins_after=1050 items=tradiciona01:0,especial01:0,ultimate01:0,legendary01:0,packworldcup:1"
phone="$work/cup-lost"
expect "cup --seed 8" "coins_before=1000 coins_after=1000 items=$none"
set +e
out=$(flow nonsense 2>&1); status=$?
set -e
[ "$status" -ne 0 ] || fail "an unknown flow: $out"
echo ok
