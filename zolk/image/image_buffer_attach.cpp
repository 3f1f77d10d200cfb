#include "zolk/format/blit_endpoint.h"
#include "zolk/image/image_buffer.h"

#include <utility>

namespace zolk {

namespace {

// Packed formats whose regions must start on a whole unit: log2 of the unit's width and height.
struct RegionAlignment {
    D3DFORMAT format;
    UINT xShift;
    UINT yShift;
};

constexpr RegionAlignment kRegionAlignments[] = {
    {D3DFMT_DXT1, 2, 2},  // 4x4 blocks
    {D3DFMT_DXT2, 2, 2}, {D3DFMT_DXT3, 2, 2}, {D3DFMT_DXT4, 2, 2},
    {D3DFMT_DXT5, 2, 2}, {D3DFMT_YUY2, 1, 0},  // pixel pairs
    {D3DFMT_UYVY, 1, 0},
};

}  // namespace

HRESULT ImageBuffer::Attach(const BlitEndpoint& endpoint)
{
    ImageBuffer* keptLevel = std::exchange(nextLevel, nullptr);
    ImageBuffer* keptFace = std::exchange(nextFace, nullptr);
    Release();
    nextLevel = keptLevel;
    nextFace = keptFace;

    pixels = static_cast<BYTE*>(endpoint.pixels);
    format = endpoint.format;
    rowPitch = static_cast<UINT>(endpoint.rowPitch);
    slicePitch = static_cast<UINT>(endpoint.slicePitch);
    const TexelBox& r = endpoint.region;
    box = D3DBOX{r.left, r.top, r.right, r.bottom, r.front, r.back};
    // The buffer only reads the palette; the field is shared with readers that build their own.
    palette = const_cast<PALETTEENTRY*>(endpoint.palette);
    for (const RegionAlignment& alignment : kRegionAlignments) {
        if (alignment.format == format) {
            box.Left &= ~((1u << alignment.xShift) - 1);
            box.Top &= ~((1u << alignment.yShift) - 1);
        }
    }
    width = box.Right - box.Left;
    height = box.Bottom - box.Top;
    depth = box.Back - box.Front;
    return S_OK;
}

}  // namespace zolk
