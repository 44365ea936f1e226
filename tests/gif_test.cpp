// gif_test.cpp: raywalk-replay --gif, decoded with giflib and laid frame over
// frame as a viewer shows it: every frame the --png frame of the same walk in
// the palette's colours, stored as the rectangle that changed, at 35 f/s.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gif_writer.h"
#include "platform/platform.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = -1;    // hundredths of a second; -1 without a graphic control block
    int disposal = -1; // the control block's disposal mode
    bool local = false;
    std::vector<uint8_t> rgb; // the whole screen after this frame, R, G, B
};

struct Gif {
    bool ok = false;
    std::string version;
    int width = 0, height = 0;
    bool loops = false; // NETSCAPE2.0 with a loop count of 0
    std::vector<GifFrame> frames;
};

// Decodes `path` and composes its frames as a viewer does (no disposal: each
// frame drawn over what stands).
Gif DecodeGif(const std::string& path) {
    Gif gif;
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) {
        return gif;
    }
    if (DGifSlurp(file) != GIF_OK || file->SColorMap == nullptr ||
        file->SColorMap->ColorCount != 256) {
        DGifCloseFile(file, &error);
        return gif;
    }
    gif.version = ReadFile(path).substr(0, 6);
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    std::vector<uint8_t> screen(static_cast<size_t>(gif.width) * gif.height * 3, 0);
    bool ok = true;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& image = file->SavedImages[i];
        GifFrame frame;
        frame.left = image.ImageDesc.Left;
        frame.top = image.ImageDesc.Top;
        frame.width = image.ImageDesc.Width;
        frame.height = image.ImageDesc.Height;
        frame.local = image.ImageDesc.ColorMap != nullptr;
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) {
            frame.delay = control.DelayTime;
            frame.disposal = control.DisposalMode;
        }
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock* block = &image.ExtensionBlocks[e];
            if (block[0].Function == APPLICATION_EXT_FUNC_CODE && block[0].ByteCount == 11 &&
                std::memcmp(block[0].Bytes, "NETSCAPE2.0", 11) == 0 && block[1].ByteCount == 3 &&
                block[1].Bytes[0] == 1 && block[1].Bytes[1] == 0 && block[1].Bytes[2] == 0) {
                gif.loops = i == 0;
            }
        }
        const ColorMapObject* map = frame.local ? image.ImageDesc.ColorMap : file->SColorMap;
        ok = ok && frame.left + frame.width <= gif.width && frame.top + frame.height <= gif.height;
        for (int y = 0; ok && y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const GifColorType colour = map->Colors[image.RasterBits[y * frame.width + x]];
                uint8_t* to = &screen[3 * ((frame.top + y) * gif.width + frame.left + x)];
                to[0] = colour.Red;
                to[1] = colour.Green;
                to[2] = colour.Blue;
            }
        }
        frame.rgb = screen;
        gif.frames.push_back(std::move(frame));
    }
    DGifCloseFile(file, &error);
    gif.ok = ok;
    return gif;
}

// The --png frames of a run, in order.
std::vector<Picture> PngFrames(const std::string& dir) {
    std::vector<Picture> frames;
    for (int f = 0;; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", f);
        if (!fs::exists(dir + name)) {
            return frames;
        }
        frames.push_back(ReadFramePng(dir + name));
    }
}

// Frame `frame` (320 x 200) at `scale` as the GIF must show it: each pixel
// `scale` wide, each row from GifRowEdge(y) to GifRowEdge(y + 1), with the edges
// computed here as the nearest rows to 1.2 * scale * y.
std::vector<uint8_t> Scaled(const Picture& frame, int scale) {
    const auto edge = [scale](int y) {
        return scale == 1 ? y : static_cast<int>(std::floor(1.2 * scale * y + 0.5));
    };
    const int width = 320 * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * edge(200) * 3);
    for (int y = 0; y < 200; ++y) {
        for (int row = edge(y); row < edge(y + 1); ++row) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(&rgb[3 * (row * width + x)], &frame.rgb[3 * (y * 320 + x / scale)], 3);
            }
        }
    }
    return rgb;
}

// The smallest rectangle (left, top, width, height) of pixels where `now`
// differs from `before`, in frame pixels; width 0 when none does.
std::vector<int> ChangedRect(const Picture& before, const Picture& now) {
    int x0 = 320, y0 = 200, x1 = 0, y1 = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (std::memcmp(&before.rgb[3 * (y * 320 + x)], &now.rgb[3 * (y * 320 + x)], 3) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    return x1 == 0 ? std::vector<int>{0, 0, 0, 0} : std::vector<int>{x0, y0, x1 - x0, y1 - y0};
}

class GifOfAWalk : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { data.CopyDataSet(); }
    ScratchDir data;
    ScratchDir out;
};

// Walking, turning, both darkness steps, and standing still (frames that
// change nothing) for 30 passes: 69 passes, 70 frames.
const char* const kWalk = "0 e0 48\n12 e0 c8 e0 4b\n20 e0 cb 4e\n22 ce 4a\n24 ca\n"
                          "30 e0 4d\n36 e0 cd\n66 e0 50\n68 e0 d0\n69 01 81\n";

TEST_P(GifOfAWalk, ShowsEveryPngFrameAsTheRectangleThatChangedAt35FramesASecond) {
    const int scale = GetParam();
    std::vector<std::string> args = {"--png", out / "png", "--gif", out / "walk.gif"};
    if (scale != 1) {
        args.insert(args.end(), {"--gif-scale", std::to_string(scale)});
    }
    const RunResult r = RunReplay(data.path(), kWalk, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<Picture> png = PngFrames(out / "png");
    ASSERT_EQ(png.size(), 70u);
    const Gif gif = DecodeGif(out / "walk.gif");
    ASSERT_TRUE(gif.ok) << "walk.gif does not decode, or a frame lies outside its screen";
    EXPECT_EQ(gif.version, "GIF89a");
    EXPECT_TRUE(gif.loops);
    EXPECT_EQ(gif.width, 320 * scale);
    EXPECT_EQ(gif.height, scale == 1 ? 200 : 240 * scale);
    ASSERT_EQ(gif.frames.size(), png.size());

    int hundredths = 0;
    int unchanged = 0;
    for (size_t f = 0; f < png.size(); ++f) {
        const GifFrame& frame = gif.frames[f];
        ASSERT_TRUE(png[f].ok) << "frame " << f;
        EXPECT_EQ(frame.rgb, Scaled(png[f], scale)) << "frame " << f;
        EXPECT_EQ(frame.delay, f % 7 == 6 ? 2 : 3) << "frame " << f;
        EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT) << "frame " << f;
        EXPECT_FALSE(frame.local) << "frame " << f;
        hundredths += frame.delay;
        // Frame pixels to GIF pixels: columns times the scale, rows by their edges.
        std::vector<int> rect =
            f == 0 ? std::vector<int>{0, 0, 320, 200} : ChangedRect(png[f - 1], png[f]);
        if (rect[2] == 0) {
            ++unchanged;
            EXPECT_EQ(std::vector<int>({frame.left, frame.top, frame.width, frame.height}),
                      std::vector<int>({0, 0, 1, 1}))
                << "frame " << f << " changes nothing: one pixel";
            continue;
        }
        const int top = GifRowEdge(rect[1], scale);
        EXPECT_EQ(std::vector<int>({frame.left, frame.top, frame.width, frame.height}),
                  std::vector<int>({rect[0] * scale, top, rect[2] * scale,
                                    GifRowEdge(rect[1] + rect[3], scale) - top}))
            << "frame " << f;
    }
    EXPECT_GE(unchanged, 25);
    char rate[16];
    std::snprintf(rate, sizeof rate, "%.2f", 100.0 * static_cast<double>(png.size()) / hundredths);
    EXPECT_STREQ(rate, "35.00");
}

INSTANTIATE_TEST_SUITE_P(Replay, GifOfAWalk, ::testing::Values(1, 2, 3, 5),
                         [](const auto& p) { return "Scale" + std::to_string(p.param); });

// A scale with a leading zero is the same decimal scale (CLI11 alone took "08" for octal).
TEST(GifScale, IsDecimalWithALeadingZero) {
    ScratchDir data;
    data.CopyDataSet();
    const RunResult r =
        RunReplay(data.path(), "1 01 81\n", {"--gif", data / "walk.gif", "--gif-scale", "08"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string gif = ReadFile(data / "walk.gif");
    ASSERT_GE(gif.size(), 10u);
    EXPECT_EQ(static_cast<uint8_t>(gif[6]) | static_cast<uint8_t>(gif[7]) << 8, 320 * 8);
}

TEST(GifScale, RepeatsEachRowSixTimesAtFiveAndSpreadsTheRestEvenly) {
    for (int y = 0; y < 200; ++y) {
        EXPECT_EQ(GifRowEdge(y + 1, 5) - GifRowEdge(y, 5), 6) << "row " << y;
    }
    for (int scale = 2; scale <= kGifScaleMax; ++scale) {
        EXPECT_EQ(GifRowEdge(200, scale), 240 * scale);
        for (int y = 0; y < 200; ++y) {
            const int rows = GifRowEdge(y + 1, scale) - GifRowEdge(y, scale);
            EXPECT_TRUE(rows == 12 * scale / 10 || rows == (12 * scale + 9) / 10)
                << "scale " << scale << " row " << y << ": " << rows << " rows";
        }
    }
}

// The program sets its palette once, before its first frame; the writer still
// follows the DAC: a frame after a change of colours is whole, with the new
// colours as its own table, and the next frame that keeps them is again only
// what changed.
TEST(GifWriter, AChangeOfColoursIsAWholeFrameWithItsOwnColourTable) {
    ScratchDir out;
    const std::string path = out / "colours.gif";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string error;
    std::memset(vgaFrame, 7, sizeof vgaFrame);
    for (int i = 0; i < 768; ++i) {
        vgaDac[i] = static_cast<uint8_t>(i % 64);
    }
    ASSERT_TRUE(GifBegin(file, 1, &error)) << error;
    ASSERT_TRUE(GifAddFrame(&error)) << error;
    vgaDac[3 * 7] = 63; // index 7's red: every pixel changes colour, no index does
    ASSERT_TRUE(GifAddFrame(&error)) << error;
    vgaFrame[320 * 150 + 40] = 9;
    ASSERT_TRUE(GifAddFrame(&error)) << error;
    ASSERT_TRUE(GifEnd(&error)) << error;
    ASSERT_EQ(std::fclose(file), 0);

    const Gif gif = DecodeGif(path);
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.frames.size(), 3u);
    const auto rect = [](const GifFrame& frame) {
        return std::vector<int>{frame.left, frame.top, frame.width, frame.height};
    };
    EXPECT_FALSE(gif.frames[0].local);
    EXPECT_EQ(gif.frames[0].rgb[0], DacTo8Bit(7 * 3 % 64));
    EXPECT_TRUE(gif.frames[1].local);
    EXPECT_EQ(rect(gif.frames[1]), std::vector<int>({0, 0, 320, 200}));
    EXPECT_EQ(gif.frames[1].rgb[0], 255);
    EXPECT_TRUE(gif.frames[2].local);
    EXPECT_EQ(rect(gif.frames[2]), std::vector<int>({40, 150, 1, 1}));
    EXPECT_EQ(gif.frames[2].rgb[0], 255);
    PlatformInit(kFarHeapDefault);
}

TEST(GifOfNoFrames, IsAnEmptyFileAsTheFramesFileIsWhenStartUpFails) {
    ScratchDir data;
    data.CopyDataSet();
    fs::remove(data / "world.map");
    ScratchDir out;
    const RunResult r = RunReplay(data.path(), "0 01 81\n",
                                  {"--gif", out / "none.gif", "--frames", out / "frames"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(out / "none.gif"), "");
    EXPECT_EQ(ReadFile(out / "frames"), "");
}

} // namespace
