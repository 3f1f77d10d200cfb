// Raw copy: the same format at the same size moves as bytes, row by row, so nothing is rounded and
// bits no channel owns survive. The plan has checked formats, sizes, key and palettes.
#include <cstddef>
#include <cstring>

#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/format/dxt/block_codec.h"

namespace zolk {

HRESULT CopyBytes(Blitter& blitter)
{
    const PixelCodec& source = blitter.Source();
    const PixelCodec& destination = blitter.Destination();
    for (UINT z = 0; z < source.depth; ++z)
        for (UINT y = 0; y < source.height; ++y)
            std::memmove(destination.RowAddress(y, z), source.RowAddress(y, z), source.rowBytes);
    return S_OK;
}

HRESULT CopyCompressedBlocks(Blitter& blitter)
{
    CopyBlocks(blitter.Source(), blitter.Destination());
    return S_OK;
}

}  // namespace zolk
