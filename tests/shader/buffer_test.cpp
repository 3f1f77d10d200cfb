/*
 * Tests ZolkCreateBuffer and the IZolkBuffer objects it returns: the reported size, 16-byte
 * alignment of the data with its offset byte just before it, reference counting through AddRef,
 * QueryInterface and Release, and the error results when allocation fails or the output pointer is
 * null. Allocation failures are forced through the countdown in zolk/core/memory.h.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/shader/shader_assembly.h"

namespace {

TEST(ZolkBuffer, AlignedSizesAndContents)
{
    // Sizes include zero and values that are not multiples of 16.
    for (DWORD size : {0u, 1u, 3u, 16u, 17u, 1000u}) {
        IZolkBuffer* buffer = nullptr;
        ASSERT_EQ(ZolkCreateBuffer(size, &buffer), S_OK);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetSize(), size);
        auto* data = static_cast<std::uint8_t*>(buffer->GetData());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data) % 16, 0u);
        // The distance back to the allocation is kept just before the data.
        EXPECT_GE(data[-1], 1);
        // The range 1 to 16 means there is always at least one byte before the data to hold the
        // distance, even when the allocation was already aligned.
        EXPECT_LE(data[-1], 16);
        // Writing every byte means an undersized allocation would overrun.
        for (DWORD i = 0; i < size; ++i)
            data[i] = std::uint8_t(i);
        EXPECT_EQ(buffer->Release(), 0u);
    }
}

TEST(ZolkBuffer, ReferenceCountsAndInterfaces)
{
    IZolkBuffer* buffer = nullptr;
    ASSERT_EQ(ZolkCreateBuffer(8, &buffer), S_OK);
    EXPECT_EQ(buffer->AddRef(), 2u);
    // A non-null marker, so the test can see that the call wrote the pointer.
    void* unknown = reinterpret_cast<void*>(1);
    ASSERT_EQ(buffer->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, buffer);
    void* same = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IZolkBuffer, &same), S_OK);
    EXPECT_EQ(same, buffer);
    void* other = reinterpret_cast<void*>(1);
    constexpr IID kOther = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(buffer->QueryInterface(kOther, &other), E_NOINTERFACE);
    // A failed QueryInterface writes null to the output.
    EXPECT_EQ(other, nullptr);
    // Each successful QueryInterface added a reference: 2 plus 2 makes 4, so the releases count
    // down 3, 2, 1, 0.
    EXPECT_EQ(buffer->Release(), 3u);
    EXPECT_EQ(buffer->Release(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST(ZolkBuffer, AllocationFailures)
{
    IZolkBuffer* buffer = reinterpret_cast<IZolkBuffer*>(1);
    // The object, then its bytes: either failure leaves the output untouched.
    for (long successes : {0L, 1L}) {
        // A countdown of 0 fails the object's allocation; 1 lets the object through and fails its
        // bytes.
        zolk::SetAllocationFailureCountdown(successes);
        EXPECT_EQ(ZolkCreateBuffer(64, &buffer), E_OUTOFMEMORY);
        EXPECT_EQ(buffer, reinterpret_cast<IZolkBuffer*>(1));
    }
    // -1 turns forced failures off before the null-output check.
    zolk::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(ZolkCreateBuffer(64, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
