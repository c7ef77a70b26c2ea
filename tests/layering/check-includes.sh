#!/usr/bin/env bash
# Fails when an include runs against the layering: platform/ never includes
# game/; nothing below game/screens includes it; the match never includes the
# art drawn over it, nor the shared layers (audio, economy, state, util) the
# match beyond its pure rules; the rules include nothing of the engine.
set -u
root="${1:?usage: check-includes.sh SOURCE_DIR}"
cd "$root" || exit 2
status=0

# forbid DIR PATTERN WHY: no source under DIR includes a path matching PATTERN.
forbid() {
  local dir=$1 pattern=$2 why=$3
  [ -d "$dir" ] || return 0
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^#include \"($pattern)" "$dir" || true)
  if [ -n "$hits" ]; then
    echo "$why:"
    echo "$hits"
    status=1
  fi
}

forbid platform 'game/|apps/' "platform/ includes game code"
for dir in game/*/; do
  dir=${dir%/}
  [ "$dir" = game/screens ] && continue
  forbid "$dir" 'game/screens/' "$dir sits below the screens"
done
forbid game/match 'game/art/' "the match includes the art drawn over it"
for dir in game/audio game/economy game/state game/util; do
  forbid "$dir" 'game/match/[A-Z]|game/match/search/|game/art/' "$dir is shared below the match and the art"
done
forbid game/match/rules 'platform/engine/|game/(screens|art|audio)/' "the rules include the engine or what is drawn"

[ $status -eq 0 ] && echo "layering ok"
exit $status
