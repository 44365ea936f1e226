// png_samples_test.cpp: a PNG read to its samples both ways, natively by
// libpng (DecodePngSamples) and as the page reads it, by fast-png through the
// page's own codecs (web/src/codecs.mjs under Node, png_samples.mjs), on PNGs
// of every kind written here by libpng: both ways give the samples written,
// and the one conversion the picture raywalk-assets reads. Damaged files get
// the same verdict both ways.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support.h"
#include "world/png_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The most pixels either way decodes here: the title's.
constexpr uint64_t kMaxPixels = 64000;

// `transparency` must stay false for the two colour types with an alpha channel: PNG allows no
// tRNS there, and Expected would give such a fixture a key.
struct Fixture {
    int colourType; // PNG_COLOR_TYPE_*
    int bitDepth;
    int width;
    int height;
    bool interlaced = false;
    bool transparency = false; // tRNS: the palette's alphas, or a colour key
    bool colourChunks = false; // gAMA, cHRM and iCCP, which change no sample
};

std::string Describe(const Fixture& f) {
    return "colour type " + std::to_string(f.colourType) + ", " + std::to_string(f.bitDepth) +
           " bits, " + std::to_string(f.width) + " x " + std::to_string(f.height) +
           (f.interlaced ? ", interlaced" : "") + (f.transparency ? ", tRNS" : "") +
           (f.colourChunks ? ", gAMA, cHRM and iCCP" : "");
}

// Grey and palette pictures both give 1, as a palette pixel is a single index and not three
// colours.
int Channels(int colourType) {
    return colourType == PNG_COLOR_TYPE_RGB          ? 3
           : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
           : colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                     : 1;
}

// Scrambles a number the same way on every run, so Expected needs no stored data. Each step can be
// undone (the multipliers are odd), so different inputs give different results until the caller's
// modulo cuts them down. Overflow is meant and well defined on unsigned values.
uint32_t Mix(uint32_t h) {
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

// The samples a fixture is written with (levels spread over the whole bit
// depth; with a colour key, every fifth pixel the key), as they must be read.
PngSamples Expected(const Fixture& f) {
    PngSamples s;
    s.width = f.width;
    s.height = f.height;
    s.colourType = f.colourType;
    s.bitDepth = f.bitDepth;
    const int channels = Channels(f.colourType);
    const uint32_t levels = 1u << f.bitDepth;
    const bool palette = f.colourType == PNG_COLOR_TYPE_PALETTE;
    // An 8-bit palette of fewer entries than it could have.
    const uint32_t entries = palette ? (f.bitDepth == 8 ? 180 : levels) : 0;
    // Green is 255 - i, so no two entries are alike and a mixed-up index changes the colour. Entry
    // 10 is 114, 245, 73: 370 and 73 modulo 256, around 245.
    for (uint32_t i = 0; i < entries; ++i) {
        s.paletteRgb.insert(s.paletteRgb.end(),
                            {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i),
                             static_cast<uint8_t>(i * 7 + 3)});
    }
    s.hasKey = f.transparency && !palette;
    if (f.transparency && palette) {
        const uint8_t alphas[] = {0, 64, 128, 254};
        // One alpha for each palette entry, although Write stores four at most: a reader must fill
        // the rest with 255. A 1-bit palette has two entries, and so only the alphas 0 and 64.
        s.paletteAlpha.assign(entries, 0xFF);
        for (uint32_t i = 0; i < 4 && i < entries; ++i) {
            s.paletteAlpha[i] = alphas[i];
        }
    }
    // All three parts are filled for a grey picture too, but Write then uses the first as the grey
    // level and ExpectSameSamples compares no other.
    for (int c = 0; c < 3; ++c) {
        s.key[c] =
            s.hasKey ? static_cast<uint16_t>(Mix(77u + static_cast<uint32_t>(c)) % levels) : 0;
    }
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            // With a key, row 0 has it at columns 0, 5 and 10 and row 1 at 3 and 8. The other
            // pixels may hit the key by chance, which does no harm, as samples are compared and
            // not alphas.
            const bool keyed = s.hasKey && (x + 2 * y) % 5 == 0;
            for (int c = 0; c < channels; ++c) {
                // Four numbers are set aside for each pixel, one for each possible channel, so no
                // two samples of a picture start from the same input.
                const uint32_t h = Mix(static_cast<uint32_t>((y * f.width + x) * 4 + c));
                s.samples.push_back(static_cast<uint16_t>(keyed     ? s.key[c]
                                                          : palette ? h % entries
                                                                    : h % levels));
            }
        }
    }
    return s;
}

// The write callback libpng calls with each piece of the file. The pointer it gets back is the
// `out` that Write handed to png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Builds a whole chunk: length, type, data and CRC, the two numbers with the high byte first. The
// length counts the data alone, so a chunk takes 12 bytes more than its data, and an empty one
// takes 12. `type` must have four characters.
Bytes Chunk(const char* type, const Bytes& data) {
    Bytes chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<uint8_t>(data.size() >> shift));
    }
    for (int i = 0; i < 4; ++i) {
        chunk.push_back(static_cast<uint8_t>(type[i]));
    }
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the 4 bytes skipped.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    }
    return chunk;
}

// An ICC profile's chunk: a profile of a wide-gamut kind in outline (its
// size, its class and colour space, the signature "acsp"), deflated.
Bytes ProfileChunk() {
    Bytes profile(200, 0);
    // The first four bytes hold the profile's size, high byte first, so 200 fits in the last of
    // them.
    profile[3] = 200;
    std::memcpy(&profile[12], "mntrRGB XYZ ", 12);
    std::memcpy(&profile[36], "acsp", 4);
    // compress needs the room given in `size` and puts the length really used there, which is why
    // only that many bytes are copied below.
    Bytes packed(compressBound(profile.size()));
    uLongf size = packed.size();
    compress(packed.data(), &size, profile.data(), profile.size());
    // The profile's name with its closing 0, then the compression method, 0 for deflate.
    Bytes data = {'w', 'i', 'd', 'e', 0, 0};
    data.insert(data.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    return Chunk("iCCP", data);
}

// The fixture's PNG, written by libpng.
Bytes Write(const Fixture& f, const PngSamples& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then gives a value other
    // than 0. The write struct is freed and an empty file returned, with the test marked as
    // failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed to write " << Describe(f);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    // The header has to be set first: what libpng makes of the palette and tRNS calls below
    // depends on the colour type.
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height),
                 f.bitDepth, f.colourType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (size_t i = 0; i + 2 < s.paletteRgb.size(); i += 3) {
        colours.push_back({s.paletteRgb[i], s.paletteRgb[i + 1], s.paletteRgb[i + 2]});
    }
    if (!colours.empty()) {
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    png_color_16 key{};
    // libpng picks the fields by colour type: the grey level for a grey picture, the three colours
    // for RGB. Setting both lets one key serve either.
    key.gray = key.red = s.key[0];
    key.green = s.key[1];
    key.blue = s.key[2];
    if (!s.paletteAlpha.empty()) {
        // The first four alphas (the rest opaque).
        png_set_tRNS(png, info, s.paletteAlpha.data(),
                     std::min(4, static_cast<int>(colours.size())), nullptr);
    } else if (s.hasKey) {
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (f.colourChunks) {
        png_set_gAMA_fixed(png, info, 100000); // linear light
        // libpng's fixed-point values are scaled by 100000, so 31270 is 0.3127. The pairs are the
        // white point, then red, green and blue.
        png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 21000, 71000, 15000, 6000);
    }
    png_write_info(png, info);
    // Lets the rows below hold one byte for each sample even at 1, 2 or 4 bits, and libpng packs
    // them together. Without it the rows would have to be packed here.
    png_set_packing(png);
    const int channels = Channels(f.colourType);
    const size_t sampleBytes = f.bitDepth == 16 ? 2 : 1;
    const size_t rowSamples = static_cast<size_t>(f.width) * static_cast<size_t>(channels);
    // `rowPointers` points into these rows, so they are made at full size at once and must not
    // move or go away before png_write_image is done.
    std::vector<Bytes> rows(static_cast<size_t>(f.height), Bytes(rowSamples * sampleBytes));
    std::vector<png_bytep> rowPointers;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t i = 0; i < rowSamples; ++i) {
            const uint16_t v = s.samples[y * rowSamples + i];
            if (sampleBytes == 2) {
                // PNG stores 16-bit samples with the high byte first.
                rows[y][2 * i] = static_cast<uint8_t>(v >> 8);
                rows[y][2 * i + 1] = static_cast<uint8_t>(v);
            } else {
                rows[y][i] = static_cast<uint8_t>(v);
            }
        }
        rowPointers.push_back(rows[y].data());
    }
    // Takes the whole picture at once, so that libpng can go through the seven Adam7 passes by
    // itself when the fixture is interlaced.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (f.colourChunks) {
        // Goes into the finished file at byte 33: 8 bytes of signature and 25 of IHDR (13 of data
        // and 12 around them). That puts it before PLTE and IDAT, as PNG demands of iCCP.
        const Bytes profile = ProfileChunk();
        out.insert(out.begin() + 33, profile.begin(), profile.end()); // after the header
    }
    return out;
}

// What one way made of a file: refused (with a reason), the header alone, or
// the samples.
struct Reading {
    enum Verdict { kRefused, kHeader, kRead } verdict;
    std::string error;
    PngSamples samples;
};

// Starts out as refused, and changes only if the decoder succeeds. Success without samples means
// that the picture has more than kMaxPixels pixels, so that only its header was taken.
Reading Native(const Bytes& file) {
    Reading r{Reading::kRefused, "", {}};
    if (DecodePngSamples(file.data(), file.size(), kMaxPixels, &r.samples, &r.error)) {
        r.verdict = r.samples.samples.empty() ? Reading::kHeader : Reading::kRead;
    }
    return r;
}

// The page's readings of the files, in their order.
std::vector<Reading> Page(const std::vector<Bytes>& files) {
    std::vector<std::string> pngs;
    for (const Bytes& file : files) {
        pngs.emplace_back(file.begin(), file.end());
    }
    // All files go to the page's codecs in one call, so they are decoded together and the results
    // are matched to the files by position alone.
    const std::string json =
        RunPageCodecs("png_samples.mjs", {std::to_string(kMaxPixels)}, pngs, "png");
    std::vector<Reading> readings;
    // No output gives no readings; the callers' ASSERT on the count then stops the test before it
    // indexes into them.
    if (json.empty()) {
        return readings;
    }
    for (const nlohmann::json& picture : nlohmann::json::parse(json)) {
        Reading r{Reading::kRefused, "", {}};
        const std::string result = picture.at("result");
        // An unreadable picture is read for its message alone, so the other fields must not be
        // asked for: at() throws on a missing one.
        if (result == "unreadable") {
            r.error = picture.at("message");
            readings.push_back(r);
            continue;
        }
        r.verdict = result == "header" ? Reading::kHeader : Reading::kRead;
        PngSamples& s = r.samples;
        s.width = picture.at("width");
        s.height = picture.at("height");
        s.colourType = picture.at("colourType");
        s.bitDepth = picture.at("bitDepth");
        s.samples = picture.at("samples").get<std::vector<uint16_t>>();
        s.paletteRgb = picture.at("palette").get<std::vector<uint8_t>>();
        s.paletteAlpha = picture.at("paletteAlpha").get<std::vector<uint8_t>>();
        // A null key means that the picture has none. Otherwise as many values are copied as the
        // page sends, and for a grey picture ExpectSameSamples looks at the first alone.
        s.hasKey = !picture.at("key").is_null();
        for (size_t c = 0; s.hasKey && c < picture.at("key").size(); ++c) {
            s.key[c] = picture.at("key")[c];
        }
        readings.push_back(r);
    }
    EXPECT_EQ(readings.size(), files.size());
    return readings;
}

void ExpectSameSamples(const PngSamples& got, const PngSamples& want) {
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.colourType, want.colourType);
    EXPECT_EQ(got.bitDepth, want.bitDepth);
    EXPECT_EQ(got.paletteRgb, want.paletteRgb);
    EXPECT_EQ(got.paletteAlpha, want.paletteAlpha);
    EXPECT_EQ(got.hasKey, want.hasKey);
    // The key is compared only where one is expected, and for a grey picture just its first value,
    // since the others mean nothing there.
    for (int c = 0; c < (got.colourType == PNG_COLOR_TYPE_GRAY ? 1 : 3) && want.hasKey; ++c) {
        EXPECT_EQ(got.key[c], want.key[c]) << "key sample " << c;
    }
    // The sizes must agree before the loop may index both vectors. ASSERT also stops at the first
    // wrong sample instead of reporting thousands; it leaves this function only, so the caller
    // goes on.
    ASSERT_EQ(got.samples.size(), want.samples.size());
    for (size_t i = 0; i < want.samples.size(); ++i) {
        ASSERT_EQ(got.samples[i], want.samples[i]) << "sample " << i;
    }
}

std::vector<Fixture> Fixtures() {
    // The 15 pairs of colour type and bit depth that the PNG standard allows.
    const struct {
        int colourType;
        int bitDepth;
    } kinds[] = {{PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},
                 {PNG_COLOR_TYPE_GRAY, 4},        {PNG_COLOR_TYPE_GRAY, 8},
                 {PNG_COLOR_TYPE_GRAY, 16},       {PNG_COLOR_TYPE_RGB, 8},
                 {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_PALETTE, 1},
                 {PNG_COLOR_TYPE_PALETTE, 2},     {PNG_COLOR_TYPE_PALETTE, 4},
                 {PNG_COLOR_TYPE_PALETTE, 8},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                 {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8},
                 {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
    std::vector<Fixture> fixtures;
    // Every kind at an odd size, plain and interlaced; with tRNS where it may
    // have one.
    for (const auto& k : kinds) {
        // Grey, RGB and palette pictures may have a tRNS; the two kinds with an alpha channel may
        // not.
        const bool keyed = (k.colourType & PNG_COLOR_MASK_ALPHA) == 0;
        // 13 pixels fill no whole number of bytes below 8 bits: at 1 bit a row takes two bytes,
        // the last with three bits unused, which a reader must not take for pixels.
        fixtures.push_back({k.colourType, k.bitDepth, 13, 7});
        // Where tRNS is allowed, the interlaced picture has it at once, so such a kind gives three
        // fixtures: plain, interlaced with tRNS, and plain with tRNS. The alpha kinds give two.
        fixtures.push_back({k.colourType, k.bitDepth, 13, 7, true, keyed});
        if (keyed) {
            fixtures.push_back({k.colourType, k.bitDepth, 13, 7, false, true});
        }
    }
    // Interlaced pictures too small for some passes (which are then empty),
    // the sizes of a texture and of the title, and the chunks of colour
    // management, which are ignored.
    const Fixture more[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 1, 1, true},
        {PNG_COLOR_TYPE_PALETTE, 2, 3, 2, true, true},
        {PNG_COLOR_TYPE_GRAY, 4, 5, 9, true},
        {PNG_COLOR_TYPE_RGB, 16, 9, 1, true},
        {PNG_COLOR_TYPE_PALETTE, 8, 64, 64, false, true},
        {PNG_COLOR_TYPE_RGB, 8, 64, 64, true},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, 320, 200},
        {PNG_COLOR_TYPE_GRAY, 1, 320, 200, true},
        {PNG_COLOR_TYPE_GRAY, 8, 13, 7, false, false, true},
        {PNG_COLOR_TYPE_RGB, 16, 13, 7, true, true, true},
        {PNG_COLOR_TYPE_PALETTE, 4, 64, 64, false, true, true},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 64, 64, true, false, true},
    };
    // The loop gives 41 fixtures (11 kinds three times, 4 kinds twice), and these 12 bring them to
    // 53.
    fixtures.insert(fixtures.end(), std::begin(more), std::end(more));
    return fixtures;
}

TEST(PngSamples, EveryKindReadsTheSameBothWays) {
    const std::vector<Fixture> fixtures = Fixtures();
    std::vector<PngSamples> expected;
    std::vector<Bytes> files;
    for (const Fixture& f : fixtures) {
        expected.push_back(Expected(f));
        // Written from the very samples that the readings are compared with later, so both lists
        // run parallel to `fixtures`.
        files.push_back(Write(f, expected.back()));
    }
    const std::vector<Reading> page = Page(files);
    // The loop below indexes `page` by fixture, so a missing reading has to end the test here.
    ASSERT_EQ(page.size(), files.size());
    for (size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE(Describe(fixtures[i]));
        const Reading native = Native(files[i]);
        // ExpectSameSamples would only report noise on a refused picture, so the verdict comes
        // first, with the reader's own message.
        ASSERT_EQ(native.verdict, Reading::kRead) << native.error;
        ASSERT_EQ(page[i].verdict, Reading::kRead) << page[i].error;
        {
            SCOPED_TRACE("natively");
            ExpectSameSamples(native.samples, expected[i]);
        }
        {
            SCOPED_TRACE("in the page");
            ExpectSameSamples(page[i].samples, expected[i]);
        }
        // The picture: the page's samples through the one conversion, and
        // raywalk-assets' reading of the file.
        RgbImage fromPage;
        RgbImage read;
        std::string error;
        ASSERT_TRUE(SamplesToRgb(page[i].samples, &fromPage, &error)) << error;
        ASSERT_TRUE(DecodePng(files[i].data(), files[i].size(), fixtures[i].width,
                              fixtures[i].height, &read, &error))
            << error;
        // Checks the two pictures against each other. That the samples under them are right was
        // settled above, so a difference here comes from the conversion or from DecodePng.
        EXPECT_EQ(fromPage.rgb, read.rgb);
    }
}

// `png` with its IHDR's fields from byte `at` (of the chunk's data) replaced
// by `bytes`, the CRC made to fit.
Bytes WithHeader(const Bytes& png, size_t at, const Bytes& bytes) {
    // IHDR's 13 bytes of data follow the signature (8), the length (4) and the type (4). Width is
    // at 0, height at 4, bit depth at 8 and colour type at 9; `at` plus the new bytes must stay
    // within the 13.
    Bytes data(png.begin() + 16, png.begin() + 29);
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    const Bytes chunk = Chunk("IHDR", data);
    Bytes out(png.begin(), png.begin() + 8);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // Byte 33 is the first after the old header's CRC. Since Chunk works out a new CRC, a reader
    // can only object to the changed field itself.
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// The offset of the first chunk of `type`.
size_t ChunkAt(const Bytes& png, const char* type) {
    // Needs room for a whole empty chunk, so the length and type can be read without passing the
    // end.
    for (size_t at = 8; at + 12 <= png.size();) {
        if (std::memcmp(&png[at + 4], type, 4) == 0) {
            return at;
        }
        // Moves on by the data's length and the 12 bytes around it: from IHDR at 8, with 13 bytes
        // of data, to 33.
        at += 12 + (static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 |
                    png[at + 3]);
    }
    // The test has failed by now, but goes on with the first chunk's offset, which the callers can
    // still index with.
    ADD_FAILURE() << "no " << type << " chunk";
    return 8;
}

// `png` (of one IDAT chunk) with the last `cut` bytes of its inflated pixel
// data gone: a whole zlib stream that ends before the picture does.
Bytes CutPixelData(const Bytes& png, size_t cut) {
    const size_t idat = ChunkAt(png, "IDAT");
    const size_t length = static_cast<size_t>(png[idat]) << 24 | png[idat + 1] << 16 |
                          png[idat + 2] << 8 | png[idat + 3];
    // Room for 1 MiB, far more than the small pictures cut here need: uncompress fails if the data
    // does not fit.
    Bytes pixels(1u << 20);
    uLongf size = pixels.size();
    EXPECT_EQ(uncompress(pixels.data(), &size, &png[idat + 8], length), Z_OK);
    // An 8-bit grey picture of 13 x 7 inflates to 7 rows of 14 bytes, the filter byte included, so
    // 98. Cutting 3 leaves the last row with 10 of its 13 samples. `cut` must not be more than the
    // whole.
    pixels.resize(size - cut);
    Bytes packed(compressBound(pixels.size()));
    uLongf packedSize = packed.size();
    EXPECT_EQ(compress(packed.data(), &packedSize, pixels.data(), pixels.size()), Z_OK);
    packed.resize(packedSize);
    // The shortened data is compressed and wrapped anew, with a length, a CRC and a zlib checksum
    // that all fit, so the missing pixels are the one thing wrong.
    const Bytes chunk = Chunk("IDAT", packed);
    Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(idat));
    out.insert(out.end(), chunk.begin(), chunk.end());
    // Takes up the old file again behind the old IDAT chunk, whose length is not that of the new
    // one.
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(idat + 12 + length), png.end());
    return out;
}

TEST(PngSamples, DamagedFilesGetTheSameVerdictBothWays) {
    const Fixture grey{PNG_COLOR_TYPE_GRAY, 8, 64, 64};
    const Bytes good = Write(grey, Expected(grey));
    const Fixture indexed{PNG_COLOR_TYPE_PALETTE, 8, 13, 7};
    const PngSamples indexedSamples = Expected(indexed);
    const Bytes goodIndexed = Write(indexed, indexedSamples);
    struct Case {
        const char* name;
        Bytes file;
        Reading::Verdict verdict;
        std::string conversion; // the conversion's message for samples that are read, if any
    };
    std::vector<Case> cases = {
        {"no PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, Reading::kRefused, ""},
        {"the signature alone", Bytes(good.begin(), good.begin() + 8), Reading::kRefused, ""},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), Reading::kRefused, ""},
        {"cut in the pixels", Bytes(good.begin(), good.begin() + good.size() / 2),
         Reading::kRefused, ""},
        {"width 0", WithHeader(good, 0, {0, 0, 0, 0}), Reading::kRefused, ""},
        {"3 bits a sample", WithHeader(good, 8, {3}), Reading::kRefused, ""},
        {"colour type 5", WithHeader(good, 9, {5}), Reading::kRefused, ""},
        // 100000 x 100000: the header is read, no pixel.
        {"a huge picture", WithHeader(good, 0, {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0}),
         Reading::kHeader, ""},
    };
    // 8 bytes of signature, 8 of length and type and 13 of data put the header's CRC at byte 29.
    // XOR with a number other than 0 is sure to change the byte.
    Bytes badHeaderCrc = good;
    badHeaderCrc[29] ^= 0x55;
    cases.push_back({"the header's CRC wrong", badHeaderCrc, Reading::kRefused, ""});
    Bytes badDataCrc = good;
    const size_t idat = ChunkAt(good, "IDAT");
    const size_t idatLength = static_cast<size_t>(good[idat]) << 24 | good[idat + 1] << 16 |
                              good[idat + 2] << 8 | good[idat + 3];
    // The CRC stands right behind the data, which begins 8 bytes into the chunk.
    badDataCrc[idat + 8 + idatLength] ^= 0x55;
    cases.push_back({"the pixels' CRC wrong", badDataCrc, Reading::kRefused, ""});
    const Fixture small{PNG_COLOR_TYPE_GRAY, 8, 13, 7};
    cases.push_back({"the pixels' data 3 bytes short",
                     CutPixelData(Write(small, Expected(small)), 3), Reading::kRefused, ""});
    const Fixture interlaced{PNG_COLOR_TYPE_GRAY, 2, 13, 7, true};
    // The last pass holds rows 1, 3 and 5. At 2 bits a row of 13 pixels takes 4 bytes, the fourth
    // with one pixel in it, so the missing byte costs just the last pixel of row 5. Even that must
    // be refused.
    cases.push_back({"an interlaced picture's data a byte short",
                     CutPixelData(Write(interlaced, Expected(interlaced)), 1), Reading::kRefused,
                     ""});
    // The palette cut to 4 entries under pixels that name up to 179.
    const size_t plte = ChunkAt(goodIndexed, "PLTE");
    Bytes shortPalette(goodIndexed.begin(),
                       goodIndexed.begin() + static_cast<std::ptrdiff_t>(plte));
    const Bytes four = Chunk(
        "PLTE", Bytes(indexedSamples.paletteRgb.begin(), indexedSamples.paletteRgb.begin() + 12));
    shortPalette.insert(shortPalette.end(), four.begin(), four.end());
    // Skips the old PLTE chunk: 180 entries of 3 bytes are 540, with 12 around them. The number
    // follows from the 180 entries that Expected gives an 8-bit palette, and the two cases below
    // use it as well.
    shortPalette.insert(shortPalette.end(),
                        goodIndexed.begin() + static_cast<std::ptrdiff_t>(plte + 12 + 540),
                        goodIndexed.end());
    size_t first = 0; // the pixel the conversion names: by rows, from the right
    for (size_t y = 0, found = 0; y < 7 && found == 0; ++y) {
        for (size_t x = 13; x-- > 0;) {
            // Indices 0 to 3 still have an entry. `found` is needed to end the outer loop, as the
            // break leaves only the inner one.
            if (indexedSamples.samples[y * 13 + x] >= 4) {
                first = y * 13 + x;
                found = 1;
                break;
            }
        }
    }
    // Both readers accept the file, since they give out indices and not colours; it is
    // SamplesToRgb that must fail. `first` is turned back into column and row, so 12 would be
    // named (12, 0).
    cases.push_back({"a pixel past the palette", shortPalette, Reading::kRead,
                     "pixel (" + std::to_string(first % 13) + ", " + std::to_string(first / 13) +
                         ") is palette entry " + std::to_string(indexedSamples.samples[first]) +
                         ", but the palette has 4 entries"});
    // Joins what stands before PLTE to what follows it, so the file is whole but for that chunk.
    Bytes noPalette(goodIndexed.begin(), goodIndexed.begin() + static_cast<std::ptrdiff_t>(plte));
    noPalette.insert(noPalette.end(),
                     goodIndexed.begin() + static_cast<std::ptrdiff_t>(plte + 12 + 540),
                     goodIndexed.end());
    cases.push_back({"a palette picture without its palette", noPalette, Reading::kRefused, ""});
    Bytes emptyPalette(goodIndexed.begin(),
                       goodIndexed.begin() + static_cast<std::ptrdiff_t>(plte));
    // A well-formed chunk with a right CRC but no data, so it is the empty palette itself that is
    // refused.
    const Bytes none = Chunk("PLTE", {});
    emptyPalette.insert(emptyPalette.end(), none.begin(), none.end());
    emptyPalette.insert(emptyPalette.end(),
                        goodIndexed.begin() + static_cast<std::ptrdiff_t>(plte + 12 + 540),
                        goodIndexed.end());
    cases.push_back({"a palette of no entries", emptyPalette, Reading::kRefused, ""});

    // What libpng passes over, and the page with it: a damaged chunk of
    // colour management, a tRNS where it means nothing or whose CRC is
    // wrong, the end chunk missing.
    const Fixture managed{PNG_COLOR_TYPE_RGB, 8, 13, 7, false, true, true};
    const Bytes goodManaged = Write(managed, Expected(managed));
    Bytes badGammaCrc = goodManaged;
    badGammaCrc[ChunkAt(goodManaged, "gAMA") + 12] ^= 0x55; // 4 bytes of data, then the CRC
    cases.push_back({"gAMA's CRC wrong", badGammaCrc, Reading::kRead, ""});
    Bytes badProfile = goodManaged;
    const size_t iccp = ChunkAt(goodManaged, "iCCP");
    // The data begins 8 bytes into the chunk, and its first 6 are the name and the method. The
    // deflated profile therefore starts at 14, and 16 lies just behind zlib's two-byte header. The
    // CRC is left as it was, so it no longer fits either.
    for (size_t i = iccp + 16; i < iccp + 40; ++i) {
        badProfile[i] = 0xA5;
    }
    cases.push_back({"iCCP's profile not deflate", badProfile, Reading::kRead, ""});
    Bytes badKeyCrc = goodManaged;
    badKeyCrc[ChunkAt(goodManaged, "tRNS") + 14] ^= 0x55; // 6 bytes of data, then the CRC
    cases.push_back({"tRNS's CRC wrong", badKeyCrc, Reading::kRead, ""});
    const Fixture rgba{PNG_COLOR_TYPE_RGB_ALPHA, 8, 13, 7};
    const Bytes goodRgba = Write(rgba, Expected(rgba));
    const size_t rgbaData = ChunkAt(goodRgba, "IDAT");
    Bytes keyedRgba(goodRgba.begin(), goodRgba.begin() + static_cast<std::ptrdiff_t>(rgbaData));
    // Three 16-bit values, 1, 2 and 3, as an RGB picture would have them. The chunk goes in before
    // IDAT, where a tRNS belongs, so only the colour type makes it out of place.
    const Bytes key = Chunk("tRNS", {0, 1, 0, 2, 0, 3});
    keyedRgba.insert(keyedRgba.end(), key.begin(), key.end());
    keyedRgba.insert(keyedRgba.end(), goodRgba.begin() + static_cast<std::ptrdiff_t>(rgbaData),
                     goodRgba.end());
    cases.push_back({"a colour key on an RGBA picture", keyedRgba, Reading::kRead, ""});
    // The end chunk has no data and is therefore the last 12 bytes.
    cases.push_back(
        {"no end chunk", Bytes(goodRgba.begin(), goodRgba.end() - 12), Reading::kRead, ""});
    // A bomb: read to the last row and no further, both ways.
    cases.push_back({"pixel data running on 1 GiB past the last row", PngRunningOn(goodRgba, 1024),
                     Reading::kRead, ""});
    cases.push_back({"an interlaced picture's data running on past its last row",
                     PngRunningOn(Write(interlaced, Expected(interlaced)), 4), Reading::kRead, ""});
    Bytes unknown(goodRgba.begin(), goodRgba.begin() + static_cast<std::ptrdiff_t>(rgbaData));
    // The capital first letter marks a chunk as critical, and PNG forbids a decoder to go on past
    // a critical chunk it does not know. With a small first letter it could be skipped.
    const Bytes critical = Chunk("ABCD", {1, 2, 3});
    unknown.insert(unknown.end(), critical.begin(), critical.end());
    unknown.insert(unknown.end(), goodRgba.begin() + static_cast<std::ptrdiff_t>(rgbaData),
                   goodRgba.end());
    cases.push_back({"an unknown critical chunk", unknown, Reading::kRefused, ""});

    std::vector<Bytes> files;
    for (const Case& c : cases) {
        files.push_back(c.file);
    }
    const std::vector<Reading> page = Page(files);
    ASSERT_EQ(page.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Reading native = Native(cases[i].file);
        EXPECT_EQ(native.verdict, cases[i].verdict) << native.error;
        EXPECT_EQ(page[i].verdict, cases[i].verdict) << page[i].error;
        // A reason must be given exactly when a file is refused: neither a picture that was read
        // nor one of which only the header was taken may leave a message.
        EXPECT_EQ(native.verdict == Reading::kRefused, !native.error.empty()) << native.error;
        EXPECT_EQ(page[i].verdict == Reading::kRefused, !page[i].error.empty()) << page[i].error;
        if (cases[i].verdict == Reading::kHeader) {
            // The pixels are left out, but the size from the header must still be reported, and
            // alike both ways.
            EXPECT_EQ(native.samples.width, 100000);
            EXPECT_EQ(page[i].samples.width, 100000);
            EXPECT_EQ(page[i].samples.height, native.samples.height);
        }
        if (cases[i].verdict == Reading::kRead) {
            // The two readings are compared with each other and not with what was written, because
            // a damaged tRNS may change whether there is a key. Whatever native reading makes of
            // it, the page must make the same.
            ExpectSameSamples(page[i].samples, native.samples);
            for (const Reading* r : {&native, &page[i]}) {
                RgbImage image;
                std::string error;
                // The conversion must succeed exactly when the case names no message, and `error`
                // then stays empty. Both readings go through it, so the palette case must name the
                // same pixel for either one.
                EXPECT_EQ(SamplesToRgb(r->samples, &image, &error), cases[i].conversion.empty());
                EXPECT_EQ(error, cases[i].conversion);
            }
        }
    }
}

} // namespace
