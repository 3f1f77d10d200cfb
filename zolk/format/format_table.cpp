// The format table and the lookups over it.
#include "zolk/format/format_info.h"

#include "zolk/format/format_rows.h"

namespace zolk {
namespace {

using format_rows::kRows;
using format_rows::Rgb;

constexpr bool IsLibraryFormat(D3DFORMAT f)
{
    return f == ZOLK_FMT_L16 || f == ZOLK_FMT_A16L16 || f == ZOLK_FMT_R16G16B16 || f == ZOLK_FMT_A16R16G16B16;
}

constexpr FormatInfo kFallbackFormat = {D3DFMT_UNKNOWN,    Rgb,  32, {0, 8, 8, 8, 8}, {0, 0, 0, 0, 0}, 1, 1, 4,
                                        CodecFamily::None, false};

constexpr bool CodesAreUnique()
{
    for (size_t i = 0; i < std::size(kRows); ++i)
        for (size_t j = i + 1; j < std::size(kRows); ++j)
            if (kRows[i].format == kRows[j].format)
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
    for (const FormatInfo& row : kRows) {
        const bool nominalSize = row.format > 0xFF && row.bitsPerPixel == 16 && row.kind == FormatKind::Rgb;
        if (row.kind == FormatKind::Palette || nominalSize)
            continue;
        if (StoredBits(row) > row.bitsPerPixel)
            return false;
    }
    return true;
}
static_assert(WidthsFitTexels(), "channel widths fit in the texel");

// A block holds whole texels of the row's size, except the block-compressed formats, whose nominal
// size says nothing about their 8 or 16 bytes per 4x4 block.
constexpr bool BlocksHoldTheirTexels()
{
    for (const FormatInfo& row : kRows) {
        if (row.blockWidth == 0 || row.blockHeight == 0 || row.bytesPerBlock == 0)
            return false;
        if (row.family == CodecFamily::Block) {
            if (row.blockWidth != 4 || row.blockHeight != 4 || (row.bytesPerBlock != 8 && row.bytesPerBlock != 16))
                return false;
        } else if (row.bytesPerBlock * 8 != row.bitsPerPixel * row.blockWidth * row.blockHeight) {
            return false;
        }
    }
    return true;
}
static_assert(BlocksHoldTheirTexels(), "block sizes agree with the bits per texel");

// The slots of a texel that hold their own bits (a luminance texel stores its grey once).
constexpr int FirstStoredSlot(const FormatInfo& row) { return row.kind == FormatKind::DepthStencil ? 1 : 0; }
constexpr int LastStoredSlot(const FormatInfo& row) { return row.kind == FormatKind::Luminance ? 2 : 4; }

// Where the shifts mean something, every channel lies inside the texel and no two overlap; the
// three luminance slots describe one field.
constexpr bool ChannelsFitAndDoNotOverlap()
{
    for (const FormatInfo& row : kRows) {
        if (row.family != CodecFamily::Packed && row.family != CodecFamily::None)
            continue;
        if (row.kind == FormatKind::Luminance &&
            (row.channelBits[3] != row.channelBits[2] || row.channelBits[4] != row.channelBits[2] ||
             row.channelShift[3] != row.channelShift[2] || row.channelShift[4] != row.channelShift[2]))
            return false;
        std::uint64_t used = 0;
        for (int slot = FirstStoredSlot(row); slot <= LastStoredSlot(row); ++slot) {
            if (row.channelBits[slot] + row.channelShift[slot] > row.bitsPerPixel)
                return false;
            const std::uint64_t mask = row.channelMask(slot);
            if ((used & mask) != 0)
                return false;
            used |= mask;
        }
    }
    return true;
}
static_assert(ChannelsFitAndDoNotOverlap(), "channels lie inside the texel, apart");

// What a file declares for a row: its masks as a reader sees them.
struct DeclaredMasks {
    DWORD red, green, blue, alpha;
};

constexpr bool DeclaresMasks(const FormatInfo& row)
{
    const bool colour = row.kind == FormatKind::Rgb || row.kind == FormatKind::Luminance;
    return colour && row.family == CodecFamily::Packed && row.bitsPerPixel <= 32 && !IsLibraryFormat(row.format);
}

constexpr DeclaredMasks MasksOf(const FormatInfo& row)
{
    return {DWORD(row.channelMask(2)), DWORD(row.channelMask(3)), DWORD(row.channelMask(4)), DWORD(row.channelMask(1))};
}

constexpr bool MasksAreUnique()
{
    for (size_t i = 0; i < std::size(kRows); ++i) {
        for (size_t j = i + 1; j < std::size(kRows); ++j) {
            if (!DeclaresMasks(kRows[i]) || !DeclaresMasks(kRows[j]) || kRows[i].bitsPerPixel != kRows[j].bitsPerPixel)
                continue;
            const DeclaredMasks a = MasksOf(kRows[i]), b = MasksOf(kRows[j]);
            if (a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha)
                return false;
        }
    }
    return true;
}
static_assert(MasksAreUnique(), "masks and a bit count name one format");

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

std::span<const FormatInfo> FormatTable() { return kRows; }

const FormatInfo& LookupFormatInfo(D3DFORMAT format)
{
    for (const FormatInfo& row : kRows)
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

D3DFORMAT LookupFormatByMasks(UINT bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha)
{
    for (const FormatInfo& row : kRows) {
        if (!DeclaresMasks(row) || row.bitsPerPixel != bitCount)
            continue;
        const DeclaredMasks m = MasksOf(row);
        if (m.red == red && m.green == green && m.blue == blue && m.alpha == alpha)
            return row.format;
    }
    return D3DFMT_UNKNOWN;
}

bool HasTexelAlpha(D3DFORMAT format)
{
    const FormatInfo& row = LookupFormatInfo(format);
    const bool colour =
        row.kind == FormatKind::Rgb || row.kind == FormatKind::Palette || row.kind == FormatKind::Luminance;
    const bool optionalAlpha = row.family == CodecFamily::Block && row.alphaBits() == 1;
    return row.format != D3DFMT_UNKNOWN && colour && row.hasAlpha() && !optionalAlpha;
}

D3DFORMAT ToDeviceFormat(D3DFORMAT format)
{
    for (const DeviceSubstitute& s : kDeviceSubstitutes)
        if (s.library == format)
            return s.device;
    return format;
}

}  // namespace zolk
