#!/bin/sh
# install_test.sh BUILD_DIR "PROGRAMS" [DESKTOP_FILE_VALIDATE]
# Installs the build into a fresh prefix and uses it as a user would: every
# file in its place, each program run from an empty directory, the data set
# found from the executable, outputs written where the program was started.
set -eu
build=$1
programs=$2
validate=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/raywalk-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" # nothing of the person running the test is read or written
prefix="$work/prefix with space"
here="$work/here"
mkdir "$here"

fail() {
    echo "install_test: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in share/raywalk/tables.dat share/raywalk/bitmaps.def share/raywalk/world.map \
    share/doc/raywalk/README.md share/doc/raywalk/LICENSE share/doc/raywalk/docs/reference.md \
    share/doc/raywalk/copyright share/doc/raywalk/changelog.gz \
    share/icons/hicolor/48x48/apps/raywalk.png share/icons/hicolor/192x192/apps/raywalk.png; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for hidden in .stamp .world.map.sha256; do
    [ ! -e "$prefix/share/raywalk/$hidden" ] || fail "the build's $hidden is installed"
done

for program in $programs; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
    section=1
    [ "$program" = raywalk ] && section=6
    page="$prefix/share/man/man$section/$program.$section.gz"
    [ -f "$page" ] || fail "no manual page $program($section)"
    if command -v groff >/dev/null 2>&1; then
        warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$warnings" ] || fail "$program($section): $warnings"
    fi
    # --help and --version from anywhere, with the project's version.
    (cd "$here" && "$prefix/bin/$program" --help >/dev/null 2>&1) || fail "$program --help failed"
    version=$(cd "$here" && "$prefix/bin/$program" --version)
    case "$version" in
    "$program "[0-9]*.[0-9]*.[0-9]*) ;;
    *) fail "$program --version says '$version'" ;;
    esac
done

if [ -f "$prefix/share/applications/raywalk.desktop" ] && [ -n "$validate" ]; then
    "$validate" "$prefix/share/applications/raywalk.desktop" || fail "the desktop entry is invalid"
fi

# The replay tool from an empty directory: the installed data set, the outputs here.
cd "$here"
printf '0 48\n5 01 81\n' | "$prefix/bin/raywalk-replay" --trace trace --png png >out ||
    fail "raywalk-replay did not run from an empty directory: $(cat out)"
grep -q '^Frames: 5$' out || fail "raywalk-replay's report: $(cat out)"
[ "$(ls png | wc -l)" -eq 6 ] || fail "raywalk-replay wrote $(ls png | wc -l) PNGs, not 6"
[ "$(wc -l <trace)" -eq 5 ] || fail "raywalk-replay's trace has $(wc -l <trace) lines, not 5"
[ -z "$(ls "$prefix/share/raywalk" | grep -v -e '\.pcx$' -e '\.pal$' -e '\.dat$' -e '\.def$' \
    -e '\.map$' -e '^world\.txt$')" ] || fail "something was written into the data set"

# A data set made with the installed raywalk-assets (its default map the
# installed world.txt) is the installed one, and runs with --data.
"$prefix/bin/raywalk-assets" made >/dev/null
cmp made/world.map "$prefix/share/raywalk/world.map" || fail "raywalk-assets made another map"
printf '2 01 81\n' | "$prefix/bin/raywalk-replay" --data made >out || fail "--data made: $(cat out)"
grep -q '^Frames: 2$' out || fail "the made data set's report: $(cat out)"

# raywalk itself refuses what it cannot use before it opens a window.
case " $programs " in
*" raywalk "*)
    status=0
    "$prefix/bin/raywalk" --data nowhere 2>err || status=$?
    [ "$status" -eq 1 ] || fail "raywalk --data nowhere: status $status"
    grep -q "^raywalk: cannot use the data directory 'nowhere'" err || fail "$(cat err)"
    # From an empty directory it finds the installed data set and walks until
    # SIGTERM, which quits like Esc (the window on SDL's dummy driver).
    mkdir empty
    status=0
    (cd empty && SDL_VIDEODRIVER=dummy \
        timeout --preserve-status -s TERM 3 "$prefix/bin/raywalk" >../out 2>../err) || status=$?
    [ "$status" -eq 0 ] || fail "raywalk from an empty directory: status $status: $(cat err)"
    grep -q '^Frames: [1-9][0-9]*$' out || fail "raywalk's report: $(cat out)"
    [ -z "$(ls empty)" ] || fail "raywalk wrote $(ls empty)"
    ;;
esac
echo "install_test: the install under '$prefix' works"
