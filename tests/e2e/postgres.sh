#!/usr/bin/env bash
# scripts/postgres makes a cluster once, starts it again, and its URL runs
# the backend: /health answers from PostgreSQL.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
source_dir="$1" server="$2"
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  [ -n "${CI:-}" ] && fail "PostgreSQL is not installed"
  echo "skipped: PostgreSQL is not installed"; exit 0
fi
work=$(mktemp -d)
chmod 755 "$work"  # as root the cluster runs as postgres, who must reach it
cluster="$work/pg"
trap 'stop_server; "$source_dir/scripts/postgres" --stop "$cluster" 2>/dev/null || true; rm -rf "$work"' EXIT

url=$("$source_dir/scripts/postgres" "$cluster" 2>/dev/null | tail -n1)
[[ "$url" == "postgresql:///truco?host=$cluster&port="* ]] || fail "not a URL: $url"
[ "$("$source_dir/scripts/postgres" "$cluster" 2>/dev/null | tail -n1)" = "$url" ] || fail "a second run differs"
start_server "$work/server.log" "$server" --backend --port 0 --data-dir "$work/data" --database "$url"
grep -q "database=postgres" "$work/server.log" || fail "the backend is not on PostgreSQL: $(cat "$work/server.log")"
exec 3<>"/dev/tcp/127.0.0.1/$server_port"
printf 'GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' >&3
reply=$(cat <&3)
[[ "$reply" == *'"database":"postgres"'* ]] || fail "/health: $reply"
echo ok
