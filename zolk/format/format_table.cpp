// The format table and the lookups over it.
#include "zolk/format/format_info.h"

#include <array>

namespace zolk {
namespace {

constexpr FormatKind Rgb = FormatKind::Rgb;
constexpr FormatKind Pal = FormatKind::Palette;
constexpr FormatKind Lum = FormatKind::Luminance;
constexpr FormatKind Sgn = FormatKind::Signed;
constexpr FormatKind Dep = FormatKind::DepthStencil;

// The order matters: earlier rows win ties in the searches.
constexpr std::array<FormatInfo, 43> kFormats = {{
    //  format                  kind bits  slot 0..4           candidate
    // clang-format off
    {D3DFMT_R8G8B8,             Rgb, 24, {0, 0, 8, 8, 8},      FALSE},
    {D3DFMT_A8R8G8B8,           Rgb, 32, {0, 8, 8, 8, 8},      TRUE},
    {D3DFMT_X8R8G8B8,           Rgb, 32, {0, 0, 8, 8, 8},      TRUE},
    {D3DFMT_R5G6B5,             Rgb, 16, {0, 0, 5, 6, 5},      TRUE},
    {D3DFMT_X1R5G5B5,           Rgb, 16, {0, 0, 5, 5, 5},      TRUE},
    {D3DFMT_A8P8,               Pal, 16, {0, 8, 8, 8, 8},      TRUE},
    {D3DFMT_P8,                 Pal,  8, {0, 8, 8, 8, 8},      TRUE},
    {D3DFMT_A1R5G5B5,           Rgb, 16, {0, 1, 5, 5, 5},      TRUE},
    {D3DFMT_A4R4G4B4,           Rgb, 16, {0, 4, 4, 4, 4},      TRUE},
    {D3DFMT_R3G3B2,             Rgb,  8, {0, 0, 3, 3, 2},      TRUE},
    {D3DFMT_A8,                 Rgb,  8, {0, 8, 0, 0, 0},      TRUE},
    {D3DFMT_A8R3G3B2,           Rgb, 16, {0, 8, 3, 3, 2},      TRUE},
    {D3DFMT_X4R4G4B4,           Rgb, 16, {0, 0, 4, 4, 4},      TRUE},
    {D3DFMT_A2B10G10R10,        Rgb, 32, {0, 2, 10, 10, 10},   TRUE},
    {D3DFMT_G16R16,             Rgb, 32, {0, 0, 16, 16, 0},    TRUE},
    {D3DFMT_L8,                 Lum,  8, {0, 0, 8, 8, 8},      TRUE},
    {D3DFMT_A8L8,               Lum, 16, {0, 8, 8, 8, 8},      TRUE},
    {D3DFMT_A4L4,               Lum,  8, {0, 4, 4, 4, 4},      TRUE},
    {D3DFMT_V8U8,               Sgn, 16, {0, 0, 0, 8, 8},      TRUE},
    {D3DFMT_L6V5U5,             Sgn, 16, {6, 0, 0, 5, 5},      TRUE},
    {D3DFMT_X8L8V8U8,           Sgn, 32, {8, 0, 0, 8, 8},      TRUE},
    {D3DFMT_Q8W8V8U8,           Sgn, 32, {0, 8, 8, 8, 8},      TRUE},
    {D3DFMT_V16U16,             Sgn, 32, {0, 0, 0, 16, 16},    TRUE},
    {D3DFMT_W11V11U10,          Sgn, 32, {0, 0, 11, 11, 10},   TRUE},
    {D3DFMT_A2W10V10U10,        Sgn, 32, {2, 0, 10, 10, 10},   TRUE},
    {D3DFMT_UYVY,               Rgb, 16, {0, 0, 8, 8, 8},      FALSE},
    {D3DFMT_YUY2,               Rgb, 16, {0, 0, 8, 8, 8},      FALSE},
    {D3DFMT_DXT1,               Rgb, 16, {0, 1, 5, 6, 5},      FALSE},
    {D3DFMT_DXT2,               Rgb, 16, {0, 4, 5, 6, 5},      FALSE},
    {D3DFMT_DXT3,               Rgb, 16, {0, 4, 5, 6, 5},      FALSE},
    {D3DFMT_DXT4,               Rgb, 16, {0, 8, 5, 6, 5},      FALSE},
    {D3DFMT_DXT5,               Rgb, 16, {0, 8, 5, 6, 5},      FALSE},
    {D3DFMT_D16_LOCKABLE,       Dep, 16, {1, 0, 0, 0, 16},     TRUE},
    {D3DFMT_D32,                Dep, 32, {0, 0, 0, 0, 32},     TRUE},
    {D3DFMT_D15S1,              Dep, 16, {0, 0, 0, 1, 15},     TRUE},
    {D3DFMT_D24S8,              Dep, 32, {0, 0, 0, 8, 24},     TRUE},
    {D3DFMT_D16,                Dep, 16, {0, 0, 0, 0, 16},     TRUE},
    {D3DFMT_D24X8,              Dep, 32, {0, 0, 0, 0, 24},     TRUE},
    {D3DFMT_D24X4S4,            Dep, 32, {0, 0, 0, 4, 24},     TRUE},
    {ZOLK_FMT_L16,              Lum, 16, {0, 0, 16, 16, 16},   FALSE},
    {ZOLK_FMT_A16L16,           Lum, 32, {0, 16, 16, 16, 16},  FALSE},
    {ZOLK_FMT_R16G16B16,        Rgb, 48, {0, 0, 16, 16, 16},   FALSE},
    {ZOLK_FMT_A16R16G16B16,     Rgb, 64, {0, 16, 16, 16, 16},  FALSE},
    // clang-format on
}};

constexpr FormatInfo kFallbackFormat = {D3DFMT_UNKNOWN, Rgb, 32, {0, 8, 8, 8, 8}, FALSE};

constexpr bool CodesAreUnique()
{
    for (size_t i = 0; i < kFormats.size(); ++i)
        for (size_t j = i + 1; j < kFormats.size(); ++j)
            if (kFormats[i].format == kFormats[j].format)
                return false;
    return true;
}
static_assert(CodesAreUnique(), "every format has one row");

// Bits a texel stores by the meaning of the slots of its kind.
constexpr UINT StoredBits(const FormatInfo& row)
{
    const UINT* b = row.channelBits;
    switch (row.kind) {
    case FormatKind::Luminance:
        return b[1] + b[2];
    case FormatKind::DepthStencil:
        return b[3] + b[4];  // slot 0 is the lockable marker
    default:
        return b[0] + b[1] + b[2] + b[3] + b[4];
    }
}

// The YUV and block formats carry a nominal 16 bits that does not describe their channels, and
// palettised formats describe their palette entries, so only the others are held to their widths.
constexpr bool WidthsFitTexels()
{
    for (const FormatInfo& row : kFormats) {
        const bool nominalSize = row.format > 0xFF && row.bitsPerPixel == 16 && row.kind == FormatKind::Rgb;
        if (row.kind == FormatKind::Palette || nominalSize)
            continue;
        if (StoredBits(row) > row.bitsPerPixel)
            return false;
    }
    return true;
}
static_assert(WidthsFitTexels(), "channel widths fit in the texel");

// KindCompatibility[requested][candidate].
constexpr bool kKindCompatibility[kFormatKindCount][kFormatKindCount] = {
    //            Rgb    Palette Lum    Signed Depth
    /* Rgb */ {true, false, false, false, false},
    /* Palette */ {true, true, false, false, false},
    // clang-format off
    /* Lum */     {true, false, true, false, false},
    /* Signed */  {false, false, false, true, false},
    /* Depth */   {false, false, false, false, true},
    // clang-format on
};

struct DeviceSubstitute {
    D3DFORMAT library, device;
};
constexpr DeviceSubstitute kDeviceSubstitutes[] = {
    {ZOLK_FMT_L16, D3DFMT_L8},
    {ZOLK_FMT_A16L16, D3DFMT_A8L8},
    {ZOLK_FMT_R16G16B16, D3DFMT_R8G8B8},
    {ZOLK_FMT_A16R16G16B16, D3DFMT_A8R8G8B8},
};

constexpr UINT kUnrequestedChannelCost = 256;
constexpr UINT kMissingBitCost = 65536;
constexpr UINT kMissingChannelCost = 1u << 24;

}  // namespace

std::span<const FormatInfo> FormatTable() { return kFormats; }

const FormatInfo& LookupFormatInfo(D3DFORMAT format)
{
    for (const FormatInfo& row : kFormats)
        if (row.format == format)
            return row;
    return kFallbackFormat;
}

bool KindCompatibility(FormatKind requested, FormatKind candidate)
{
    const auto r = static_cast<UINT>(requested);
    const auto c = static_cast<UINT>(candidate);
    return r < kFormatKindCount && c < kFormatKindCount && kKindCompatibility[r][c];
}

UINT ScoreFormatMatch(const FormatInfo& requested, const FormatInfo& candidate)
{
    if (!KindCompatibility(requested.kind, candidate.kind))
        return UNUSABLE_SCORE;

    UINT score = 0;
    UINT requestedChannels = 0;
    for (int slot = 0; slot < 5; ++slot) {
        const UINT r = requested.channelBits[slot];
        const UINT c = candidate.channelBits[slot];
        if (r != 0)
            ++requestedChannels;
        if (r < c)
            score += r == 0 ? kUnrequestedChannelCost : c - r;
        else if (r > c)
            score += c == 0 ? kMissingChannelCost : (r - c) * kMissingBitCost;
    }
    // Bit deficits stay below bit 24 (five of at most 31 bits), so the top byte counts channels.
    const UINT missingChannels = score >> 24;
    if (missingChannels == requestedChannels)
        return UNUSABLE_SCORE;
    return score;
}

D3DFORMAT ChooseNearestFormat(const D3DFORMAT* candidates, bool allowPalette, const FormatInfo& requested)
{
    UINT bestScore = UNUSABLE_SCORE;
    const FormatInfo* best = &kFallbackFormat;
    if (!candidates)
        return D3DFMT_UNKNOWN;
    for (; *candidates != D3DFMT_UNKNOWN; ++candidates) {
        const FormatInfo& row = LookupFormatInfo(*candidates);
        if (row.format == D3DFMT_UNKNOWN)
            continue;
        if (row.kind == FormatKind::Palette && !allowPalette)
            continue;
        if (row.format == requested.format)
            return row.format;
        const UINT score = ScoreFormatMatch(requested, row);
        if (score == UNUSABLE_SCORE)
            continue;
        if (score < bestScore || (score == bestScore && row.bitsPerPixel < best->bitsPerPixel)) {
            bestScore = score;
            best = &row;
        }
    }
    return best->format;
}

D3DFORMAT ToDeviceFormat(D3DFORMAT format)
{
    for (const DeviceSubstitute& s : kDeviceSubstitutes)
        if (s.library == format)
            return s.device;
    return format;
}

}  // namespace zolk
