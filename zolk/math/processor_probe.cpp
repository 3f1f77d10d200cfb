// What the processor offers and whether the operating system lets the maths use it.
#include "platform/win32/processor.h"
#include "platform/win32/version.h"
#include "zolk/math/dispatch.h"

namespace zolk {

namespace {

constexpr DWORD kSseBit = 4, kSse2Bit = 8;

// 4 for SSE, 8 for SSE2; 0 when the identification instruction faults or has no feature leaf.
DWORD QuerySseBits()
{
    DWORD regs[4];
    if (!ExecuteCpuid(0, regs) || regs[0] == 0)
        return 0;
    if (!ExecuteCpuid(1, regs))
        return 0;
    DWORD bits = 0;
    if (regs[3] & (1u << 25))
        bits |= kSseBit;
    if (regs[3] & (1u << 26))
        bits |= kSse2Bit;
    return bits;
}

DWORD QueryExtended3DNow()
{
    DWORD regs[4];
    if (!ExecuteCpuid(0x80000000u, regs) || regs[0] < 0x80000001u)
        return 0;
    if (!ExecuteCpuid(0x80000001u, regs))
        return 0;
    return (regs[3] >> 31) & 1u;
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
            return QueryExtended3DNow();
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
    DWORD word = 0x1;
    DWORD regs[4];
    if (!ExecuteCpuid(0, regs) || regs[0] == 0)
        return word;
    word |= 0x2;
    if (ExecuteCpuid(1, regs) && (regs[3] & (1u << 23)))
        word |= 0x20;
    if (!ExecuteCpuid(0x80000000u, regs) || regs[0] <= 0x80000000u)
        return word;
    word |= 0x4;
    if (ExecuteCpuid(0x80000001u, regs)) {
        if (regs[3] & (1u << 31))
            word |= 0x80;
        if (regs[3] & (1u << 30))
            word |= 0x100;
        if (regs[3] & (1u << 22))
            word |= 0x200;
    }
    return word;
}

}  // namespace zolk
