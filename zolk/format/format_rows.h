// The rows of the format table, visible at compile time so that the codecs can check their layouts
// against them. Everyone else asks through format_info.h.
#pragma once

#include <iterator>

#include "zolk/format/format_info.h"

namespace zolk {
namespace format_rows {

// Short aliases keep each row of kRows on one aligned line. For kind Rgb the slots are 0, alpha,
// red, green, blue, so the A8R8G8B8 widths of 8 at shifts 24/16/8/0 give channelMask(1) =
// 0xFF000000 and channelMask(2) = 0x00FF0000.
constexpr FormatKind Rgb = FormatKind::Rgb;
// Palette rows give 8-bit widths for their palette entries and leave every shift at 0.
constexpr FormatKind Pal = FormatKind::Palette;
// Luminance rows repeat one grey field in slots 2 to 4 with equal widths and shifts; A8L8 has grey
// as 8 bits at shift 0 and alpha as 8 bits at shift 8, so its alpha mask is 0xFF00.
constexpr FormatKind Lum = FormatKind::Luminance;
// Signed rows keep the unsigned channel in slot 0 and Q, W, V, U in slots 1 to 4; L6V5U5 places L
// as 6 bits at shift 10, V as 5 at 5 and U as 5 at 0, filling all 16 bits.
constexpr FormatKind Sgn = FormatKind::Signed;
// Depth rows put stencil in slot 3 and depth in slot 4: D24S8 holds stencil as 8 bits at shift 0
// and depth as 24 bits at shift 8. Among depth rows, slot 0 is 1 only for D16_LOCKABLE.
constexpr FormatKind Dep = FormatKind::DepthStencil;

// Non rows have no codec, yet their widths and shifts still describe the depth and stencil bits
// and are held to the same fit and overlap checks as Packed rows.
constexpr CodecFamily Non = CodecFamily::None;
// For Pak rows the shifts place each channel in the little-endian texel; this family also covers
// D16_LOCKABLE and the library's 48- and 64-bit formats.
constexpr CodecFamily Pak = CodecFamily::Packed;
constexpr CodecFamily Plt = CodecFamily::Palette;
// Yuv rows are 2x1 blocks of 4 bytes, so 16 bits per pixel times two texels matches the block's 32
// bits.
constexpr CodecFamily Yuv = CodecFamily::Yuv;
// Blk rows are 4x4 blocks of 8 bytes for DXT1 and 16 for DXT2 to DXT5; their 16 bits per pixel is
// nominal and is not checked against the block size.
constexpr CodecFamily Blk = CodecFamily::Block;

// The order matters: earlier rows win ties in the searches.
inline constexpr FormatInfo kRows[] = {
    // clang-format off
    //  format                 kind bits  widths, slot 0..4     shifts, slot 0..4     block  bytes family candidate
    {D3DFMT_R8G8B8,            Rgb, 24, {0, 0,  8,  8,  8},   {0,  0, 16,  8,  0},   1, 1,  3, Pak, false},
    {D3DFMT_A8R8G8B8,          Rgb, 32, {0, 8,  8,  8,  8},   {0, 24, 16,  8,  0},   1, 1,  4, Pak, true},
    {D3DFMT_X8R8G8B8,          Rgb, 32, {0, 0,  8,  8,  8},   {0,  0, 16,  8,  0},   1, 1,  4, Pak, true},
    {D3DFMT_R5G6B5,            Rgb, 16, {0, 0,  5,  6,  5},   {0,  0, 11,  5,  0},   1, 1,  2, Pak, true},
    {D3DFMT_X1R5G5B5,          Rgb, 16, {0, 0,  5,  5,  5},   {0,  0, 10,  5,  0},   1, 1,  2, Pak, true},
    {D3DFMT_A8P8,              Pal, 16, {0, 8,  8,  8,  8},   {0,  0,  0,  0,  0},   1, 1,  2, Plt, true},
    {D3DFMT_P8,                Pal,  8, {0, 8,  8,  8,  8},   {0,  0,  0,  0,  0},   1, 1,  1, Plt, true},
    {D3DFMT_A1R5G5B5,          Rgb, 16, {0, 1,  5,  5,  5},   {0, 15, 10,  5,  0},   1, 1,  2, Pak, true},
    {D3DFMT_A4R4G4B4,          Rgb, 16, {0, 4,  4,  4,  4},   {0, 12,  8,  4,  0},   1, 1,  2, Pak, true},
    {D3DFMT_R3G3B2,            Rgb,  8, {0, 0,  3,  3,  2},   {0,  0,  5,  2,  0},   1, 1,  1, Pak, true},
    {D3DFMT_A8,                Rgb,  8, {0, 8,  0,  0,  0},   {0,  0,  0,  0,  0},   1, 1,  1, Pak, true},
    {D3DFMT_A8R3G3B2,          Rgb, 16, {0, 8,  3,  3,  2},   {0,  8,  5,  2,  0},   1, 1,  2, Pak, true},
    {D3DFMT_X4R4G4B4,          Rgb, 16, {0, 0,  4,  4,  4},   {0,  0,  8,  4,  0},   1, 1,  2, Pak, true},
    {D3DFMT_A2B10G10R10,       Rgb, 32, {0, 2, 10, 10, 10},   {0, 30,  0, 10, 20},   1, 1,  4, Pak, true},
    {D3DFMT_G16R16,            Rgb, 32, {0, 0, 16, 16,  0},   {0,  0,  0, 16,  0},   1, 1,  4, Pak, true},
    {D3DFMT_L8,                Lum,  8, {0, 0,  8,  8,  8},   {0,  0,  0,  0,  0},   1, 1,  1, Pak, true},
    {D3DFMT_A8L8,              Lum, 16, {0, 8,  8,  8,  8},   {0,  8,  0,  0,  0},   1, 1,  2, Pak, true},
    {D3DFMT_A4L4,              Lum,  8, {0, 4,  4,  4,  4},   {0,  4,  0,  0,  0},   1, 1,  1, Pak, true},
    {D3DFMT_V8U8,              Sgn, 16, {0, 0,  0,  8,  8},   {0,  0,  0,  8,  0},   1, 1,  2, Pak, true},
    {D3DFMT_L6V5U5,            Sgn, 16, {6, 0,  0,  5,  5},   {10, 0,  0,  5,  0},   1, 1,  2, Pak, true},
    {D3DFMT_X8L8V8U8,          Sgn, 32, {8, 0,  0,  8,  8},   {16, 0,  0,  8,  0},   1, 1,  4, Pak, true},
    {D3DFMT_Q8W8V8U8,          Sgn, 32, {0, 8,  8,  8,  8},   {0, 24, 16,  8,  0},   1, 1,  4, Pak, true},
    {D3DFMT_V16U16,            Sgn, 32, {0, 0,  0, 16, 16},   {0,  0,  0, 16,  0},   1, 1,  4, Pak, true},
    {D3DFMT_W11V11U10,         Sgn, 32, {0, 0, 11, 11, 10},   {0,  0, 21, 10,  0},   1, 1,  4, Pak, true},
    {D3DFMT_A2W10V10U10,       Sgn, 32, {2, 0, 10, 10, 10},   {30, 0, 20, 10,  0},   1, 1,  4, Pak, true},
    {D3DFMT_UYVY,              Rgb, 16, {0, 0,  8,  8,  8},   {0,  0,  0,  0,  0},   2, 1,  4, Yuv, false},
    {D3DFMT_YUY2,              Rgb, 16, {0, 0,  8,  8,  8},   {0,  0,  0,  0,  0},   2, 1,  4, Yuv, false},
    {D3DFMT_DXT1,              Rgb, 16, {0, 1,  5,  6,  5},   {0,  0,  0,  0,  0},   4, 4,  8, Blk, false},
    {D3DFMT_DXT2,              Rgb, 16, {0, 4,  5,  6,  5},   {0,  0,  0,  0,  0},   4, 4, 16, Blk, false},
    {D3DFMT_DXT3,              Rgb, 16, {0, 4,  5,  6,  5},   {0,  0,  0,  0,  0},   4, 4, 16, Blk, false},
    {D3DFMT_DXT4,              Rgb, 16, {0, 8,  5,  6,  5},   {0,  0,  0,  0,  0},   4, 4, 16, Blk, false},
    {D3DFMT_DXT5,              Rgb, 16, {0, 8,  5,  6,  5},   {0,  0,  0,  0,  0},   4, 4, 16, Blk, false},
    {D3DFMT_D16_LOCKABLE,      Dep, 16, {1, 0,  0,  0, 16},   {0,  0,  0,  0,  0},   1, 1,  2, Pak, true},
    {D3DFMT_D32,               Dep, 32, {0, 0,  0,  0, 32},   {0,  0,  0,  0,  0},   1, 1,  4, Non, true},
    {D3DFMT_D15S1,             Dep, 16, {0, 0,  0,  1, 15},   {0,  0,  0,  0,  1},   1, 1,  2, Non, true},
    {D3DFMT_D24S8,             Dep, 32, {0, 0,  0,  8, 24},   {0,  0,  0,  0,  8},   1, 1,  4, Non, true},
    {D3DFMT_D16,               Dep, 16, {0, 0,  0,  0, 16},   {0,  0,  0,  0,  0},   1, 1,  2, Non, true},
    {D3DFMT_D24X8,             Dep, 32, {0, 0,  0,  0, 24},   {0,  0,  0,  0,  8},   1, 1,  4, Non, true},
    {D3DFMT_D24X4S4,           Dep, 32, {0, 0,  0,  4, 24},   {0,  0,  0,  0,  8},   1, 1,  4, Non, true},
    {ZOLK_FMT_L16,             Lum, 16, {0, 0, 16, 16, 16},   {0,  0,  0,  0,  0},   1, 1,  2, Pak, false},
    {ZOLK_FMT_A16L16,          Lum, 32, {0, 16, 16, 16, 16},  {0, 16,  0,  0,  0},   1, 1,  4, Pak, false},
    {ZOLK_FMT_R16G16B16,       Rgb, 48, {0, 0, 16, 16, 16},   {0,  0, 32, 16,  0},   1, 1,  6, Pak, false},
    {ZOLK_FMT_A16R16G16B16,    Rgb, 64, {0, 16, 16, 16, 16},  {0, 48, 32, 16,  0},   1, 1,  8, Pak, false},
    // clang-format on
};

// A new row changes this count on purpose, so that a row lost in a merge does not go unnoticed.
static_assert(std::size(kRows) == 43, "one row per format");

// The index of the row of `format`, or -1; usable in constant expressions (indices rather than
// pointers, which the sanitizer build cannot compare with null at compile time).
constexpr int FindRowIndex(D3DFORMAT format)
{
    // Scans the 43 rows linearly and returns the first match; CodesAreUnique rejects duplicate
    // codes at compile time, so the first match is the only one.
    for (int i = 0; i < int(std::size(kRows)); ++i)
        if (kRows[i].format == format)
            return i;
    // A format with no row, such as D3DFMT_UNKNOWN, gives -1, which is not an index of kRows.
    return -1;
}

// The row of a format that has one.
constexpr const FormatInfo& RowOf(D3DFORMAT format) { return kRows[FindRowIndex(format)]; }

}  // namespace format_rows
}  // namespace zolk
