#!/bin/sh
# window_cpu.sh: the processor time of the raywalk window against a bare SDL2
# program (raywalk-bare-sdl) that only uploads a 320 x 200 frame and presents
# it at the same pace in a window of the same size. Both run side by side on
# one Xvfb server; after a settling time, each one's user + system time (all
# its threads, from /proc/PID/stat) is taken over the same interval.
#
#   bench/window_cpu.sh [BUILD_DIR [SECONDS]]    (default: build, 30 seconds)
#
# RAYWALK_FPS applies to both (default 35).
set -eu

build=${1:-build}
seconds=${2:-30}
settle=5
fps=${RAYWALK_FPS:-35}
build=$(cd "$build" && pwd)
for program in "$build/raywalk" "$build/raywalk-bare-sdl"; do
    [ -x "$program" ] || { echo "window_cpu.sh: $program is not built" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "window_cpu.sh: Xvfb is not installed" >&2; exit 2; }

display=:$((90 + $$ % 100))
work=$(mktemp -d)
xvfb=""
game=""
bare=""
cleanup() {
    for pid in $game $bare $xvfb; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1

ticks() { # user + system clock ticks of a process and all its threads
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# A settings folder of its own: the window's place is not written into the caller's.
mkdir "$work/config"
(cd "$build/data" && DISPLAY=$display RAYWALK_FPS=$fps XDG_CONFIG_HOME="$work/config" \
    exec "$build/raywalk") \
    >"$work/raywalk.out" 2>&1 &
game=$!
DISPLAY=$display "$build/raywalk-bare-sdl" $((settle + seconds + 5)) "$fps" \
    >"$work/bare.out" 2>&1 &
bare=$!

sleep "$settle"
g0=$(ticks $game)
b0=$(ticks $bare)
x0=$(ticks $xvfb)
sleep "$seconds"
g1=$(ticks $game)
b1=$(ticks $bare)
x1=$(ticks $xvfb)

kill -TERM "$game"
wait "$game" || true
game=""
kill "$bare" 2>/dev/null || true
bare=""

hz=$(getconf CLK_TCK)
awk -v g=$((g1 - g0)) -v b=$((b1 - b0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" -v fps="$fps" '
BEGIN {
    printf "over %d s at %d f/s (processor time, share of one core):\n", s, fps
    printf "  raywalk           %6.2f s  %5.1f %%\n", g / hz, 100 * g / hz / s
    printf "  raywalk-bare-sdl  %6.2f s  %5.1f %%\n", b / hz, 100 * b / hz / s
    printf "  Xvfb              %6.2f s  %5.1f %%\n", x / hz, 100 * x / hz / s
    if (b > 0) printf "  raywalk / bare    %6.2f\n", g / b
}'
grep -h "renderer" "$work/bare.out" || true
grep -h "Frame" "$work/raywalk.out" || true
