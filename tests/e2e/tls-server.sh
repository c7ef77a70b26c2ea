#!/usr/bin/env bash
# truco-server with --tls-cert and --tls-key: TLS on --port (checked by
# openssl s_client against the test certificate), no plain HTTP there, and
# the flags' usage errors.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
server="$1"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT
trap '' PIPE  # a peer that hangs up on us (the TLS port, to plain HTTP) is a result, not a crash
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/key.pem" \
  -out "$work/cert.pem" -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1

set +e
"$server" --tls-cert "$work/cert.pem" 2>"$work/err"; status=$?
set -e
[ "$status" -eq 2 ] && grep -q -- "--tls-key" "$work/err" || fail "--tls-cert alone: $status $(cat "$work/err")"

start_server "$work/server.log" "$server" --port 0 --data-dir "$work/data" --tls-cert "$work/cert.pem" --tls-key "$work/key.pem"
grep -q "tls=1" "$work/server.log" || fail "the server does not say it runs TLS"
ask() {  # extra s_client flags...: the reply to GET /health
  printf 'GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' |
    timeout 20 openssl s_client -connect "127.0.0.1:$server_port" -verify_return_error -quiet "$@" 2>&1 || true
}
reply=$(ask -CAfile "$work/cert.pem" -verify_ip 127.0.0.1)
[[ "$reply" == *"200 OK"* && "$reply" == *'"status":"ok"'* ]] || fail "https /health: $reply"
reply=$(ask)
[[ "$reply" != *"200 OK"* ]] || fail "a client that does not trust the certificate got an answer"
exec 3<>"/dev/tcp/127.0.0.1/$server_port"
printf 'GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n' >&3 2>/dev/null || true
plain=$(timeout 10 cat <&3 2>/dev/null || true)
[[ "$plain" != *"200 OK"* ]] || fail "plain HTTP was answered on the TLS port"
echo ok
