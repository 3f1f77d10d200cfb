/*
 * Holds the table that pairs library formats with DDS pixel-format blocks, and the rule for
 * matching a file's block against that table. The reader looks rows up by block and the writer
 * looks them up by format. Both take a format's unit from the format-info table, and both size
 * each level with DdsLevelSizeOf. DdsMaxLevels bounds how many levels a header may claim.
 */
#include "zolk/image/dds_format.h"

#include "zolk/format/format_info.h"

#include <algorithm>
#include <array>
#include <bit>

namespace zolk {

namespace {

// Short aliases keep the table rows within their columns.
constexpr DWORD RGB = DDPF_RGB, AP = DDPF_ALPHAPIXELS, ALPHA = DDPF_ALPHA, FOURCC = DDPF_FOURCC;
constexpr DWORD PAL8 = DDPF_PALETTEINDEXED8, LUM = DDPF_LUMINANCE, BUMPL = DDPF_BUMPLUMINANCE;
constexpr DWORD DUDV = DDPF_BUMPDUDV, ZBUF = DDPF_ZBUFFER;

// The first row of a format is the one the writer emits; the reader takes the first match.
constexpr std::array<DdsFormatRow, 33> kRows = {{
    //  format                    size flags       fourCC                 bits red         green        blue alpha
    // clang-format off
    {D3DFMT_R8G8B8,            {32, RGB,        0,                     24, 0xFF0000,    0xFF00,      0xFF,        0}},
    {D3DFMT_A8R8G8B8,          {32, AP | RGB,   0,                     32, 0xFF0000,    0xFF00,      0xFF,        0xFF000000}},
    {D3DFMT_X8R8G8B8,          {32, RGB,        0,                     32, 0xFF0000,    0xFF00,      0xFF,        0}},
    {D3DFMT_R5G6B5,            {32, RGB,        0,                     16, 0xF800,      0x7E0,       0x1F,        0}},
    {D3DFMT_X1R5G5B5,          {32, RGB,        0,                     16, 0x7C00,      0x3E0,       0x1F,        0}},
    {D3DFMT_A8P8,              {32, AP | PAL8,  0,                     16, 0,           0,           0,           0xFF00}},
    {D3DFMT_P8,                {32, PAL8,       0,                     8,  0,           0,           0,           0}},
    {D3DFMT_A1R5G5B5,          {32, AP | RGB,   0,                     16, 0x7C00,      0x3E0,       0x1F,        0x8000}},
    {D3DFMT_A4R4G4B4,          {32, AP | RGB,   0,                     16, 0xF00,       0xF0,        0xF,         0xF000}},
    {D3DFMT_R3G3B2,            {32, RGB,        0,                     8,  0xE0,        0x1C,        0x3,         0}},
    {D3DFMT_A8,                {32, ALPHA,      0,                     8,  0,           0,           0,           0xFF}},
    {D3DFMT_A8R3G3B2,          {32, AP | RGB,   0,                     16, 0xE0,        0x1C,        0x3,         0xFF00}},
    {D3DFMT_X4R4G4B4,          {32, RGB,        0,                     16, 0xF00,       0xF0,        0xF,         0}},
    {D3DFMT_A2B10G10R10,       {32, AP | RGB,   0,                     32, 0x3FF00000,  0xFFC00,     0x3FF,       0xC0000000}},
    {D3DFMT_G16R16,            {32, RGB,        0,                     32, 0xFFFF,      0xFFFF0000,  0,           0}},
    {D3DFMT_L8,                {32, LUM,        0,                     8,  0xFF,        0,           0,           0}},
    {D3DFMT_A8L8,              {32, AP | LUM,   0,                     16, 0xFF,        0,           0,           0xFF00}},
    {D3DFMT_A4L4,              {32, AP | LUM,   0,                     8,  0xF,         0,           0,           0xF0}},
    {D3DFMT_V8U8,              {32, DUDV,       0,                     16, 0xFF,        0xFF00,      0,           0}},
    {D3DFMT_L6V5U5,            {32, BUMPL,      0,                     16, 0x1F,        0x3E0,       0xFC00,      0}},
    {D3DFMT_X8L8V8U8,          {32, BUMPL,      0,                     32, 0xFF,        0xFF00,      0xFF0000,    0}},
    {D3DFMT_Q8W8V8U8,          {32, DUDV,       0,                     32, 0xFF,        0xFF00,      0xFF0000,    0xFF000000}},
    {D3DFMT_V16U16,            {32, DUDV,       0,                     32, 0xFFFF,      0xFFFF0000,  0,           0}},
    {D3DFMT_W11V11U10,         {32, DUDV,       0,                     32, 0x3FF,       0x1FFC00,    0xFFE00000,  0}},
    {D3DFMT_A2W10V10U10,       {32, AP | DUDV,  0,                     32, 0x3FF00000,  0xFFC00,     0x3FF,       0xC0000000}},
    {D3DFMT_UYVY,              {32, FOURCC,     DWORD(D3DFMT_UYVY),    0,  0,           0,           0,           0}},
    {D3DFMT_YUY2,              {32, FOURCC,     DWORD(D3DFMT_YUY2),    0,  0,           0,           0,           0}},
    {D3DFMT_DXT1,              {32, FOURCC,     DWORD(D3DFMT_DXT1),    0,  0,           0,           0,           0}},
    {D3DFMT_DXT2,              {32, FOURCC,     DWORD(D3DFMT_DXT2),    0,  0,           0,           0,           0}},
    {D3DFMT_DXT3,              {32, FOURCC,     DWORD(D3DFMT_DXT3),    0,  0,           0,           0,           0}},
    {D3DFMT_DXT4,              {32, FOURCC,     DWORD(D3DFMT_DXT4),    0,  0,           0,           0,           0}},
    {D3DFMT_DXT5,              {32, FOURCC,     DWORD(D3DFMT_DXT5),    0,  0,           0,           0,           0}},
    {D3DFMT_D16_LOCKABLE,      {32, ZBUF,       0,                     16, 0,           0xFFFF,      0,           0}},  // depth mask in the green field
    // clang-format on
}};

// Which fields of the block the reader compares, by the flags that ask for each.
constexpr DWORD kComparesFourCC = DDPF_FOURCC;
// Each mask is the set of flags under which a field must match. DDPF_FOURCC appears in no mask but
// kComparesFourCC, so a FOURCC block is matched on its code alone and its bit count and masks are
// ignored.
constexpr DWORD kComparesBitCount = 0xC4462;
constexpr DWORD kComparesRed = 0xE4040;
constexpr DWORD kComparesGreen = 0xC4440;
constexpr DWORD kComparesBlue = 0xC4040;
constexpr DWORD kComparesAlpha = 0x80003;

// These asserts tie the hexadecimal masks to the named flags, so a change to either one is caught
// at compile time.
static_assert(kComparesBitCount ==
              (DDPF_ALPHA | DDPF_PALETTEINDEXED8 | DDPF_RGB | DDPF_ZBUFFER | DDPF_STENCILBUFFER | DDPF_BUMPLUMINANCE |
               DDPF_BUMPDUDV));
// DDPF_LUMINANCE appears only in the red mask. An L8 block is therefore matched on its flags and
// red mask, and its bit count is not compared.
static_assert(kComparesRed == (DDPF_RGB | DDPF_STENCILBUFFER | DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV));
static_assert(kComparesGreen == (DDPF_RGB | DDPF_ZBUFFER | DDPF_STENCILBUFFER | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV));
static_assert(kComparesBlue == (DDPF_RGB | DDPF_STENCILBUFFER | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV));
static_assert(kComparesAlpha == (DDPF_ALPHAPIXELS | DDPF_ALPHA | DDPF_BUMPDUDV));

// The flags must be equal as a whole, and a field is compared only when some flag calls for it.
// For example, an A8L8 block with flags AP | LUM compares the red and alpha masks and nothing
// more. A size other than 32 never matches.
bool Matches(const DdsPixelFormat& row, const DdsPixelFormat& file)
{
    const DWORD f = file.flags;
    return file.size == 32 && f == row.flags && (!(f & kComparesFourCC) || file.fourCC == row.fourCC) &&
        (!(f & kComparesBitCount) || file.bitCount == row.bitCount) &&
        (!(f & kComparesRed) || file.redMask == row.redMask) &&
        (!(f & kComparesGreen) || file.greenMask == row.greenMask) &&
        (!(f & kComparesBlue) || file.blueMask == row.blueMask) &&
        (!(f & kComparesAlpha) || file.alphaMask == row.alphaMask);
}

}  // namespace

std::span<const DdsFormatRow> DdsFormatTable() { return kRows; }

const DdsFormatRow* FindDdsFormat(const DdsPixelFormat& block)
{
    // Several rows share the same flags and are told apart by their bit count or masks. R8G8B8 has
    // 24 bits and X8R8G8B8 has 32, so a 32-bit RGB block without alpha resolves to X8R8G8B8.
    const auto row =
        std::find_if(kRows.begin(), kRows.end(), [&](const DdsFormatRow& r) { return Matches(r.block, block); });
    return row == kRows.end() ? nullptr : &*row;
}

const DdsFormatRow* FindDdsFormat(D3DFORMAT format)
{
    // A format that has several rows resolves to the earliest one.
    const auto row =
        std::find_if(kRows.begin(), kRows.end(), [&](const DdsFormatRow& r) { return r.format == format; });
    return row == kRows.end() ? nullptr : &*row;
}

DdsUnit DdsUnitOf(D3DFORMAT format)
{
    const FormatInfo& info = LookupFormatInfo(format);
    // A format missing from the format-info table gets whatever unit LookupFormatInfo returns for
    // it.
    return DdsUnit{info.blockWidth, info.blockHeight, info.bytesPerBlock};
}

DdsLevelSize DdsLevelSizeOf(const DdsUnit& unit, UINT width, UINT height)
{
    // The row pitch stays below 2^37; the slice saturates rather than wraps, since no block of
    // memory the size of a 32-bit count can hold it anyway.
    const std::uint64_t units = (std::uint64_t(width) + unit.width - 1) / unit.width;
    // Both counts are rounded up to whole units. For a unit of 4 x 4 pixels and 16 bytes, a 10 x 6
    // level has 3 units per row, 48 bytes per row, 2 rows and a 96-byte slice.
    const std::uint64_t rows = (std::uint64_t(height) + unit.height - 1) / unit.height;
    const std::uint64_t rowPitch = units * unit.bytes;
    // This test detects a product that would pass 2^64. When rows is 0, the division is skipped
    // and the slice comes out as 0.
    const bool wraps = rows != 0 && rowPitch > UINT64_MAX / rows;
    return DdsLevelSize{rowPitch, wraps ? UINT64_MAX : rowPitch * rows};
}

UINT DdsMaxLevels(UINT width, UINT height, UINT depth)
{
    // The 1u keeps all-zero sizes at a single level. For example, 256 x 64 x 1 gives
    // bit_width(256) = 9 levels, from 256 down to 1.
    const UINT largest = std::max({width, height, depth, 1u});
    return UINT(std::bit_width(largest));
}

}  // namespace zolk
