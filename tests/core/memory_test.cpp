/*
 * Tests the allocation failure countdown. A countdown of 2 lets two allocations succeed, fails
 * only the third, and lets the fourth succeed. NewArray counts alongside AllocateBytes. A
 * countdown of -1 lets all 100 NewObject calls succeed.
 */
#include <gtest/gtest.h>

#include "zolk/core/memory.h"

namespace {

TEST(Memory, CountdownFailsExactlyTheChosenAllocationOnce)
{
    zolk::SetAllocationFailureCountdown(2);
    void* first = zolk::AllocateBytes(16);
    auto second = zolk::NewArray<int>(4);
    void* third = zolk::AllocateBytes(16);
    void* fourth = zolk::AllocateBytes(16);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_NE(fourth, nullptr);
    zolk::FreeBytes(first);
    zolk::FreeBytes(fourth);
}

TEST(Memory, DisarmedHookNeverFails)
{
    zolk::SetAllocationFailureCountdown(-1);
    for (int i = 0; i < 100; ++i) {
        auto* p = zolk::NewObject<int>(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(*p, i);
        delete p;
    }
}

}  // namespace
