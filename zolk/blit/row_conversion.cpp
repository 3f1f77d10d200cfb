// Row conversion: at the same size there is nothing to resample, whatever the filter, so each row
// is decoded and encoded once, or converted byte to byte where a fused integer row gives the same.
#include "zolk/blit/blitter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

HRESULT ConvertFusedRows(Blitter& blitter)
{
    const FusedRowConverter& fused = blitter.Plan().Fused();
    const PixelCodec& source = blitter.Source();
    for (UINT z = 0; z < source.depth; ++z)
        for (UINT y = 0; y < source.height; ++y)
            ZOLK_TRY(fused.ConvertRow(y, z));
    return S_OK;
}

HRESULT ConvertCodecRows(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const auto row = NewArray<ZolkColor>(source.width);
    if (!row)
        return E_OUTOFMEMORY;
    for (UINT z = 0; z < source.depth; ++z) {
        for (UINT y = 0; y < source.height; ++y) {
            ZOLK_TRY(source.DecodeRow(y, z, row.get()));
            ZOLK_TRY(destination.EncodeRow(y, z, row.get()));
        }
    }
    return S_OK;
}

}  // namespace zolk
