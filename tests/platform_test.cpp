// platform_test.cpp: the machine: far heap, assertion stop, screenshots and the
// headless delay. The window program's own tests are in tests/window/.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support.h"

namespace {

// ---------------------------------------------------------------- far heap

class FarHeap : public ::testing::Test {
  protected:
    // Tests here leave a small heap behind, and FreedBytesCanBeHadAgainZeroFilled also a block
    // still allocated, so the machine is set up anew after each one.
    void TearDown() override { PlatformInit(kFarHeapDefault); }
};

TEST_F(FarHeap, BlocksAreZeroFilledAndAccounted) {
    FarHeapReset(100000);
    // Nothing and more than 64000 bytes are refused although 100000 are free: the limit on one
    // block is separate from the room left.
    EXPECT_EQ(FarAlloc(0), nullptr);
    EXPECT_EQ(FarAlloc(64001), nullptr);
    auto* block = static_cast<uint8_t*>(FarAlloc(64000));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < 64000; ++i) {
        ASSERT_EQ(block[i], 0);
    }
    // 100000 - 64000 leaves exactly 36000, so a block costs its own size and no overhead. The
    // refused request for 36001 must not change that, or the 36000 after it would not fit.
    EXPECT_EQ(FarCoreLeft(), 36000u);
    EXPECT_EQ(FarAlloc(36001), nullptr);
    void* rest = FarAlloc(36000);
    EXPECT_NE(rest, nullptr);
    EXPECT_EQ(FarCoreLeft(), 0u);
    EXPECT_EQ(FarLiveBlocks(), 2u);
    FarFree(block);
    // Freeing null must change neither count: the 64000 bytes free on the next line are those of
    // `block` alone.
    FarFree(nullptr);
    EXPECT_EQ(FarCoreLeft(), 64000u);
    FarFree(rest);
    EXPECT_EQ(FarCoreLeft(), 100000u);
    EXPECT_EQ(FarLiveBlocks(), 0u);
}

TEST_F(FarHeap, FreedBytesCanBeHadAgainZeroFilled) {
    FarHeapReset(4096);
    auto* block = static_cast<uint8_t*>(FarAlloc(4096));
    ASSERT_NE(block, nullptr);
    // Dirties the block, so that the zeros found below must come from the second allocation. The
    // heap holds 4096 bytes, so that allocation succeeds only if FarFree gave them back.
    std::memset(block, 0xFF, 4096);
    FarFree(block);
    auto* again = static_cast<uint8_t*>(FarAlloc(4096));
    ASSERT_NE(again, nullptr);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(again[i], 0);
    }
}

struct HeapSetting {
    const char* value; // nullptr: unset
    bool ok;
    uint32_t capacity;
};

class HeapFromEnv : public FarHeap, public ::testing::WithParamInterface<HeapSetting> {
  protected:
    // The environment belongs to the whole process, so the variable is removed before later tests
    // can see it. This override replaces the base's, which therefore has to be called by name.
    void TearDown() override {
        unsetenv("RAYWALK_HEAP");
        FarHeap::TearDown();
    }
};

TEST_P(HeapFromEnv, ReadsBytesOrRejectsTheValue) {
    if (GetParam().value == nullptr) {
        unsetenv("RAYWALK_HEAP");
    } else {
        setenv("RAYWALK_HEAP", GetParam().value, 1);
    }
    // Starting from 12345 and not 0 shows that the setting "0" is really stored.
    uint32_t capacity = 12345;
    testing::internal::CaptureStderr();
    const bool ok = FarHeapCapacityFromEnv(&capacity);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(capacity, GetParam().capacity);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find("RAYWALK_HEAP"), std::string::npos) << err;
    }
}

// 4294967295 is the largest uint32_t; one more must be refused and not wrap to 0. An empty value
// is refused too, while an unset variable gives the default. Signs, exponents and trailing spaces
// are not accepted. The unset case needs a name of its own, as it has no string for ValueName.
INSTANTIATE_TEST_SUITE_P(
    Heap, HeapFromEnv,
    ::testing::Values(HeapSetting{nullptr, true, kFarHeapDefault}, HeapSetting{"0", true, 0},
                      HeapSetting{"113283", true, 113283},
                      HeapSetting{"4294967295", true, 4294967295u}, HeapSetting{"", false, 0},
                      HeapSetting{"4294967296", false, 0}, HeapSetting{"-1", false, 0},
                      HeapSetting{"1e6", false, 0}, HeapSetting{"64000 ", false, 0}),
    [](const auto& p) { return p.param.value != nullptr ? ValueName(p.param.value) : "unset"; });

// ---------------------------------------------------------------- assertion stop

// Runs `body` in a child whose standard output is a fully buffered pipe; gives
// the exit status and what reached the two streams.
RunResult InChild(void (*body)()) {
    int out[2], err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        // Text printed by `body` now stays in memory until something flushes it, which is what the
        // two tests below tell apart.
        std::setvbuf(stdout, nullptr, _IOFBF, 4096);
        body();
        // 99 marks a body that returned instead of ending the process. _exit skips the handlers
        // and buffers the child inherited from the test program.
        _exit(99);
    }
    // The parent has to give up its copies of the write ends, or the reads below would never see
    // the end of the data and would wait for ever.
    close(out[1]);
    close(err[1]);
    RunResult result;
    char buffer[4096];
    // Standard output is read to its end before standard error, so a body should write no more to
    // stderr than a pipe can hold.
    for (auto [fd, sink] : {std::pair{out[0], &result.out}, std::pair{err[0], &result.err}}) {
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            sink->append(buffer, static_cast<size_t>(n));
        }
        close(fd);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is given as 128 plus its number, as shells do: an abort would show as 134
    // and not pass for status 3.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Sits at namespace scope because the lambdas given to InChild must turn into plain function
// pointers and so cannot capture a local.
void* missingBlock = nullptr;

TEST(AssertionStop, WritesTheTextAndEndsWithStatus3WithoutFlushingOrExitHandlers) {
    const RunResult r = InChild([] {
        // stderr is not buffered, so if this handler ran its text would show up in r.err.
        std::atexit([] { std::fputs("exit handler ran", stderr); });
        std::printf("buffered, never flushed");
        FAR_ASSERT(missingBlock != NULL, 80);
    });
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    // The whole text is compared: the expression as it is spelled in the source, the file without
    // its directory, and the 80 passed to FAR_ASSERT. The first line ends with a line feed, the
    // second with a carriage return and a line feed.
    EXPECT_EQ(r.err, "Assertion failed: missingBlock != NULL, file platform_test.cpp, line 80\n"
                     "Abnormal program termination\r\n");
}

// The counterpart of the test above: under the same buffering the text must arrive here, and
// status 1 shows that Sys_Exit did not return.
TEST(Exit, FlushesBufferedOutput) {
    const RunResult r = InChild([] {
        std::printf("flushed at exit");
        Sys_Exit(1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "flushed at exit");
}

// ---------------------------------------------------------------- screenshots and delay

// The screenshot and the bytes a frame's hash is taken of (FrameRgb), alike.
TEST(Screenshot, IsTheFrameThroughTheDacWidenedToEightBits) {
    PlatformInit(kFarHeapDefault);
    // Each entry has three values of 0 to 63. Red repeats every 64 entries and blue tells the
    // repeats apart, so no two entries are alike and a wrong index shows. Entry 70 is 6, 57, 17.
    for (int i = 0; i < 256; ++i) {
        vgaDac[3 * i] = static_cast<uint8_t>(i & 63);
        vgaDac[3 * i + 1] = static_cast<uint8_t>(63 - (i & 63));
        vgaDac[3 * i + 2] = static_cast<uint8_t>(i >> 2);
    }
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        // Column XOR row, cut to 8 bits: pixel 325 is column 5 of row 1 and holds 4. The first 256
        // pixels alone use every palette entry.
        vgaFrame[i] = static_cast<uint8_t>((i % 320) ^ (i / 320));
    }
    ScratchDir dir;
    ASSERT_TRUE(WriteFramePng((dir / "shot.png").c_str()));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, (dir / "shot.png").c_str()), 0);
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    // After the begin call `format` describes the file itself, so it is checked before the next
    // line sets the format wanted for the output.
    EXPECT_EQ(image.format, PNG_FORMAT_RGB) << "8-bit RGB";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    ASSERT_EQ(rgb.size(), 3 * kScreenBytes);
    for (uint32_t i = 0; i < kScreenBytes; ++i) {
        const uint8_t* entry = &vgaDac[3 * vgaFrame[i]];
        for (int c = 0; c < 3; ++c) {
            // Six bits are widened by repeating the top two at the bottom, so that 0 stays 0 and
            // 63 becomes 255; 32 becomes 128 | 2 = 130.
            const int v = entry[c];
            ASSERT_EQ(rgb[3 * i + c], (v << 2) | (v >> 4)) << "pixel " << i;
        }
    }
    std::vector<uint8_t> packed(kFrameRgbBytes);
    FrameRgb(packed.data());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two vectors of 192000 bytes.
    EXPECT_TRUE(packed == rgb) << "FrameRgb";
    EXPECT_FALSE(WriteFramePng((dir / "no/such/dir.png").c_str()));
    PlatformInit(kFarHeapDefault);
}

TEST(HeadlessMachine, DelaysTakeNoTimeButAreCounted) {
    // The exact total below relies on the count of delayed milliseconds starting from 0 here.
    PlatformInit(kFarHeapDefault);
    const double before = Sys_Ticks();
    Sys_Delay(1500);
    Sys_Delay(250);
    EXPECT_EQ(headlessDelayedMs, 1750u);
    // There are about 18.2 ticks in a second, so really waiting 1750 ms would take about 32 of
    // them.
    EXPECT_LT(Sys_Ticks() - before, 18.2) << "far less than the second it would take";
    EXPECT_GE(Sys_Ticks(), before);
}

} // namespace
