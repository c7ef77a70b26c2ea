#!/usr/bin/env bash
# The Debian package: built by CPack from this build, unpacked into a
# throwaway root, and its programs run from another directory: the server
# answers /health with its installed seed, the game plays a match headless.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build="$1"
work=$(mktemp -d)
trap 'stop_server; rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/pkg/truco_*.deb)
info=$(dpkg-deb --info "$deb")  # whole, not piped into grep -q (pipefail would see SIGPIPE)
grep -q "Depends:.*libsdl2" <<<"$info" || fail "the package names no dependencies"
grep -q "postinst" <<<"$info" || fail "no postinst (the service's user)"
root="$work/root"
dpkg -x "$deb" "$root"
prefix=$(dirname "$(dirname "$(find "$root" -path '*/bin/truco-server')")")
[ -x "$prefix/bin/truco" ] && [ -x "$prefix/bin/truco-sim" ] || fail "programs missing under $prefix"
grep -q "^Exec=truco$" "$prefix/share/applications/truco.desktop" || fail "no .desktop entry"
[ -s "$prefix/share/icons/hicolor/scalable/apps/truco.svg" ] || fail "no icon"
unit="$prefix/lib/systemd/system/truco-server.service"
for line in "User=truco-server" "StateDirectory=truco-server" "LimitNOFILE=65536" "Restart=on-failure" \
            "ExecStart=${prefix#"$root"}/bin/truco-server"; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
grep -q "^u truco-server " "$prefix/lib/sysusers.d/truco-server.conf" || fail "no sysusers entry"

# From elsewhere, nothing of the source tree in reach of the working directory.
mkdir -p "$work/elsewhere" && cd "$work/elsewhere"
printf 'k3y-from-a-file\n' >"$work/operator-key" && chmod 600 "$work/operator-key"
start_server "$work/server.log" "$prefix/bin/truco-server" --port 0 --data-dir "$work/server-data" \
  --operator-key-file "$work/operator-key"
grep -q "seed=$prefix/share/truco/assets/backend/seed.json" "$work/server.log" \
  || fail "the server did not read its installed seed: $(grep seed= "$work/server.log")"
get() {  # path [header]: prints the status line and body
  exec 3<>"/dev/tcp/127.0.0.1/$server_port"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n%s\r\n' "$1" "${2:+$2$'\r\n'}" >&3
  cat <&3
  exec 3<&-
}
status() { get "$@" | head -1; }
[[ "$(status /health)" == *" 200 "* ]] || fail "/health: $(get /health)"
[[ "$(status /v1/stats)" == *" 403 "* ]] || fail "/v1/stats answered without the key"
[[ "$(status /v1/stats "Authorization: Bearer k3y-from-a-file")" == *" 200 "* ]] || fail "the key file was not read"
stop_server

out=$(TRUCO_DATA_DIR="$work/client" "$prefix/bin/truco" --headless --autoplay --seed 7 --no-log-file 2>"$work/client.err") \
  || { cat "$work/client.err" >&2; fail "the installed game did not play"; }
[[ "$(tail -n1 <<<"$out")" =~ ^result=(win|lose)\  ]] || fail "no result line: $out"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the programs wrote into the working directory"
echo ok
