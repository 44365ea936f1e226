// frames_hash_bench.cpp: what a recorded or judged walk pays a frame for the
// running hash of every frame (verdict.h: XXH3 over the palette indices and
// the DAC), against the SHA-256 of the last frame (its RGB), taken once a walk,
// in the same run.
#include <benchmark/benchmark.h>

#include "common/verdict.h"
#include "platform/platform.h"

namespace {

void AddFrame(benchmark::State& state) {
    StartFramesHash();
    for (auto _ : state) {
        ++vgaFrame[0];
        AddFrameToHash();
    }
}

void LastFrameSha256(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FrameSha256Hex());
    }
}

} // namespace

BENCHMARK(AddFrame)->Name("FramesHash/every_frame_xxh3")->Unit(benchmark::kMicrosecond);
BENCHMARK(LastFrameSha256)->Name("FramesHash/last_frame_sha256")->Unit(benchmark::kMicrosecond);
