/*
 * Checks the format table and the lookups built on it: the row count and order, the library
 * formats' codes, the fallback row for unknown codes, and which rows are device candidates. It
 * also checks kind compatibility, match scores, nearest-format choice from a list, the mapping to
 * device formats, lookup by bit masks, block sizes, channel shifts and texel alpha. Each test
 * reads rows through FormatTable or LookupFormatInfo. Row and Anonymous build the requests that
 * ScoreFormatMatch and ChooseNearestFormat weigh, so their expected scores and choices follow one
 * set of weights.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zolk/format/format_info.h"

namespace zolk {
namespace {

// Pins the length and a few indices, so adding or reordering rows fails here first; index 42, the
// last row, holds a library format.
TEST(FormatTable, HasFortyThreeRowsInDefiningOrder)
{
    const auto table = FormatTable();
    ASSERT_EQ(table.size(), 43u);
    EXPECT_EQ(table[0].format, D3DFMT_R8G8B8);
    EXPECT_EQ(table[5].format, D3DFMT_A8P8);
    EXPECT_EQ(table[6].format, D3DFMT_P8);
    EXPECT_EQ(table[7].format, D3DFMT_A1R5G5B5);
    EXPECT_EQ(table[36].format, D3DFMT_D16);
    EXPECT_EQ(table[42].format, ZOLK_FMT_A16R16G16B16);
}

TEST(FormatTable, LibraryFormatsHaveTheirFourCharacterCodes)
{
    // Each code is compared as a whole DWORD, which fixes the byte order of its four characters as
    // well as the characters.
    EXPECT_EQ(DWORD(ZOLK_FMT_L16), 0x36314C20u);
    EXPECT_EQ(DWORD(ZOLK_FMT_A16L16), 0x36314C41u);
    EXPECT_EQ(DWORD(ZOLK_FMT_R16G16B16), 0x36315220u);
    EXPECT_EQ(DWORD(ZOLK_FMT_A16R16G16B16), 0x36315241u);
}

TEST(FormatTable, LookupFindsRowsAndFallsBackForUnknownCodes)
{
    const FormatInfo& r5g6b5 = LookupFormatInfo(D3DFMT_R5G6B5);
    EXPECT_EQ(r5g6b5.format, D3DFMT_R5G6B5);
    EXPECT_EQ(r5g6b5.bitsPerPixel, 16u);
    EXPECT_EQ(r5g6b5.greenBits(), 6u);

    // In this signed row, slot 0 of channelBits is the 2-bit A field, the same slot that
    // channelMask(0) places at the top two bits further down.
    const FormatInfo& signedRow = LookupFormatInfo(D3DFMT_A2W10V10U10);
    EXPECT_EQ(signedRow.kind, FormatKind::Signed);
    EXPECT_EQ(signedRow.channelBits[0], 2u);

    // D3DFMT_INDEX16 is a real format code with no row, so it gets the same fallback row as 999
    // and D3DFMT_UNKNOWN: a 32-bit Rgb row with 8 alpha bits that is never a device candidate.
    for (D3DFORMAT unknown : {D3DFMT_UNKNOWN, D3DFORMAT(999), D3DFMT_INDEX16}) {
        const FormatInfo& fallback = LookupFormatInfo(unknown);
        EXPECT_EQ(fallback.format, D3DFMT_UNKNOWN);
        EXPECT_EQ(fallback.kind, FormatKind::Rgb);
        EXPECT_EQ(fallback.bitsPerPixel, 32u);
        EXPECT_EQ(fallback.alphaBits(), 8u);
        EXPECT_FALSE(fallback.deviceCandidate);
    }
}

// The 24-bit format, YUV, DXT and library formats are never candidates; palette, luminance, signed
// and lockable depth formats are.
TEST(FormatTable, OnlyDeviceFormatsAreCandidates)
{
    for (D3DFORMAT f : {D3DFMT_R8G8B8, D3DFMT_UYVY, D3DFMT_YUY2, D3DFMT_DXT1, D3DFMT_DXT5, ZOLK_FMT_L16,
                        ZOLK_FMT_A16L16, ZOLK_FMT_R16G16B16, ZOLK_FMT_A16R16G16B16})
        EXPECT_FALSE(LookupFormatInfo(f).deviceCandidate) << f;
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_P8, D3DFMT_L8, D3DFMT_V8U8, D3DFMT_D16_LOCKABLE, D3DFMT_D24X4S4})
        EXPECT_TRUE(LookupFormatInfo(f).deviceCandidate) << f;
}

// The first argument is the requested kind and the second the candidate's. An Rgb candidate also
// accepts Palette and Luminance requests, so (Luminance, Rgb) is true but (Rgb, Luminance) is
// false. Signed and DepthStencil match only themselves.
TEST(FormatTable, KindCompatibilityLetsOnlyRgbCarryOtherKinds)
{
    using K = FormatKind;
    const K kinds[] = {K::Rgb, K::Palette, K::Luminance, K::Signed, K::DepthStencil};
    const bool expected[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(KindCompatibility(kinds[r], kinds[c]), expected[r][c]) << r << "," << c;
}

FormatInfo Row(D3DFORMAT f) { return LookupFormatInfo(f); }

// A request that no candidate matches exactly: the row with format 0 and, optionally, an alpha width.
FormatInfo Anonymous(D3DFORMAT f, UINT alphaBits)
{
    // Format 0 keeps the request from matching any row exactly, and slot 1 is the alpha width, as
    // channelMask(1) gives the alpha mask below.
    FormatInfo request = LookupFormatInfo(f);
    request.format = D3DFMT_UNKNOWN;
    request.channelBits[1] = alphaBits;
    return request;
}

struct ScoreCase {
    const char* what;
    FormatInfo requested;
    D3DFORMAT candidate;
    UINT score;
};

// The weights are 1 << 24 per missing channel, 65536 per lost bit, 256 per unrequested channel and
// 1 per surplus bit. For example, A8 on A8R8G8B8 costs 3 × 256 = 768, and A8R8G8B8 on A8 loses
// three channels, 3 << 24.
TEST(FormatTable, ScoresWeighMissingChannelsThenBitsThenExtras)
{
    // More traces. 16 to 10 bits loses 6 bits on each of three colours and 14 on alpha, 32 ×
    // 65536. L16 counts as three colour channels: as L8 it loses 3 × 8 bits. A 1-bit alpha on 565
    // into A8R8G8B8 adds 3 + 2 + 3 + 7 = 15 surplus bits. A missing lockable marker costs as much
    // as a missing channel.
    const ScoreCase cases[] = {
        {"same widths", Row(D3DFMT_R8G8B8), D3DFMT_X8R8G8B8, 0},
        {"extra alpha", Row(D3DFMT_R8G8B8), D3DFMT_A8R8G8B8, 256},
        {"luminance as rgb", Row(D3DFMT_L8), D3DFMT_X8R8G8B8, 0},
        {"alpha alone", Row(D3DFMT_A8), D3DFMT_A8R8G8B8, 768},
        {"alpha alone, 16 bit", Row(D3DFMT_A8), D3DFMT_A8R3G3B2, 768},
        {"surplus bits", Row(D3DFMT_V8U8), D3DFMT_V16U16, 16},
        {"unrequested channel", Row(D3DFMT_V8U8), D3DFMT_X8L8V8U8, 256},
        {"lockable marker missing", Row(D3DFMT_D16_LOCKABLE), D3DFMT_D16, 1u << 24},
        {"16 to 8 bits", Row(ZOLK_FMT_A16R16G16B16), D3DFMT_A8R8G8B8, 32 * 65536},
        {"16 to 10 bits", Row(ZOLK_FMT_A16R16G16B16), D3DFMT_A2B10G10R10, 32 * 65536},
        {"l16 as 10 bits", Row(ZOLK_FMT_L16), D3DFMT_A2B10G10R10, 18 * 65536 + 256},
        {"l16 as l8", Row(ZOLK_FMT_L16), D3DFMT_L8, 24 * 65536},
        {"key on 555", Anonymous(D3DFMT_X1R5G5B5, 1), D3DFMT_A1R5G5B5, 0},
        {"key on 565", Anonymous(D3DFMT_R5G6B5, 1), D3DFMT_A8R8G8B8, 15},
        {"kinds do not mix", Row(D3DFMT_V8U8), D3DFMT_A8R8G8B8, UNUSABLE_SCORE},
        {"colour as luminance", Row(D3DFMT_X8R8G8B8), D3DFMT_L8, UNUSABLE_SCORE},
        {"nothing carried", Row(D3DFMT_A8), D3DFMT_R5G6B5, UNUSABLE_SCORE},
        {"missing one of two", Row(D3DFMT_A8R8G8B8), D3DFMT_A8, 3u << 24},
    };
    for (const ScoreCase& c : cases)
        EXPECT_EQ(ScoreFormatMatch(c.requested, Row(c.candidate)), c.score) << c.what;
}

// With every width zero there is nothing to carry, so every row, even the request's own X8R8G8B8,
// is unusable.
TEST(FormatTable, RequestWithoutChannelsMatchesNothing)
{
    FormatInfo empty = Row(D3DFMT_X8R8G8B8);
    for (UINT& bits : empty.channelBits)
        bits = 0;
    for (const FormatInfo& row : FormatTable())
        EXPECT_EQ(ScoreFormatMatch(empty, row), UNUSABLE_SCORE) << row.format;
}

struct ListCase {
    const char* what;
    std::vector<D3DFORMAT> list;
    bool allowPalette;
    FormatInfo requested;
    D3DFORMAT expected;
};

TEST(FormatTable, ListSearch)
{
    // Ties go first to the smaller format, then to the earlier entry. Palette rows count only with
    // allowPalette, and codes without a row are passed over.
    const ListCase cases[] = {
        {"exact match first", {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, false, Row(D3DFMT_X8R8G8B8), D3DFMT_X8R8G8B8},
        {"lowest score", {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, false, Row(D3DFMT_R8G8B8), D3DFMT_X8R8G8B8},
        {"equal score, smaller wins", {D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2}, false, Row(D3DFMT_A8), D3DFMT_A8R3G3B2},
        {"equal score and size, first wins",
         {D3DFMT_A2B10G10R10, D3DFMT_A8R8G8B8},
         false,
         Row(ZOLK_FMT_A16R16G16B16),
         D3DFMT_A2B10G10R10},
        {"equal score and size, first wins (swapped)",
         {D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10},
         false,
         Row(ZOLK_FMT_A16R16G16B16),
         D3DFMT_A8R8G8B8},
        {"palette skipped", {D3DFMT_P8, D3DFMT_R5G6B5}, false, Row(D3DFMT_P8), D3DFMT_R5G6B5},
        {"palette allowed", {D3DFMT_R5G6B5, D3DFMT_P8}, true, Row(D3DFMT_P8), D3DFMT_P8},
        {"unknown codes skipped", {D3DFORMAT(999), D3DFMT_R5G6B5}, false, Row(D3DFMT_X8R8G8B8), D3DFMT_R5G6B5},
        {"nothing usable", {D3DFMT_L8, D3DFMT_V8U8}, false, Row(D3DFMT_X8R8G8B8), D3DFMT_UNKNOWN},
        {"empty list", {}, false, Row(D3DFMT_X8R8G8B8), D3DFMT_UNKNOWN},
    };
    for (const ListCase& c : cases) {
        // ChooseNearestFormat takes no length: the list ends at D3DFMT_UNKNOWN, so each case's
        // copy gets that terminator appended.
        std::vector<D3DFORMAT> list = c.list;
        list.push_back(D3DFMT_UNKNOWN);
        EXPECT_EQ(ChooseNearestFormat(list.data(), c.allowPalette, c.requested), c.expected) << c.what;
    }
}

TEST(FormatTable, ToDeviceFormatMapsOnlyTheLibraryFormats)
{
    EXPECT_EQ(ToDeviceFormat(ZOLK_FMT_L16), D3DFMT_L8);
    EXPECT_EQ(ToDeviceFormat(ZOLK_FMT_A16L16), D3DFMT_A8L8);
    EXPECT_EQ(ToDeviceFormat(ZOLK_FMT_R16G16B16), D3DFMT_R8G8B8);
    EXPECT_EQ(ToDeviceFormat(ZOLK_FMT_A16R16G16B16), D3DFMT_A8R8G8B8);
    // The 39 rows before the four library formats at the end of the table map to themselves, and
    // so does a code with no row.
    for (const FormatInfo& row : FormatTable().first(39))
        EXPECT_EQ(ToDeviceFormat(row.format), row.format);
    EXPECT_EQ(ToDeviceFormat(D3DFORMAT(999)), D3DFORMAT(999));
}

struct MaskCase {
    UINT bits;
    DWORD red, green, blue, alpha;
    D3DFORMAT expected;
};

// Written out as files declare them, so that a wrong shift in the table cannot hide behind a
// lookup that derives its masks from the same shift.
TEST(FormatTable, MasksNameTheirFormats)
{
    // Positive cases list 16 formats, the same count the coverage test below expects; luminance is
    // written as one mask repeated in red, green and blue.
    const MaskCase cases[] = {
        {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        {16, 0xF800, 0x07E0, 0x001F, 0, D3DFMT_R5G6B5},
        {16, 0x7C00, 0x03E0, 0x001F, 0, D3DFMT_X1R5G5B5},
        {16, 0x7C00, 0x03E0, 0x001F, 0x8000, D3DFMT_A1R5G5B5},
        {16, 0x0F00, 0x00F0, 0x000F, 0xF000, D3DFMT_A4R4G4B4},
        {16, 0x0F00, 0x00F0, 0x000F, 0, D3DFMT_X4R4G4B4},
        {8, 0xE0, 0x1C, 0x03, 0, D3DFMT_R3G3B2},
        {8, 0, 0, 0, 0xFF, D3DFMT_A8},
        {16, 0xE0, 0x1C, 0x03, 0xFF00, D3DFMT_A8R3G3B2},
        {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
        {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
        {8, 0xFF, 0xFF, 0xFF, 0, D3DFMT_L8},
        {16, 0xFF, 0xFF, 0xFF, 0xFF00, D3DFMT_A8L8},
        {8, 0x0F, 0x0F, 0x0F, 0xF0, D3DFMT_A4L4},
        // Near misses: another bit count, a swapped order, a luminance mask given once, a stray bit.
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF, D3DFMT_UNKNOWN},
        {16, 0xF800, 0x07E0, 0x001F, 0x0001, D3DFMT_UNKNOWN},
        {24, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_UNKNOWN},
        {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_UNKNOWN},
        {8, 0xFF, 0, 0, 0, D3DFMT_UNKNOWN},
        {16, 0xFF, 0xFF, 0xFF, 0, D3DFMT_UNKNOWN},
        {16, 0xFFFF, 0xFFFF, 0xFFFF, 0, D3DFMT_UNKNOWN},  // a 16-bit grey file is no library format
        {32, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF0000, D3DFMT_UNKNOWN},
        {16, 0, 0, 0, 0, D3DFMT_UNKNOWN},
        {0, 0, 0, 0, 0, D3DFMT_UNKNOWN},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(LookupFormatByMasks(c.bits, c.red, c.green, c.blue, c.alpha), c.expected)
            << std::hex << c.bits << " " << c.red << " " << c.green << " " << c.blue << " " << c.alpha;
}

// Every row answers for its own masks when it is a packed colour or grey format a file can
// declare, and no other row claims them.
TEST(FormatTable, MaskLookupCoversEveryPackedColourRow)
{
    int named = 0;
    for (const FormatInfo& row : FormatTable()) {
        // Slots 2, 3 and 4 give red, green and blue, and slot 1 gives alpha. The DWORD casts are
        // only relied on where the row has at most 32 bits.
        const DWORD red = DWORD(row.channelMask(2)), green = DWORD(row.channelMask(3));
        const DWORD blue = DWORD(row.channelMask(4)), alpha = DWORD(row.channelMask(1));
        const D3DFORMAT found = LookupFormatByMasks(row.bitsPerPixel, red, green, blue, alpha);
        const bool colour = row.kind == FormatKind::Rgb || row.kind == FormatKind::Luminance;
        // Declarable means an Rgb or Luminance kind, a packed codec, at most 32 bits and no
        // mapping to another device format; this excludes the library formats.
        const bool declarable = colour && row.family == CodecFamily::Packed && row.bitsPerPixel <= 32 &&
            ToDeviceFormat(row.format) == row.format;
        if (declarable) {
            EXPECT_EQ(found, row.format) << row.format;
            ++named;
        } else {
            // A non-declarable row may still have masks that name some other format, but never its
            // own.
            EXPECT_NE(found, row.format) << row.format;
        }
    }
    EXPECT_EQ(named, 16);
}

// The facts every caller reads from the row: the block each format is stored in, and its codec.
TEST(FormatTable, RowsGiveBlocksAndCodecFamilies)
{
    struct BlockCase {
        D3DFORMAT format;
        UINT width, height, bytes;
        CodecFamily family;
    };
    // Depth formats split by family: D16_LOCKABLE has a packed codec, but D24S8 has none. An
    // unknown code gets the fallback block of one 4-byte texel.
    const BlockCase cases[] = {
        {D3DFMT_DXT1, 4, 4, 8, CodecFamily::Block},
        {D3DFMT_DXT3, 4, 4, 16, CodecFamily::Block},
        {D3DFMT_DXT5, 4, 4, 16, CodecFamily::Block},
        {D3DFMT_YUY2, 2, 1, 4, CodecFamily::Yuv},
        {D3DFMT_UYVY, 2, 1, 4, CodecFamily::Yuv},
        {D3DFMT_P8, 1, 1, 1, CodecFamily::Palette},
        {D3DFMT_A8P8, 1, 1, 2, CodecFamily::Palette},
        {D3DFMT_R8G8B8, 1, 1, 3, CodecFamily::Packed},
        {D3DFMT_D16_LOCKABLE, 1, 1, 2, CodecFamily::Packed},
        {D3DFMT_D24S8, 1, 1, 4, CodecFamily::None},
        {ZOLK_FMT_R16G16B16, 1, 1, 6, CodecFamily::Packed},
        {D3DFORMAT(999), 1, 1, 4, CodecFamily::None},
    };
    for (const BlockCase& c : cases) {
        const FormatInfo& row = LookupFormatInfo(c.format);
        EXPECT_EQ(row.blockWidth, c.width) << c.format;
        EXPECT_EQ(row.blockHeight, c.height) << c.format;
        EXPECT_EQ(row.bytesPerBlock, c.bytes) << c.format;
        EXPECT_EQ(row.family, c.family) << c.format;
    }
}

TEST(FormatTable, ShiftsPlaceSignedAndDepthChannels)
{
    // Signed and depth rows reuse the same five slots: W sits in slot 2, L and A in slot 0, depth
    // in slot 4 and stencil in slot 3.
    EXPECT_EQ(LookupFormatInfo(D3DFMT_W11V11U10).channelMask(2), 0xFFE00000u);  // W
    EXPECT_EQ(LookupFormatInfo(D3DFMT_L6V5U5).channelMask(0), 0xFC00u);  // L
    EXPECT_EQ(LookupFormatInfo(D3DFMT_A2W10V10U10).channelMask(0), 0xC0000000u);  // A
    EXPECT_EQ(LookupFormatInfo(D3DFMT_D24S8).channelMask(4), 0xFFFFFF00u);  // depth
    EXPECT_EQ(LookupFormatInfo(D3DFMT_D15S1).channelMask(3), 0x1u);  // stencil
    // Masks are wider than 32 bits, since the 64-bit library format's alpha takes its top 16 bits.
    EXPECT_EQ(LookupFormatInfo(ZOLK_FMT_A16R16G16B16).channelMask(1), 0xFFFF000000000000u);
}

// The sprite blends the texture's own alpha for these; DXT1's alpha is a choice of each block.
TEST(FormatTable, TexelAlphaOfDrawableFormats)
{
    // P8 counts as having alpha (its palette entries can hold it), as do the other DXT formats
    // besides DXT1.
    const D3DFORMAT withAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5,   D3DFMT_A4R4G4B4, D3DFMT_A8,
                                   D3DFMT_A8R3G3B2, D3DFMT_A8P8,       D3DFMT_P8,       D3DFMT_A8L8,
                                   D3DFMT_A4L4,     D3DFMT_DXT2,       D3DFMT_DXT3,     D3DFMT_DXT4,
                                   D3DFMT_DXT5,     D3DFMT_A2B10G10R10};
    for (D3DFORMAT f : withAlpha)
        EXPECT_TRUE(HasTexelAlpha(f)) << f;
    const D3DFORMAT without[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_L8,    D3DFMT_DXT1,         D3DFMT_YUY2,
                                 D3DFMT_Q8W8V8U8, D3DFMT_V8U8,     D3DFMT_D16,   D3DFMT_D16_LOCKABLE, D3DFMT_UNKNOWN,
                                 D3DFORMAT(999),  D3DFMT_X4R4G4B4, D3DFMT_R8G8B8};
    for (D3DFORMAT f : without)
        EXPECT_FALSE(HasTexelAlpha(f)) << f;
}

}  // namespace
}  // namespace zolk
