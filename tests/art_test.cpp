// art_test.cpp: the data set's pictures: the PCX encoder against the loader
// and against a strict row-by-row reader, the palette's ramps, the textures'
// fitness for the renderer's darkening, and the files WritePictures makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "art/art.h"
#include "pictures/pcx.h"
#include "platform/platform.h"
#include "render/renderer.h"
#include "support.h"
#include "world/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the generated pictures from encoder to finished files. Encoded pictures are read back by
// two separate readers, LoadPcx and DecodeByRows, so a mistake has to get past both. The palette
// and texture tests group indices through the renderer's colourRamp, which holds the art to the
// same ramps that darkening uses. The texture tests share one palette and one set of textures,
// made once for the suite. Loads go through a freshly reset far heap, and their outcome is kept in
// a Loaded, whose code stays -1 until LoadPcx has answered.
struct Loaded {
    int16_t code = -1;
    int16_t width = 0;
    int16_t height = 0;
    Bytes pixels;
};

// Copies the pixels into the result before freeing the image's block, so a Loaded stays valid
// through later heap resets. When the code is not 0 the image is neither read nor freed, and the
// sizes stay 0.
Loaded LoadFile(const std::string& path) {
    FarHeapReset(kFarHeapDefault);
    PcxImage image{};
    Loaded result;
    result.code = LoadPcx(path.c_str(), &image);
    if (result.code == 0) {
        result.width = image.width;
        result.height = image.height;
        result.pixels.assign(image.pixels, image.pixels + image.size);
        FarFree(image.pixels);
    }
    return result;
}

// The scratch directory has to live until LoadFile has returned. Building the string from
// iterators keeps zero bytes, which a C string would end at.
Loaded LoadEncoded(const Bytes& file) {
    const ScratchDir dir;
    WriteFile(dir / "picture.pcx", std::string(file.begin(), file.end()));
    return LoadFile(dir / "picture.pcx");
}

// Low byte first: the bytes 0x3F 0x01 give 63 + 256 = 319. The caller makes sure that at + 1 is
// inside the file.
int Word(const Bytes& file, size_t at) {
    return file[at] | (file[at + 1] << 8);
}

// Reads the pixel data row by row as a strict reader would: every row must
// come out at exactly bytes-per-line bytes (no run crossing a row's end), no
// run may be empty, and the data must end right at the colour table's marker.
// Returns the rows without their padding; empty with a failure on error.
Bytes DecodeByRows(const Bytes& file, int width, int height) {
    // Bytes per line counts the padding too: a picture 5 wide has 6 here, and six bytes are
    // decoded for each of its rows.
    const int perLine = Word(file, 66);
    Bytes pixels;
    // The pixel data follows the 128-byte header directly.
    size_t at = 128;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        while (static_cast<int>(row.size()) < perLine) {
            if (at >= file.size()) {
                ADD_FAILURE() << "data ends in row " << y;
                return {};
            }
            const uint8_t code = file[at++];
            int count = 1;
            uint8_t value = code;
            // Two set top bits mark a run and the low six bits give its length: 0xC5 then 7 is
            // five 7s. A single pixel of 192 or above therefore needs a run of one, so 200 is
            // stored as 0xC1 200.
            if (code >= 192) {
                count = code & 63;
                value = file[at++];
                if (count == 0) {
                    ADD_FAILURE() << "empty run in row " << y;
                    return {};
                }
            }
            // Tested before the insert, so a finished row holds exactly perLine bytes and the
            // outer loop starts each row on a fresh code.
            if (static_cast<int>(row.size()) + count > perLine) {
                ADD_FAILURE() << "run crosses the end of row " << y;
                return {};
            }
            row.insert(row.end(), count, value);
        }
        for (int x = width; x < perLine; ++x) {
            EXPECT_EQ(row[x], 0) << "padding of row " << y;
        }
        pixels.insert(pixels.end(), row.begin(), row.begin() + width);
    }
    // The 769 bytes at the end are the marker and the 768-byte colour table; unread pixel data
    // before them shows up here as a smaller position.
    EXPECT_EQ(at, file.size() - 769) << "the colour table does not follow the last row";
    return pixels;
}

// The output of mt19937 for a given seed is fixed by the C++ standard, so a failing picture is the
// same on every run and machine.
Bytes Noise(int width, int height, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes pixels(static_cast<size_t>(width) * height);
    for (uint8_t& p : pixels) {
        p = static_cast<uint8_t>(generator() & 0xFF);
    }
    return pixels;
}

// Pictures the encoder has to get right: noise (every byte value, literals
// and short runs), long runs in every row, one colour throughout (runs that a
// careless encoder would carry over row ends), lone bytes of 192 and above,
// runs of exactly 63 and 64.
struct PictureCase {
    const char* name;
    int width;
    int height;
    Bytes pixels;
};

std::vector<PictureCase> PictureCases() {
    std::vector<PictureCase> cases;
    cases.push_back({"noise 64 x 64", 64, 64, Noise(64, 64, 1)});
    cases.push_back({"noise 320 x 200", 320, 200, Noise(320, 200, 2)});
    cases.push_back({"noise 2 x 1", 2, 1, Noise(2, 1, 3)});
    Bytes rows(320 * 50);
    for (int y = 0; y < 50; ++y) {
        // The colours go 180, 217, 254, then 291 - 256 = 35, so they fall on both sides of 192 and
        // no two neighbouring rows match. A row of 320 needs five runs of 63 and one of 5.
        std::fill(rows.begin() + y * 320, rows.begin() + (y + 1) * 320,
                  static_cast<uint8_t>(y * 37 + 180));
    }
    cases.push_back({"a colour per row", 320, 50, rows});
    // Each row of 64 is a run of 63 with one pixel left over, and at colour 200 even that pixel
    // needs a run code.
    cases.push_back({"one colour", 64, 64, Bytes(64 * 64, 200)});
    Bytes lone(256 * 4);
    for (size_t i = 0; i < lone.size(); ++i) {
        // The values cycle through 192..255, so no pixel equals its neighbour and each needs its
        // own two-byte run of one.
        lone[i] = static_cast<uint8_t>(192 + (i % 64));
    }
    cases.push_back({"lone high bytes", 256, 4, lone});
    Bytes exact(128 * 2, 7);
    // Row 0 is 63 sevens and 65 nines, row 1 is 64 pixels of 255 and 64 sevens. The longest run a
    // code can hold is 63, so 65 splits into 63 + 2 and 64 into 63 + 1.
    std::fill(exact.begin() + 63, exact.begin() + 128, 9);         // runs of 63 and 65
    std::fill(exact.begin() + 128, exact.begin() + 128 + 64, 255); // a run of 64
    cases.push_back({"runs of 63 and 64", 128, 2, exact});
    return cases;
}

TEST(PcxEncoder, PicturesComeBackThroughTheLoader) {
    for (const PictureCase& c : PictureCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodePcx(c.pixels.data(), c.width, c.height, MakePalette().data());
        const Loaded loaded = LoadEncoded(file);
        // Stops the test here on a failed load, as the sizes and pixels would then only be the
        // defaults of Loaded.
        ASSERT_EQ(loaded.code, 0);
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.height, c.height);
        EXPECT_TRUE(loaded.pixels == c.pixels);
    }
}

TEST(PcxEncoder, EncodesRowByRow) {
    for (const PictureCase& c : PictureCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodePcx(c.pixels.data(), c.width, c.height, MakePalette().data());
        // Covers the layout as well as the pixels: DecodeByRows reports a broken row itself, and
        // the empty result it then returns fails this comparison too.
        EXPECT_TRUE(DecodeByRows(file, c.width, c.height) == c.pixels);
    }
}

TEST(PcxEncoder, OddWidthsArePaddedToEvenRows) {
    const Bytes pixels = Noise(5, 3, 4);
    // A null palette is accepted, and the file still ends in a colour table, as DecodeByRows
    // expects one.
    const Bytes file = EncodePcx(pixels.data(), 5, 3, nullptr);
    EXPECT_EQ(Word(file, 66), 6);
    EXPECT_TRUE(DecodeByRows(file, 5, 3) == pixels);
}

TEST(PcxEncoder, HeaderFields) {
    const struct {
        int width, height, perLine;
    } sizes[] = {{64, 64, 64}, {320, 200, 320}, {7, 1, 8}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        const Bytes pixels(static_cast<size_t>(s.width) * s.height, 1);
        const Bytes file = EncodePcx(pixels.data(), s.width, s.height, nullptr);
        // The smallest size with a header and a colour table; it must hold before the fixed
        // offsets below are read.
        ASSERT_GE(file.size(), 128u + 769u);
        EXPECT_EQ(file[0], 10);
        EXPECT_EQ(file[1], 5);
        EXPECT_EQ(file[2], 1);
        EXPECT_EQ(file[3], 8);
        EXPECT_EQ(Word(file, 4), 0);
        EXPECT_EQ(Word(file, 6), 0);
        // These words hold the last column and row, not the size: 319 and 199 for a picture of 320
        // x 200.
        EXPECT_EQ(Word(file, 8), s.width - 1);
        EXPECT_EQ(Word(file, 10), s.height - 1);
        EXPECT_EQ(file[65], 1);
        // Rows are padded to an even length, so width 7 gives 8 while 64 and 320 stay as they are.
        EXPECT_EQ(Word(file, 66), s.perLine);
    }
}

TEST(PcxEncoder, ColourTableHoldsEightBitValues) {
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) {
        palette[i] = static_cast<uint8_t>(i % 64);
    }
    const Bytes pixels(4, 0);
    const Bytes file = EncodePcx(pixels.data(), 2, 2, palette.data());
    ASSERT_GE(file.size(), 769u);
    // The table is found from the end of the file, because the length of the pixel data before it
    // varies; the marker is the byte just ahead of it.
    const size_t table = file.size() - 768;
    EXPECT_EQ(file[table - 1], 0x0C);
    const struct {
        int entry, value;
    } expected[] = {{0, 0}, {1, 4}, {32, 130}, {63, 255}, {64, 0}, {767, 255}};
    for (const auto& e : expected) {
        EXPECT_EQ(file[table + e.entry], e.value) << "entry " << e.entry;
    }
}

TEST(PcxEncoder, NothingToEncode) {
    const Bytes pixels(4, 0);
    // A zero size or null pixels give an empty result instead of a file with no rows. The null
    // palette is not the cause, since other tests encode with one.
    EXPECT_TRUE(EncodePcx(pixels.data(), 0, 2, nullptr).empty());
    EXPECT_TRUE(EncodePcx(pixels.data(), 2, 0, nullptr).empty());
    EXPECT_TRUE(EncodePcx(nullptr, 2, 2, nullptr).empty());
}

// ---------------------------------------------------------------- palette

double Luma(const Bytes& palette, int index) {
    // The weights add up to 1, so six-bit entries give 0..63 and a grey of 30, 30, 30 gives 30.
    // The brightness limits in the tests below are on this scale.
    return 0.30 * palette[3 * index] + 0.59 * palette[3 * index + 1] +
           0.11 * palette[3 * index + 2];
}

// Both ends belong to the span, unlike ColourRampSpan, which holds a first index and a length.
struct RampSpan {
    int first;
    int last;
};

// The ramps as the renderer groups the indices.
std::vector<RampSpan> RendererRamps() {
    std::vector<RampSpan> ramps;
    for (int i = 0; i < 256; ++i) {
        // A new span starts where the ramp's first index changes, which gives 0..30, 31..31,
        // 32..63 and so on. Spans come out in rising order and leave no index out.
        if (ramps.empty() || colourRamp[i] != colourRamp[ramps.back().first]) {
            ramps.push_back({i, i});
        } else {
            ramps.back().last = i;
        }
    }
    return ramps;
}

TEST(Palette, SixBitEntries) {
    const Bytes palette = MakePalette();
    ASSERT_EQ(palette.size(), 768u);
    for (int i = 0; i < 768; ++i) {
        // The VGA's DAC takes six bits per channel, so 63 is full intensity.
        EXPECT_LE(palette[i], 63) << "byte " << i;
    }
}

TEST(Palette, EveryRampRisesFromNearBlack) {
    const Bytes palette = MakePalette();
    const std::vector<RampSpan> ramps = RendererRamps();
    ASSERT_EQ(ramps.size(), 12u);
    for (const RampSpan& r : ramps) {
        // The one-index ramps, 31 and 255, have nothing to rise through;
        // SingleEntryRampsLookLikeTheirReplacements covers them.
        if (r.first == r.last) {
            continue;
        }
        SCOPED_TRACE(r.first);
        for (int i = r.first + 1; i <= r.last; ++i) {
            // Equal neighbours pass, only a fall in brightness fails. If one occurred, a texel
            // could get brighter on its way down the ramp.
            EXPECT_GE(Luma(palette, i), Luma(palette, i - 1)) << "index " << i;
        }
        // The foot of a ramp (index 2 for the grey one) is as dark as index 2,
        // where darkening sends what leaves a ramp, so nothing jumps.
        const int foot = r.first == 0 ? 2 : r.first;
        EXPECT_LE(Luma(palette, foot), 4.0);
        EXPECT_GE(Luma(palette, r.last), 30.0);
    }
}

TEST(Palette, IndexTwoIsNearBlackAndZeroAndOneNoBrighter) {
    const Bytes palette = MakePalette();
    for (int c = 0; c < 3; ++c) {
        // Colour 2 starts at byte 3 * 2 = 6, so this checks its red, green and blue.
        EXPECT_LE(palette[6 + c], 3);
    }
    EXPECT_LE(Luma(palette, 0), Luma(palette, 2));
    EXPECT_LE(Luma(palette, 1), Luma(palette, 2));
}

TEST(Palette, SingleEntryRampsLookLikeTheirReplacements) {
    const Bytes palette = MakePalette();
    for (int c = 0; c < 3; ++c) {
        // With equal colours the exchange of 31 for 254 and 255 for 30 cannot be seen. 254 and 30
        // are the tops of the ramps starting at 240 and 0, so there is room below them for
        // darkening.
        EXPECT_EQ(palette[3 * 31 + c], palette[3 * 254 + c]);
        EXPECT_EQ(palette[3 * 255 + c], palette[3 * 30 + c]);
    }
}

TEST(Palette, RampsAreDistinctMaterials) {
    const Bytes palette = MakePalette();
    std::vector<int> tops;
    for (const RampSpan& r : RendererRamps()) {
        if (r.first != r.last) {
            // Only the brightest index of each longer ramp is compared, because the feet are all
            // near black and so look alike.
            tops.push_back(r.last);
        }
    }
    for (size_t a = 0; a < tops.size(); ++a) {
        for (size_t b = a + 1; b < tops.size(); ++b) {
            int distance = 0;
            for (int c = 0; c < 3; ++c) {
                // Adds up the channel differences: 60, 40, 20 against 56, 40, 16 gives 4 + 0 + 4 =
                // 8, which just passes.
                distance += std::abs(palette[3 * tops[a] + c] - palette[3 * tops[b] + c]);
            }
            EXPECT_GE(distance, 8) << "ramps ending at " << tops[a] << " and " << tops[b];
        }
    }
}

// ---------------------------------------------------------------- textures

struct TextureFixture : ::testing::Test {
    // Runs once before the first test of the suite, so the tests share this data and must not
    // change it. Walls are numbered from 1 and slot 0 stays empty.
    static void SetUpTestSuite() {
        palette = MakePalette();
        for (int wall = 1; wall <= kWallTextures; ++wall) {
            textures[wall] = MakeTexture(wall);
        }
    }
    static double L(int wall, int x, int y) {
        // The masks make the texture repeat: column 64 reads column 0 and column -1 reads column
        // 63, so callers may step over an edge. This relies on a side of 64.
        return Luma(palette, textures[wall][(y & 63) * kTexSide + (x & 63)]);
    }
    // Hides the renderer's function of the same name inside the fixture and reads the finished
    // table instead.
    static int RampFirst(uint8_t index) { return colourRamp[index]; }
    static int RampLength(uint8_t index) {
        int n = 0;
        // Counts the indices that share this one's ramp: 32 for index 40, 1 for index 31.
        for (int i = 0; i < 256; ++i) {
            n += colourRamp[i] == colourRamp[index] ? 1 : 0;
        }
        return n;
    }
    static Bytes palette;
    static Bytes textures[kWallTextures + 1];
};
Bytes TextureFixture::palette;
Bytes TextureFixture::textures[kWallTextures + 1];

TEST_F(TextureFixture, SixteenOf64By64WithoutReplacedIndices) {
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        SCOPED_TRACE(TextureName(wall));
        ASSERT_EQ(textures[wall].size(), static_cast<size_t>(kTexBytes));
        for (const uint8_t texel : textures[wall]) {
            // SuitTheDarkening relies on this too: it divides by the ramp length minus 1, which
            // would be 0 for 31 and 255.
            ASSERT_TRUE(texel != 0 && texel != 1 && texel != 31 && texel != 255)
                << "texel " << static_cast<int>(texel);
        }
    }
}

// The wrap (column 63 against column 0, row 63 against row 0), averaged
// along its length, must be no harder an edge than the hardest edge inside
// the texture, with some room: a joint may sit on the wrap like the joints
// inside, but an edge that only the wrap has is a seam.
TEST_F(TextureFixture, TilesWithoutSeams) {
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        SCOPED_TRACE(TextureName(wall));
        const auto columnEdge = [&](int x) {
            double sum = 0.0;
            for (int y = 0; y < kTexSide; ++y) {
                // The mean brightness step from column x to x + 1 over all rows; for x = 63 the
                // wrap in L makes this the edge against column 0.
                sum += std::abs(L(wall, x + 1, y) - L(wall, x, y));
            }
            return sum / kTexSide;
        };
        const auto rowEdge = [&](int y) {
            double sum = 0.0;
            for (int x = 0; x < kTexSide; ++x) {
                sum += std::abs(L(wall, x, y + 1) - L(wall, x, y));
            }
            return sum / kTexSide;
        };
        double hardestColumn = 0.0;
        double hardestRow = 0.0;
        // Stops at 62, so the wrap is not part of the maximum it is measured against.
        for (int i = 0; i < kTexSide - 1; ++i) {
            hardestColumn = std::max(hardestColumn, columnEdge(i));
            hardestRow = std::max(hardestRow, rowEdge(i));
        }
        // With a hardest inner edge of 4.0 the wrap may reach 6.5. The added 0.5 leaves some room
        // for a texture that is nearly flat inside.
        EXPECT_LE(columnEdge(kTexSide - 1), 1.5 * hardestColumn + 0.5);
        EXPECT_LE(rowEdge(kTexSide - 1), 1.5 * hardestRow + 0.5);
    }
}

// A texel brighter or darker than all four neighbours by a wide margin is
// what shimmers on a distant wall; a handful of small ones are tolerated.
TEST_F(TextureFixture, NoSparkle) {
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        SCOPED_TRACE(TextureName(wall));
        int specks = 0;
        for (int y = 0; y < kTexSide; ++y) {
            for (int x = 0; x < kTexSide; ++x) {
                // Neighbours wrap around as well, so texels on the border are judged as they
                // appear on a tiled wall.
                const double n[4] = {L(wall, x + 1, y), L(wall, x - 1, y), L(wall, x, y + 1),
                                     L(wall, x, y - 1)};
                const double low = *std::min_element(n, n + 4);
                const double high = *std::max_element(n, n + 4);
                const double c = L(wall, x, y);
                // Measured from the nearest extreme: with neighbours between 20 and 25, a texel of
                // 38 counts and one of 37 does not. Two equally bright texels side by side do not
                // count, since each is the other's neighbour.
                if (c > high + 12.0 || c < low - 12.0) {
                    ++specks;
                }
            }
        }
        EXPECT_LE(specks, 8);
    }
}

// Darkening moves a texel down its ramp and sends it to black once it falls
// out, so a texture whose bright texels sat low in their ramps would vanish
// at once, and one that used a narrow band of its ramp would show no relief.
TEST_F(TextureFixture, SuitTheDarkening) {
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        SCOPED_TRACE(TextureName(wall));
        std::vector<double> position;
        int count[256] = {};
        for (const uint8_t texel : textures[wall]) {
            // 0 is the foot of the ramp and 1 its top: texel 80 in the ramp 64..95 gives 16 / 31,
            // about 0.52.
            position.push_back(static_cast<double>(texel - RampFirst(texel)) /
                               (RampLength(texel) - 1));
            ++count[RampFirst(texel)];
        }
        std::sort(position.begin(), position.end());
        // In ascending order, the element nine tenths of the way up: at least a tenth of the
        // texels must sit in the upper half of their ramps.
        EXPECT_GE(position[position.size() * 9 / 10], 0.5) << "bright texels low in their ramps";

        // The ramp holding the most texels, named by its first index; on a tie max_element takes
        // the lowest.
        const int main = static_cast<int>(std::max_element(count, count + 256) - count);
        // Starting at the opposite ends lets the first texel of the main ramp set both, and that
        // ramp has at least one.
        int low = 255;
        int high = 0;
        for (const uint8_t texel : textures[wall]) {
            if (RampFirst(texel) == main) {
                low = std::min<int>(low, texel);
                high = std::max<int>(high, texel);
            }
        }
        // Two fifths of the ramp in whole numbers: a span of at least 12 indices on a ramp of 32,
        // and 6 on a ramp of 16.
        EXPECT_GE(high - low, (RampLength(static_cast<uint8_t>(main)) - 1) * 2 / 5)
            << "main ramp " << main << " used from " << low << " to " << high;
    }
}

TEST_F(TextureFixture, EachTextureIsItsOwn) {
    for (int a = 1; a <= kWallTextures; ++a) {
        for (int b = a + 1; b <= kWallTextures; ++b) {
            // Compares texel by texel, so only exact copies fail, not textures that merely look
            // similar.
            EXPECT_FALSE(textures[a] == textures[b]) << TextureName(a) << " " << TextureName(b);
        }
    }
}

// ---------------------------------------------------------------- the files

TEST(Pictures, WritesTheSetThatBitmapsDefNames) {
    const ScratchDir dir;
    ASSERT_TRUE(WritePictures(dir.path()));

    std::istringstream def(ReadFile(dir / "bitmaps.def"));
    std::vector<std::string> names;
    // Extraction splits at any white space, so the names and their order are tested but not the
    // line layout.
    for (std::string name; def >> name;) {
        names.push_back(name);
    }
    // Must hold before the loop below indexes the names: palette, title, then the walls in order,
    // which puts wall 1 at index 2.
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[0], "palette");
    EXPECT_EQ(names[1], "title");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 18u);
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        EXPECT_EQ(names[wall + 1], TextureName(wall));
    }
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), 75u);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char ch) {
            return ch >= 'a' && ch <= 'z';
        })) << name;
    }

    const Bytes palette = MakePalette();
    const std::string pal = ReadFile(dir / "palette.pal");
    // The palette file is the bare 768 six-bit bytes, with no header and no widening to eight
    // bits.
    EXPECT_TRUE(Bytes(pal.begin(), pal.end()) == palette);

    const Loaded title = LoadFile(dir / "title.pcx");
    ASSERT_EQ(title.code, 0);
    EXPECT_EQ(title.width, kTitleWidth);
    EXPECT_EQ(title.height, kTitleHeight);
    EXPECT_TRUE(title.pixels == MakeTitle());

    for (int wall = 1; wall <= kWallTextures; ++wall) {
        SCOPED_TRACE(TextureName(wall));
        const Loaded texture = LoadFile(dir / (std::string(TextureName(wall)) + ".pcx"));
        ASSERT_EQ(texture.code, 0);
        EXPECT_EQ(texture.width, kTexSide);
        EXPECT_EQ(texture.height, kTexSide);
        EXPECT_TRUE(texture.pixels == MakeTexture(wall));
    }
    // Leaves the far heap in its default state for whatever test runs next.
    FarHeapReset(kFarHeapDefault);
}

TEST(Pictures, FailsOnADirectoryItCannotWrite) {
    const ScratchDir dir;
    testing::internal::CaptureStderr();
    // The subdirectory is never created, so opening a file in it fails whatever rights the tests
    // run with.
    EXPECT_FALSE(WritePictures(dir / "missing"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing/palette.pal"),
              std::string::npos);
}

// The keys and what they do are written in the brightest gold and the
// brightest stone, which the dimmed wall behind them never reaches.
TEST(Title, KeysAreWritten) {
    const Bytes title = MakeTitle();
    ASSERT_EQ(title.size(), static_cast<size_t>(kTitleWidth * kTitleHeight));
    const auto count = [&](uint8_t colour) {
        return std::count(title.begin(), title.end(), colour);
    };
    // Counts exact palette indices, so a pixel one step down the same ramp does not add to the
    // total.
    EXPECT_GT(count(RampIndex(kGoldRamp, 1.0)), 400);
    EXPECT_GT(count(RampIndex(kStoneRamp, 1.0)), 400);
}

TEST(Font, PrintableCharactersHaveDistinctGlyphs) {
    std::set<std::vector<uint8_t>> seen;
    for (char c = 33; c < 127; ++c) {
        // The eight bytes are copied into the set so that glyphs are compared by content rather
        // than by address; insert reports false for a pattern already seen.
        const uint8_t* g = Glyph(c);
        EXPECT_TRUE(seen.insert(std::vector<uint8_t>(g, g + 8)).second) << "'" << c << "'";
    }
    // Looked up after the loop, when the set holds all 94 characters from 33 to 126.
    EXPECT_FALSE(seen.count(std::vector<uint8_t>(Glyph('\x7f'), Glyph('\x7f') + 8)) > 0)
        << "the box for missing characters looks like a real glyph";
}

} // namespace
