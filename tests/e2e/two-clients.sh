#!/usr/bin/env bash
# Two clients on one data directory: the second says so and exits, the
# first's store is untouched.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
truco="$1"
work=$(mktemp -d)
first=""
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

"$truco" --headless --frames 1000000000 --data-dir "$work/data" --no-log-file 2>"$work/first.err" &
first=$!
for _ in $(seq 1 400); do
  [ "$(cat "$work/data/truco.lock" 2>/dev/null)" = "$first" ] && break
  kill -0 "$first" 2>/dev/null || fail "the first client ended: $(cat "$work/first.err")"
  sleep 0.05
done
set +e
"$truco" --headless --frames 1 --data-dir "$work/data" --no-log-file 2>"$work/second.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "the second client exited $status"
grep -q "another truco (pid $first) is using $work/data" "$work/second.err" || fail "$(cat "$work/second.err")"
kill "$first"; wait "$first" 2>/dev/null || true; first=""
"$truco" --headless --frames 1 --data-dir "$work/data" --no-log-file || fail "the directory stayed held"
echo ok
