// ZOLK_FILTER_LINEAR: bilinear for one-slice regions, trilinear for volumes. The source rows an
// entry needs are decoded once while the destination rows advance; when the filter moves down by
// one source row, the lower buffer becomes the upper one.
#include <cstdint>
#include <utility>

#include "zolk/blit/blitter.h"
#include "zolk/blit/color_simd.h"
#include "zolk/blit/filter.h"
#include "zolk/blit/linear_axis.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

// Marks a HeldRow as holding no row. BuildLinearAxis clamps or wraps every tap index to 0 or more,
// so this never matches a tap and the row is always decoded.
constexpr std::int64_t kNoRow = -1;

// One or two slices' worth of one source row, and which row it holds.
struct HeldRow {
    // In the 2D filter only slice[0] is used and slice[1] stays null. In the 3D filter slice[0]
    // holds source slice z.index0 and slice[1] holds z.index1.
    ZolkColor* slice[2];
    std::int64_t row;
};

// Interpolates along x: row[x0] * wx0 + row[x1] * wx1.
inline __m128 Horizontal(const ZolkColor* row, const LinearTap& x)
{
    return _mm_add_ps(_mm_mul_ps(LoadColor(row[x.index0]), Splat(x.weight0)),
                      _mm_mul_ps(LoadColor(row[x.index1]), Splat(x.weight1)));
}

// Interpolates along x and then y between two rows.
inline __m128 Bilinear(const ZolkColor* top, const ZolkColor* bottom, const LinearTap& x, const LinearTap& y)
{
    return _mm_add_ps(_mm_mul_ps(Horizontal(top, x), Splat(y.weight0)),
                      _mm_mul_ps(Horizontal(bottom, x), Splat(y.weight1)));
}

// Makes `upper` hold source row y.index0 and `lower` row y.index1 (of each of `slices` slices),
// decoding only what neither holds already.
HRESULT FetchRows(PixelCodec& source, HeldRow& upper, HeldRow& lower, const LinearTap& y, const UINT* slices,
                  int sliceCount)
{
    // Upper is checked first so that a one-row step down reuses a decoded buffer. For taps (3,4)
    // followed by (4,5), the swap moves row 4 into upper, and only row 5 is decoded into lower.
    if (upper.row != y.index0) {
        if (lower.row == y.index0) {
            std::swap(upper, lower);
            // After the swap, lower holds the old upper content. It is marked empty rather than
            // keeping that row number, so the check below always decodes y.index1 into it.
            lower.row = kNoRow;
        } else {
            for (int s = 0; s < sliceCount; ++s)
                ZOLK_TRY(source.DecodeRow(static_cast<UINT>(y.index0), slices[s], upper.slice[s]));
            upper.row = y.index0;
        }
    }
    // When index0 equals index1, both buffers decode the same row separately. This happens at a
    // clamped edge, or when the source is one texel tall.
    if (lower.row != y.index1) {
        for (int s = 0; s < sliceCount; ++s)
            ZOLK_TRY(source.DecodeRow(static_cast<UINT>(y.index1), slices[s], lower.slice[s]));
        lower.row = y.index1;
    }
    return S_OK;
}

// A clear mirror flag makes BuildLinearAxis wrap to the opposite edge. A set flag makes the edge
// texel repeat.
bool Wraps(DWORD filter, DWORD mirrorFlag) { return (filter & mirrorFlag) == 0; }

}  // namespace

HRESULT LinearFilter2D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const DWORD filter = blitter.Filter();

    // With source width 4 and destination width 2, the ratio is 2. Entry 0 gets p = -0.5, so
    // index0 = -1 becomes 3 (wrap) or 0 (clamp), with index1 = 0 and both weights 0.5.
    const auto xTaps = BuildLinearAxis(destination.width, source.width, Wraps(filter, ZOLK_FILTER_MIRROR_U));
    const auto yTaps = BuildLinearAxis(destination.height, source.height, Wraps(filter, ZOLK_FILTER_MIRROR_V));
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    // One allocation holds both held rows. The size_t operand keeps width * 2 from overflowing
    // UINT.
    const auto sourceRows = NewArray<ZolkColor>(std::size_t{source.width} * 2);
    if (!xTaps || !yTaps || !destinationRow || !sourceRows)
        return E_OUTOFMEMORY;

    HeldRow upper = {{sourceRows.get(), nullptr}, kNoRow};
    HeldRow lower = {{sourceRows.get() + source.width, nullptr}, kNoRow};
    const UINT slice0[1] = {0};
    // When upscaling, consecutive destination rows often share the same tap rows. FetchRows then
    // decodes nothing, and only the horizontal and vertical blends run.
    for (UINT j = 0; j < destination.height; ++j) {
        const LinearTap& y = yTaps[j];
        ZOLK_TRY(FetchRows(source, upper, lower, y, slice0, 1));
        for (UINT i = 0; i < destination.width; ++i)
            StoreColor(destinationRow[i], Bilinear(upper.slice[0], lower.slice[0], xTaps[i], y));
        ZOLK_TRY(destination.EncodeRow(j, 0, destinationRow.get()));
    }
    return S_OK;
}

HRESULT LinearFilter3D(Blitter& blitter)
{
    PixelCodec& source = blitter.Source();
    PixelCodec& destination = blitter.Destination();
    const DWORD filter = blitter.Filter();

    const auto xTaps = BuildLinearAxis(destination.width, source.width, Wraps(filter, ZOLK_FILTER_MIRROR_U));
    const auto yTaps = BuildLinearAxis(destination.height, source.height, Wraps(filter, ZOLK_FILTER_MIRROR_V));
    const auto zTaps = BuildLinearAxis(destination.depth, source.depth, Wraps(filter, ZOLK_FILTER_MIRROR_W));
    const auto destinationRow = NewArray<ZolkColor>(destination.width);
    // Four rows are needed here: the upper and lower rows of each of the two slices that z blends.
    const auto sourceRows = NewArray<ZolkColor>(std::size_t{source.width} * 4);
    if (!xTaps || !yTaps || !zTaps || !destinationRow || !sourceRows)
        return E_OUTOFMEMORY;
    ZolkColor* rows[4];
    for (std::size_t r = 0; r < 4; ++r)
        rows[r] = sourceRows.get() + std::size_t{source.width} * r;

    for (UINT k = 0; k < destination.depth; ++k) {
        const LinearTap& z = zTaps[k];
        const UINT slices[2] = {static_cast<UINT>(z.index0), static_cast<UINT>(z.index1)};
        // Held rows are reset for every destination slice because the slice pair changes with k.
        // Rows decoded for the previous k are not reused, even when the slices match.
        HeldRow upper = {{rows[0], rows[1]}, kNoRow};
        HeldRow lower = {{rows[2], rows[3]}, kNoRow};
        for (UINT j = 0; j < destination.height; ++j) {
            const LinearTap& y = yTaps[j];
            ZOLK_TRY(FetchRows(source, upper, lower, y, slices, 2));
            for (UINT i = 0; i < destination.width; ++i) {
                // Each slice is blended bilinearly first, then the two results are blended by the
                // z weights. Every channel goes through the same single-precision steps.
                const __m128 near = Bilinear(upper.slice[0], lower.slice[0], xTaps[i], y);
                const __m128 far = Bilinear(upper.slice[1], lower.slice[1], xTaps[i], y);
                StoreColor(destinationRow[i],
                           _mm_add_ps(_mm_mul_ps(near, Splat(z.weight0)), _mm_mul_ps(far, Splat(z.weight1))));
            }
            ZOLK_TRY(destination.EncodeRow(j, k, destinationRow.get()));
        }
    }
    return S_OK;
}

}  // namespace zolk
