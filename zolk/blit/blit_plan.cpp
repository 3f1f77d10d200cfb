#include "zolk/blit/blit_plan.h"

#include "zolk/blit/filter.h"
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

bool Halves(UINT sourceSize, UINT destinationSize)
{
    return destinationSize == sourceSize / 2 || (sourceSize == 1 && destinationSize == 1);
}

// The integer routine reads the packed texels directly, so it is closed to colour keys and
// dithering, which belong to the codecs; it averages the even part of the source.
HalvingRoutine IntegerHalvingRoutine(const PixelCodec& source, const PixelCodec& destination, DWORD filter)
{
    const CodecGeometry even = source.EvenPart(false);
    if ((filter & ZOLK_FILTER_DITHER) != 0 || source.format != destination.format || source.colorKey != 0 ||
        even.width < 2 || even.height < 2)
        return nullptr;
    return LookupHalvingRoutine(source.format);
}

}  // namespace

BlitPlan PlanBlit(const PixelCodec& source, const PixelCodec& destination, DWORD filter)
{
    BlitPlan plan;
    const DWORD code = FilterCode(filter);
    const bool sameSize = SameSize(source, destination);
    const bool oneSlice = source.depth == 1 && destination.depth == 1;
    const bool halvesPlane = Halves(source.width, destination.width) && Halves(source.height, destination.height);

    // Nothing to convert: the bytes move, so nothing is rounded and bits no channel owns survive.
    // Palette indices only when both palettes mean the same colours; compressed blocks only when
    // both regions lie on block edges (YUV pairs never: they convert rows).
    if (source.format == destination.format && source.colorKey == 0 && sameSize) {
        if (!source.byteAddressable) {
            if (CanCopyBlocks(source, destination))
                plan.Add(BlitStep::CopyBlocks);
        } else if (!source.palettised || SamePalette(source, destination)) {
            plan.Add(BlitStep::CopyBytes);
        }
    }
    // Only the format changes: there is nothing to resample, whatever the filter. Between the common
    // 8-bit, 16-bit and smaller formats byte-to-byte rows give exactly the codecs' bytes.
    if (sameSize) {
        plan.m_fused = FindFusedRowConverter(source, destination);
        plan.Add(plan.m_fused ? BlitStep::FusedRows : BlitStep::CodecRows);
    }
    // Then the filter's own path.
    if (code == ZOLK_FILTER_NONE)
        plan.Add(BlitStep::NoFilter);
    if (code == ZOLK_FILTER_POINT)
        plan.Add(BlitStep::Point);
    // The box filter takes exact halvings only, on the packed codes where a routine exists.
    if (code == ZOLK_FILTER_BOX && oneSlice && halvesPlane) {
        plan.m_halving = IntegerHalvingRoutine(source, destination, filter);
        plan.Add(plan.m_halving ? BlitStep::IntegerHalving : BlitStep::Box2D);
    }
    if (code == ZOLK_FILTER_BOX && halvesPlane && destination.depth == source.depth / 2)
        plan.Add(BlitStep::Box3D);
    if (code == ZOLK_FILTER_LINEAR && oneSlice)
        plan.Add(BlitStep::Linear2D);
    if (code == ZOLK_FILTER_LINEAR)
        plan.Add(BlitStep::Linear3D);
    // The triangle filter takes whatever is left: its own code, a box that is no halving, and any
    // filter whose path failed.
    if (oneSlice)
        plan.Add(BlitStep::Triangle2D);
    plan.Add(BlitStep::Triangle3D);
    return plan;
}

}  // namespace zolk
