#!/bin/sh
# raywalk's one entry point.
#   ./run.sh        install what is missing, build, and walk (the data set in build/data)
#   ./run.sh web    install what is missing, build the page (build-web/raywalk.html)
#                   and serve it on 127.0.0.1 (RAYWALK_WEB_PORT, default 8035)
#   ./run.sh test   install what is missing, build, and run the whole test suite:
#                   ordinary build, the page in Chromium, sanitizer build, then
#                   the fuzz targets
set -eu
cd "$(dirname "$0")"

# What each command needs, each set on top of the one before: building and
# playing; the page (its compiler and Node for its npm packages and server);
# every test (the tests' libraries, the sanitizers' and fuzzers' compiler,
# the window's X server and tools, the package's checks, the page's browser).
BUILD_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev libcli11-dev \
libzip-dev nlohmann-json3-dev"
WEB_PACKAGES="$BUILD_PACKAGES emscripten nodejs"
TEST_PACKAGES="$WEB_PACKAGES libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev \
libx11-dev xvfb xauth xdotool imagemagick dpkg-dev desktop-file-utils groff-base lintian chromium"

# install_missing PACKAGE...: installs those of the Debian packages not installed yet.
install_missing() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
            || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}

# npm comes with some builds of nodejs and is a package of its own in others.
install_npm() {
    command -v npm >/dev/null 2>&1 && return 0
    install_missing npm
}

# The npm packages the page bundles (and its tests, and the native suite's
# reading of PNGs as the page reads them, use) from web/package-lock.json,
# mended as they are installed (web/patches/).
web_packages() {
    install_npm
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
}

# The page, after the native build whose data set it embeds and the npm packages.
build_web() {
    cmake --preset web >/dev/null
    cmake --build --preset web
}

build() {
    dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-play}" in
play)
    install_missing $BUILD_PACKAGES
    build build
    exec build/raywalk --data build/data
    ;;
web)
    install_missing $WEB_PACKAGES
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAYWALK_WERROR=ON
    web_packages
    build_web
    exec node web/serve.mjs "${RAYWALK_WEB_PORT:-8035}"
    ;;
test)
    install_missing $TEST_PACKAGES
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAYWALK_WERROR=ON
    # The suite reads PNGs with the page's codecs too (tests/png_samples_test.cpp).
    web_packages
    # The page's own rules in plain Node, before anything is built for the page.
    (cd web && npm run --silent test:unit)
    (cd build && ctest -j"$jobs" --output-on-failure --timeout 600)
    # The .deb (cpack), with what it holds and the packages it depends on, and
    # lintian's view of it: no error (its warnings are shown).
    (cd build && rm -f raywalk_*.deb && cpack -G DEB >/dev/null &&
        dpkg-deb --field raywalk_*.deb Package Version Architecture Depends &&
        dpkg-deb --contents raywalk_*.deb | grep ' ./usr/share/raywalk/tables.dat$' >/dev/null &&
        lintian --fail-on error raywalk_*.deb)
    # The page in Chromium: scripted and typed walks against raywalk-replay.
    build_web
    (cd web && npm test)
    # The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
    cmake --preset asan >/dev/null
    cmake --build --preset asan
    (cd build-asan && ctest -j"$jobs" --output-on-failure --timeout 1200)
    # Every fuzz target for a bounded time (RAYWALK_FUZZ_SECONDS each, default 60).
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    fuzz/run_fuzzers.sh build-fuzz "${RAYWALK_FUZZ_SECONDS:-60}"
    ;;
*)
    echo "usage: ./run.sh [play|web|test]" >&2
    exit 2
    ;;
esac
