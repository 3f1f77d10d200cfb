// ZOLK_FILTER_BOX: exact halvings only; each destination texel is the plain average of the 2x2
// (2x2x2) source texels it covers. Any other size change falls through to the triangle filter.
#include "zolk/blit/blitter.h"
#include "zolk/blit/color_simd.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

// Column 2j + 1 is column 2j again when the source is one texel wide.
UINT SecondColumnOffset(const CodecGeometry& even) { return even.width == 1 ? 0 : 1; }

}  // namespace

// Only the even part of the source is read: an odd width or height above 1 (and depth, for
// volumes) loses its last column, row or slice. Rows are still decoded whole, into buffers of the
// whole width, so that the codec keeps its own geometry.
HRESULT HalveIntegers(Blitter& blitter)
{
    const PixelCodec& source = blitter.Source();
    const PixelCodec& destination = blitter.Destination();
    const CodecGeometry even = source.EvenPart(false);
    blitter.Plan().Halving()(destination.pixels, even.pixels, even.width, even.height, even.rowPitch,
                             destination.rowPitch);
    return S_OK;
}

HRESULT BoxFilter2D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const CodecGeometry even = source.EvenPart(false);

    const bool twoRows = even.height > 1;
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    const auto sourceRows = NewArray<ZolkColor>(std::size_t{source.width} * (twoRows ? 2 : 1));
    if (!destinationRow || !sourceRows)
        return E_OUTOFMEMORY;
    const ZolkColor* s = sourceRows.get();
    const ZolkColor* t = twoRows ? s + source.width : s;
    const UINT second = SecondColumnOffset(even);
    const __m128 quarter = Splat(0.25f);

    for (UINT i = 0; i < destination.height; ++i) {
        ZOLK_TRY(source.DecodeRow(twoRows ? 2 * i : 0, 0, sourceRows.get()));
        if (twoRows)
            ZOLK_TRY(source.DecodeRow(2 * i + 1, 0, sourceRows.get() + source.width));
        for (UINT j = 0; j < destination.width; ++j) {
            const UINT c0 = 2 * j, c1 = 2 * j + second;
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(LoadColor(s[c0]), LoadColor(s[c1])), LoadColor(t[c0])),
                                          LoadColor(t[c1]));
            StoreColor(destinationRow[j], _mm_mul_ps(sum, quarter));
        }
        ZOLK_TRY(destination.EncodeRow(i, 0, destinationRow.get()));
    }
    return S_OK;
}

HRESULT BoxFilter3D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const CodecGeometry even = source.EvenPart(true);

    // Rows (2i, 2k), (2i, 2k + 1), (2i + 1, 2k), (2i + 1, 2k + 1); a one-row source reads only the
    // first two and counts each twice.
    const bool twoRows = even.height > 1;
    const std::size_t rowCount = twoRows ? 4 : 2;
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    const auto sourceRows = NewArray<ZolkColor>(std::size_t{source.width} * rowCount);
    if (!destinationRow || !sourceRows)
        return E_OUTOFMEMORY;
    const ZolkColor* rows[4];
    for (std::size_t r = 0; r < 4; ++r)
        rows[r] = sourceRows.get() + std::size_t{source.width} * (r % rowCount);
    const UINT second = SecondColumnOffset(even);
    const __m128 eighth = Splat(0.125f);

    for (UINT k = 0; k < destination.depth; ++k) {
        for (UINT i = 0; i < destination.height; ++i) {
            for (std::size_t r = 0; r < rowCount; ++r) {
                const UINT y = twoRows ? 2 * i + static_cast<UINT>(r / 2) : 0;
                const UINT z = 2 * k + static_cast<UINT>(r % 2);
                ZOLK_TRY(source.DecodeRow(y, z, sourceRows.get() + std::size_t{source.width} * r));
            }
            for (UINT j = 0; j < destination.width; ++j) {
                const UINT c0 = 2 * j, c1 = 2 * j + second;
                __m128 sum = _mm_add_ps(LoadColor(rows[0][c0]), LoadColor(rows[0][c1]));
                for (std::size_t r = 1; r < 4; ++r)
                    sum = _mm_add_ps(_mm_add_ps(sum, LoadColor(rows[r][c0])), LoadColor(rows[r][c1]));
                StoreColor(destinationRow[j], _mm_mul_ps(sum, eighth));
            }
            ZOLK_TRY(destination.EncodeRow(i, k, destinationRow.get()));
        }
    }
    return S_OK;
}

}  // namespace zolk
