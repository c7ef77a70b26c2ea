#!/usr/bin/env bash
# Render figures on one core: the software renderer's frame times, then the
# windowed client's start-up to its first drawn frame and its resident memory
# with every picture of the art gallery drawn. Without a display the window
# opens on SDL's dummy video driver (software renderer in the window).
# Usage: bench/render/run-bench.sh [build dir]
set -euo pipefail
build="${1:-build/release}"
core="${BENCH_CORE:-3}"
taskset -c "$core" "$build/bench/render/bench_render"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-$([ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && echo "" || echo dummy)}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
taskset -c "$core" /usr/bin/time -v "$build/apps/truco/truco" --screen ArtGallery --frames 3 2>"$out" >/dev/null || true
grep -E "first frame after" "$out" | sed 's/^/window: /'
awk -F: '/Maximum resident set size/ {printf "window: peak resident memory %.1f MB\n", $2 / 1024}' "$out"
