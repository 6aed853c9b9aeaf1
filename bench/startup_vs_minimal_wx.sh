#!/usr/bin/env bash
# Times the desktop program's start-up against the smallest wxWidgets program, in the same run
# on the same virtual display: from starting the program to its main window ("Quillory") being
# mapped, against the same for a program that shows one empty frame (bench/helpers/minimal_frame.cpp).
#
#   bench/startup_vs_minimal_wx.sh BUILD_DIR
#
# BUILD_DIR is an optimised build (CMAKE_BUILD_TYPE=Release, no sanitizers) holding sorrelin
# and, built by CMake with the same flags and wxWidgets libraries, bench/minimal_frame and
# bench/window_timer (bench/helpers/), which starts a program, waits for the X server to
# report its window mapped, and ends it. One Xvfb serves
# the whole run; the two programs take turns, RUNS times each (default 15), after one untimed
# start each to warm the caches. Both run with HOME in a fresh temporary folder and no session
# bus, so nothing of the user's settings is read or written.
#
# Prints the median start-up time of each and the ratio ours / minimal (1 would be no cost
# over the toolkit's own start).
set -euo pipefail

if [[ $# -ne 1 || ! -x "$1/sorrelin" || ! -x "$1/bench/minimal_frame" ]]; then
    echo "usage: $0 BUILD_DIR   (a build holding sorrelin and bench/minimal_frame)" >&2
    exit 2
fi
sorrelin=$(realpath "$1/sorrelin")
minimal_frame=$(realpath "$1/bench/minimal_frame")
window_timer=$(realpath "$1/bench/window_timer")
runs=${RUNS:-15}
for tool in Xvfb xdpyinfo awk; do
    command -v "$tool" > /dev/null || { echo "$0: $tool is not installed (scripts/deps test)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2> /dev/null && wait "$xvfb_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and writes it to the given descriptor.
exec {display_fd}> "$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
# It may name the display a moment before it takes connections, so wait for both.
display=
for ((i = 0; i < 200; i++)); do
    [[ -z "$display" && -s "$work/display" ]] && display=:$(head -1 "$work/display")
    [[ -n "$display" ]] && xdpyinfo -display "$display" > /dev/null 2>&1 && break
    sleep 0.05
done
if ! xdpyinfo -display "$display" > /dev/null 2>&1; then
    echo "$0: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

mkdir "$work/home"
start_up() {  # TITLE PROGRAM: prints the seconds to its window
    if ! env -i PATH="$PATH" HOME="$work/home" DISPLAY="$display" LANG="${LANG:-C.UTF-8}" \
        "$window_timer" "$1" 30 "$2" 2> "$work/program.log"; then
        echo "$0: $2 showed no \"$1\" window:" >&2
        cat "$work/program.log" >&2
        exit 1
    fi
}

start_up Quillory "$sorrelin" > /dev/null
start_up "Minimal frame" "$minimal_frame" > /dev/null
for ((run = 1; run <= runs; run++)); do
    start_up Quillory "$sorrelin" >> "$work/ours.times"
    start_up "Minimal frame" "$minimal_frame" >> "$work/minimal.times"
done

median() {  # FILE
    sort -g "$1" |
        awk '{ t[NR] = $1 } END { print NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}
echo "display $display (Xvfb, no window manager); $runs starts each, alternating"
echo "cores: $(nproc) (nproc); load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v ours="$(median "$work/ours.times")" -v minimal="$(median "$work/minimal.times")" \
    -v ours_range="$(sort -g "$work/ours.times" | sed -n '1p;$p' | paste -sd-)" \
    -v minimal_range="$(sort -g "$work/minimal.times" | sed -n '1p;$p' | paste -sd-)" 'BEGIN {
    printf "sorrelin, to its \"Quillory\" window mapped:    %6.3f s median  (%s s)\n", \
        ours, ours_range
    printf "minimal wxWidgets frame, to its window mapped: %6.3f s median  (%s s)\n", \
        minimal, minimal_range
    printf "ratio ours/minimal %.2f  (target <= 1.5)\n", ours / minimal
}'
