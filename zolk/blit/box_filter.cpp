// ZOLK_FILTER_BOX: exact halvings only; each destination texel is the plain average of the 2x2
// (2x2x2) source texels it covers. Any other size change falls through to the triangle filter.
#include "zolk/blit/blitter.h"
#include "zolk/blit/box_halving.h"
#include "zolk/blit/color_simd.h"
#include "zolk/blit/filter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

bool Halves(UINT sourceSize, UINT destinationSize)
{
    return destinationSize == sourceSize / 2 || (sourceSize == 1 && destinationSize == 1);
}

// Only the even part of the source is read: an odd width or height above 1 (and depth, for
// volumes) loses its last column, row or slice. The sizes come back when the box filter is done,
// so that a path tried after a failure still sees the whole source.
class EvenSourceScope {
public:
    EvenSourceScope(PixelCodec& source, bool volume)
        : m_source(source), m_width(source.width), m_height(source.height), m_depth(source.depth),
          m_rowBytes(source.rowBytes)
    {
        if (source.width > 1 && source.width % 2 != 0) {
            --source.width;
            source.rowBytes -= source.bytesPerTexel;
        }
        if (source.height > 1)
            source.height &= ~1u;
        if (volume && source.depth > 1)
            source.depth &= ~1u;
    }
    ~EvenSourceScope()
    {
        m_source.width = m_width;
        m_source.height = m_height;
        m_source.depth = m_depth;
        m_source.rowBytes = m_rowBytes;
    }
    EvenSourceScope(const EvenSourceScope&) = delete;
    EvenSourceScope& operator=(const EvenSourceScope&) = delete;

private:
    PixelCodec& m_source;
    UINT m_width, m_height, m_depth, m_rowBytes;
};

// The same-format integer path of the common formats. It reads the packed texels directly, so it
// is closed to colour keys and dithering, which belong to the codecs.
bool TryIntegerHalving(const PixelCodec& source, PixelCodec& destination, DWORD filter)
{
    if ((filter & ZOLK_FILTER_DITHER) != 0 || source.format != destination.format || source.colorKey != 0 ||
        source.width < 2 || source.height < 2)
        return false;
    const HalvingRoutine routine = LookupHalvingRoutine(source.format);
    if (!routine)
        return false;
    routine(destination.pixels, source.pixels, source.width, source.height, source.rowPitch, destination.rowPitch);
    return true;
}

// Column 2j + 1 is column 2j again when the source is one texel wide.
UINT SecondColumnOffset(const PixelCodec& source) { return source.width == 1 ? 0 : 1; }

}  // namespace

HRESULT BoxFilter2D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    if (FilterCode(blitter.Filter()) != ZOLK_FILTER_BOX || source.depth != 1 || destination.depth != 1 ||
        !Halves(source.width, destination.width) || !Halves(source.height, destination.height))
        return E_FAIL;
    const EvenSourceScope even(source, false);
    if (TryIntegerHalving(source, destination, blitter.Filter()))
        return S_OK;

    const bool twoRows = source.height > 1;
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    const auto sourceRows = NewArray<ZolkColor>(std::size_t{source.width} * (twoRows ? 2 : 1));
    if (!destinationRow || !sourceRows)
        return E_OUTOFMEMORY;
    const ZolkColor* s = sourceRows.get();
    const ZolkColor* t = twoRows ? s + source.width : s;
    const UINT second = SecondColumnOffset(source);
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
    if (FilterCode(blitter.Filter()) != ZOLK_FILTER_BOX || !Halves(source.width, destination.width) ||
        !Halves(source.height, destination.height) || destination.depth != source.depth / 2)
        return E_FAIL;
    const EvenSourceScope even(source, true);

    // Rows (2i, 2k), (2i, 2k + 1), (2i + 1, 2k), (2i + 1, 2k + 1); a one-row source reads only the
    // first two and counts each twice.
    const bool twoRows = source.height > 1;
    const std::size_t rowCount = twoRows ? 4 : 2;
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    const auto sourceRows = NewArray<ZolkColor>(std::size_t{source.width} * rowCount);
    if (!destinationRow || !sourceRows)
        return E_OUTOFMEMORY;
    const ZolkColor* rows[4];
    for (std::size_t r = 0; r < 4; ++r)
        rows[r] = sourceRows.get() + std::size_t{source.width} * (r % rowCount);
    const UINT second = SecondColumnOffset(source);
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
