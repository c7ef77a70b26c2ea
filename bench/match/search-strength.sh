#!/bin/bash
# Win rate of the search bot against the rule bots, per variant: the rule bots
# on both sides (the baseline of team 1), search for team 1 in 1x1 and 2x2, and
# search as the partners of the rule-bot local player. Team 1's win rate and
# its 95% interval are on each last line. Usage: search-strength.sh TRUCO_SIM [MATCHES] [JOBS]
set -eu
sim=${1:?usage: search-strength.sh TRUCO_SIM [MATCHES] [JOBS]}
matches=${2:-2000}
jobs=${3:-4}
for variant in 1 2 3; do
  for cfg in "1 --bot rules" "1 --bot search" "2 --bot rules" "2 --bot search" "2 --bot rules --partners search"; do
    set -- $cfg
    players=$1
    shift
    echo "variant=$variant players=$players $*"
    "$sim" --matches "$matches" --players "$players" --variant "$variant" --best-of 1 --seed 1 --jobs "$jobs" "$@" |
      tr ' ' '\n' | grep -E '^(matches|win_rate|win_rate_low|win_rate_high|search_ms_per_decision)=' | paste -sd' '
  done
done
