// What the processor offers and whether the operating system lets the maths use it.
#include "platform/win32/processor.h"
#include "platform/win32/version.h"
#include "zolk/core/cpu.h"
#include "zolk/math/dispatch.h"

namespace zolk {

namespace {

// 4 for SSE, 8 for SSE2; 0 when the identification instruction faults or has no feature leaf.
constexpr DWORD kSseBit = 4, kSse2Bit = 8;

DWORD QuerySseBits()
{
    const CpuFeatures f = QueryCpuFeatures();
    return (f.sse ? kSseBit : 0) | (f.sse2 ? kSse2Bit : 0);
}

// Windows 98 (4.10.1373) was the first of the 9x line to save the SSE registers on a task switch.
bool NineXSavesSseState(const OSVERSIONINFOA& v)
{
    if (v.dwMajorVersion > 4)
        return true;
    return v.dwMajorVersion == 4 && v.dwMinorVersion >= 10 && (v.dwBuildNumber & 0xFFFF) >= 1373;
}

}  // namespace

DWORD IsProcessorFeatureUsable(DWORD feature)
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version))
        return 0;

    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        const bool sseState = NineXSavesSseState(version);
        switch (feature) {
        case PF_XMMI_INSTRUCTIONS_AVAILABLE:
            return sseState ? QuerySseBits() & kSseBit : 0;
        case PF_3DNOW_INSTRUCTIONS_AVAILABLE:
            return QueryCpuFeatures().amd3dnow ? 1 : 0;
        case PF_XMMI64_INSTRUCTIONS_AVAILABLE:
            return sseState ? QuerySseBits() & kSse2Bit : 0;
        default:
            return 0;
        }
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (feature == PF_XMMI64_INSTRUCTIONS_AVAILABLE)
            return QuerySseBits() & kSse2Bit;
        return IsProcessorFeaturePresent(feature);
    }
    return 0;
}

DWORD QueryAmdFeatureWord()
{
    const CpuFeatures f = QueryCpuFeatures();
    DWORD word = 0x1;
    if (!f.standardLeaves)
        return word;
    word |= 0x2;
    if (f.mmx)
        word |= 0x20;
    if (!f.extendedLeaves)
        return word;
    word |= 0x4;
    if (f.amd3dnow)
        word |= 0x80;
    if (f.amd3dnowExtensions)
        word |= 0x100;
    if (f.amdMmxExtensions)
        word |= 0x200;
    return word;
}

}  // namespace zolk
