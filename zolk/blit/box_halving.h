// Integer halving of packed texels: each destination texel is the rounded average of the 2x2
// source texels it covers, channel by channel on the integer codes.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8types.h"

namespace zolk {

// Pixels point at the region origins; the source width and height are even and at least 2.
using HalvingRoutine = void (*)(void* destination, const void* source, std::uint32_t sourceWidth,
                                std::uint32_t sourceHeight, std::int32_t sourceRowPitch,
                                std::int32_t destinationRowPitch);

// The routine for a format, or null when it has none. The two 32-bit formats answer with a call
// through their process-wide slots, which pick the SIMD routine on first use when allowed.
HalvingRoutine LookupHalvingRoutine(D3DFORMAT format);

// The plain routines behind the slots, and the SIMD routines that serve both formats (they keep
// the rounded average of the X byte, which the plain X8R8G8B8 routine clears). The AVX2 one runs
// only where CanHalveWithAvx2 says so.
void HalveA8R8G8B8(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                   std::int32_t sourceRowPitch, std::int32_t destinationRowPitch);
void HalveX8R8G8B8(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                   std::int32_t sourceRowPitch, std::int32_t destinationRowPitch);
void HalveRgba32Sse2(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                     std::int32_t sourceRowPitch, std::int32_t destinationRowPitch);
void HalveRgba32Avx2(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                     std::int32_t sourceRowPitch, std::int32_t destinationRowPitch);
bool CanHalveWithAvx2();

// The SIMD routine the slots take when the MMX paths are allowed: the widest this processor runs.
HalvingRoutine WidestRgba32HalvingRoutine();

// Which routine the A8R8G8B8 slot holds now (after its first use): for tests.
HalvingRoutine CurrentA8R8G8B8HalvingRoutine();
HalvingRoutine CurrentX8R8G8B8HalvingRoutine();

}  // namespace zolk
