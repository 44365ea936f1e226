// bitmaps_test.cpp: the bitmap set in-process: bitmaps.def, the palette, the
// title picture and the 16 textures with their transposition. Its start-up
// failures through raywalk-replay are rows of the tables of damaged files
// (damaged_data_test.cpp) and of a far heap too small (memory_failure_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pictures/bitmaps.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support.h"
#include "vga/vga.h"
#include "world/files.h"

namespace {

// The sum is cut to its low byte. Column and row have different weights, so a mixed-up
// transposition shows: in texture 1, pixel (1, 0) is 18 and pixel (0, 1) is 20. The factor 17
// gives the 16 textures different values at the same place.
uint8_t TexturePixel(int x, int y, int k) {
    return static_cast<uint8_t>(x + 3 * y + 17 * k);
}

// The mask keeps each byte within 0..63, the six bits a VGA DAC component holds. Byte 9, for
// example, is 66 & 63 = 2.
std::vector<uint8_t> Palette(size_t bytes) {
    std::vector<uint8_t> palette(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        palette[i] = static_cast<uint8_t>((i * 7 + 3) & 63);
    }
    return palette;
}

// Draws the picture row by row through the callback and encodes it with a colour table of zeros.
// Colours taken from a picture instead of the .pal file would therefore fail the comparison with
// vgaDac.
std::string Pcx(int width, int height, const std::function<uint8_t(int, int)>& pixel) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y * width + x)] = pixel(x, y);
        }
    }
    const std::vector<uint8_t> palette(768, 0);
    const std::vector<uint8_t> file = EncodePcx(pixels.data(), width, height, palette.data());
    return std::string(file.begin(), file.end());
}

std::string TexturePcx(int k) {
    return Pcx(64, 64, [k](int x, int y) { return TexturePixel(x, y, k); });
}

// The cast keeps the low byte: x reaches 319 and y * 3 passes 255 from row 86 on. Pixel (5, 2) is
// 5 ^ 6 = 3.
uint8_t TitlePixel(int x, int y) {
    return static_cast<uint8_t>(x ^ (y * 3));
}

// A bitmap set of our own in a scratch directory: pal.pal, title.pcx and
// tex1.pcx .. tex16.pcx (texture k drawn with TexturePixel(x, y, k)), named in
// bitmaps.def with assorted white space.
void WriteSet(const ScratchDir& dir) {
    const std::vector<uint8_t> palette = Palette(768);
    WriteFile(dir / "pal.pal", std::string(palette.begin(), palette.end()));
    WriteFile(dir / "title.pcx", Pcx(320, 200, TitlePixel));
    // The separators are mixed on purpose: a tab, a CR LF pair, runs of spaces and blank lines
    // must all part two names.
    std::string def = "pal\ttitle\r\n";
    for (int k = 1; k <= kWallTextures; ++k) {
        WriteFile(dir / ("tex" + std::to_string(k) + ".pcx"), TexturePcx(k));
        def += "tex" + std::to_string(k) + (k % 3 == 0 ? "\n\n" : "   ");
    }
    WriteFile(dir / "bitmaps.def", def.substr(0, def.size() - 1)); // no final line end
}

// Names(16) gives the full 18 names, parted by single spaces and with nothing after the last, so
// callers can append more names or a line end.
std::string Names(int textures) {
    std::string def = "pal title";
    for (int k = 1; k <= textures; ++k) {
        def += " tex" + std::to_string(k);
    }
    return def;
}

// Loaded textures lie column after column, so pixel (x, y) is at 64 * x + y. A failed ASSERT
// leaves this helper alone; the calling test goes on to its next statement.
void ExpectTexture(const uint8_t* texture, int k) {
    ASSERT_NE(texture, nullptr);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 64; ++y) {
            ASSERT_EQ(texture[64 * x + y], TexturePixel(x, y, k)) << "column " << x << " row " << y;
        }
    }
}

// In-process: the machine powered on, mode 13h with its ScreenBuffer, and the
// current directory in a scratch bitmap set.
class BitmapsTest : public ::testing::Test {
  protected:
    // The platform comes first because InitScreen takes ScreenBuffer from its far heap. The
    // directory change comes last, after the old one is saved; from then on the tests use bare
    // file names.
    void SetUp() override {
        PlatformInit(kFarHeapDefault);
        ResetBitmaps();
        InitScreen();
        WriteSet(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    // Leaves the scratch directory before dir_ is destroyed with the fixture, and drops the
    // pointers into the far heap before the heap itself is reset.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        ResetBitmaps();
        ResetScreen();
        FarHeapReset(kFarHeapDefault);
    }

    ScratchDir dir_;
    std::filesystem::path previous_;
};

TEST_F(BitmapsTest, LoadsPaletteTitleAndTextures) {
    LoadBitmaps("bitmaps.def");
    const std::vector<uint8_t> palette = Palette(768);
    EXPECT_EQ(std::memcmp(vgaDac, palette.data(), 768), 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(vgaFrame[320 * y + x], TitlePixel(x, y)) << x << ", " << y;
        }
    }
    // The title's wait, counted by the headless platform.
    EXPECT_EQ(headlessDelayedMs, 1500u);
    // Wall textures are numbered from 1, so slot 0 stays null.
    EXPECT_EQ(wallTextures[0], nullptr);
    for (int k = 1; k <= kWallTextures; ++k) {
        SCOPED_TRACE("texture " + std::to_string(k));
        ExpectTexture(wallTextures[k], k);
    }
    // ScreenBuffer and the 16 textures: the title's block and the
    // transpositions' scratch blocks are gone.
    EXPECT_EQ(FarLiveBlocks(), 17u);
    // 64000 bytes for ScreenBuffer and 16 * 4096 = 65536 for the textures: 129536 bytes in use
    // after loading.
    EXPECT_EQ(FarCoreLeft(), kFarHeapDefault - 64000u - 16u * 4096u);
}

TEST_F(BitmapsTest, NamesAfterTheEighteenthAreIgnored) {
    // absent1 and absent2 have no files, so an attempt to load either would stop the program
    // instead of returning here.
    WriteFile("bitmaps.def", Names(16) + " absent1 absent2\n");
    LoadBitmaps("bitmaps.def");
    for (int k = 1; k <= kWallTextures; ++k) {
        ExpectTexture(wallTextures[k], k);
    }
}

TEST_F(BitmapsTest, MissingNamesRepeatTheLastOne) {
    WriteFile("bitmaps.def", Names(10) + "\n");
    LoadBitmaps("bitmaps.def");
    for (int k = 1; k <= kWallTextures; ++k) {
        SCOPED_TRACE("texture " + std::to_string(k));
        // Position 13, for example, must hold the pixels of texture 10, the last name given.
        ExpectTexture(wallTextures[k], k <= 10 ? k : 10);
    }
    // Each position has its own copy.
    for (int k = 11; k <= 16; ++k) {
        // Compares addresses, not pixels: a repeated name is loaded again into its own block,
        // which is why the block count below is still 17.
        EXPECT_NE(wallTextures[k], wallTextures[k - 1]);
    }
    EXPECT_EQ(FarLiveBlocks(), 17u);
}

TEST_F(BitmapsTest, MissingTitleShowsNothingAndDoesNotWait) {
    std::filesystem::remove("title.pcx");
    LoadBitmaps("bitmaps.def");
    EXPECT_EQ(headlessDelayedMs, 0u);
    // The frame must still be blank, and the textures must load as usual after the missing title.
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        ASSERT_EQ(vgaFrame[i], 0) << "byte " << i;
    }
    ExpectTexture(wallTextures[16], 16);
}

// A title whose data ends early shows, padded with colour 255, and is waited on.
TEST_F(BitmapsTest, TitleCutShortShowsPaddedWith255) {
    std::string title = Pcx(320, 200, TitlePixel).substr(0, 128); // the header alone
    for (int i = 0; i < 700; ++i) {
        // A PCX byte of 192 or more starts a run. The remainder stays at 190 or below, so each
        // byte here stands for one pixel.
        title += static_cast<char>(i % 191); // 700 literal pixels
    }
    WriteFile("title.pcx", title);
    LoadBitmaps("bitmaps.def");
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        ASSERT_EQ(vgaFrame[i], i < 700 ? i % 191 : 255) << "byte " << i;
    }
    EXPECT_EQ(headlessDelayedMs, 1500u);
    ExpectTexture(wallTextures[16], 16);
}

TEST_F(BitmapsTest, SmallTitleCoversOnlyItsSizeOfVideoMemory) {
    WriteFile("title.pcx",
              Pcx(10, 5, [](int x, int y) { return static_cast<uint8_t>(10 * y + x + 1); }));
    LoadBitmaps("bitmaps.def");
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        // The picture is copied as one block of 50 bytes, not as a rectangle 10 wide: its second
        // row starts at byte 10 of the frame, not at byte 320.
        ASSERT_EQ(vgaFrame[i], static_cast<uint8_t>(i < 50 ? i + 1 : 0)) << "byte " << i;
    }
    EXPECT_EQ(headlessDelayedMs, 1500u);
}

TEST_F(BitmapsTest, NameOfSeventyFiveCharactersIsAccepted) {
    const std::string name(75, 'p');
    const std::vector<uint8_t> palette = Palette(768);
    WriteFile(name + ".pal", std::string(palette.begin(), palette.end()));
    // Dropping the first three characters takes "pal" off the list, so the long name becomes the
    // palette's. One more character is refused (damaged_data_test.cpp).
    WriteFile("bitmaps.def", name + Names(16).substr(3));
    LoadBitmaps("bitmaps.def");
    EXPECT_EQ(std::memcmp(vgaDac, palette.data(), 768), 0);
}

TEST_F(BitmapsTest, PaletteFiles) {
    // LoadPalette copies up to 1024 bytes when the file has them, more than the 768 in use, so the
    // buffer must have that room.
    uint8_t buffer[1024];
    const std::vector<uint8_t> full = Palette(1024);
    WriteFile("full.pal", std::string(full.begin(), full.end()));
    WriteFile("exact.pal", std::string(full.begin(), full.begin() + 768));

    LoadPalette("full.pal", buffer);
    EXPECT_EQ(std::memcmp(buffer, full.data(), 1024), 0);
    // Both files begin with the same 768 bytes. Without this fill, the first load's leftovers
    // would let a second load that read nothing pass.
    std::memset(buffer, 0xEE, sizeof buffer);
    LoadPalette("exact.pal", buffer);
    EXPECT_EQ(std::memcmp(buffer, full.data(), 768), 0);
    // A shorter file ends the program (BitmapsFailures).
}

TEST(TransposeBitmap, RowsBecomeColumns) {
    FarHeapReset(kFarHeapDefault);
    uint8_t square[4096];
    for (int i = 0; i < 4096; ++i) {
        // The added row number keeps the rows apart. With i * 13 alone, a row would start 64
        // higher than the last, modulo 256, and every fourth row would repeat.
        square[i] = static_cast<uint8_t>(i * 13 + (i >> 6));
    }
    uint8_t picture[4096];
    std::memcpy(picture, square, sizeof picture);
    ASSERT_EQ(TransposeBitmap(picture, 64, 64), 1);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(picture[64 * x + y], square[64 * y + x]);
        }
    }
    // Transposing a square twice gives back the original.
    ASSERT_EQ(TransposeBitmap(picture, 64, 64), 1);
    EXPECT_EQ(std::memcmp(picture, square, sizeof picture), 0);

    uint8_t wide[6] = {1, 2, 3, 4, 5, 6}; // 3 x 2: rows 1 2 3 and 4 5 6
    ASSERT_EQ(TransposeBitmap(wide, 3, 2), 1);
    // The result holds three columns of two: pixel (1, 1), value 5, moves to 2 * 1 + 1 = 3.
    EXPECT_EQ(std::vector<uint8_t>(wide, wide + 6), (std::vector<uint8_t>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(FarLiveBlocks(), 0u);
}

TEST(TransposeBitmap, NoMemoryLeavesThePictureUnchanged) {
    // One byte less than the 4096-byte scratch copy needs, so the transposition must return 0
    // before it touches the picture.
    FarHeapReset(4095);
    uint8_t picture[4096];
    for (int i = 0; i < 4096; ++i) {
        picture[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(TransposeBitmap(picture, 64, 64), 0);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(picture[i], static_cast<uint8_t>(i));
    }
    // The far heap is shared by the whole process, so later tests need its usual size back.
    FarHeapReset(kFarHeapDefault);
}

} // namespace
