// smoke_test.cpp: the far heap of the platform layer.
#include <gtest/gtest.h>

#include "platform/platform.h"

// Takes one block from a 100000-byte far heap, checks its zero fill and the free count before and
// after release, then restores the default size.
TEST(FarHeap, BlocksAreZeroFilledAndAccounted) {
    FarHeapReset(100000);
    EXPECT_EQ(FarAlloc(0), nullptr);
    // Refused for its size alone, as 100000 bytes are free.
    EXPECT_EQ(FarAlloc(64001), nullptr);
    auto* block = static_cast<uint8_t*>(FarAlloc(64000));
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < 64000; ++i) {
        ASSERT_EQ(block[i], 0);
    }
    EXPECT_EQ(FarCoreLeft(), 36000u);
    EXPECT_EQ(FarAlloc(36001), nullptr);
    FarFree(block);
    EXPECT_EQ(FarCoreLeft(), 100000u);
    FarHeapReset(kFarHeapDefault);
}
