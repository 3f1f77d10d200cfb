/*
 * Checks the emulated process heap: GetProcessHeap returns one stable handle, HEAP_ZERO_MEMORY
 * blocks come back zero-filled, and HeapFree accepts them. Any other heap handle is refused with
 * ERROR_INVALID_HANDLE.
 */
#include <gtest/gtest.h>

#include "platform/win32/errors.h"
#include "platform/win32/heap.h"

namespace {

TEST(Heap, BlocksOfTheProcessHeapAreFreedWithIt)
{
    HANDLE heap = GetProcessHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(GetProcessHeap(), heap);

    auto* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 64));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(zeroed[i], 0);
    EXPECT_TRUE(HeapFree(heap, 0, zeroed));

    // A zero-byte request still yields a real, freeable block, and freeing a null block also
    // reports success.
    void* empty = HeapAlloc(heap, 0, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_TRUE(HeapFree(heap, 0, empty));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(Heap, OtherHeapHandlesAreRefused)
{
    int notAHeap = 0;
    SetLastError(0);
    EXPECT_EQ(HeapAlloc(&notAHeap, 0, 16), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(HeapFree(&notAHeap, 0, nullptr));
}

}  // namespace
