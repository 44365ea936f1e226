// palette_fit_test.cpp: a palette fitted to the set's pictures (raywalk-assets
// --fit-palette): how close pictures come, the ramps' shape and roles, the same
// bytes every time, and sets made without it staying what they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/art.h"
#include "common/dataset_hash.h"
#include "palette_fit_fixtures.h"
#include "render/renderer.h"
#include "support.h"
#include "world/dataset.h"
#include "world/files.h"
#include "world/import.h"
#include "world/palette_fit.h"
#include "world/png_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ------------------------------------------------------------ fixtures

Bytes Convert(const FitPicture& picture, const Bytes& palette) {
    return ImportPicture(picture.image, palette.data(),
                         picture.texture ? TextureIndices() : AllIndices(), false);
}

ColourError ErrorIn(const FitPicture& picture, const Bytes& palette) {
    return MeasureColourError(picture.image, Convert(picture, palette), palette.data());
}

Oklab Entry(const Bytes& palette, int index) {
    uint8_t rgb[3];
    PaletteRgb(palette.data(), index, rgb);
    return ToOklab(rgb);
}

std::string Hex(const Bytes& bytes) {
    return Sha256Hex(Sha256(bytes.data(), bytes.size()));
}

RunResult Assets(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {RAYWALK_ASSETS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, "/");
}

void WritePng(const std::string& path, const RgbImage& image) {
    const Bytes png = EncodePng(image);
    WriteFile(path, std::string(png.begin(), png.end()));
}

// ------------------------------------------------------------ how close pictures come

TEST(PaletteFit, FourFlatQuadrantsKeepTheirColours) {
    ScratchDir work;
    WritePng(work / "quad.png", Quadrants());
    // Today, into the built-in palette: dull brick, olive, violet (89 RGB units off at worst).
    const RunResult plain = Assets({work / "plain", "--texture", "1=" + work / "quad.png"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, work / "plain" + ": wrote all 21 files of a data set\n");
    const RunResult fitted =
        Assets({work / "fitted", "--texture", "1=" + work / "quad.png", "--fit-palette"});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    for (const std::string& dir : {work / "plain", work / "fitted"}) {
        SCOPED_TRACE(dir);
        DataSet set;
        ASSERT_TRUE(ReadDataSet(dir, &set));
        const Bytes& texture = set.pictures[1].pixels;
        double worst = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint8_t rgb[3];
                PaletteRgb(set.palette.data(), texture[static_cast<size_t>(y * 64 + x)], rgb);
                const uint8_t* want = kQuadrants[(y / 32) * 2 + x / 32];
                double d2 = 0;
                for (int c = 0; c < 3; ++c) {
                    d2 += (rgb[c] - want[c]) * (rgb[c] - want[c]);
                }
                worst = std::max(worst, std::sqrt(d2));
            }
        }
        if (dir == work / "plain") {
            EXPECT_GT(worst, 60);
        } else {
            EXPECT_LE(worst, 15); // in every quadrant
        }
    }
    // The report: a line per picture, before and after, and a line per ramp;
    // then what was written.
    const std::string& out = fitted.out;
    EXPECT_EQ(
        out.rfind("raywalk-assets: " + work / "fitted" + ": fitted the palette to 17 pictures", 0),
        0u)
        << out;
    EXPECT_NE(out.find("  brick (" + work / "quad.png" + ")  mean 0.077 -> 0.00"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("    0- 30"), std::string::npos) << out;
    EXPECT_NE(out.find("(floor)"), std::string::npos) << out;
    EXPECT_NE(out.find("(ceiling)"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 17 + 1 + 10 + 1) << out;
    // It plays like any other set, and --export shows the pictures in the new palette.
    const RunResult replay = RunReplay(work / "fitted", "0 4e\n3 ce\n4 01 81\n");
    EXPECT_EQ(replay.status, 0) << replay.err;
    ASSERT_EQ(Assets({"--export", work / "fitted", work / "png"}).status, 0);
    RgbImage exported;
    ASSERT_TRUE(ReadPng(work / "png/brick.png", 64, 64, &exported));
    EXPECT_LT(MeasureColourError(Quadrants(),
                                 ImportPicture(exported, MakePalette().data(), AllIndices(), false),
                                 MakePalette().data())
                  .mean,
              1.0); // a picture that reads back
    for (int k = 0; k < 4; ++k) {
        const size_t i = static_cast<size_t>(((k / 2) * 32 + 5) * 64 + (k % 2) * 32 + 5);
        double d2 = 0;
        for (int c = 0; c < 3; ++c) {
            d2 += (exported.rgb[3 * i + c] - kQuadrants[k][c]) *
                  (exported.rgb[3 * i + c] - kQuadrants[k][c]);
        }
        EXPECT_LE(std::sqrt(d2), 15) << "quadrant " << k;
    }
}

TEST(PaletteFit, APhotographLikePictureHalvesItsError) {
    const Bytes builtIn = MakePalette();
    const FitPicture photo{"photo", Photograph(64, 64), true};
    const double today = ErrorIn(photo, builtIn).mean;
    // Fitted for it alone.
    const Bytes own = FitPalette({photo}, builtIn.data());
    EXPECT_LE(ErrorIn(photo, own).mean, today / 2) << today;
    // Among the 16 built-in pictures that stay (it replaces the first), each
    // weighing as much as it does: closer than today, the others close still.
    std::vector<FitPicture> set = BuiltInPictures(true);
    set[1] = photo;
    const Bytes shared = FitPalette(set, builtIn.data());
    EXPECT_LE(ErrorIn(photo, shared).mean, today * 0.8) << today;
    for (size_t k = 0; k < set.size(); ++k) {
        if (k != 1) {
            EXPECT_LT(ErrorIn(set[k], shared).mean, 0.02) << set[k].name;
        }
    }
}

TEST(PaletteFit, BuiltInTexturesKeepTheirColours) {
    const std::vector<FitPicture> textures = BuiltInPictures(false);
    const Bytes palette = FitPalette(textures, MakePalette().data());
    for (const FitPicture& texture : textures) {
        const ColourError error = ErrorIn(texture, palette);
        EXPECT_LE(error.mean, 0.02) << texture.name;
        EXPECT_LE(error.region, 10) << texture.name;
    }
}

// Whether an import lands far from its picture (what the workshop says beside
// a slot): the built-in pictures in their palette never do, with dithering or
// without; flat saturated quadrants and a photograph do in the built-in
// palette, and no longer in the palette fitted to them.
TEST(PaletteFit, AnImportLandsFarWhereAFittingBringsItsColoursBack) {
    const Bytes builtIn = MakePalette();
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dithered" : "nearest");
        const auto error = [&](const FitPicture& picture, const Bytes& palette) {
            return MeasureColourError(
                picture.image,
                ImportPicture(picture.image, palette.data(),
                              picture.texture ? TextureIndices() : AllIndices(), dither),
                palette.data());
        };
        for (const FitPicture& picture : BuiltInPictures(true)) {
            EXPECT_FALSE(LandsFar(error(picture, builtIn))) << picture.name;
        }
        for (const FitPicture& own : {FitPicture{"quadrants", Quadrants(), true},
                                      FitPicture{"photograph", Photograph(64, 64), true}}) {
            SCOPED_TRACE(own.name);
            const ColourError before = error(own, builtIn);
            EXPECT_TRUE(LandsFar(before)) << before.region;
            const ColourError after = error(own, FitPalette({own}, builtIn.data()));
            EXPECT_FALSE(LandsFar(after)) << after.region;
        }
    }
}

// A set fitted before, fitted again with nothing new, stays as it is: its
// pictures come to the new palette from the old one's colours, so a ramp that
// drifted would take them further from what they were at each fitting.
TEST(PaletteFit, AFittedSetFittedAgainStaysAsItIs) {
    std::vector<FitPicture> set = BuiltInPictures(true);
    set[1] = {"quad", Quadrants(), true};
    const Bytes first = FitPalette(set, MakePalette().data());
    std::vector<FitPicture> again = set;
    for (FitPicture& picture : again) {
        picture.image = InPalette(Convert(picture, first), picture.image.width,
                                  picture.image.height, first.data());
    }
    EXPECT_EQ(FitPalette(again, first.data()), first);
    // The built-in pictures alone fit the built-in palette already.
    const std::vector<FitPicture> builtIn = BuiltInPictures(true);
    const Bytes palette = FitPalette(builtIn, MakePalette().data());
    double sum = 0;
    for (const FitPicture& picture : builtIn) {
        sum += ErrorIn(picture, palette).mean;
    }
    EXPECT_LT(sum / static_cast<double>(builtIn.size()), 0.002);
}

// In a directory that holds a set, --fit-palette fits the pictures it keeps
// as they look there: the same set as a new directory gets, and run again
// with nothing new it leaves every file as it was. Pictures added later
// without it come into the fitted palette, which stays.
TEST(PaletteFit, InASetThatStandsItFitsWhatStays) {
    ScratchDir work;
    WritePng(work / "quad.png", Quadrants());
    WritePng(work / "photo.png", Photograph(64, 64));
    const auto files = [](const std::string& dir) {
        std::vector<std::pair<std::string, std::string>> all;
        for (const char* name : {"palette.pal", "title.pcx", "brick.pcx", "stone.pcx", "tech.pcx",
                                 "bitmaps.def", "world.map"}) {
            all.emplace_back(name, ReadFile(dir + "/" + name));
        }
        return all;
    };
    ASSERT_EQ(Assets({work / "new", "--texture", "1=" + work / "quad.png", "--fit-palette"}).status,
              0);
    ASSERT_EQ(Assets({work / "set"}).status, 0);
    ASSERT_EQ(Assets({work / "set", "--texture", "1=" + work / "quad.png", "--fit-palette"}).status,
              0);
    EXPECT_EQ(files(work / "set"), files(work / "new"));
    const RunResult again = Assets({work / "set", "--fit-palette"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(files(work / "set"), files(work / "new"));
    ASSERT_EQ(Assets({work / "set", "--texture", "2=" + work / "photo.png"}).status, 0);
    EXPECT_EQ(ReadFile(work / "set/palette.pal"), ReadFile(work / "new/palette.pal"));
    DataSet set;
    ASSERT_TRUE(ReadDataSet(work / "set", &set));
    EXPECT_EQ(set.pictures[2].pixels,
              ImportPicture(Photograph(64, 64), set.palette.data(), TextureIndices(), false));
}

// ------------------------------------------------------------ the ramps

TEST(PaletteFit, RampsDarkenTowardsBlackInTheirHueAndKeepTheirRoles) {
    struct Case {
        const char* name;
        std::vector<FitPicture> pictures;
    };
    const auto flat = [](std::vector<std::array<uint8_t, 3>> colours) {
        RgbImage image{64, 64, {}};
        for (int i = 0; i < 64 * 64; ++i) {
            const auto& c = colours[static_cast<size_t>(i) * colours.size() / 4096];
            image.rgb.insert(image.rgb.end(), c.begin(), c.end());
        }
        return FitPicture{"flat", image, true};
    };
    std::vector<FitPicture> withQuadrants = BuiltInPictures(true);
    withQuadrants[1] = {"quad", Quadrants(), true};
    const std::vector<Case> cases = {
        {"the built-in set", BuiltInPictures(true)},
        {"the quadrants among the built-in pictures", withQuadrants},
        {"a photograph as the title", {{"title", Photograph(320, 200), false}}},
        {"saturated primaries and secondaries",
         {flat({{255, 0, 0},
                {0, 255, 0},
                {0, 0, 255},
                {255, 255, 0},
                {255, 0, 255},
                {0, 255, 255},
                {255, 128, 0},
                {128, 0, 255}})}},
        {"dark colours only", {flat({{40, 10, 10}, {10, 30, 10}, {12, 12, 40}, {20, 20, 20}})}},
        {"black", {flat({{0, 0, 0}})}},
        {"white and a red", {flat({{255, 255, 255}, {255, 0, 0}})}},
        {"no pictures", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes palette = FitPalette(c.pictures, MakePalette().data());
        ASSERT_EQ(palette.size(), 768u);
        for (const uint8_t v : palette) {
            ASSERT_LT(v, 64);
        }
        for (const ColourRampSpan& span : kColourRamps) {
            if (span.length == 1) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "ramp " << span.first);
            const int last = span.first + span.length - 1;
            const Oklab top = Entry(palette, last);
            const double topChroma = std::hypot(top.a, top.b);
            for (int index = span.first; index <= last; ++index) {
                const Oklab here = Entry(palette, index);
                if (index > span.first) {
                    EXPECT_GT(here.l, Entry(palette, index - 1).l) << index;
                }
                // The hue of the top, down to where 6 bits a channel leave too few steps.
                const double chroma = std::hypot(here.a, here.b);
                if (here.l > 0.4 && chroma > 0.03 && topChroma > 0.03) {
                    EXPECT_GT((here.a * top.a + here.b * top.b) / (chroma * topChroma), 0.97)
                        << index;
                }
            }
            // Near black at its foot: OKLab's lightness of 6-bit level 1 (4 of 255) is 0.11.
            EXPECT_LT(Entry(palette, span.first).l, 0.16);
            if (span.first == 0) {
                // The floor: a grey, not too dark to be seen nor bright as a light.
                EXPECT_LE(topChroma, 0.05 * top.l);
                EXPECT_GE(top.l, 0.58);
                EXPECT_LE(top.l, 0.95);
            }
            if (span.first == 192) {
                // The ceiling: a sky, blue between cyan and violet, never grey or dark.
                const double hue = std::atan2(top.b, top.a) * 180 / M_PI + 360;
                EXPECT_GE(hue, 189) << hue;
                EXPECT_LE(hue, 291) << hue;
                EXPECT_GE(topChroma, 0.03 * top.l);
                EXPECT_GE(top.l, 0.43);
            }
        }
        EXPECT_LT(Entry(palette, 2).l, 0.16);
        EXPECT_TRUE(std::equal(&palette[3 * 31], &palette[3 * 32], &palette[3 * 254]));
        EXPECT_TRUE(std::equal(&palette[3 * 255], &palette[3 * 256], &palette[3 * 30]));
    }
}

// ------------------------------------------------------------ the same bytes

// The fitting uses no library function whose last bits differ between
// machines: these digests are the same natively and in the page's WebAssembly
// (web/palette_fit_check.cpp).
TEST(PaletteFit, TheSameBytesEveryTimeAndEverywhere) {
    const FitDigests once = PinnedFitDigests();
    EXPECT_EQ(once.palette, kPinnedPaletteDigest);
    EXPECT_EQ(once.pixels, kPinnedPixelsDigest);
    const FitDigests again = PinnedFitDigests();
    EXPECT_EQ(again.palette, once.palette);
    EXPECT_EQ(again.pixels, once.pixels);
    ScratchDir work;
    WritePng(work / "quad.png", Quadrants());
    for (const char* dir : {"a", "b"}) {
        ASSERT_EQ(
            Assets({work / dir, "--texture", "1=" + work / "quad.png", "--fit-palette"}).status, 0);
    }
    for (const char* name : {"palette.pal", "title.pcx", "brick.pcx", "tech.pcx"}) {
        EXPECT_EQ(ReadFile(work / "a/" + name), ReadFile(work / "b/" + name)) << name;
    }
}

// Pictures of one's own in a set made without --fit-palette are what they were
// before it came, plainly and dithered, pixel for pixel: a nearest colour
// never moved with the arithmetic of OKLab.
TEST(PaletteFit, SetsMadeWithoutItStayAsTheyWere) {
    ScratchDir work;
    WritePng(work / "quad.png", Quadrants());
    WritePng(work / "photo.png", Photograph(64, 64));
    WritePng(work / "title.png", Photograph(320, 200));
    const std::vector<std::string> own = {"--texture", "1=" + work / "quad.png",
                                          "--texture", "5=" + work / "photo.png",
                                          "--title",   work / "title.png"};
    struct Case {
        bool dither;
        std::string digest; // of the title's, texture 1's and texture 5's pixels
    };
    const Case cases[] = {
        {false, "4a5fd8bd1673171c842e658eda6dd82db897ca3483aa3911dd46ceff7f3ad01c"},
        {true, "14ce1d4fb01ccdf2efb0ea5e683d1c6c6c31f754d23a20ea6ea6683b376d8be1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dither ? "dithered" : "plain");
        const std::string dir = work / (c.dither ? "dithered" : "plain");
        std::vector<std::string> args = {dir};
        args.insert(args.end(), own.begin(), own.end());
        if (c.dither) {
            args.push_back("--dither");
        }
        const RunResult made = Assets(args);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.out, dir + ": wrote all 21 files of a data set\n");
        DataSet set;
        ASSERT_TRUE(ReadDataSet(dir, &set));
        EXPECT_EQ(set.palette, MakePalette());
        Bytes pixels;
        for (const size_t k : {0, 1, 5}) {
            pixels.insert(pixels.end(), set.pictures[k].pixels.begin(),
                          set.pictures[k].pixels.end());
        }
        EXPECT_EQ(Hex(pixels), c.digest);
    }
}

} // namespace
