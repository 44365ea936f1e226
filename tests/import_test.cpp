// import_test.cpp: pictures of one's own: the PNG reader on every colour type
// and bit depth and on damaged files, the colour error of the importer, the
// round trip through --export, and raywalk-assets as a user meets it (its
// command line, safe writes, --force).
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "art/art.h"
#include "pictures/bitmaps.h"
#include "render/renderer.h"
#include "support.h"
#include "world/dataset.h"
#include "world/import.h"
#include "world/png_reader.h"
#include "world/worldmap.h"
#include "world_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ------------------------------------------------------------ a PNG writer of every kind

struct PngKind {
    int colourType; // PNG_COLOR_TYPE_*
    // Depths below 8 and depth 16 need their own handling in MakePng: libpng packs the small
    // samples itself, and a 16-bit sample takes two bytes in the row buffer.
    int bitDepth;
    bool interlaced = false;
    bool transparency = false; // a tRNS chunk (palette and grey)
};

// The write callback of MakePng. libpng hands over the file piece by piece, so each piece goes on
// the end of the Bytes whose address was given to png_set_write_fn; that vector must outlive the
// write struct.
void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A w x h PNG whose samples are sample(x, y, channel) at full range of the
// bit depth; palette pictures use `palette` (RGB triples) as their table.
Bytes MakePng(const PngKind& kind, int w, int h,
              const std::function<unsigned(int, int, int)>& sample,
              const std::vector<uint8_t>& palette = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed to write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), kind.bitDepth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Three bytes make one colour, so 48 bytes give 16 entries. The test on i + 2 leaves out an
    // incomplete triple at the end instead of reading past the table.
    for (size_t i = 0; i + 2 < palette.size(); i += 3) {
        colours.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});
    }
    // The table is set before the transparency below because a palette picture's tRNS chunk refers
    // to entries of PLTE.
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    // One alpha value covers entry 0 alone; PNG takes palette entries past the end of tRNS as
    // opaque.
    png_byte alphas[1] = {0};
    // Zeroed on purpose: its grey member is the one level that tRNS makes transparent, here level
    // 0.
    png_color_16 transparentGrey{};
    if (kind.transparency && kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_tRNS(png, info, alphas, 1, nullptr); // entry 0 transparent
    } else if (kind.transparency) {
        png_set_tRNS(png, info, nullptr, 0, &transparentGrey); // grey 0 transparent
    }
    // This writes the chunks that come before the pixels, so the header, palette and transparency
    // must be set by now. The packing and byte order below act on the rows and are set before the
    // first row is written.
    png_write_info(png, info);
    // The row buffers hold one sample per byte even at 1, 2 or 4 bits; packing lets libpng squeeze
    // them together, so the loops below need no bit arithmetic.
    if (kind.bitDepth < 8) {
        png_set_packing(png);
    }
    // PNG stores 16-bit samples with the high byte first, while the loop below puts the low byte
    // first.
    if (kind.bitDepth == 16) {
        png_set_swap(png); // the rows below are little-endian 16-bit samples
    }
    // Taken from the header just set: 1 for grey and palette, 2 for grey with alpha, 3 for RGB, 4
    // for RGBA. This is also the range of the channel argument that sample receives.
    const int channels = png_get_channels(png, info);
    const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    std::vector<Bytes> rows(static_cast<size_t>(h),
                            Bytes(static_cast<size_t>(w * channels * bytesPerSample)));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = sample(x, y, c);
                // Byte offset of the sample in its row. In a 16-bit RGB picture, channel 1 of x =
                // 2 is at (2 * 3 + 1) * 2 = 14, with its high byte at 15.
                const size_t at = static_cast<size_t>((x * channels + c) * bytesPerSample);
                rows[static_cast<size_t>(y)][at] = static_cast<uint8_t>(v & 0xFF);
                if (bytesPerSample == 2) {
                    rows[static_cast<size_t>(y)][at + 1] = static_cast<uint8_t>(v >> 8);
                }
            }
        }
        // The rows were all allocated at full size beforehand and are not resized, so these
        // pointers stay valid until the image is written.
        rowPointers.push_back(rows[static_cast<size_t>(y)].data());
    }
    // Takes the whole picture at once because an interlaced file goes over the rows in several
    // passes; png_write_image runs these passes itself.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// `png` with the data of its first chunk of `type` replaced by `data` (the
// length and CRC made to fit).
Bytes WithChunk(const Bytes& png, const char* type, const Bytes& data) {
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, so it takes 12 bytes more than its data; the condition keeps the length and type
    // inside the file.
    for (size_t at = 8; at + 12 <= png.size();) {
        // The length counts the data alone and is stored with the high byte first.
        const size_t length =
            static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0) {
            Bytes chunk = {
                static_cast<uint8_t>(data.size() >> 24), static_cast<uint8_t>(data.size() >> 16),
                static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
            chunk.insert(chunk.end(), type, type + 4);
            chunk.insert(chunk.end(), data.begin(), data.end());
            // A chunk's CRC covers its type and data but not its length, hence the 4 bytes left
            // out at the front. It is the same CRC-32 that zlib computes.
            const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
            for (int shift = 24; shift >= 0; shift -= 8) {
                chunk.push_back(static_cast<uint8_t>(crc >> shift));
            }
            Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
            out.insert(out.end(), chunk.begin(), chunk.end());
            // Skips the old chunk whole, its CRC included, and goes on with the next one. The new
            // data may therefore be shorter or longer than the old.
            out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length),
                       png.end());
            return out;
        }
        at += 12 + length;
    }
    // Without such a chunk the test is marked as failed and gets the picture back unchanged.
    ADD_FAILURE() << "no " << type << " chunk";
    return png;
}

// For files that must decode. A refusal is recorded as a failure but does not stop the test, so a
// caller that indexes the pixels must check their size first. The error pointer must not be null,
// as its text goes into the failure message.
RgbImage Decode(const Bytes& file, int w, int h, std::string* error) {
    RgbImage image;
    EXPECT_TRUE(DecodePng(file.data(), file.size(), w, h, &image, error)) << *error;
    return image;
}

// ------------------------------------------------------------ the reader

TEST(PngReader, ReadsEveryColourTypeAndBitDepth) {
    // Each case: the file's samples and the 8-bit RGB the reader must give.
    struct Case {
        const char* name;
        PngKind kind;
        // What MakePng stores for (x, y, channel), in the file's own bit depth.
        std::function<unsigned(int, int, int)> sample;
        // What the reader must give for (x, y), worked out from the same formula as the sample and
        // not from the file.
        std::function<std::array<int, 3>(int, int)> rgb;
        std::vector<uint8_t> palette = {};
    };
    // A slanted pattern that wraps at the number of levels, so neighbouring rows differ. At 2
    // bits, pixel (3, 1) is (3 + 3) % 4 = 2. Over 64 x 64 pixels the sum runs to 252, so each
    // level of the depths below 8 occurs.
    const auto level = [](int x, int y, int bits) { return (x + 3 * y) % (1 << bits); };
    const auto grey = [&](int bits) {
        return Case{"",
                    {PNG_COLOR_TYPE_GRAY, bits},
                    [=](int x, int y, int) { return static_cast<unsigned>(level(x, y, bits)); },
                    [=](int x, int y) {
                        // 255 divides evenly by 1, 3, 15 and 255, the top levels of the four
                        // depths, so the expected value is exact: level 2 of 2 bits becomes 2 *
                        // 255 / 3 = 170.
                        const int v = level(x, y, bits) * 255 / ((1 << bits) - 1);
                        return std::array<int, 3>{v, v, v};
                    },
                    {}};
    };
    std::vector<Case> cases;
    for (int bits : {1, 2, 4, 8}) {
        cases.push_back(grey(bits));
        // The factory leaves the name empty, so it is set on the copy in the list; SCOPED_TRACE
        // adds the depth that tells the four cases apart.
        cases.back().name = "grey";
    }
    cases.push_back({"grey 16 bits",
                     {PNG_COLOR_TYPE_GRAY, 16},
                     [](int x, int, int) { return static_cast<unsigned>(x * 1028); },
                     [](int x, int) {
                         // 1028 is 4 * 257, and 257 is the ratio of 65535 to 255, so the result is
                         // 4 * x without a remainder. At x = 63 the sample is 64764, still within
                         // 16 bits, and the pixel is 252.
                         const int v = static_cast<int>(std::lround(x * 1028 / 257.0));
                         return std::array<int, 3>{v, v, v};
                     }});
    cases.push_back({"grey and alpha, 8 bits: alpha over black",
                     {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                     [](int x, int, int c) { return c == 0 ? 200u : static_cast<unsigned>(x * 4); },
                     [](int x, int) {
                         // Grey 200 over black is scaled by alpha x * 4, and the 127 rounds to the
                         // nearest value. At x = 32 the alpha is 128 and the pixel (25600 + 127) /
                         // 255 = 100.
                         const int v = (200 * x * 4 + 127) / 255;
                         return std::array<int, 3>{v, v, v};
                     }});
    cases.push_back({"grey and alpha, 16 bits",
                     {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
                     [](int, int, int c) { return c == 0 ? 0x8080u : 0xFFFFu; },
                     [](int, int) {
                         // 0x8080 is 128 * 257, so it reduces to exactly 128, and the full alpha
                         // leaves it as it is.
                         return std::array<int, 3>{128, 128, 128};
                     }});
    cases.push_back({"grey with a transparent level",
                     {PNG_COLOR_TYPE_GRAY, 8, false, true},
                     [](int x, int, int) { return x % 2 == 0 ? 0u : 90u; },
                     [](int x, int) {
                         // The transparent level is drawn over black and so gives 0, while level
                         // 90 must stay opaque next to it.
                         const int v = x % 2 == 0 ? 0 : 90;
                         return std::array<int, 3>{v, v, v};
                     }});
    // Both the samples and the expected pixels of the RGB cases come from this. With x and y up to
    // 63 the first two channels reach 252, and the third is wrapped to fit a byte.
    const auto rgbOf = [](int x, int y) { return std::array<int, 3>{x * 4, y * 4, (x * y) % 256}; };
    cases.push_back({"RGB 8 bits",
                     {PNG_COLOR_TYPE_RGB, 8},
                     [&](int x, int y, int c) { return static_cast<unsigned>(rgbOf(x, y)[c]); },
                     rgbOf});
    cases.push_back({"RGB 8 bits, interlaced",
                     {PNG_COLOR_TYPE_RGB, 8, true},
                     [&](int x, int y, int c) { return static_cast<unsigned>(rgbOf(x, y)[c]); },
                     rgbOf});
    cases.push_back(
        {"RGB 16 bits",
         {PNG_COLOR_TYPE_RGB, 16},
         [&](int x, int y, int c) { return static_cast<unsigned>(rgbOf(x, y)[c] * 257); },
         rgbOf});
    cases.push_back(
        {"RGBA 8 bits, opaque",
         {PNG_COLOR_TYPE_RGB_ALPHA, 8},
         [&](int x, int y, int c) { return c == 3 ? 255u : static_cast<unsigned>(rgbOf(x, y)[c]); },
         rgbOf});
    cases.push_back({"RGBA 16 bits, half transparent",
                     {PNG_COLOR_TYPE_RGB_ALPHA, 16},
                     [](int, int, int c) { return c == 3 ? 0x8000u : 0xC8C8u; },
                     [](int, int) {
                         // The 16-bit values are reduced first: 0xC8C8 is 200 * 257 and gives 200,
                         // and alpha 0x8000 is 127.5 steps of 257, rounded to 128. Blending over
                         // black then gives 25727 / 255 = 100.
                         const int v = (200 * 128 + 127) / 255;
                         return std::array<int, 3>{v, v, v};
                     }});
    std::vector<uint8_t> table;
    for (int i = 0; i < 256; ++i) {
        // The three channels run differently, so a wrong entry or swapped channels show up. Blue
        // wraps at 256: entry 40 is (40, 215, 24), since 280 - 256 = 24. The expected colours
        // below repeat that wrap.
        table.insert(table.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                   static_cast<uint8_t>(i * 7)});
    }
    for (int bits : {1, 2, 4, 8}) {
        // The table is cut to the 2^bits entries that the depth can address, since PNG allows a
        // palette no more: 2 entries at 1 bit, 16 at 4 bits.
        cases.push_back(
            {"palette",
             {PNG_COLOR_TYPE_PALETTE, bits},
             [=](int x, int y, int) { return static_cast<unsigned>(level(x, y, bits)); },
             [=](int x, int y) {
                 const int i = level(x, y, bits);
                 return std::array<int, 3>{i, 255 - i, (i * 7) % 256};
             },
             std::vector<uint8_t>(table.begin(), table.begin() + 3 * (1 << bits))});
    }
    cases.push_back(
        {"palette with a transparent entry",
         {PNG_COLOR_TYPE_PALETTE, 8, false, true},
         [](int x, int, int) { return static_cast<unsigned>(x % 4); },
         [](int x, int) {
             // Entry 0 of the table is (0, 255, 0), so a reader that passed over the transparency
             // would show green where black is expected. Entries 1 to 3 keep their colours.
             const int i = x % 4;
             return i == 0 ? std::array<int, 3>{0, 0, 0} : std::array<int, 3>{i, 255 - i, i * 7};
         },
         table});
    // Interlacing together with samples smaller than a byte: the passes must be put together from
    // packed 4-bit indices.
    cases.push_back({"palette, interlaced",
                     {PNG_COLOR_TYPE_PALETTE, 4, true},
                     [=](int x, int y, int) { return static_cast<unsigned>(level(x, y, 4)); },
                     [=](int x, int y) {
                         const int i = level(x, y, 4);
                         return std::array<int, 3>{i, 255 - i, (i * 7) % 256};
                     },
                     std::vector<uint8_t>(table.begin(), table.begin() + 3 * 16)});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.kind.bitDepth << " bits");
        const Bytes file = MakePng(c.kind, 64, 64, c.sample, c.palette);
        std::string error;
        const RgbImage image = Decode(file, 64, 64, &error);
        // Stops here when decoding failed, because the loops below index the pixels without a
        // check.
        ASSERT_EQ(image.rgb.size(), 64u * 64u * 3u);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const std::array<int, 3> want = c.rgb(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_EQ(image.rgb[static_cast<size_t>(3 * (y * 64 + x) + ch)], want[ch])
                        << "pixel (" << x << ", " << y << ") channel " << ch;
                }
            }
        }
    }
}

// The plain valid picture that other tests use whole, cut or altered. Its grey levels follow a
// fixed formula, so two calls with the same size give the same pixels.
Bytes GreyPng(int w, int h) {
    return MakePng({PNG_COLOR_TYPE_GRAY, 8}, w, h,
                   [](int x, int y, int) { return static_cast<unsigned>((x * 7 + y * 3) % 256); });
}

// Each file must be refused with a reason, whether its size is wrong, its bytes stop early or its
// contents contradict themselves.
TEST(PngReader, RefusesOtherSizesAndDamagedFiles) {
    const Bytes good = GreyPng(64, 64);
    struct Case {
        const char* name;
        Bytes file;
        std::string reason; // the start of the error
    };
    // The cuts follow the layout of the file: signature in bytes 0 to 7, then the header chunk
    // with its length at 8, type at 12, data at 16 and CRC at 29. Twenty bytes thus end right
    // after the width.
    std::vector<Case> cases = {
        {"too wide", GreyPng(65, 64), "the picture is 65 x 64 pixels, not 64 x 64"},
        {"the title's size", GreyPng(320, 200), "the picture is 320 x 200 pixels, not 64 x 64"},
        {"empty", {}, "not a PNG file"},
        {"no signature", Bytes(good.begin() + 8, good.end()), "not a PNG file"},
        {"signature only", Bytes(good.begin(), good.begin() + 8), ""},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), ""},
        {"cut in the pixels", Bytes(good.begin(), good.begin() + good.size() / 2), ""},
    };
    // A palette picture whose pixels reach past its palette: entry 9 of 4.
    std::vector<uint8_t> sixteen(48);
    // 48 bytes are 16 colours, enough for index 9 to be in range while the fixture is written. The
    // shorter table is put in afterwards.
    for (size_t i = 0; i < sixteen.size(); ++i) {
        sixteen[i] = static_cast<uint8_t>(i * 5);
    }
    // Index 9 stands at a single pixel and the others stay within 0 to 3, so once the palette is
    // cut to 12 bytes, or 4 entries, the message must name exactly that pixel.
    const Bytes indexed = MakePng(
        {PNG_COLOR_TYPE_PALETTE, 8}, 64, 64,
        [](int x, int y, int) { return x == 5 && y == 3 ? 9u : (x + y) % 4u; }, sixteen);
    cases.push_back({"a pixel past the palette",
                     WithChunk(indexed, "PLTE", Bytes(sixteen.begin(), sixteen.begin() + 12)),
                     "pixel (5, 3) is palette entry 9, but the palette has 4 entries"});
    Bytes badCrc = good;
    // An exclusive or with a non-zero value changes the byte whatever it was, so the CRC is sure
    // to differ.
    badCrc.at(29) ^= 0x55; // the header chunk's CRC
    cases.push_back({"header CRC wrong", badCrc, ""});
    Bytes badWidth = good;
    // Byte 16 is the highest byte of the width, which turns 64 into 0x80000040.
    badWidth.at(16) = 0x80; // a width over 2^31
    cases.push_back({"width out of range", badWidth, ""});
    Bytes badData = good;
    // Byte 45 lies past the header chunk (33 bytes), the length and type of the data chunk (8) and
    // the zlib header (2). The last 20 bytes, left as they are, hold the zlib checksum, the
    // chunk's CRC and the end chunk.
    for (size_t i = 45; i < badData.size() - 20; i += 3) {
        // Every byte touched does change: b * 31 + 7 equals b modulo 256 only if 30 * b + 7 is a
        // multiple of 256, and that sum is odd.
        badData[i] = static_cast<uint8_t>(badData[i] * 31 + 7);
    }
    cases.push_back({"compressed data scrambled", badData, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbImage image;
        std::string error;
        EXPECT_FALSE(DecodePng(c.file.data(), c.file.size(), 64, 64, &image, &error));
        EXPECT_FALSE(error.empty());
        // A search backwards from position 0 can match only at the start, so this tests for a
        // prefix. An empty reason matches any text; those cases ask for an error but leave its
        // wording open.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
}

// Nothing after the last row is read: neither the end chunk nor image data
// that runs on past the picture, cut short or not.
TEST(PngReader, ReadsNothingPastThePicture) {
    const Bytes good = GreyPng(64, 64);
    // 64 x 4096 pixels of data under a header that says 64 x 64: the first 64
    // rows the picture, then rows that hardly compress.
    const Bytes tall = MakePng({PNG_COLOR_TYPE_GRAY, 8}, 64, 4096, [](int x, int y, int) {
        // The same formula as GreyPng, so the first 64 rows are the picture that the good file
        // holds.
        if (y < 64) {
            return static_cast<unsigned>((x * 7 + y * 3) % 256);
        }
        // Mixes the pixel's number into a value that looks random but is the same on each run. The
        // noise keeps the compressed data long enough to be cut at 4 * 8192 bytes further down.
        uint32_t h = static_cast<uint32_t>(y * 64 + x) * 0x9E3779B9u;
        h ^= h >> 15;
        h *= 0x85EBCA6Bu;
        return (h ^ (h >> 13)) & 255u;
    });
    // The 13 bytes of header data, from the width at 16 up to the CRC at 29.
    Bytes header(tall.begin() + 16, tall.begin() + 29);
    // Bytes 4 to 7 are the height, high byte first, so 4096 becomes 64 here. WithChunk then makes
    // a matching CRC, and the header itself is valid.
    header[4] = header[5] = header[6] = 0;
    header[7] = 64;
    const Bytes runsOn = WithChunk(tall, "IHDR", header);
    // Makes sure that the cut case below really loses data. The 64 rows wanted are about 4 KB even
    // before compression, far less than the 32768 bytes kept.
    ASSERT_GT(runsOn.size(), 4 * 8192u);
    // The end chunk has no data and so takes 12 bytes, which is what the first case drops.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"no end chunk", Bytes(good.begin(), good.end() - 12)},
        {"data past the picture", runsOn},
        {"data past the picture, cut short", Bytes(runsOn.begin(), runsOn.begin() + 4 * 8192)},
    };
    std::string error;
    const RgbImage want = Decode(good, 64, 64, &error);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decode records a refusal as a failure, and the comparison shows that the surplus data
        // left no trace in the pixels.
        EXPECT_EQ(Decode(c.file, 64, 64, &error).rgb, want.rgb);
    }
}

// ------------------------------------------------------------ the importer

// The mean OKLab distance between each region's pixels and the palette
// colours they became, and between each region's mean colours.
struct RegionError {
    double pixel;
    double mean;
};

// Measures the square of the given side at (x0, y0), which must lie inside the picture; indices
// holds one entry per pixel in the same row order as the image. A dithered region can have a large
// pixel error and still a small mean error, because deviations in opposite directions cancel out
// in the mean.
RegionError MeasureRegion(const RgbImage& image, const Bytes& indices, const Bytes& palette, int x0,
                          int y0, int side) {
    double sum = 0;
    double want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
    for (int y = y0; y < y0 + side; ++y) {
        for (int x = x0; x < x0 + side; ++x) {
            const size_t i = static_cast<size_t>(y * image.width + x);
            uint8_t rgb[3];
            PaletteRgb(palette.data(), indices[i], rgb);
            const Oklab a = ToOklab(&image.rgb[3 * i]), b = ToOklab(rgb);
            sum += std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) +
                             (a.b - b.b) * (a.b - b.b));
            for (int c = 0; c < 3; ++c) {
                // The means are taken over the 8-bit RGB values and not in OKLab; they are rounded
                // to bytes below because ToOklab takes bytes.
                want[c] += image.rgb[3 * i + c];
                got[c] += rgb[c];
            }
        }
    }
    const double n = side * side;
    uint8_t wantMean[3], gotMean[3];
    for (int c = 0; c < 3; ++c) {
        wantMean[c] = static_cast<uint8_t>(std::lround(want[c] / n));
        gotMean[c] = static_cast<uint8_t>(std::lround(got[c] / n));
    }
    const Oklab a = ToOklab(wantMean), b = ToOklab(gotMean);
    return {sum / n, std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) +
                               (a.b - b.b) * (a.b - b.b))};
}

// A 64 x 64 test picture of 16 regions of 16 x 16: flat tones of the palette's
// materials and between them, and gradients.
RgbImage TestPicture() {
    const int tones[8][3] = {{150, 70, 50},   {120, 140, 70}, {160, 120, 80}, {90, 100, 140},
                             {200, 200, 190}, {60, 60, 60},   {200, 170, 60}, {130, 90, 160}};
    RgbImage image{64, 64, Bytes(64 * 64 * 3)};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Regions are numbered row by row, four to a row: pixel (20, 40) is in 2 * 4 + 1 = 9,
            // the gradient of tone 1.
            const int region = (y / 16) * 4 + x / 16;
            uint8_t* p = &image.rgb[static_cast<size_t>(3 * (y * 64 + x))];
            if (region < 8) {
                for (int c = 0; c < 3; ++c) {
                    p[c] = static_cast<uint8_t>(tones[region][c]);
                }
            } else {
                // Gradients: a tone brightening from left to right across its region.
                const int* t = tones[region - 8];
                // Runs from 0.4 in the region's first column to 1.0 in its last, so a channel of
                // 150 goes from 60 up to 150, where the gradient meets its flat tone.
                const double f = 0.4 + 0.6 * (x % 16) / 15.0;
                for (int c = 0; c < 3; ++c) {
                    p[c] = static_cast<uint8_t>(std::lround(t[c] * f));
                }
            }
        }
    }
    return image;
}

// The index list is checked in both directions against ShadeTexel at level 0: an index that shades
// to itself must be in it, and one that does not must be missing. Imported pictures must then hold
// to the same rule.
TEST(Importer, TexturesUseOnlyIndicesTheRendererShadesAsThemselves) {
    const Bytes indices = TextureIndices();
    for (int i = 0; i < 256; ++i) {
        const bool used = std::find(indices.begin(), indices.end(), i) != indices.end();
        EXPECT_EQ(used, ShadeTexel(static_cast<uint8_t>(i), 0) == i) << i;
    }
    for (int special : {0, 1, 31, 255}) {
        EXPECT_EQ(std::count(indices.begin(), indices.end(), special), 0) << special;
    }
    const Bytes palette = MakePalette();
    // Dithering picks entries that the plain nearest match would not, so both ways are imported
    // and each texel checked.
    for (bool dither : {false, true}) {
        const Bytes texture = ImportPicture(TestPicture(), palette.data(), indices, dither);
        for (const uint8_t t : texture) {
            ASSERT_EQ(ShadeTexel(t, 0), t);
        }
    }
}

TEST(Importer, ColoursStayCloseToThePicture) {
    const Bytes palette = MakePalette();
    const RgbImage picture = TestPicture();
    const Bytes plain = ImportPicture(picture, palette.data(), TextureIndices(), false);
    const Bytes dithered = ImportPicture(picture, palette.data(), TextureIndices(), true);
    for (int region = 0; region < 16; ++region) {
        SCOPED_TRACE(testing::Message() << "region " << region);
        // Undoes the region numbering of TestPicture: region 9 starts at (16, 32).
        const int x0 = (region % 4) * 16, y0 = (region / 4) * 16;
        const RegionError p = MeasureRegion(picture, plain, palette, x0, y0, 16);
        const RegionError d = MeasureRegion(picture, dithered, palette, x0, y0, 16);
        // OKLab distances: about 0.02 is a difference one sees only side by
        // side. Dithering trades a larger error per pixel for a closer mean.
        EXPECT_LT(p.pixel, 0.035);
        // The dithered picture is held to a close mean and allowed a slightly larger error per
        // pixel than the plain one, 0.04 against 0.035.
        EXPECT_LT(d.mean, 0.025);
        EXPECT_LT(d.pixel, 0.04);
    }
}

// The importer's own cube root (the same bits on every machine): close to
// the C library's (a few units in the last place), and ending on every input.
TEST(Importer, CubeRootIsCloseAndEndsOnEveryInput) {
    // Steps by a factor, so small and large magnitudes are tried equally often. The tolerance is
    // relative and uses the absolute value, which keeps it positive for negative inputs.
    for (double x = 1e-12; x < 1e12; x *= 1.37) {
        for (const double v : {x, -x}) {
            EXPECT_NEAR(CubeRoot(v), std::cbrt(v), 1e-15 * std::fabs(std::cbrt(v))) << v;
        }
    }
    EXPECT_EQ(CubeRoot(0.0), 0.0);
    EXPECT_EQ(CubeRoot(1.0), 1.0);
    EXPECT_EQ(CubeRoot(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    // Not a number has no cube root; the importer's function is held to plain zero, which unlike
    // NaN can be compared.
    EXPECT_EQ(CubeRoot(std::numeric_limits<double>::quiet_NaN()), 0.0);
    // The smallest positive double has a root of about 1.7e-108, well within the normal range, so
    // a result of zero would mean the input had been lost.
    EXPECT_GT(CubeRoot(std::numeric_limits<double>::denorm_min()), 0.0);
}

TEST(Importer, APaletteColourComesBackAsItself) {
    const Bytes palette = MakePalette();
    const Bytes indices = AllIndices();
    // 16 x 16 gives one pixel for each of the 256 palette entries, pixel i showing entry i.
    // Dithering is off, so that no pixel's result depends on its neighbours.
    RgbImage image{16, 16, Bytes(16 * 16 * 3)};
    for (int i = 0; i < 256; ++i) {
        PaletteRgb(palette.data(), i, &image.rgb[static_cast<size_t>(3 * i)]);
    }
    const Bytes out = ImportPicture(image, palette.data(), indices, false);
    for (int i = 0; i < 256; ++i) {
        // Colours are compared and not indices: where two entries have the same colour, either is
        // a right answer.
        uint8_t a[3], b[3];
        PaletteRgb(palette.data(), i, a);
        PaletteRgb(palette.data(), out[static_cast<size_t>(i)], b);
        EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << i;
    }
}

// ------------------------------------------------------------ raywalk-assets

RunResult Assets(const std::vector<std::string>& args, const std::string& dir = "/") {
    // The program's path goes first, as argv[0], then the arguments of the test.
    std::vector<std::string> argv = {RAYWALK_ASSETS};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir);
}

// Goes through the files of a and compares each with its namesake in b; a file that only b has
// goes unnoticed. Names starting with a dot are skipped, so a test that cares about leftover
// temporary files has to look for them itself.
bool SameFiles(const std::string& a, const std::string& b) {
    for (const auto& entry : std::filesystem::directory_iterator(a)) {
        const std::string name = entry.path().filename();
        if (name[0] != '.' && ReadFile(entry.path()) != ReadFile(b + "/" + name)) {
            return false;
        }
    }
    return true;
}

// Exports each picture of the built set, makes a new set from these PNG files and compares the two
// pixel by pixel. This ties the exporter, the PNG reader and the importer's colour match together.
TEST(AssetTool, ExportedPicturesComeBackWithTheirColours) {
    ScratchDir work;
    const RunResult exported = Assets({"--export", RAYWALK_DATA_DIR, work / "png"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    DataSet built;
    ASSERT_TRUE(ReadDataSet(RAYWALK_DATA_DIR, &built));
    // Picture 0 is the title and picture n the texture of wall n. The names come from the data
    // set, so the test does not repeat them.
    std::vector<std::string> args = {work / "set", "--title",
                                     work / "png/" + (built.pictures[0].name + ".png")};
    for (int wall = 1; wall <= kWallTextures; ++wall) {
        args.push_back("--texture");
        args.push_back(std::to_string(wall) + "=" + work / "png/" +
                       (built.pictures[static_cast<size_t>(wall)].name + ".png"));
    }
    const RunResult made = Assets(args);
    ASSERT_EQ(made.status, 0) << made.err;
    DataSet back;
    ASSERT_TRUE(ReadDataSet(work / "set", &back));
    // The loop pairs the pictures by position, which needs equal counts.
    ASSERT_EQ(back.pictures.size(), built.pictures.size());
    for (size_t k = 0; k < back.pictures.size(); ++k) {
        SCOPED_TRACE(built.pictures[k].name);
        const Bytes& a = built.pictures[k].pixels;
        const Bytes& b = back.pictures[k].pixels;
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            uint8_t ca[3], cb[3];
            PaletteRgb(built.palette.data(), a[i], ca);
            PaletteRgb(back.palette.data(), b[i], cb);
            // An index may change only to another entry of the same colour.
            ASSERT_TRUE(ca[0] == cb[0] && ca[1] == cb[1] && ca[2] == cb[2]) << "pixel " << i;
        }
    }
    // The palette, bitmaps.def and tables are the built-in ones.
    for (const char* name : {"palette.pal", "bitmaps.def", "tables.dat", "world.map"}) {
        EXPECT_EQ(ReadFile(work / "set/" + name),
                  ReadFile(std::string(RAYWALK_DATA_DIR) + "/" + name))
            << name;
    }
}

// The names in bitmaps.def become file names on export, so a name with a directory part could lead
// outside the target directory.
TEST(AssetTool, ExportWritesOnlyIntoItsDirectory) {
    ScratchDir work;
    ASSERT_EQ(Assets({work / "set"}).status, 0);
    std::string def = ReadFile(work / "set/bitmaps.def");
    // Replaces the first \"title\" in the file, which turns the picture's name into one that
    // points a directory up.
    def.replace(def.find("title"), 5, "../title");
    WriteFile(work / "set/bitmaps.def", def);
    // Puts a readable picture where '../title' leads from the set, so the refusal comes from the
    // name and not from a missing file.
    std::filesystem::copy_file(work / "set/title.pcx", work / "title.pcx");
    const RunResult r = Assets({"--export", work / "set", work / "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("'../title', which is no plain file name"), std::string::npos) << r.err;
    // From work/out the name would have led to this path.
    EXPECT_FALSE(std::filesystem::exists(work / "title.png"));
}

// The tools read a data set as the program does: a short palette, or a file
// that is no regular one, is refused, naming the file.
TEST(AssetTool, ExportRefusesADamagedDataSet) {
    struct Case {
        const char* file;
        // 767 is one byte short of the 256 colours of 3 bytes each.
        int keep; // bytes kept; -1: a FIFO in its place
        std::string why;
    };
    const Case cases[] = {
        {"palette.pal", 767, "holds fewer than the 768 bytes of a palette"},
        {"palette.pal", -1, "is no regular file"},
        {"bitmaps.def", -1, "is no regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir work;
        ASSERT_EQ(Assets({work / "set"}).status, 0);
        const std::string path = work / "set/" + c.file;
        if (c.keep < 0) {
            std::filesystem::remove(path);
            // Opening a FIFO for reading waits until something writes to it. Nothing does here, so
            // a tool that simply opened it would hang, which the check of timedOut would show.
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else {
            WriteFile(path, ReadFile(path).substr(0, static_cast<size_t>(c.keep)));
        }
        const RunResult r = Assets({"--export", work / "set", work / "out"});
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "raywalk-assets: '" + path + "': " + c.why + "\n");
    }
}

// The pictures are checked before anything is written: after each failure the target directory
// must not even exist. The three fixtures are one row too tall, cut short, and valid but too small
// for a title.
TEST(AssetTool, ABadPictureWritesNothing) {
    ScratchDir work;
    WriteFile(work / "big.png", [] {
        const Bytes b = GreyPng(64, 65);
        return std::string(b.begin(), b.end());
    }());
    const Bytes good = GreyPng(64, 64);
    // Sixty bytes take in the whole header and the start of the image data, which begins at byte
    // 41, so the size is right and the pixels are what fails.
    WriteFile(work / "cut.png", std::string(good.begin(), good.begin() + 60));
    WriteFile(work / "good.png", std::string(good.begin(), good.end()));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--texture", "3=" + work / "big.png"},
         "raywalk-assets: '" + work / "big.png" +
             "': the picture is 64 x 65 pixels, not 64 x 64\n"},
        {{"--title", work / "good.png"},
         "raywalk-assets: '" + work / "good.png" +
             "': the picture is 64 x 64 pixels, not 320 x 200\n"},
        {{"--texture", "3=" + work / "missing.png"},
         "raywalk-assets: cannot read '" + work / "missing.png" + "': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {work / "set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Assets(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(work / "set"));
    }
    // Kept out of the table because its reason is not spelled out here: the test asks for the
    // file's name at the start and for a message of one line.
    const RunResult cut = Assets({work / "set", "--texture", "3=" + work / "cut.png"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err.rfind("raywalk-assets: '" + work / "cut.png" + "': ", 0), 0u) << cut.err;
    EXPECT_EQ(std::count(cut.err.begin(), cut.err.end(), '\n'), 1);
}

TEST(AssetTool, CommandLine) {
    const std::string hint = " (see 'raywalk-assets --help')\n";
    // A wrong command line ends with status 2, while the tests on bad input files expect 1. Where
    // a message ends with the hint it is written out in full; the others give its beginning.
    const std::vector<CommandLineCase> cases = {
        {{"--help"}, 0, "Makes a raywalk data set", ""},
        {{"--version"}, 0, "raywalk-assets ", ""},
        {{}, 2, "", "raywalk-assets: DIR is required" + hint},
        {{"/tmp/x", "--bogus"}, 2, "", "raywalk-assets: "},
        {{"/tmp/x", "--map"}, 2, "", "raywalk-assets: "},
        {{"/tmp/x", "--texture", "0=a.png"}, 2, "", "raywalk-assets: --texture: takes N=FILE.png"},
        {{"/tmp/x", "--texture", "17=a.png"}, 2, "", "raywalk-assets: --texture: takes N=FILE.png"},
        {{"/tmp/x", "--texture", "a.png"}, 2, "", "raywalk-assets: --texture: takes N=FILE.png"},
        {{"/tmp/x", "--export", "/tmp/y", "--force"}, 2, "", "raywalk-assets: "},
        {{"/tmp/x", "--export", "/tmp/y", "--reset"}, 2, "", "raywalk-assets: "},
        {{"/tmp/x", "--texture", "3=a.png", "--texture=3=b.png"},
         2,
         "",
         "raywalk-assets: --texture 3 is given twice" + hint},
        {{"/tmp/x", "--export", "/tmp/y", "--fit-palette"}, 2, "", "raywalk-assets: "},
        // An empty value (an unset variable) is a mistake, never the option left out.
        {{"/tmp/x", "--export", ""}, 2, "", "raywalk-assets: --export: empty value"},
        {{"/tmp/x", "--title", ""}, 2, "", "raywalk-assets: --title: empty value"},
        {{"/tmp/x", "--map", ""}, 2, "", "raywalk-assets: --map: empty value"},
        {{"--check", ""}, 2, "", "raywalk-assets: --check: empty value"},
        {{"--check", "/tmp/y", "/tmp/x"}, 2, "", "raywalk-assets: --check takes no DIR" + hint},
        {{"--check", "/tmp/y", "--texture", "1=a.png"}, 2, "", "raywalk-assets: "},
        {{"/tmp/x", "--from", "a.raywalk", "--check", "/tmp/y"}, 2, "", "raywalk-assets: "},
    };
    ExpectCommandLines(
        cases, [](const std::vector<std::string>& args) { return Assets(args); }, hint);
    // The refused command lines name /tmp/x as their directory, and none may have started a data
    // set there.
    EXPECT_FALSE(std::filesystem::exists("/tmp/x/tables.dat"));
}

// Puts a link to a file outside the set in place of one file and a FIFO in place of another, then
// has the whole set rewritten. Both must end up replaced by regular files.
TEST(AssetTool, WritesNeverThroughALinkOrIntoAFifo) {
    ScratchDir work;
    ASSERT_EQ(Assets({work / "set"}).status, 0);
    WriteFile(work / "other", "the user's file");
    std::filesystem::remove(work / "set/tables.dat");
    std::filesystem::create_symlink(work / "other", work / "set/tables.dat");
    std::filesystem::remove(work / "set/palette.pal");
    // Opening a FIFO for writing waits for a reader, so a tool that wrote into the existing file
    // would hang here.
    ASSERT_EQ(mkfifo((work / "set/palette.pal").c_str(), 0644), 0);
    const RunResult r = Assets({work / "set", "--reset"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.err;
    // Opening tables.dat for writing would have followed the link and overwritten this file.
    EXPECT_EQ(ReadFile(work / "other"), "the user's file");
    for (const char* name : {"tables.dat", "palette.pal"}) {
        struct stat status;
        // lstat looks at the entry itself; stat would follow a link that was left in place and
        // report the regular file behind it.
        ASSERT_EQ(lstat((work / "set/" + name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << name;
    }
    EXPECT_TRUE(SameFiles(work / "set", RAYWALK_DATA_DIR));
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(work / "set")) {
        // SameFiles passes over names that start with a dot, so these need a check of their own.
        EXPECT_EQ(entry.path().filename().string().rfind(".raywalk-", 0), std::string::npos);
    }
}

// In a DIR that holds a data set, each run changes what it is asked to and
// keeps every other file; one line says which. Each step runs on the set the
// steps before it left.
TEST(AssetTool, ChangesOnlyWhatItIsAskedTo) {
    ScratchDir work;
    WriteFile(work / "grey.png", [] {
        const Bytes b = GreyPng(64, 64);
        return std::string(b.begin(), b.end());
    }());
    const std::string set = work / "set";
    const std::string builtMap = ReadFile(std::string(RAYWALK_DATA_DIR) + "/world.map");
    std::string edited = builtMap;
    // Each cell takes 3 characters and a row has 64 cells, so row 1 starts at 192 and its cell 2
    // at 198. Two digits replace two digits, and the length stays the same.
    edited.replace(3 * 64 + 3 * 2, 2, "05"); // cell (2, 1): wall 5, still a usable map
    world::Cells open = world::BoxCells();
    const std::vector<uint8_t> openBytes = WorldMapBytes(open);
    WriteFile(work / "open.map", std::string(openBytes.begin(), openBytes.end()));
    // Written as one argument: the first equals sign ends the option's name, the second separates
    // the wall's number from the file.
    const auto texture = [&](int wall) {
        return "--texture=" + std::to_string(wall) + "=" + work / "grey.png";
    };
    struct Step {
        const char* what;
        std::vector<std::string> args;
        std::function<void()> before; // the user's own change to the set, if any
        int status;
        std::string out;                  // standard output, "" for none
        // Listed in the order of all below, since the lists are compared as they stand.
        std::vector<std::string> changed; // the files that differ from before the step
    };
    // A selection of the set's 21 files. A change in one of the others would show in the counts of
    // the printed line, not in the comparison of contents.
    const std::vector<std::string> all = {"tables.dat", "world.map", "palette.pal", "bitmaps.def",
                                          "title.pcx",  "brick.pcx", "stone.pcx",   "planks.pcx"};
    // The order matters. The last step, for example, changes three textures and not world.map,
    // because the step with data/world.txt has already brought back the built map and the one
    // after it restored tables.dat.
    const Step steps[] = {
        {"a new set", {texture(1)}, nullptr, 0, set + ": wrote all 21 files of a data set\n", all},
        {"a second texture keeps the first",
         {texture(2)},
         nullptr,
         0,
         set + ": wrote stone.pcx; kept 20 files\n",
         {"stone.pcx"}},
        {"a map edited by hand is kept by a run that does not ask for the map",
         {texture(3)},
         [&] { WriteFile(set + "/world.map", edited); },
         0,
         set + ": wrote planks.pcx; kept 20 files\n",
         {"planks.pcx"}},
        {"and is not replaced by --map without --force",
         {"--map", work / "open.map"},
         nullptr,
         1,
         "",
         {}},
        {"--force replaces it",
         {"--map", work / "open.map", "--force"},
         nullptr,
         0,
         set + ": wrote world.map; kept 20 files\n",
         {"world.map"}},
        {"a map the tool wrote is replaced by --map",
         {"--map", RAYWALK_SOURCE_DIR "/data/world.txt"},
         nullptr,
         0,
         set + ": wrote world.map; kept 20 files\n",
         {"world.map"}},
        {"a missing file is written",
         {},
         [&] { std::filesystem::remove(set + "/tables.dat"); },
         0,
         set + ": wrote tables.dat; kept 20 files\n",
         {"tables.dat"}},
        {"--reset makes the whole set anew",
         {"--reset"},
         nullptr,
         0,
         set + ": wrote all 21 files of a data set\n",
         {"brick.pcx", "stone.pcx", "planks.pcx"}},
    };
    std::map<std::string, std::string> previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A step without a change of its own gives nullptr, which makes an empty function that
        // tests as false.
        if (step.before) {
            step.before();
        }
        // Taken after the user's own change, so that what is found below is the tool's doing
        // alone. A missing file counts as empty, which is why the deleted tables.dat is reported
        // as changed once the tool writes it again.
        std::map<std::string, std::string> before;
        for (const std::string& name : all) {
            before[name] =
                std::filesystem::exists(set + "/" + name) ? ReadFile(set + "/" + name) : "";
        }
        std::vector<std::string> args = {set};
        args.insert(args.end(), step.args.begin(), step.args.end());
        const RunResult r = Assets(args);
        EXPECT_EQ(r.status, step.status) << r.err;
        EXPECT_EQ(r.out, step.out);
        std::vector<std::string> changed;
        for (const std::string& name : all) {
            if (ReadFile(set + "/" + name) != before[name]) {
                changed.push_back(name);
            }
        }
        EXPECT_EQ(changed, step.changed);
    }
    // The set --reset made is the build's own.
    EXPECT_TRUE(SameFiles(set, RAYWALK_DATA_DIR));
    EXPECT_EQ(ReadFile(set + "/world.map"), builtMap);
}

// A hand-edited map is the user's work, so --map must stop with an error and leave the file as it
// was, unless --force is given.
TEST(AssetTool, RefusesToReplaceAMapItDidNotWrite) {
    ScratchDir work;
    ASSERT_EQ(Assets({work / "set"}).status, 0);
    std::string changed = ReadFile(work / "set/world.map");
    // The same edit of cell (2, 1) as in the test above: offset 198, two digits.
    changed.replace(3 * 64 + 3 * 2, 2, "05");
    WriteFile(work / "set/world.map", changed);
    const RunResult kept = Assets({work / "set", "--map", RAYWALK_SOURCE_DIR "/data/world.txt"});
    EXPECT_EQ(kept.status, 1);
    EXPECT_EQ(kept.err, "raywalk-assets: '" + work / "set/world.map" +
                            "' is not the map raywalk-assets wrote there (edited, or made "
                            "otherwise), and differs from the map made from '" RAYWALK_SOURCE_DIR
                            "/data/world.txt'; give --force to replace it\n");
    EXPECT_EQ(ReadFile(work / "set/world.map"), changed);
    // The same map again, or one read from the set's own world.map, passes.
    EXPECT_EQ(Assets({work / "set", "--map", work / "set/world.map"}).status, 0);
    // The run had nothing to change in the map, so the edit is still there afterwards.
    EXPECT_EQ(ReadFile(work / "set/world.map"), changed);
}

// /dev/zero delivers bytes without end, so the tool must stop at its limit of 1048576 bytes, 1
// MiB, and cannot wait for the end of the file.
TEST(AssetTool, AnEndlessMapIsTooLong) {
    ScratchDir work;
    const RunResult r = Assets({work / "set", "--map", "/dev/zero"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "raywalk-assets: '/dev/zero' is too long (more than 1048576 bytes)\n");
    // The map is refused before the directory is made, so no part of a set is left behind.
    EXPECT_FALSE(std::filesystem::exists(work / "set"));
}

} // namespace
