#include "platform/d3d8/texel_memory.h"

#include <new>

namespace zolk::platform::d3d8 {

namespace {
// Cache-line aligned, so that rows aligned to kRowAlignment are aligned in memory too.
constexpr std::align_val_t kBaseAlignment{64};
// Pitches are signed 32-bit and sizes unsigned 32-bit in the platform's records.
constexpr std::uint64_t kMaxLevelBytes = 0x7FFFFFFFu;
}  // namespace

void TexelMemory::AlignedFree::operator()(BYTE* bits) const { ::operator delete[](bits, kBaseAlignment); }

HRESULT TexelMemory::Allocate(const TexelLayout& layout, UINT width, UINT height, UINT depth)
{
    const LevelExtent extent = MeasureLevel(layout, width, height);
    const std::uint64_t size = extent.slicePitch * depth;
    if (width == 0 || height == 0 || depth == 0 || extent.slicePitch > kMaxLevelBytes || size > kMaxLevelBytes)
        return D3DERR_INVALIDCALL;
    BYTE* bits = static_cast<BYTE*>(::operator new[](size_t(size), kBaseAlignment, std::nothrow));
    if (!bits)
        return E_OUTOFMEMORY;
    m_bits.reset(bits);
    m_rowPitch = UINT(extent.rowPitch);
    m_slicePitch = UINT(extent.slicePitch);
    m_blockRows = UINT(extent.blockRows);
    m_size = UINT(size);
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
