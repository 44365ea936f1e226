#!/bin/sh
# window_test.sh RAYWALK DATA_DIR: the real window under Xvfb.
#
# Run 1: keys sent with xdotool reach the main loop (F12 screenshots taken
# before and after keypad + and Left differ, and never overwrite a file),
# Alt+Enter leaves it running, releasing Esc quits with status 0 and a report
# that counts the frames. Run 2: closing the window (WM_DELETE_WINDOW, as a
# window manager's close button sends it) quits the same way.
set -u

if [ $# -ne 2 ]; then
    echo "usage: window_test.sh RAYWALK DATA_DIR" >&2
    exit 2
fi
raywalk=$(realpath "$1")
data=$(realpath "$2")

if [ -z "${WINDOW_TEST_IN_XVFB:-}" ]; then
    WINDOW_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$raywalk" "$data"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/raywalk-window-XXXXXX")
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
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

# xdotool's windowclose destroys the window; a close button sends this instead.
cat >"$tmp/close-window.c" <<'EOF'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL || argc != 2) return 1;
    Window window = (Window)strtoul(argv[1], NULL, 0);
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
EOF
cc -o "$tmp/close-window" "$tmp/close-window.c" -lX11 2>"$tmp/cc.err" ||
    { cat "$tmp/cc.err" >&2; fail "cannot build the close-window helper (needs cc and libx11-dev)"; }

mkdir "$tmp/run"
cp "$data"/* "$tmp/run/" || fail "cannot copy the data set from $data"
cd "$tmp/run" || fail "cannot enter $tmp/run"

# Starts raywalk, waits for its window and for the end of the title picture
# (keys before that go to the system, not to the program).
start() {
    "$raywalk" >"$tmp/out" 2>"$tmp/err" &
    pid=$!
    window=$(timeout 20 xdotool search --sync --name '^raywalk$' 2>/dev/null | head -n 1)
    [ -n "$window" ] || fail "no raywalk window appeared"
    sleep 3
    kill -0 "$pid" 2>/dev/null || fail "raywalk ended during start-up"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

# Waits up to 10 s for raywalk to end; checks status 0 and the closing report.
finish() {
    what=$1
    i=0
    while kill -0 "$pid" 2>/dev/null; do
        i=$((i + 1))
        [ $i -le 100 ] || fail "$what: raywalk did not quit"
        sleep 0.1
    done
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
    echo "$what: status 0, $frames frames"
}

hold() { # KEY SECONDS: long enough for the loop to see the make code
    xdotool keydown "$1" && sleep "$2" && xdotool keyup "$1"
}

shot() { # NAME: F12, and wait for the file
    xdotool key F12
    i=0
    while [ ! -s "$1" ]; do
        i=$((i + 1))
        [ $i -le 30 ] || fail "F12 wrote no $1"
        sleep 0.1
    done
    sleep 0.2
}

# ---- run 1: keys, screenshots, Esc
echo keep >raywalk-0001.png
start
shot raywalk-0002.png
hold KP_Add 0.4
shot raywalk-0003.png
hold Left 0.5
shot raywalk-0004.png
[ "$(cat raywalk-0001.png)" = keep ] || fail "F12 wrote over raywalk-0001.png"
cmp -s raywalk-0002.png raywalk-0003.png && fail "keypad + changed nothing on the screen"
cmp -s raywalk-0003.png raywalk-0004.png && fail "Left changed nothing on the screen"
xdotool key alt+Return
sleep 0.5
xdotool key alt+Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "raywalk ended after Alt+Enter"
xdotool windowfocus --sync "$window" || fail "cannot focus the window after Alt+Enter"
hold Escape 0.2
finish "Esc released"

# ---- run 2: the window's close
start
"$tmp/close-window" "$window" || fail "cannot send WM_DELETE_WINDOW"
finish "window closed"
