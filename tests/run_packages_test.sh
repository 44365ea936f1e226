#!/bin/sh
# run_packages_test.sh SOURCE_DIR
# What ./run.sh installs for each of its commands, on a machine where nothing
# is installed: a copy of run.sh with dpkg-query, id, apt-get and cmake
# stood in for (apt-get notes what it is asked for; cmake notes what it is
# asked for too, configures, and stops the run at the first build).
# Playing installs what building and playing need, the page adds its own
# toolchain, and only the tests bring the test toolchain.
set -eu
source_dir=$1

work=$(mktemp -d "${TMPDIR:-/tmp}/raywalk-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/tree"
cp "$source_dir/run.sh" "$work/tree/run.sh"

fail() {
    echo "run_packages_test: $*" >&2
    exit 1
}

stand_in() {
    printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
stand_in dpkg-query 'exit 1'
stand_in id 'echo 0'
stand_in apt-get '[ "$1" = install ] && echo "$@" >>"$RAYWALK_TEST_APT_LOG"; exit 0'
stand_in cmake 'echo "$@" >>"$RAYWALK_TEST_CMAKE_LOG"; [ "$1" = -S ] && exit 0; exit 3'

# installed COMMAND: the packages ./run.sh COMMAND asks apt-get for, one a line.
installed() {
    log="$work/apt-$1"
    : >"$log"
    : >"$work/cmake-$1"
    if RAYWALK_TEST_APT_LOG=$log RAYWALK_TEST_CMAKE_LOG="$work/cmake-$1" PATH="$work/bin:$PATH" sh "$work/tree/run.sh" "$1" \
        >"$work/out" 2>&1; then
        fail "./run.sh $1 went on past its build: $(cat "$work/out")"
    fi
    tr ' ' '\n' <"$log" | grep -v '^-' | grep -v '^install$' | grep -v '^$' | sort -u
}

# check COMMAND "WANTED" "UNWANTED"
check() {
    packages=$(installed "$1")
    for p in $2; do
        echo "$packages" | grep -qx "$p" || fail "./run.sh $1 does not install $p"
    done
    for p in $3; do
        ! echo "$packages" | grep -qx "$p" || fail "./run.sh $1 installs $p"
    done
}

build="cmake ninja-build g++ libsdl2-dev libpng-dev libgif-dev libcli11-dev"
web="emscripten nodejs"
tests="chromium clang libgtest-dev libbenchmark-dev xvfb xdotool lintian"
check play "$build" "$web $tests"
check web "$build $web" "$tests"
check test "$build $web $tests" ""
# The page builds of the native tree only what it embeds (web/CMakeLists.txt's
# web-data): ./run.sh web configures the native build and builds none of it.
grep -q '^-S \. -B build ' "$work/cmake-web" || fail "./run.sh web does not configure build/"
! grep -q '^--build build' "$work/cmake-web" ||
    fail "./run.sh web builds the whole native tree: $(cat "$work/cmake-web")"
echo "run_packages_test: play, web and test install what they need"
