// The memory of one surface or volume, laid out as texel_layout.h describes.
#pragma once

#include <memory>

#include "platform/d3d8/texel_layout.h"

namespace zolk::platform::d3d8 {

class TexelMemory {
public:
    // Storage for width x height x depth texels, left as the allocator hands it over: a new
    // resource's contents are undefined, and whoever creates one fills it before it is read, so
    // clearing every level first would only write each byte twice. D3DERR_INVALIDCALL when the level
    // would exceed what a pitch and a description can express, E_OUTOFMEMORY when it cannot be had.
    [[nodiscard]] HRESULT Allocate(const TexelLayout& layout, UINT width, UINT height, UINT depth);

    BYTE* Bits() const { return m_bits.get(); }
    UINT RowPitch() const { return m_rowPitch; }
    UINT SlicePitch() const { return m_slicePitch; }
    UINT BlockRows() const { return m_blockRows; }
    UINT Size() const { return m_size; }

private:
    struct AlignedFree {
        void operator()(BYTE* bits) const;
    };

    std::unique_ptr<BYTE, AlignedFree> m_bits;
    UINT m_rowPitch = 0;
    UINT m_slicePitch = 0;
    UINT m_blockRows = 0;
    UINT m_size = 0;
};

}  // namespace zolk::platform::d3d8
