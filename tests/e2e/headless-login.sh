#!/usr/bin/env bash
# The headless sign-in as outside tests run it: truco-server with its
# identity provider, then `truco --headless --login ...` on two devices.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
truco="$1" server="$2"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT
start_server "$work/server.log" "$server" --identity-provider --port 0 --data-dir "$work/server"
url="http://127.0.0.1:$server_port"
login() {  # device, args...: the client's last line
  local device=$1; shift
  "$truco" --headless --server "$url" --data-dir "$work/$device" --no-log-file "$@" 2>>"$work/client.err" | tail -n1
}
line_re='^signed_in mode=(guest|facebook|google) player=[0-9A-F]{16} nickname=[^ ].* newly_created=[01]$'

first=$(login phone --login guest)
[[ "$first" =~ $line_re ]] || fail "guest: $first"
[[ "$first" == *"mode=guest"*"newly_created=1" ]] || fail "a new guest: $first"
again=$(login phone --login guest)
[ "${again%newly_created=*}" = "${first%newly_created=*}" ] && [[ "$again" == *newly_created=0 ]] || fail "the stored guest: $again"

fb=$(login tablet --login facebook --idp-user "Ana Souza")
[[ "$fb" == "signed_in mode=facebook player="*" nickname=Ana Souza newly_created=1" ]] || fail "facebook: $fb"
# Later starts sign in by themselves: nobody answers the provider.
[[ "$(login tablet --login facebook)" == *"nickname=Ana Souza newly_created=0" ]] || fail "express facebook"
gp=$(login laptop --login google --idp-user Bia)
[[ "$gp" == "signed_in mode=google player="*" nickname=Bia newly_created=1" ]] || fail "google: $gp"

# Without an answer to the provider a new device cannot sign in with Facebook.
set +e
out=$(login desk --login facebook); status=$?
set -e
[ "$status" -eq 1 ] && [ "$out" = "sign_in_failed error=No one can answer the identity provider here" ] ||
  fail "no answer to the provider: $status $out"
echo ok
