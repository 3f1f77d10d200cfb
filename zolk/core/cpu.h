// The one answer to "which SIMD instruction sets may the library use": what the processor and
// operating system offer, as the platform's identification answers it (a processor substituted by
// a test included), less what the Direct3D switches under HKEY_LOCAL_MACHINE turn off.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

// What the processor reports, switches not applied.
struct CpuFeatures {
    bool standardLeaves;  // the identification instruction works and has the feature leaf
    bool extendedLeaves;  // it has extended leaves beyond 0x80000000
    bool mmx;
    bool sse;
    bool sse2;
    bool ssse3;
    bool avx2;  // with the YMM registers saved by the operating system
    bool amd3dnow;
    bool amd3dnowExtensions;
    bool amdMmxExtensions;
};

// Asks the platform afresh on every call.
CpuFeatures QueryCpuFeatures();

// "DisableMMX" as a nonzero DWORD.
bool MmxDisabledBySwitch();
// "DisableZOLKPSGP", when present as a DWORD, overrides "DisablePSGP"; only exactly 1 disables.
// Turns off every processor-specific set of the maths and every row kernel chosen at run time.
bool SimdDisabledBySwitch();

// The widest tier of the row kernels chosen at run time. SSE2 is the architecture's baseline, which
// every row kernel may use without asking.
enum class RowSimdTier { Sse2, Ssse3, Avx2 };

// Decided at first use and kept, as the maths dispatch is bound once: the processor and the
// switches are asked only then.
RowSimdTier UsableRowSimdTier();
// Forgets the kept tier, so that the next call asks the processor and the switches again; for tests.
void ForgetRowSimdTierForTesting();

}  // namespace zolk
