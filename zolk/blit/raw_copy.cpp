// Raw copy: the same format at the same size moves as bytes, row by row, so nothing is rounded and
// bits no channel owns survive.
#include <cstddef>
#include <cstring>

#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/format/dxt/block_codec.h"

namespace zolk {

namespace {

bool SameSize(const PixelCodec& a, const PixelCodec& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

// Indices may only be copied when they stand for the same colours on both sides.
bool SamePalette(const PixelCodec& a, const PixelCodec& b)
{
    for (int i = 0; i < 256; ++i) {
        const ZolkColor& p = a.palette[i];
        const ZolkColor& q = b.palette[i];
        if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
            return false;
    }
    return true;
}

}  // namespace

HRESULT RawCopy(Blitter& blitter)
{
    const PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    if (source.format != destination.format || source.colorKey != 0 || !SameSize(source, destination))
        return E_FAIL;
    // Block-compressed formats move whole blocks when both regions lie on block edges; the rest,
    // and the YUV formats, go through the row conversion.
    if (!source.byteAddressable)
        return CopyBlocks(source, destination);
    if (source.palettised && !SamePalette(source, destination))
        return E_FAIL;

    for (UINT z = 0; z < source.depth; ++z) {
        for (UINT y = 0; y < source.height; ++y) {
            const BYTE* from =
                source.pixels + std::ptrdiff_t{source.slicePitch} * z + std::ptrdiff_t{source.rowPitch} * y;
            BYTE* to = destination.pixels + std::ptrdiff_t{destination.slicePitch} * z +
                std::ptrdiff_t{destination.rowPitch} * y;
            std::memmove(to, from, source.rowBytes);
        }
    }
    return S_OK;
}

}  // namespace zolk
