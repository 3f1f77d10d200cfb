// ZOLK_FILTER_NONE: the source region lands at the destination's top-left-front corner, cut off
// where the destination is smaller; every other destination texel becomes transparent black.
#include <algorithm>

#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

HRESULT FilterNone(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();

    // Decoding writes only the source width, so a wider destination row keeps zeros on the right.
    const UINT rowWidth = std::max(source.width, destination.width);
    const auto row = NewArray<ZolkColor>(rowWidth);
    const auto fill = NewArray<ZolkColor>(destination.width);
    if (!row || !fill)
        return E_OUTOFMEMORY;
    std::fill_n(row.get(), rowWidth, ZolkColor{});
    std::fill_n(fill.get(), destination.width, ZolkColor{});

    const UINT height = std::min(source.height, destination.height);
    const UINT depth = std::min(source.depth, destination.depth);
    for (UINT z = 0; z < destination.depth; ++z) {
        const UINT copiedRows = z < depth ? height : 0;
        for (UINT y = 0; y < copiedRows; ++y) {
            ZOLK_TRY(source.DecodeRow(y, z, row.get()));
            ZOLK_TRY(destination.EncodeRow(y, z, row.get()));
        }
        for (UINT y = copiedRows; y < destination.height; ++y)
            ZOLK_TRY(destination.EncodeRow(y, z, fill.get()));
    }
    return S_OK;
}

}  // namespace zolk
