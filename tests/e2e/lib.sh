# Helpers for the end-to-end scripts.
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a truco-server in the background (its args after the first, the log
# file); sets server_pid and server_port once it prints its port.
start_server() {
  local log="$1"; shift
  # Emptied here, not by the child's redirection: a log left by an earlier
  # server would otherwise show its port before the new one has started.
  : >"$log.out"; : >"$log"
  "$@" >>"$log.out" 2>>"$log" &
  server_pid=$!
  server_port=""
  for _ in $(seq 1 400); do
    server_port=$(sed -n 's/^listening port=\([0-9]*\).*/\1/p' "$log.out" | head -n1)
    [ -n "$server_port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; fail "server did not start: $*"; }
    sleep 0.05
  done
  fail "server did not report its port: $*"
}

stop_server() {
  [ -n "${server_pid:-}" ] || return 0
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}
