#!/usr/bin/env bash
# Render figures, each the median of BENCH_RUNS runs (default 5):
#  - the software renderer's frame times at 1920x1080 on one core (a busy
#    match-like table; the drawn match screen playing whole matches);
#  - the menu's and the leaderboard's frames, as drawn and drawn whole;
#  - the match screen's loading as a window does it, its longest frame;
#  - the windowed client's start-up to its first drawn frame (its first
#    screen, and the art gallery with every picture drawn) and its peak
#    resident memory, on one core and on all of them.
# Without a display the window opens on SDL's dummy video driver (software
# renderer in the window). Usage: bench/render/run-bench.sh [build dir]
set -euo pipefail
build="${1:-build/release}"
core="${BENCH_CORE:-3}"
runs="${BENCH_RUNS:-5}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-$([ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && echo "" || echo dummy)}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
data="$(mktemp -d)"
out="$(mktemp)"
trap 'rm -rf "$data" "$out"' EXIT
export TRUCO_DATA_DIR="$data"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", v[int((NR + 1) / 2)] }'; }

for _ in $(seq "$runs"); do taskset -c "$core" "$build/bench/render/bench_render"; done >"$out"
while IFS= read -r label; do
  m=$(grep -F "$label:" "$out" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' | median)
  p=$(grep -F "$label:" "$out" | sed -n 's/.*p99 \([0-9.]*\) ms.*/\1/p' | median)
  echo "$label: median $m ms, p99 $p ms"
done < <(sed -n 's/^\(busy table[^:]*\|still table[^:]*\): median.*/\1/p' "$out" | sort -u)

: >"$out"
for _ in $(seq "$runs"); do taskset -c "$core" "$build/bench/render/bench_menu_frames" 2>/dev/null; done >"$out"
for label in "GameMenu as drawn" "GameMenu drawn whole" "Leaderboard as drawn" "Leaderboard drawn whole"; do
  m=$(grep -F "$label:" "$out" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' | median)
  p=$(grep -F "$label:" "$out" | sed -n 's/.*p99 \([0-9.]*\) ms.*/\1/p' | median)
  w=$(grep -F "$label:" "$out" | sed -n 's/.*worst \([0-9.]*\) ms.*/\1/p' | median)
  echo "$label, 600 frames, software 1920x1080: median $m ms, p99 $p ms, worst $w ms"
done

: >"$out"
for _ in $(seq "$runs"); do
  TRUCO_BENCH_LOADING=1 taskset -c "$core" "$build/bench/render/bench_match_screen" 3 2>/dev/null
done >"$out"
for screen in GameMenu GameScene; do
  w=$(sed -n "s/^loading $screen .*max_ms=\([0-9.]*\).*/\1/p" "$out" | median)
  t=$(sed -n "s/^loading $screen .*seconds=\([0-9.]*\).*/\1/p" "$out" | median)
  echo "$screen loaded as a window loads it (art on helper threads): $t s, worst frame $w ms"
done

for players in 1 2 3; do
  : >"$out"
  for _ in $(seq "$runs"); do taskset -c "$core" "$build/bench/render/bench_match_screen" "$players" 2>/dev/null; done >"$out"
  m=$(sed -n 's/^frame .*median_ms=\([0-9.]*\).*/\1/p' "$out" | median)
  p=$(sed -n 's/^frame .*p99_ms=\([0-9.]*\).*/\1/p' "$out" | median)
  w=$(sed -n 's/^frame .*max_ms=\([0-9.]*\).*/\1/p' "$out" | median)
  o=$(sed -n 's/^over_8ms frames=\([0-9]*\).*/\1/p' "$out" | median)
  c=$(sed -n 's/^covered .*max_ms=\([0-9.]*\).*/\1/p' "$out" | median)
  echo "match screen ${players}x${players}, 6000 frames, software 1920x1080: frame median $m ms, p99 $p ms," \
    "worst $w ms, frames over 8 ms $o; under the loading picture, worst $c ms"
done

window() {  # label, pin (a core list or "all"), client arguments...
  local label="$1" pin="$2"
  shift 2
  local starts=() peaks=()
  for _ in $(seq "$runs"); do
    if [ "$pin" = all ]; then
      /usr/bin/time -v "$build/apps/truco/truco" --no-log-file --frames 3 "$@" 2>"$out" >/dev/null || true
    else
      taskset -c "$pin" /usr/bin/time -v "$build/apps/truco/truco" --no-log-file --frames 3 "$@" 2>"$out" >/dev/null || true
    fi
    starts+=("$(sed -n 's/^first frame after \([0-9.]*\) ms/\1/p' "$out")")
    peaks+=("$(awk -F: '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$out")")
  done
  echo "window, $label: first frame after $(printf '%s\n' "${starts[@]}" | median) ms," \
    "peak resident memory $(printf '%s\n' "${peaks[@]}" | median) MB"
}
window "first screen, one core" "$core"
window "first screen, all cores" all
window "art gallery (all art drawn), one core" "$core" --screen ArtGallery
window "art gallery (all art drawn), all cores" all --screen ArtGallery
