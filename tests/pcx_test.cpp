// pcx_test.cpp: the PCX picture loader: result codes, the run-length decoder's
// corner cases on hand-made files, and a real encoded picture.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/pcx.h"
#include "platform/platform.h"
#include "support.h"
#include "world/files.h"

namespace {

// A 128-byte header with only the bounding box set; every other field holds
// 0xAB, which the loader must not care about.
std::string Header(int16_t minX, int16_t minY, int16_t maxX, int16_t maxY) {
    std::string header(128, '\xAB');
    const int16_t words[] = {minX, minY, maxX, maxY};
    for (int i = 0; i < 4; ++i) {
        // The bounds go in low byte first, at bytes 4 to 11. The cast to uint16_t comes before the
        // shift so that a negative bound has no sign bits to drag along: -3 becomes 0xFFFD and is
        // stored as FD FF.
        header[4 + 2 * i] = static_cast<char>(static_cast<uint16_t>(words[i]) & 0xFF);
        header[5 + 2 * i] = static_cast<char>(static_cast<uint16_t>(words[i]) >> 8);
    }
    return header;
}

// Takes ints so that codes such as 0xC4 can be listed without a cast. The bytes are pushed one by
// one, so a 0 among them does not end the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) {
        bytes.push_back(static_cast<char>(v));
    }
    return bytes;
}

// Pixel data for exactly `pixels` pixels of colour 7, in runs of up to 63.
std::string Filled(int pixels) {
    std::string data;
    for (int left = pixels; left > 0; left -= 63) {
        // A run is a code byte, 0xC0 plus the length, followed by its value. Six bits hold at most
        // 63, so 64000 pixels become 1015 runs of 63 and a last one of 55, whose code is 0xF7.
        data += Bytes({0xC0 | (left < 63 ? left : 63), 7});
    }
    return data;
}

// Counts directory entries, so ".", ".." and the descriptor opendir itself holds are in the number
// too. Only the difference between two calls means anything.
int OpenFiles() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

class PcxTest : public ::testing::Test {
  protected:
    // The far heap is shared by the whole test program, and NoMemoryGivesOne shrinks it, so the
    // default is set both before and after each test.
    void SetUp() override { FarHeapReset(kFarHeapDefault); }
    void TearDown() override { FarHeapReset(kFarHeapDefault); }

    // Loads `bytes` as a file and checks that no file is left open and that a
    // failure leaves no block allocated.
    int16_t Load(const std::string& bytes) {
        const std::string path = scratch_ / "picture.pcx";
        WriteFile(path, bytes);
        // Counted after WriteFile, so that a difference can only come from LoadPcx.
        const int before = OpenFiles();
        const int16_t code = LoadPcx(path.c_str(), &image_);
        EXPECT_EQ(OpenFiles(), before) << "the file was left open";
        // After code 0 the caller owns image_.pixels and must free it before loading again, or a
        // later failure in the same test would find that block still live.
        if (code != 0) {
            EXPECT_EQ(FarLiveBlocks(), 0u) << "a failure kept a block";
        }
        return code;
    }
    // Makes a copy of the pixels, so it has to be called before image_.pixels is freed.
    std::vector<uint8_t> Pixels() const {
        return std::vector<uint8_t>(image_.pixels, image_.pixels + image_.size);
    }

    ScratchDir scratch_;
    PcxImage image_{};
};

struct DecodeCase {
    const char* what;
    int16_t width, height;
    std::string data;
    std::vector<uint8_t> pixels;
    int supplied = -1; // the pixels the file supplies (pcxPixelsSupplied); -1: all
};

TEST_F(PcxTest, DecoderCases) {
    // A byte below 192 is a pixel; from 192 up its low six bits are the run length of the byte
    // after it. In the 3 x 2 case 1, 0xC4, 7, 2 the four 7s fill the last two places of the first
    // row and the first two of the second.
    const DecodeCase cases[] = {
        {"literals", 2, 2, Bytes({5, 6, 7, 191}), {5, 6, 7, 191}},
        {"run code 192 writes its value once, like 193",
         3,
         1,
         Bytes({192, 9, 193, 10, 11}),
         {9, 10, 11}},
        {"a run goes on into the next row", 3, 2, Bytes({1, 0xC4, 7, 2}), {1, 7, 7, 7, 7, 2}},
        {"a run past the last pixel is cut off", 2, 2, Bytes({0xC5, 3, 9, 9}), {3, 3, 3, 3}},
        {"a run value of 192 or more", 2, 1, Bytes({0xC2, 250}), {250, 250}},
        {"data that ends at the last pixel", 2, 2, Bytes({0xC3, 8, 9}), {8, 8, 8, 9}},
        {"bytes after the last pixel are not read", 2, 1, Bytes({1, 2, 0xC4}), {1, 2}},
        // The end of the file reads as 255: a run of 63 of colour 255.
        {"data that ends early gives 255", 2, 2, Bytes({4}), {4, 255, 255, 255}, 1},
        {"no data at all", 3, 1, "", {255, 255, 255}, 0},
        {"a run code whose value is missing", 2, 1, Bytes({0xC2}), {255, 255}, 0},
        {"data that ends in the second row",
         3,
         3,
         Bytes({0xC4, 6}),
         {6, 6, 6, 6, 255, 255, 255, 255, 255},
         4},
        {"filler bytes per line are taken as pixels",
         3,
         2,
         Bytes({1, 2, 3, 0, 4, 5, 6, 0}),
         {1, 2, 3, 0, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bounds are inclusive, hence the -1. ASSERT ends the test here, as the checks below
        // would otherwise read an image that was not loaded.
        ASSERT_EQ(Load(Header(0, 0, c.width - 1, c.height - 1) + c.data), 0);
        EXPECT_EQ(image_.width, c.width);
        EXPECT_EQ(image_.height, c.height);
        EXPECT_EQ(image_.size, c.pixels.size());
        EXPECT_EQ(Pixels(), c.pixels);
        // A run counts as supplied only if its value byte is in the file: the lone code 0xC2
        // expects 0, while 0xC4, 6 in a 3 x 3 picture expects 4 of 9.
        EXPECT_EQ(pcxPixelsSupplied, c.supplied < 0 ? c.pixels.size() : size_t(c.supplied));
        FarFree(image_.pixels);
    }
}

TEST_F(PcxTest, SizeComesFromTheBoundingBoxAlone) {
    // Width is 0 - (-3) + 1 = 4 and height 101 - 100 + 1 = 2: the picture need not start at 0, and
    // only the differences count.
    ASSERT_EQ(Load(Header(-3, 100, 0, 101) + Bytes({1, 2, 3, 4, 5, 6, 7, 8})), 0);
    EXPECT_EQ(image_.width, 4);
    EXPECT_EQ(image_.height, 2);
    EXPECT_EQ(Pixels(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string header = Header(-3, 100, 0, 101);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image_.header), 128), header);
    FarFree(image_.pixels);
}

struct CodeCase {
    const char* what;
    std::string bytes;
    PcxResult code;
};

TEST_F(PcxTest, ResultCodes) {
    // 256 x 256 is 65536, which is 0 in 16 bits and must still be too large. Bounds 5, 5, 2, 2
    // give -2 by -2, a product of 4, so the sides' signs matter and not just the product's. The
    // bounds -32768 and 32767 give 65536, which wraps to width 0.
    const CodeCase cases[] = {
        {"320 x 200 is the largest picture", Header(0, 0, 319, 199) + Filled(64000), kPcxLoaded},
        {"321 x 200", Header(0, 0, 320, 199), kPcxTooLarge},
        {"256 x 256", Header(0, 0, 255, 255), kPcxTooLarge},
        {"width 0", Header(5, 0, 4, 9), kPcxNoMemory},
        {"height 0", Header(0, 5, 9, 4), kPcxNoMemory},
        {"bounds that wrap to width 0", Header(-32768, 0, 32767, 0), kPcxNoMemory},
        {"negative width", Header(5, 0, 3, 9), kPcxDamaged},
        {"negative height", Header(0, 0, 9, -2), kPcxDamaged},
        {"negative width and height, a positive product", Header(5, 5, 2, 2), kPcxDamaged},
        {"shorter than the header", Header(0, 0, 7, 7).substr(0, 127), kPcxDamaged},
        {"empty file", "", kPcxDamaged},
        // A picture whose data ends early loads (its missing pixels are 255).
        {"320 x 200 without its data", Header(0, 0, 319, 199), kPcxLoaded},
        {"320 x 200 one pixel short", Header(0, 0, 319, 199) + Filled(63999), kPcxLoaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.bytes), c.code);
        if (c.code == kPcxLoaded) {
            EXPECT_EQ(image_.size, 64000);
            FarFree(image_.pixels);
        } else {
            // image_ is shared by all cases and still holds the freed pointer of the first one, so
            // this also shows that a failing load clears it.
            EXPECT_EQ(image_.pixels, nullptr);
        }
    }
}

// Calls LoadPcx directly, since Load would create the file first.
TEST_F(PcxTest, MissingFileGivesThree) {
    const std::string path = scratch_ / "absent.pcx";
    EXPECT_EQ(LoadPcx(path.c_str(), &image_), kPcxCannotOpen);
    EXPECT_EQ(FarLiveBlocks(), 0u);
}

TEST_F(PcxTest, NoMemoryGivesOne) {
    // 64 x 64 is 4096 pixels. One byte less must fail and exactly that much must do, so loading
    // may take nothing but the pixels from the far heap.
    FarHeapReset(4095);
    EXPECT_EQ(Load(Header(0, 0, 63, 63) + Filled(4096)), 1);
    FarHeapReset(4096);
    EXPECT_EQ(Load(Header(0, 0, 63, 63) + Filled(4096)), 0);
    EXPECT_EQ(FarCoreLeft(), 0u); // exactly the picture's size
}

TEST_F(PcxTest, EncodedFullScreenPictureRoundTrips) {
    std::vector<uint8_t> picture(64000);
    // From column 40 on, the value changes at every third column and rises by 5 a row, modulo 256.
    // Row 40, column 40 holds 13 + 200 = 213, which as a bare byte would read as a run code.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Runs, lone bytes and values of 192 and more.
            picture[y * 320 + x] = static_cast<uint8_t>(x < 40 ? 7 : (x / 3 + y * 5) & 255);
        }
    }
    const std::vector<uint8_t> palette(768, 21);
    const std::vector<uint8_t> file = EncodePcx(picture.data(), 320, 200, palette.data());
    ASSERT_GT(file.size(), 128u);
    ASSERT_EQ(Load(std::string(file.begin(), file.end())), 0);
    EXPECT_EQ(image_.width, 320);
    EXPECT_EQ(image_.height, 200);
    EXPECT_EQ(Pixels(), picture);
    FarFree(image_.pixels);
}

} // namespace
