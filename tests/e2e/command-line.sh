#!/usr/bin/env bash
# The manners every program shares: --version, usage errors, defaults in
# --help, and the server's data directory outside the current directory.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
version="$1" truco="$2" server="$3" sim="$4"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT

for program in "$truco" "$server" "$sim"; do
  name=$(basename "$program")
  [ "$("$program" --version)" = "$name $version" ] || fail "$name --version"
  # Usage errors: status 2, one line on stderr naming the flag.
  for args in "--no-such-flag" "--seed" ; do
    set +e; "$program" $args >"$work/out" 2>"$work/err"; status=$?; set -e
    [ "$status" -eq 2 ] || fail "$name $args exited $status"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name $args printed $(wc -l <"$work/err") lines"
    grep -q -- "${args%% *}" "$work/err" || fail "$name $args: the error does not name the flag: $(cat "$work/err")"
  done
  "$program" --help >"$work/help" || fail "$name --help"
done
set +e
"$truco" --size 3 2>"$work/err"; [ $? -eq 2 ] && grep -q -- --size "$work/err" || fail "truco --size 3"
"$sim" --players 7 2>"$work/err"; [ $? -eq 2 ] && grep -q -- --players "$work/err" || fail "truco-sim --players 7"
"$server" --log-level loud 2>"$work/err"; [ $? -eq 2 ] && grep -q -- --log-level "$work/err" || fail "truco-server --log-level"
set -e
# Whole texts, not piped into grep -q: pipefail would see the writer's SIGPIPE.
[[ "$("$server" --help)" == *"port INT=8080"* ]] || fail "the server's --help shows no default port"
[[ "$("$sim" --help)" == *"matches INT="* ]] || fail "truco-sim's --help shows no default"

# A damaged store in a headless run is said on stderr; nobody is there to
# answer the recovery question, so the match still plays to its end.
mkdir -p "$work/damaged"
"$truco" --headless --autoplay --data-dir "$work/damaged" --seed 3 >/dev/null 2>&1 || fail "a first headless match"
echo '{broken' >"$work/damaged/store.json"
"$truco" --headless --autoplay --data-dir "$work/damaged" --seed 3 >"$work/out" 2>"$work/err" ||
  fail "a headless match on a damaged store: $(tail -3 "$work/out")"
grep -q "set aside as .*store.json.damaged-1.*last good copy" "$work/err" || fail "the damage was not said: $(cat "$work/err")"
[[ "$(tail -1 "$work/out")" == result=* ]] || fail "no result line after a damaged store"

# The data directory: $XDG_DATA_HOME/truco-server, else ~/.local/share, or
# systemd's state directory; never the current directory.
mkdir -p "$work/cwd" "$work/home" "$work/xdg" "$work/state"
cd "$work/cwd"
run_in() {  # env... : starts and stops a server, then checks the cwd stayed empty
  start_server "$work/server.log" env -u TRUCO_DATA_DIR -u XDG_DATA_HOME -u STATE_DIRECTORY "$@" "$server" --port 0
  stop_server
  [ -z "$(ls -A "$work/cwd")" ] || fail "the server wrote into the current directory: $(ls -A "$work/cwd")"
}
run_in HOME="$work/home"
[ -d "$work/home/.local/share/truco-server" ] || fail "no data in ~/.local/share/truco-server"
run_in HOME="$work/home" XDG_DATA_HOME="$work/xdg"
[ -d "$work/xdg/truco-server" ] || fail "no data in \$XDG_DATA_HOME/truco-server"
run_in HOME="$work/home" XDG_DATA_HOME="$work/xdg" STATE_DIRECTORY="$work/state"
[ -n "$(ls -A "$work/state")" ] || fail "nothing in \$STATE_DIRECTORY"
echo "ok"
