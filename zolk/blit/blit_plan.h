// How a blit moves its texels, decided once from the two codecs and the filter before the first
// row; the row loops then run without asking again.
#pragma once

#include <array>
#include <cstddef>

#include "zolk/blit/box_halving.h"
#include "zolk/format/fused_rows.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {

// The row loops of the engine (transfer_paths.h), one per step.
enum class BlitStep : UINT {
    CopyBytes,  // same format and size: rows move as bytes
    CopyBlocks,  // the same for block-compressed regions on block edges
    FusedRows,  // same size, common formats: byte-to-byte rows give the codecs' bytes
    CodecRows,  // same size: decode and encode each row once
    NoFilter,
    Point,
    IntegerHalving,  // box halving on the packed codes of the common formats
    Box2D,
    Box3D,
    Linear2D,
    Linear3D,
    Triangle2D,
    Triangle3D,
};

// The steps that can do the job, in the order to run them: the first that succeeds ends the blit,
// and one that fails (out of memory, say) hands the job to the next.
class BlitPlan {
public:
    // Each step at most once.
    static constexpr std::size_t kMaxSteps = std::size_t(BlitStep::Triangle3D) + 1;

    const BlitStep* begin() const { return m_steps.data(); }
    const BlitStep* end() const { return m_steps.data() + m_count; }
    std::size_t size() const { return m_count; }

    // Ready for FusedRows: the converter found for the pair of codecs.
    const FusedRowConverter& Fused() const { return m_fused; }
    // Ready for IntegerHalving: the routine of the format.
    HalvingRoutine Halving() const { return m_halving; }

private:
    friend BlitPlan PlanBlit(const PixelCodec&, const PixelCodec&, DWORD);
    void Add(BlitStep step) { m_steps[m_count++] = step; }

    std::array<BlitStep, kMaxSteps> m_steps{};
    std::size_t m_count = 0;
    FusedRowConverter m_fused;
    HalvingRoutine m_halving = nullptr;
};

// The plan for codecs already prepared (PrepareConversionFrom has run) and a valid filter.
BlitPlan PlanBlit(const PixelCodec& source, const PixelCodec& destination, DWORD filter);

}  // namespace zolk
