#!/bin/sh
# window_test.sh RAYWALK REPLAY X11_HELPER DATA_DIR: the real window under Xvfb.
#
# Every run records its session (--record) and every recording is replayed
# with raywalk-replay: the replay counts the frames the session counted, and
# each F12 screenshot of the session is one of the replay's frames.
#   1. Keys typed with xdotool: a hold of Up walks, a tap of Left (press and
#      release at once) turns once, a tap of = (main row) lightens the view
#      once with keypad +'s bytes and a tap of - darkens it again with keypad
#      -'s; F12 never writes over a file and names its file in the title;
#      Alt+Enter leaves it running; releasing Esc quits.
#   2. --play of that recording ends by itself with the same frame count.
#   3. Esc held while the focus goes to another window does not quit.
#   4. The window's close (WM_DELETE_WINDOW) quits, and its recording ends
#      with the quit. (Ctrl+C and SIGTERM: WindowProgram in program_test.cpp.)
#   5.-8. A settings file of the person's own; whole-number scaling; watching
#      a recording (End of a walk that ends with its quit pauses before it)
#      and taking it over.
#   9. With standard error no terminal, a start-up failure and the assertion
#      stop show a message box (found by its title with the X11 helper,
#      dismissed with Return) and keep their messages on standard error; a
#      screenshot that cannot be written says why in the title.
# Nothing waits a fixed time for something to happen: each step waits for
# what it needs (the loop taking keys, a screenshot written, the view changed).
set -u

if [ $# -ne 4 ]; then
    echo "usage: window_test.sh RAYWALK REPLAY X11_HELPER DATA_DIR" >&2
    exit 2
fi
raywalk=$(realpath "$1")
replay=$(realpath "$2")
helper=$(realpath "$3")
data=$(realpath "$4")

if [ -z "${WINDOW_TEST_IN_XVFB:-}" ]; then
    WINDOW_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1440x24" \
        "$0" "$raywalk" "$replay" "$helper" "$data"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/raywalk-window-XXXXXX")
export XDG_CONFIG_HOME="$tmp/config" # the window remembers its place there
settings="$XDG_CONFIG_HOME/raywalk/raywalk.conf"
pid=""
other=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$other" ] && kill "$other" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "window test FAILED: $*" >&2
    for f in "$tmp"/out "$tmp"/err; do
        [ -s "$f" ] && { echo "--- $(basename "$f"):" >&2; cat "$f" >&2; }
    done
    exit 1
}

# wait_for SECONDS WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds.
wait_for() {
    wait_limit=$(($1 * 20))
    wait_what=$2
    shift 2
    wait_n=0
    until "$@"; do
        wait_n=$((wait_n + 1))
        [ $wait_n -le $wait_limit ] || fail "$wait_what"
        sleep 0.05
    done
}

mkdir "$tmp/run"
cp "$data"/* "$tmp/run/" || fail "cannot copy the data set from $data"
cd "$tmp/run" || fail "cannot enter $tmp/run"

recorded() { # KEYS: the recording holds a key line (it is flushed every second)
    grep -q '^[0-9]' "$1"
}

# Taps Shift (no command) until the recording shows the loop took it: keys
# typed before, during the title picture, go to the system.
loop_takes_keys() {
    xdotool key shift
    tries=0
    while [ $tries -lt 12 ]; do
        recorded "$1" && return 0
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

# start KEYS [ARGS...]: starts raywalk recording into KEYS, waits for its
# window and for its loop.
start() {
    keys=$1
    shift
    "$raywalk" --record "$keys" "$@" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --name '^raywalk$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "no raywalk window appeared"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    wait_for 20 "the loop never took a key" loop_takes_keys "$keys"
}

running() { kill -0 "$pid" 2>/dev/null; }
ended() { ! running; }

# finish WHAT KEYS: waits for raywalk to end; checks status 0, the closing
# report, and that the replay of the recording counts the same frames and
# that raywalk-replay --verify finds it holds.
finish() {
    what=$1
    wait_for 10 "$what: raywalk did not quit" ended
    wait "$pid"
    status=$?
    pid=""
    [ $status -eq 0 ] || fail "$what: exit status $status, not 0"
    frames=$(sed -n 's/^Frames: \([0-9][0-9]*\)$/\1/p' "$tmp/out")
    [ -n "$frames" ] || fail "$what: no 'Frames: N' line in the report"
    [ "$frames" -gt 0 ] || fail "$what: the report counts no frames"
    grep -q '^Memory: [0-9]*k$' "$tmp/out" || fail "$what: no 'Memory: Nk' line in the report"
    grep -q '^Frame rate: *[0-9]*\.[0-9][0-9] f/s$' "$tmp/out" ||
        fail "$what: no 'Frame rate' line in the report"
    grep -v '^#' "$2" | tail -n 1 | grep -q ' 81$' ||
        fail "$what: the recording does not end with the quit"
    tail -n 1 "$2" | grep -q "^# end: $((frames + 1)) frames shown, the last one's SHA-256 " ||
        fail "$what: the recording does not close with the frames it showed"
    verdict=$("$replay" --data . --verify "$2" 2>/dev/null)
    [ "$verdict" = "verified: $((frames + 1)) frames, every one identical" ] ||
        fail "$what: raywalk-replay --verify of the recording says '$verdict'"
    rm -rf png
    "$replay" --data . --png png --trace trace "$2" >"$tmp/replay.out" 2>"$tmp/replay.err" ||
        fail "$what: raywalk-replay of the recording failed: $(cat "$tmp/replay.err")"
    replayed=$(sed -n 's/^Frames: \([0-9][0-9]*\)$/\1/p' "$tmp/replay.out")
    [ "$replayed" = "$frames" ] ||
        fail "$what: the replay of the recording counts $replayed frames, the session $frames"
    echo "$what: status 0, $frames frames, the same in the replay of its recording"
}

hold() { # KEY SECONDS: the key held down for a while
    xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"
}

shots=1 # raywalk-0001.png is taken by a file of the test's own
last_shot=""
shot() { # F12, and wait until the program says it wrote the file
    shots=$((shots + 1))
    last_shot=$(printf 'raywalk-%04d.png' $shots)
    xdotool key F12
    wait_for 10 "F12 wrote no $last_shot" grep -q "^raywalk: screenshot .*/$last_shot\$" "$tmp/err"
}

# changed_view KEY: after KEY, screenshots until one differs from the one before
changed_view() {
    before=$last_shot
    shot
    tries=0
    while cmp -s "$before" "$last_shot"; do
        tries=$((tries + 1))
        [ $tries -le 20 ] || fail "$1 changed nothing on the screen"
        shot
    done
}

passes_with() { # SCAN: passes of the replay's trace that dispatched SCAN
    awk -v scan="$1" '$2 == scan { n++ } END { print n + 0 }' trace
}

# ---- run 1: keys, screenshots, Esc; the replay of the recording
echo keep >raywalk-0001.png
start walk.keys
shot
[ "$(xdotool getwindowname "$window")" = "raywalk: screenshot $last_shot" ] ||
    fail "the title does not name the screenshot: $(xdotool getwindowname "$window")"
hold Up 0.5
changed_view Up
xdotool key Left
changed_view "a tap of Left"
xdotool key equal
changed_view "a tap of ="
xdotool key minus
changed_view "a tap of -"
hold d 0.1 # xdotool's own tap of a letter is now and then lost under load
changed_view "D held"
xdotool key alt+Return
xdotool key alt+Return
xdotool windowfocus --sync "$window" || fail "cannot focus the window after Alt+Enter"
shot # still running, and taking keys
hold Escape 0.2
finish "Esc released" walk.keys
[ "$(cat raywalk-0001.png)" = keep ] || fail "F12 wrote over raywalk-0001.png"
grep -v '^#' walk.keys | grep -qw 4e || fail "the recording of = holds no 4e (keypad + pressed)"
[ "$(passes_with 4b)" -eq 1 ] || fail "a tap of Left turned $(passes_with 4b) times, not once"
[ "$(passes_with 4d)" -ge 1 ] || fail "D held turned nothing"
[ "$(passes_with 4e)" -eq 1 ] || fail "a tap of = acted $(passes_with 4e) times, not once"
grep -v '^#' walk.keys | grep -qw 4a || fail "the recording of - holds no 4a (keypad - pressed)"
[ "$(passes_with 4a)" -eq 1 ] || fail "a tap of - acted $(passes_with 4a) times, not once"
[ "$(passes_with 48)" -gt 1 ] || fail "holding Up walked no steps"
i=2
while [ $i -le $shots ]; do
    name=$(printf 'raywalk-%04d.png' $i)
    found=""
    for frame in png/frame-*.png; do
        cmp -s "$name" "$frame" && { found=$frame; break; }
    done
    [ -n "$found" ] || fail "the screenshot $name is no frame of the replay"
    i=$((i + 1))
done
echo "the $((shots - 1)) screenshots are frames of the replay"
played=$frames
grep -qx 'window = 960x720' "$settings" ||
    fail "the window's size was not remembered: $(cat "$settings" 2>&1)"
grep -qx 'fullscreen = no' "$settings" || fail "fullscreen twice is not 'fullscreen = no'"

# ---- run 2: --play ends by itself with the same report
RAYWALK_FPS=0 "$raywalk" --play walk.keys >"$tmp/out" 2>"$tmp/err" &
pid=$!
wait_for 30 "--play did not end by itself" ended
wait "$pid" || fail "--play: exit status $?"
pid=""
frames=$(sed -n 's/^Frames: \([0-9][0-9]*\)$/\1/p' "$tmp/out")
[ "$frames" = "$played" ] || fail "--play counts ${frames:-no} frames, the session $played"
echo "--play: ended by itself after $frames frames"

# ---- run 3: Esc held while the focus goes elsewhere
start focus.keys
"$helper" other raywalk-test-other &
other=$!
elsewhere=$(timeout 20 xdotool search --sync --name '^raywalk-test-other$' 2>/dev/null | head -n 1)
[ -n "$elsewhere" ] || fail "the other window did not appear"
xdotool keydown Escape
xdotool windowfocus --sync "$elsewhere" || fail "cannot focus the other window"
xdotool keyup Escape
xdotool windowfocus --sync "$window" || fail "cannot focus raywalk again"
lines=$(grep -c '^[0-9]' focus.keys)
more_recorded() { [ "$(grep -c '^[0-9]' focus.keys)" -gt "$lines" ]; }
xdotool key shift
wait_for 10 "raywalk took no key after the focus came back" more_recorded
running || fail "Esc held while the focus went away quit raywalk"
kill "$other"
other=""
xdotool key Escape
finish "Esc held across a focus change, then tapped" focus.keys

# ---- run 4: the window's close
start close.keys
"$helper" close "$window" || fail "cannot send WM_DELETE_WINDOW"
finish "window closed" close.keys

# ---- run 5: a settings file of the person's own: Q quits, the window starts
# where it was left, and the person's lines stay as they were
printf '# my keys\nkey-quit = Q   \nwindow = 800x600\n' >"$settings"
start settings.keys
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
[ "$geometry" = 800x600 ] || fail "the window is $geometry, not the settings' 800x600"
xdotool key Escape
running || fail "Esc quit though the settings give quit to Q"
hold q 0.1
finish "Q released" settings.keys
[ "$(head -n 2 "$settings")" = "$(printf '# my keys\nkey-quit = Q   ')" ] ||
    fail "the person's lines changed: $(cat "$settings")"
grep -qx 'window = 800x600' "$settings" || fail "the size became $(grep '^window =' "$settings")"

# ---- run 6: whole-number scaling: in a window of 1700 x 1300 each frame pixel
# is a block of 5 x 6 screen pixels, the picture 1600 x 1200 in its middle,
# exactly what F12 writes at the 4:3 shape
rm -f "$settings"
start scaled.keys --integer-scale --window 1700x1300 --screenshot scaled
shot
size=$(identify -format '%wx%h' "$last_shot")
[ "$size" = 1600x1200 ] || fail "the scaled screenshot is $size, not 1600x1200"
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "1600x1200+$((X + 50))+$((Y + 50))" +repage seen.png ||
    fail "cannot read the screen back"
differ=$(compare -metric AE seen.png "$last_shot" null: 2>&1)
[ "$differ" = 0 ] || fail "the window's picture differs from the scaled frame in $differ pixels"
xdotool key Escape
finish "whole-number scaling" scaled.keys
[ ! -e "$settings" ] || fail "a window set on the command line was remembered"

# ---- run 7: watching a recording: opened paused at a frame, stepped forward
# and back, jumped, sent to the start; every frame shown (F12) is the replay's
# frame of that number
printf '0 48\n40 c8\n40 e0 4d\n60 e0 cd\n60 48\n120 c8\n' >watched.keys
rm -rf watched
"$replay" --data . --png watched watched.keys >/dev/null 2>&1 || fail "cannot replay watched.keys"
RAYWALK_FPS=35 "$raywalk" --play watched.keys --frame 50 >"$tmp/out" 2>"$tmp/err" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^raywalk: frame 50 ' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "--frame 50 did not open paused at frame 50"
xdotool windowfocus --sync "$window" || fail "cannot focus the watched window"
watched_is_in() { # DIR FRAME WHAT: the last screenshot is the replay's frame FRAME in DIR
    cmp -s "$last_shot" "$(printf '%s/frame-%05d.png' "$1" "$2")" ||
        fail "after $3 the window shows another frame than $2"
}
watched_is() { watched_is_in watched "$@"; }
shot && watched_is 50 "--frame 50"
xdotool key period && shot && watched_is 51 "'.'"
xdotool key comma comma && shot && watched_is 49 "',' twice"
xdotool key Next && shot && watched_is 84 "PgDn"
xdotool key Prior && shot && watched_is 49 "PgUp"
xdotool key Home && shot && watched_is 0 "Home"
xdotool key End && shot && watched_is 121 "End"
running || fail "the watched walk ended by itself while paused"
xdotool key Escape
wait_for 10 "Esc did not end the watched walk" ended
wait "$pid" || fail "the watched walk: exit status $?"
pid=""
echo "watching: --frame, '.', ',', PgDn, PgUp, Home and End show the replay's frames"

# ---- run 7a: past the first checkpoints (every 256 frames) going back goes
# from the nearest one: the frames shown are still the replay's
printf '0 4b\n200 cb 4e\n201 ce 4d\n400 cd 48\n410 c8 4b\n700 cd\n' >far.keys
rm -rf far
"$replay" --data . --png far far.keys >/dev/null 2>&1 || fail "cannot replay far.keys"
RAYWALK_FPS=35 "$raywalk" --play far.keys --frame 600 >"$tmp/out" 2>"$tmp/err" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^raywalk: frame 600 ' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "--frame 600 did not open paused at frame 600"
xdotool windowfocus --sync "$window" || fail "cannot focus the watched window"
shot && watched_is_in far 600 "--frame 600"
xdotool key comma && shot && watched_is_in far 599 "',' at 600"
xdotool key Prior && shot && watched_is_in far 564 "PgUp at 599"
xdotool key End comma && shot && watched_is_in far 700 "End, ','"
xdotool key Escape
wait_for 10 "Esc did not end the walk watched past its checkpoints" ended
wait "$pid" || fail "the walk watched past its checkpoints: exit status $?"
pid=""
echo "past the checkpoints: ',', PgUp and End show the replay's frames"

# ---- run 7b: End of a walk that ends with its quit (the session's own
# recording of run 1, and a script written by hand) pauses on the last frame
# before the quit is taken, the replay's last; playing on ends the walk as
# before, with its report (and the recording's verdict)
printf '0 48\n40 c8\n60 4d\n70 cd\n90 01 81\n' >quits.keys
for keys in walk.keys quits.keys; do
    rm -rf ended
    "$replay" --data . --png ended "$keys" >"$tmp/replay.out" 2>/dev/null ||
        fail "cannot replay $keys"
    last=$(sed -n 's/^Frames: \([0-9][0-9]*\)$/\1/p' "$tmp/replay.out")
    RAYWALK_FPS=35 "$raywalk" --play "$keys" --frame 0 >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --name '^raywalk: frame 0 ' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "$keys: --frame 0 did not open paused at frame 0"
    xdotool windowfocus --sync "$window" || fail "cannot focus the watched window"
    xdotool key End
    at_end() { xdotool getwindowname "$window" | grep -q "^raywalk: frame $last of $last, paused"; }
    wait_for 10 "$keys: End did not pause on frame $last" at_end
    shot && watched_is_in ended "$last" "End"
    running || fail "$keys: End ended the walk"
    xdotool key space
    wait_for 10 "$keys: playing on from the last frame did not end the walk" ended
    wait "$pid" || fail "$keys: exit status $?"
    pid=""
    [ "$(sed -n 's/^Frames: \([0-9][0-9]*\)$/\1/p' "$tmp/out")" = "$last" ] ||
        fail "$keys: played on from End, the walk counts other frames than its replay's $last"
    if [ "$keys" = walk.keys ]; then
        grep -q '^raywalk: verified: ' "$tmp/err" ||
            fail "the recording played on from End: $(cat "$tmp/err")"
    fi
done
echo "End pauses on the last frame before the quit, of a recording and of a script by hand"

# ---- run 7c: a long way unseen (--frame deep in a long recording) says how
# far it has got in the title, and Esc, SIGTERM and the window's close end it
printf '0 48\n100000000 c8\n' >long.keys
for stop in Escape TERM close; do
    RAYWALK_FPS=35 "$raywalk" --play long.keys --frame 99999999 >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --name '^raywalk: going to frame 99999999: at ' \
        2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "the way to frame 99999999 does not say how far it has got"
    at() { xdotool getwindowname "$window" | sed -n 's/^raywalk: going to frame 99999999: at \([0-9]*\) .*/\1/p'; }
    first=$(at)
    further() { [ "$(at)" -gt "$first" ]; }
    wait_for 10 "the title's frame on the way does not move" further
    case $stop in
    Escape) xdotool windowfocus --sync "$window" && xdotool key Escape ;;
    TERM) kill -TERM "$pid" ;;
    close) "$helper" close "$window" || fail "cannot send WM_DELETE_WINDOW" ;;
    esac
    wait_for 10 "$stop did not end the walk on its way to frame 99999999" ended
    wait "$pid" || fail "ended by $stop on the way: exit status $?"
    pid=""
    grep -q '^Frames: [0-9]' "$tmp/out" || fail "ended by $stop on the way: no report"
done
echo "on a long way unseen: the title says how far; Esc, SIGTERM and the close end it"

# ---- run 8: taken over: the walk goes on live from the frame shown, recorded
# as the played passes up to there and then the person's keys
"$raywalk" --play watched.keys --frame 50 --record took.keys >"$tmp/out" 2>"$tmp/err" &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^raywalk: frame 50 ' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "--frame 50 --record did not open paused at frame 50"
xdotool windowfocus --sync "$window" || fail "cannot focus the watched window"
hold t 0.1
live() { xdotool getwindowname "$window" | grep -q '^raywalk: live from frame 50'; }
wait_for 10 "T did not take the walk over" live
hold Left 0.3
xdotool key Escape
finish "taken over at frame 50" took.keys
[ "$(grep '^[0-9]' took.keys | head -n 2)" = "$(printf '0 48\n40 c8 e0 4d')" ] ||
    fail "the taken-over walk does not begin with the played one: $(cat took.keys)"
[ "$(passes_with 4b)" -gt 0 ] || fail "the person's Left after the take-over turned nothing"
# A script without a frame rate line plays (and the walk taken over goes on) at
# the default rate, as in the page.
grep -q '^# frame rate: 35 frames a second (RAYWALK_FPS)$' took.keys ||
    fail "the taken-over walk's frame rate: $(grep '^# frame rate' took.keys)"

# ---- run 9: failures a person without a terminal sees. Standard error is a
# file here, so a start-up failure and the assertion stop come in a message
# box too (found by its title, dismissed with Return), and the messages stay
# on standard error; a screenshot that cannot be written says why in the title.
# box TITLE WHAT STATUS [ARGS...]: raywalk with ARGS ends with STATUS once its
# message box titled TITLE is dismissed.
box() {
    title=$1
    what=$2
    want=$3
    shift 3
    "$raywalk" "$@" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    boxed=$("$helper" find "$title") || fail "$what: no message box '$title'"
    running || fail "$what: the program ended before its box was dismissed"
    xdotool key --window "$boxed" Return || fail "$what: cannot dismiss the box"
    wait "$pid"
    status=$?
    pid=""
    [ $status -eq "$want" ] || fail "$what: exit status $status, not $want"
}
mkdir "$tmp/broken"
cp "$data"/* "$tmp/broken/"
rm "$tmp/broken/world.map"
box "raywalk: cannot start" "a missing world.map" 1 --data "$tmp/broken"
# (A sanitized build may add its statistics after the message.)
[ "$(head -n 2 "$tmp/err")" = "$(printf "\nCouldn't open file 'world.map'!")" ] ||
    fail "a missing world.map: standard error says '$(cat "$tmp/err")'"
echo "a missing world.map: a message box, the message on standard error, status 1"
# The eight tables fit in 60000 bytes, ScreenBuffer's 64000 do not.
RAYWALK_HEAP=60000 box "raywalk: stopped" "no memory for ScreenBuffer" 3 --data "$tmp/run"
grep -q '^Assertion failed: ScreenBuffer != NULL' "$tmp/err" ||
    fail "no memory for ScreenBuffer: standard error says '$(cat "$tmp/err")'"
echo "no memory for ScreenBuffer: a message box, the assertion on standard error, status 3"

mkdir "$tmp/gone"
(cd "$tmp/gone" && exec "$raywalk" --data "$tmp/run" >"$tmp/out" 2>"$tmp/err") &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^raywalk$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no raywalk window appeared in the directory to be removed"
rmdir "$tmp/gone"
unwritable="raywalk: cannot write 'raywalk-0001.png': No such file or directory"
title_says() { [ "$(xdotool getwindowname "$window")" = "$unwritable" ]; }
try_shot() { xdotool key --window "$window" F12 && sleep 0.2 && title_says; }
wait_for 20 "a screenshot that cannot be written changes nothing in the title" try_shot
grep -qx "$unwritable" "$tmp/err" || fail "the unwritable screenshot is not on standard error"
xdotool key --window "$window" Escape
wait "$pid" || fail "the run whose screenshot could not be written: exit status $?"
pid=""
echo "a screenshot that cannot be written: the reason in the title and on standard error"
