// world_replay_test.cpp: the whole program, end to end: a walk with turns
// through the default map at every depth of darkness, every frame checked for
// what the frame caster and the renderer promise, whatever the view.
//
// The data set's tables, map and palette, with wall textures of the test's
// own: each drawn from the top eight indices of one ramp, none from the
// ceiling's or the floor's ramp, so that every pixel of a frame tells whether
// it is ceiling, floor or wall.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/bitmaps.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "support.h"
#include "world/files.h"

namespace {

struct Ramp {
    int first, last;
};
constexpr Ramp kTextureRamps[] = {{32, 63},   {64, 95},   {96, 127},  {128, 159},
                                  {160, 175}, {176, 191}, {224, 239}, {240, 254}};

uint8_t Texel(int wall, int x, int y) {
    const Ramp ramp = kTextureRamps[wall % 8];
    return static_cast<uint8_t>(ramp.last - (x * 3 + y * 5 + wall) % 8);
}

std::string TextureFile(int wall) {
    std::vector<uint8_t> pixels(4096);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            pixels[static_cast<size_t>(64 * y + x)] = Texel(wall, x, y);
        }
    }
    const std::vector<uint8_t> palette(768, 0);
    const std::vector<uint8_t> file = EncodePcx(pixels.data(), 64, 64, palette.data());
    return std::string(file.begin(), file.end());
}

// The state of a frame's pass: "PASS SCAN X Y ANGLE DARKNESS CEILING FLOOR".
struct PassState {
    int x = 96, y = 96, angle = 0, darkness = 0, ceiling = 192, floor = 0;
};

std::vector<PassState> ReadTrace(const std::string& text) {
    std::vector<PassState> passes;
    std::istringstream lines(text);
    std::string scan;
    PassState s;
    int pass = 0;
    while (lines >> pass >> scan >> s.x >> s.y >> s.angle >> s.darkness >> s.ceiling >> s.floor) {
        passes.push_back(s);
    }
    return passes;
}

// Up, Down, Left, Right, keypad + and - as held keys: make code at the first
// pass, break code at the second.
const char* const kScript = R"(
0   48          # walk along +x
40  c8 4e       # deeper, step by step
43  ce 4d
51  cd 48       # turn right a quarter, walk on
95  c8 4e
97  ce 4b
112 cb 48
150 c8 4e
153 ce 50       # back a little at darkness 7
170 d0 4d
185 cd 48
225 c8 4a       # lighter again
228 ca 4b
268 cb 48
300 c8 4a
310 ca 4d       # a full turn at darkness 0
370 cd 48
400 c8 01 81
)";

TEST(WorldReplay, EveryFrameOfAWalkKeepsTheRenderersPromises) {
    ScratchDir dir;
    dir.CopyDataSet();
    std::istringstream def(ReadFile(dir / "bitmaps.def"));
    std::string palette, title;
    ASSERT_TRUE(def >> palette >> title);
    std::string names = palette + "\n" + title + "\n";
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        const std::string name = "test" + std::to_string(wall);
        WriteFile(dir / (name + ".pcx"), TextureFile(wall));
        names += name + "\n";
    }
    WriteFile(dir / "bitmaps.def", names);

    const std::string framesPath = dir / "frames.bin";
    const std::string tracePath = dir / "trace.txt";
    const RunResult run =
        RunReplay(dir.path(), kScript, {"--frames", framesPath, "--trace", tracePath});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string frames = ReadFile(framesPath);
    const std::vector<PassState> passes = ReadTrace(ReadFile(tracePath));
    ASSERT_EQ(passes.size(), 400u);
    ASSERT_EQ(frames.size(), 401u * 64000u);

    // The heights a strip can have, cut to the screen, and the colours each
    // shade value gives the texels.
    BuildProjection();
    std::set<int> heights;
    for (int d = 10; d <= 2047; ++d) {
        heights.insert(wallHeight[d] > 200 ? 200 : wallHeight[d]);
    }
    std::set<uint8_t> texels;
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        for (int i = 0; i < 4096; ++i) {
            texels.insert(Texel(wall, i % 64, i / 64));
        }
    }
    std::array<std::array<bool, 256>, 128> drawable{};
    for (uint16_t shade = 0; shade < 128; ++shade) {
        for (const uint8_t texel : texels) {
            drawable[shade][ShadeTexel(texel, shade)] = true;
        }
    }

    std::set<int> darknessSeen;
    std::set<std::pair<int, int>> placesSeen;
    for (size_t f = 0; f <= passes.size(); ++f) {
        const PassState state = f == 0 ? PassState{} : passes[f - 1];
        darknessSeen.insert(state.darkness);
        placesSeen.insert({state.x, state.y});
        const auto* frame = reinterpret_cast<const uint8_t*>(frames.data()) + 64000 * f;
        for (int x = 0; x < 320; ++x) {
            SCOPED_TRACE(::testing::Message() << "frame " << f << ", column " << x);
            const auto pixel = [&](int y) { return int{frame[320 * y + x]}; };
            // The ceiling rows above the strip: no wall texel is drawn in
            // the ceiling's colour.
            int top = 0;
            while (top < 200 && pixel(top) == state.ceiling) {
                ++top;
            }
            ASSERT_LE(top, 98) << "every ray of the closed map meets a wall";
            const int height = 200 - 2 * top;
            ASSERT_TRUE(heights.count(height)) << "height " << height;
            // As many floor rows below it, centred on the horizon.
            for (int y = 200 - top; y < 200; ++y) {
                ASSERT_EQ(pixel(y), state.floor) << "row " << y;
            }
            // One shade for the whole strip, the one its height gives.
            const uint16_t shade =
                height <= 127 ? static_cast<uint16_t>((127 - height) >> state.darkness) : 0;
            for (int y = top; y < 200 - top; ++y) {
                ASSERT_TRUE(drawable[shade][static_cast<size_t>(pixel(y))])
                    << "row " << y << " colour " << pixel(y) << " at shade " << shade;
            }
        }
    }
    EXPECT_EQ(darknessSeen.size(), 8u);
    EXPECT_GT(placesSeen.size(), 100u);
}

} // namespace
