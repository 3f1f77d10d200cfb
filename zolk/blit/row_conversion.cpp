// Row conversion: at the same size there is nothing to resample, whatever the filter, so each row
// is decoded and encoded once.
#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

HRESULT ConvertRows(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    if (source.width != destination.width || source.height != destination.height || source.depth != destination.depth)
        return E_FAIL;
    const auto row = NewArray<ZolkColor>(source.width);
    if (!row)
        return E_FAIL;
    for (UINT z = 0; z < source.depth; ++z) {
        for (UINT y = 0; y < source.height; ++y) {
            ZOLK_TRY(source.DecodeRow(y, z, row.get()));
            ZOLK_TRY(destination.EncodeRow(y, z, row.get()));
        }
    }
    return S_OK;
}

}  // namespace zolk
