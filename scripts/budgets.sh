#!/usr/bin/env bash
# Measures the frame budget figures of a build and prints them as a table:
#   idle CPU   CPU seconds per second of a 540x960 window left alone (seconds 5 to 25)
#   window     peak resident memory (VmHWM) of that window, and what it holds at the end (VmRSS);
#              also what it holds at 15 s and at 21 s: a new game's first payment (coins flying
#              over the tutorial's panel) comes between the two and adds 4 to 5 MB
#   empty GL   peak resident memory of an empty SDL window with a GL ES 3.0 context
#   floor      the same window drawing one flat triangle, with an OpenAL context open: what
#              any game that draws and plays sound pays on this driver before its own content
#   headless   peak resident memory of a 600 game-second autoplay run
#   start      process start to the first presented frame, median of 5
# Usage: scripts/budgets.sh [BUILD_DIR] [-- extra game options, e.g. --quality high]
# Runs with no display (SDL's offscreen driver, Mesa llvmpipe) unless SDL_VIDEODRIVER is set.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build="$1"; shift; fi
[ "${1:-}" = "--" ] && shift
extra=("$@")
game="${ROADSIDE:-$build/roadside}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
tick="$(getconf CLK_TCK)"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hwm_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# The idle window: a new game, nobody touching it.
"$game" --store "$tmp/idle.db" "${extra[@]}" >"$tmp/idle.log" 2>&1 &
pid=$!
sleep 5
t1="$(cpu_ticks "$pid")"
sleep 10
at15_kb="$(rss_kb "$pid")"
sleep 6
at21_kb="$(rss_kb "$pid")"
sleep 4
t2="$(cpu_ticks "$pid")"
window_kb="$(hwm_kb "$pid")"
window_now_kb="$(rss_kb "$pid")"
kill -TERM "$pid"
wait "$pid" || true
idle_cpu="$(awk -v a="$t1" -v b="$t2" -v hz="$tick" 'BEGIN {printf "%.2f", (b - a) / hz / 20}')"

empty_kb="$("$build/roadside_gl_probe")"
floor_kb="$("$build/roadside_gl_probe" --triangle --audio)"

headless_kb="$(/usr/bin/time -f %M "$game" --headless --autoplay --game-seconds 600 --store "$tmp/headless.db" \
  2>&1 >/dev/null | tail -1)"

starts=()
for i in 1 2 3 4 5; do
  rm -f "$tmp/start.db"*
  line="$(ROADSIDE_T0_NS="$(date +%s%N)" ROADSIDE_EXIT_AFTER_SWAP=1 LD_PRELOAD="$build/libroadside_first_swap.so" \
    "$game" --store "$tmp/start.db" "${extra[@]}" 2>&1 | grep first-swap-ms || true)"
  starts+=("${line#first-swap-ms }")
done
start_ms="$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p)"

mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
printf '%-34s %10s %10s\n' "figure" "value" "budget"
printf '%-34s %10s %10s\n' "idle window CPU (s per s)" "$idle_cpu" "-"
printf '%-34s %10s %10s\n' "window peak RSS (MB)" "$(mb "$window_kb")" "empty+30"
printf '%-34s %10s %10s\n' "window RSS after 25 s (MB)" "$(mb "$window_now_kb")" "-"
printf '%-34s %10s %10s\n' "window RSS at 15 s / 21 s (MB)" "$(mb "$at15_kb") / $(mb "$at21_kb")" "-"
printf '%-34s %10s %10s\n' "empty GL ES window peak RSS (MB)" "$(mb "$empty_kb")" "-"
printf '%-34s %10s %10s\n' "window above empty (MB)" "$(mb $((window_kb - empty_kb)))" "30"
printf '%-34s %10s %10s\n' "triangle + sound floor RSS (MB)" "$(mb "$floor_kb")" "-"
printf '%-34s %10s %10s\n' "window above that floor (MB)" "$(mb $((window_kb - floor_kb)))" "-"
printf '%-34s %10s %10s\n' "headless peak RSS (MB)" "$(mb "$headless_kb")" "30"
printf '%-34s %10s %10s\n' "start to first frame (ms, median)" "$start_ms" "300"
