#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time.
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH]     (default 60 s each)
# Seeds come from the build's data set (made here, at run time) and from
# tests/regressions/TARGET/. Any crash, leak, timeout, out-of-memory or
# sanitizer report fails the run; its input is kept in
# BUILD_DIR/fuzz-artifacts/TARGET/ (copy it to tests/regressions/TARGET/ once
# the fault is mended). Targets run side by side, as many as there are cores.
set -eu

build=$(cd "${1:?usage: fuzz/run_fuzzers.sh BUILD_DIR [SECONDS_EACH]}" && pwd)
seconds=${2:-60}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
data="$build/data"
seeds="$build/corpus-seeds"
jobs=$(nproc 2>/dev/null || echo 2)

[ -f "$data/tables.dat" ] || { echo "no data set in $data: build the fuzz preset first" >&2; exit 1; }

# ---------------------------------------------------------------- seeds
rm -rf "$seeds"
mkdir -p "$seeds/pcx_fuzzer" "$seeds/tables_fuzzer" "$seeds/map_fuzzer" "$seeds/bitmaps_fuzzer" \
    "$seeds/png_fuzzer" "$seeds/keyscript_fuzzer" "$seeds/bundle_fuzzer"
printf '\357\273\277# a walk\r\n0 48\n20 c8 4b # turn\n50 0xCB\n60 01 81\n' \
    >"$seeds/keyscript_fuzzer/walk.keys"
printf '# raywalk 1.1.0 key script, recorded today\n# data set SHA-256: %s\n0 48\n9 01 81\n# end: 10 frames shown, the last one'"'"'s SHA-256 %s\n' \
    "$(printf '%064d' 0)" "$(printf '%064d' 1)" >"$seeds/keyscript_fuzzer/recording.keys"
for picture in "$data"/*.pcx; do
    cp "$picture" "$seeds/pcx_fuzzer/"
done
first=$(ls "$data"/*.pcx | head -n 1)
head -c 127 "$first" >"$seeds/pcx_fuzzer/short-header"
head -c 300 "$first" >"$seeds/pcx_fuzzer/short-pixels"
cp "$data/tables.dat" "$seeds/tables_fuzzer/"
cp "$data/world.map" "$seeds/map_fuzzer/"
cp "$data/bitmaps.def" "$seeds/bitmaps_fuzzer/"
palette=$(awk '{ for (i = 1; i <= NF; i++) { print $i; exit } }' "$data/bitmaps.def")
{ cat "$data/bitmaps.def"; printf '\000'; cat "$data/$palette.pal"; } \
    >"$seeds/bitmaps_fuzzer/with-palette"
# The PNG reader's seeds: the data set's pictures as PNG, each after the byte
# that asks for its size (0 a wall texture, 1 the title).
"$build/raywalk-assets" --export "$data" "$seeds/png-export"
title=$(awk '{ for (i = 1; i <= NF; i++) { if (++n == 2) { print $i; exit } } }' "$data/bitmaps.def")
for picture in "$seeds/png-export"/*.png; do
    size=0
    [ "$(basename "$picture" .png)" = "$title" ] && size=1
    { printf "\\00$size"; cat "$picture"; } >"$seeds/png_fuzzer/$(basename "$picture")"
done
rm -rf "$seeds/png-export"
# The bundle reader's seeds: the data set as a world, and one with pictures
# of its own (three of the data set's textures in other places).
"$build/raywalk-assets" --bundle "$data" "$seeds/bundle_fuzzer/default.raywalk"
"$build/raywalk-assets" --export "$data" "$seeds/own-pictures"
"$build/raywalk-assets" "$seeds/own-set" --texture "1=$seeds/own-pictures/gold.png" \
    --texture "16=$seeds/own-pictures/brick.png" >/dev/null
"$build/raywalk-assets" --bundle "$seeds/own-set" "$seeds/bundle_fuzzer/own.raywalk" \
    --author fuzz
rm -rf "$seeds/own-pictures" "$seeds/own-set"

# ---------------------------------------------------------------- runs
run_one() {
    target=$1
    corpus="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target"
    log="$build/fuzz-logs/$target.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    set -- "$corpus" "$seeds/$target"
    [ -d "$source_dir/tests/regressions/$target" ] && set -- "$@" "$source_dir/tests/regressions/$target"
    if "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" >"$log" 2>&1; then
        echo "fuzz $target: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" \
            | grep -o '[0-9]*$' || echo '?') inputs in ${seconds} s)"
        return 0
    fi
    echo "fuzz $target: FAILED (log: $log)" >&2
    grep -v "^ *#[0-9]" "$log" | tail -n 30 >&2
    for artifact in "$artifacts"/*; do
        [ -f "$artifact" ] || continue
        echo "--- reproducing $artifact" >&2
        "$build/$target" "$artifact" 2>&1 | grep -v "^INFO" | head -n 40 >&2 || true
    done
    return 1
}

targets=$(cd "$build" && ls *_fuzzer 2>/dev/null || true)
[ -n "$targets" ] || { echo "no fuzz targets in $build" >&2; exit 1; }
status=0
running=0
pids=""
for target in $targets; do
    run_one "$target" &
    pids="$pids $!"
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        for pid in $pids; do
            wait "$pid" || status=1
        done
        pids=""
        running=0
    fi
done
for pid in $pids; do
    wait "$pid" || status=1
done
exit $status
