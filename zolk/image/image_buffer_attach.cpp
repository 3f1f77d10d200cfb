#include "zolk/format/blit_endpoint.h"
#include "zolk/format/format_info.h"
#include "zolk/image/image_buffer.h"

#include <utility>

namespace zolk {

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
    // Regions of block and pair formats start on a whole block.
    const FormatInfo& info = LookupFormatInfo(format);
    box.Left -= box.Left % info.blockWidth;
    box.Top -= box.Top % info.blockHeight;
    width = box.Right - box.Left;
    height = box.Bottom - box.Top;
    depth = box.Back - box.Front;
    return S_OK;
}

}  // namespace zolk
