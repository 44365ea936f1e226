// gif_bench.cpp: what raywalk-replay --gif costs a frame at scale 1: a frame
// row into the GIF's rectangle (GifScaleRow, a row copy) against the
// per-pixel memset it replaced (the same bytes), and a whole frame added to
// an animation written to /dev/null (every pixel changed, so every row goes
// through), in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/gif_writer.h"
#include "platform/platform.h"

namespace {

// The rows of a whole frame as the writer copied them before: a memset per pixel.
void RowsPerPixel(benchmark::State& state) {
    std::vector<uint8_t> to(kScreenBytes);
    for (auto _ : state) {
        uint8_t* at = to.data();
        for (uint32_t y = 0; y < kScreenHeight; ++y) {
            for (uint32_t x = 0; x < kScreenWidth; ++x) {
                std::memset(at, vgaFrame[y * kScreenWidth + x], 1);
                ++at;
            }
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The same rows as the writer copies them now.
void RowsCopied(benchmark::State& state) {
    std::vector<uint8_t> to(kScreenBytes);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kScreenHeight; ++y) {
            GifScaleRow(&vgaFrame[y * kScreenWidth], kScreenWidth, 1, &to[y * kScreenWidth]);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(to.data(), vgaFrame, kScreenBytes) != 0) {
        state.SkipWithError("the rows are not the frame's");
    }
}

// A frame of the animation, every pixel changed from the frame before.
void AddFrame(benchmark::State& state) {
    std::FILE* out = std::fopen("/dev/null", "wb");
    std::string error;
    if (out == nullptr || !GifBegin(out, 1, &error)) {
        state.SkipWithError("cannot begin the GIF");
        return;
    }
    uint8_t shift = 0;
    for (auto _ : state) {
        ++shift;
        for (uint32_t i = 0; i < kScreenBytes; ++i) {
            vgaFrame[i] = static_cast<uint8_t>((i / 7 + shift) & 15);
        }
        if (!GifAddFrame(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    GifEnd(&error);
    std::fclose(out);
}

const bool filled = [] {
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        vgaFrame[i] = static_cast<uint8_t>(i * 37u);
    }
    return true;
}();

} // namespace

BENCHMARK(RowsPerPixel)->Name("GifRows/memset_per_pixel")->Unit(benchmark::kMicrosecond);
BENCHMARK(RowsCopied)->Name("GifRows/row_copy")->Unit(benchmark::kMicrosecond);
BENCHMARK(AddFrame)->Name("GifFrame/whole_frame_changed")->Unit(benchmark::kMicrosecond);
