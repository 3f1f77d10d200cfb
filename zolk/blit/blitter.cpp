#include "zolk/blit/blitter.h"

#include <iterator>

#include "zolk/blit/filter.h"
#include "zolk/blit/transfer_paths.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

struct StepLoop {
    BlitStep step;
    TransferPath loop;
};

// The row loop of each step, in the order of BlitStep.
constexpr StepLoop kStepLoops[] = {
    {BlitStep::CopyBytes, CopyBytes},
    {BlitStep::CopyBlocks, CopyCompressedBlocks},
    {BlitStep::FusedRows, ConvertFusedRows},
    {BlitStep::CodecRows, ConvertCodecRows},
    {BlitStep::NoFilter, FilterNone},
    {BlitStep::Point, FilterPoint},
    {BlitStep::IntegerHalving, HalveIntegers},
    {BlitStep::Box2D, BoxFilter2D},
    {BlitStep::Box3D, BoxFilter3D},
    {BlitStep::Linear2D, LinearFilter2D},
    {BlitStep::Linear3D, LinearFilter3D},
    {BlitStep::Triangle2D, TriangleFilter2D},
    {BlitStep::Triangle3D, TriangleFilter3D},
};

constexpr bool LoopsFollowTheSteps()
{
    for (size_t i = 0; i < std::size(kStepLoops); ++i)
        if (kStepLoops[i].step != BlitStep(i))
            return false;
    return std::size(kStepLoops) == BlitPlan::kMaxSteps;
}
static_assert(LoopsFollowTheSteps(), "one loop per step, in the order of BlitStep");

bool IsEmpty(const PixelCodec& codec) { return codec.width == 0 || codec.height == 0 || codec.depth == 0; }

}  // namespace

HRESULT Blitter::Blit(BlitEndpoint& destination, const BlitEndpoint& source, DWORD filter)
{
    m_source.reset();
    m_destination.reset();
    m_plan = BlitPlan();
    m_filter = filter;
    if (!IsValidFilter(filter))
        return D3DERR_INVALIDCALL;
    destination.dither = filter & ZOLK_FILTER_DITHER;

    const HRESULT hr = Run(destination, source);
    m_plan = BlitPlan();
    m_source.reset();
    m_destination.reset();
    return hr;
}

HRESULT Blitter::Run(BlitEndpoint& destination, const BlitEndpoint& source)
{
    m_destination = CreatePixelCodec(destination);
    if (!m_destination)
        return PixelCodecCreationFailure(destination);
    m_source = CreatePixelCodec(source);
    if (!m_source)
        return PixelCodecCreationFailure(source);
    ZOLK_TRY(m_destination->PrepareConversionFrom(*m_source));

    // An empty region on either side leaves nothing to read or nothing to write.
    if (IsEmpty(*m_source) || IsEmpty(*m_destination))
        return S_OK;

    // A step's own failure (out of memory, say) hands the job on to the next one. When no step
    // does the job and memory ran out on the way, that is the reason the caller gets.
    m_plan = PlanBlit(*m_source, *m_destination, m_filter);
    bool outOfMemory = false;
    for (const BlitStep step : m_plan) {
        const HRESULT hr = kStepLoops[size_t(step)].loop(*this);
        if (SUCCEEDED(hr))
            return S_OK;
        outOfMemory = outOfMemory || hr == E_OUTOFMEMORY;
    }
    return outOfMemory ? E_OUTOFMEMORY : E_FAIL;
}

}  // namespace zolk
