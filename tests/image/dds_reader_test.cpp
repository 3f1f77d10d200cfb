/*
 * Tests the DDS reader by building files in memory with the test builder and checking the image
 * chains it returns. Read turns pixel loading on and passes the bytes to ReadDds; Levels and Faces
 * flatten the nextLevel and nextFace links into vectors so tests can index them. Table-driven
 * suites cover every supported pixel format, the pixel-format matching rule, and the image
 * information reported through the decoder. Single tests cover mip, cube and volume chains,
 * palettes, truncated or foreign files, oversized header claims and allocation failure. In every
 * file the pixels, or the palette, start 128 bytes in, which is where each pointer check begins.
 */
#include "zolk/image/dds_reader.h"

#include "dds_builder.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zolk {
namespace {

using test::DdsFile;
using test::DdsHeader;
using test::DdsHeaderFields;
using test::DdsPixelFormatFields;
using test::FourCC;
using test::kDdsArgb32;
using test::kDdsDxt1;
using test::kDdsP8;

HRESULT Read(ImageBuffer& buffer, const std::vector<BYTE>& file)
{
    // Pixel loading is switched on before every read, so the tests below can check the pixel and
    // palette pointers as well as the header.
    buffer.loadPixels = true;
    // The vector's size is narrowed to UINT; the test files are far below that limit.
    return ReadDds(buffer, file.data(), UINT(file.size()));
}

// Walks one face's mip chain from its first level through nextLevel until null, so index 0 is the
// face itself.
std::vector<const ImageBuffer*> Levels(const ImageBuffer& face)
{
    std::vector<const ImageBuffer*> levels;
    for (const ImageBuffer* level = &face; level; level = level->nextLevel)
        levels.push_back(level);
    return levels;
}

// Walks the face chain through nextFace, starting at the head; each entry is the first level of
// one face.
std::vector<const ImageBuffer*> Faces(const ImageBuffer& head)
{
    std::vector<const ImageBuffer*> faces;
    for (const ImageBuffer* face = &head; face; face = face->nextFace)
        faces.push_back(face);
    return faces;
}

// --- Every row of the format table, with its bytes per level -------------------------------

struct FormatCase {
    const char* name;
    D3DFORMAT format;
    DdsPixelFormatFields pixelFormat;
    // For block formats these are units of blocks, not pixels: DXT1's 5-pixel row is two 4-pixel
    // blocks of 8 bytes, so 16. Two-pixel packed formats round up the same way: UYVY's 5 pixels
    // become 6 at 2 bytes each, so 12.
    UINT rowPitch;  // of a 5-pixel row (of units)
    // Number of rows of units in 3 pixel rows: 3 for pixel formats, but 1 for DXT formats, because
    // one 4-high block row covers all three.
    UINT rows;  // of 3 pixel rows
    // This is also the whole size of the 2 x 1 second level, because that level is a single row of
    // units.
    UINT pitch2;  // of a 2-pixel row
};

// Pixel-format flag bits as the test files store them. Each table row combines them the same way a
// file would.
constexpr DWORD AP = 0x1, ALPHA = 0x2, FOURCC = 0x4, PAL8 = 0x20, RGB = 0x40, ZBUF = 0x400, LUM = 0x20000;
constexpr DWORD BUMPL = 0x40000, DUDV = 0x80000;

// Each pixelFormat gives the flags, the FourCC, the bit count, then the four masks, in that order.
// The last three numbers are the expected pitches; for example, R8G8B8 has 15 bytes per 5-pixel
// row, times 3 rows, then 6 bytes for the 2 x 1 level.
const FormatCase kFormatCases[] = {
    // clang-format off
    {"R8G8B8",      D3DFMT_R8G8B8,      {RGB,        0, 24, 0xFF0000, 0xFF00, 0xFF, 0},                 15, 3, 6},
    {"A8R8G8B8",    D3DFMT_A8R8G8B8,    {AP | RGB,   0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},        20, 3, 8},
    {"X8R8G8B8",    D3DFMT_X8R8G8B8,    {RGB,        0, 32, 0xFF0000, 0xFF00, 0xFF, 0},                 20, 3, 8},
    {"R5G6B5",      D3DFMT_R5G6B5,      {RGB,        0, 16, 0xF800, 0x7E0, 0x1F, 0},                    10, 3, 4},
    {"X1R5G5B5",    D3DFMT_X1R5G5B5,    {RGB,        0, 16, 0x7C00, 0x3E0, 0x1F, 0},                    10, 3, 4},
    {"A8P8",        D3DFMT_A8P8,        {AP | PAL8,  0, 16, 0, 0, 0, 0xFF00},                           10, 3, 4},
    {"P8",          D3DFMT_P8,          {PAL8,       0, 8, 0, 0, 0, 0},                                 5, 3, 2},
    {"A1R5G5B5",    D3DFMT_A1R5G5B5,    {AP | RGB,   0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},               10, 3, 4},
    {"A4R4G4B4",    D3DFMT_A4R4G4B4,    {AP | RGB,   0, 16, 0xF00, 0xF0, 0xF, 0xF000},                  10, 3, 4},
    {"R3G3B2",      D3DFMT_R3G3B2,      {RGB,        0, 8, 0xE0, 0x1C, 0x3, 0},                         5, 3, 2},
    {"A8",          D3DFMT_A8,          {ALPHA,      0, 8, 0, 0, 0, 0xFF},                              5, 3, 2},
    {"A8R3G3B2",    D3DFMT_A8R3G3B2,    {AP | RGB,   0, 16, 0xE0, 0x1C, 0x3, 0xFF00},                   10, 3, 4},
    {"X4R4G4B4",    D3DFMT_X4R4G4B4,    {RGB,        0, 16, 0xF00, 0xF0, 0xF, 0},                       10, 3, 4},
    {"A2B10G10R10", D3DFMT_A2B10G10R10, {AP | RGB,   0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},    20, 3, 8},
    {"G16R16",      D3DFMT_G16R16,      {RGB,        0, 32, 0xFFFF, 0xFFFF0000, 0, 0},                  20, 3, 8},
    {"L8",          D3DFMT_L8,          {LUM,        0, 8, 0xFF, 0, 0, 0},                              5, 3, 2},
    {"A8L8",        D3DFMT_A8L8,        {AP | LUM,   0, 16, 0xFF, 0, 0, 0xFF00},                        10, 3, 4},
    {"A4L4",        D3DFMT_A4L4,        {AP | LUM,   0, 8, 0xF, 0, 0, 0xF0},                            5, 3, 2},
    {"V8U8",        D3DFMT_V8U8,        {DUDV,       0, 16, 0xFF, 0xFF00, 0, 0},                        10, 3, 4},
    {"L6V5U5",      D3DFMT_L6V5U5,      {BUMPL,      0, 16, 0x1F, 0x3E0, 0xFC00, 0},                    10, 3, 4},
    {"X8L8V8U8",    D3DFMT_X8L8V8U8,    {BUMPL,      0, 32, 0xFF, 0xFF00, 0xFF0000, 0},                 20, 3, 8},
    {"Q8W8V8U8",    D3DFMT_Q8W8V8U8,    {DUDV,       0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},        20, 3, 8},
    {"V16U16",      D3DFMT_V16U16,      {DUDV,       0, 32, 0xFFFF, 0xFFFF0000, 0, 0},                  20, 3, 8},
    {"W11V11U10",   D3DFMT_W11V11U10,   {DUDV,       0, 32, 0x3FF, 0x1FFC00, 0xFFE00000, 0},            20, 3, 8},
    {"A2W10V10U10", D3DFMT_A2W10V10U10, {AP | DUDV,  0, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},    20, 3, 8},
    {"UYVY",        D3DFMT_UYVY,        {FOURCC,     FourCC("UYVY"), 0, 0, 0, 0, 0},                    12, 3, 4},
    {"YUY2",        D3DFMT_YUY2,        {FOURCC,     FourCC("YUY2"), 0, 0, 0, 0, 0},                    12, 3, 4},
    {"DXT1",        D3DFMT_DXT1,        {FOURCC,     FourCC("DXT1"), 0, 0, 0, 0, 0},                    16, 1, 8},
    {"DXT2",        D3DFMT_DXT2,        {FOURCC,     FourCC("DXT2"), 0, 0, 0, 0, 0},                    32, 1, 16},
    {"DXT3",        D3DFMT_DXT3,        {FOURCC,     FourCC("DXT3"), 0, 0, 0, 0, 0},                    32, 1, 16},
    {"DXT4",        D3DFMT_DXT4,        {FOURCC,     FourCC("DXT4"), 0, 0, 0, 0, 0},                    32, 1, 16},
    {"DXT5",        D3DFMT_DXT5,        {FOURCC,     FourCC("DXT5"), 0, 0, 0, 0, 0},                    32, 1, 16},
    {"D16_LOCKABLE",D3DFMT_D16_LOCKABLE,{ZBUF,       0, 16, 0, 0xFFFF, 0, 0},                           10, 3, 4},
    // clang-format on
};

class DdsFormatRows : public ::testing::TestWithParam<FormatCase> { };

// A 5 x 3 image with two levels (the second 2 x 1): both point into the file, one after the other,
// after the palette where there is one, and the whole file is used.
TEST_P(DdsFormatRows, ReadsTwoLevelsInPlace)
{
    const FormatCase& c = GetParam();
    // Only these two rows carry a palette, and its 1024 bytes come straight after the 128-byte
    // block and before the pixels.
    const bool palettised = c.format == D3DFMT_P8 || c.format == D3DFMT_A8P8;
    // The first level's size is its row pitch times its rows of units. For example, DXT3 gives 32
    // x 1 = 32 and R5G6B5 gives 10 x 3 = 30.
    const UINT level0 = c.rowPitch * c.rows;
    const UINT row1 = c.pitch2;
    const UINT level1 = row1;  // one row (of units) of two pixels
    // The payload is sized exactly to palette plus both levels, so reading the whole file proves
    // no byte is skipped or needed beyond them.
    const std::vector<BYTE> file = DdsFile({.width = 5, .height = 3, .mipCount = 2, .pixelFormat = c.pixelFormat},
                                           (palettised ? 1024 : 0) + level0 + level1);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK) << c.name;
    const auto levels = Levels(buffer);
    ASSERT_EQ(levels.size(), 2u);
    // Pixels start past the 128-byte block and, for palettised rows, past the palette too.
    const BYTE* pixels = file.data() + 128 + (palettised ? 1024 : 0);
    EXPECT_EQ(buffer.format, c.format);
    EXPECT_EQ(buffer.resourceType, D3DRTYPE_TEXTURE);
    // A palettised image's palette must point into the file itself, not at a copy; every other
    // image has none.
    EXPECT_EQ(buffer.palette, palettised ? reinterpret_cast<const PALETTEENTRY*>(file.data() + 128) : nullptr);
    EXPECT_EQ(buffer.pixels, pixels);
    EXPECT_EQ(buffer.rowPitch, c.rowPitch);
    EXPECT_EQ(buffer.slicePitch, level0);
    // The second level must start right where the first level ends, with no padding between them.
    EXPECT_EQ(levels[1]->pixels, pixels + level0);
    EXPECT_EQ(levels[1]->rowPitch, row1);
    EXPECT_EQ(levels[1]->width, 2u);
    EXPECT_EQ(levels[1]->height, 1u);
    EXPECT_EQ(levels[1]->format, c.format);
    // Each level shares the head's palette pointer.
    EXPECT_EQ(levels[1]->palette, buffer.palette);
    // Neither pixels nor palettes are owned, because every level points into the caller's bytes.
    for (const ImageBuffer* level : levels)
        EXPECT_FALSE(level->ownsPixels || level->ownsPalette);

    // One byte short of the second level is refused.
    const std::vector<BYTE> shortFile(file.begin(), file.end() - 1);
    ImageBuffer truncated;
    // A separate buffer is used, so nothing left over from the successful read can affect the
    // outcome.
    EXPECT_EQ(Read(truncated, shortFile), E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, DdsFormatRows, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The matching rule ----------------------------------------------------------------------

struct MatchCase {
    const char* name;
    DdsPixelFormatFields pixelFormat;
    D3DFORMAT expected;  // D3DFMT_UNKNOWN: refused
};

// Each case's mask fields follow the same order as the format table. The cases show that masks
// whose flag is absent are skipped: an RGB entry whose alpha mask is set but whose alpha flag is
// missing becomes X8R8G8B8. They also show that masks in the other red-blue arrangement find no
// row.
const MatchCase kMatchCases[] = {
    // Luminance bit counts are not compared: a 16-bit file with an 8-bit mask is L8.
    {"LuminanceBitCountIgnored", {LUM, 0, 16, 0xFF, 0, 0, 0}, D3DFMT_L8},
    // Nor are masks that the flags do not ask for.
    {"FourCCMasksIgnored", {FOURCC, FourCC("DXT5"), 32, 1, 2, 3, 4}, D3DFMT_DXT5},
    {"PaletteMasksIgnored", {PAL8, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF}, D3DFMT_P8},
    {"AlphaOnlyRedIgnored", {ALPHA, 0, 8, 0xFF, 0, 0, 0xFF}, D3DFMT_A8},
    // Flags must be equal, not merely contain the row's.
    {"ExtraFlagRefused", {RGB | 0x100, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}, D3DFMT_UNKNOWN},
    {"RgbWithAlphaFlagMissing", {RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, D3DFMT_X8R8G8B8},
    {"UnknownFourCC", {FOURCC, FourCC("ATI1"), 0, 0, 0, 0, 0}, D3DFMT_UNKNOWN},
    {"DX10Extension", {FOURCC, FourCC("DX10"), 0, 0, 0, 0, 0}, D3DFMT_UNKNOWN},
    {"RgbWrongBitCount", {RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0x1}, D3DFMT_R8G8B8},
    {"RgbSwappedMasks", {RGB, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0}, D3DFMT_UNKNOWN},
    {"A2B10G10R10AsTheDibPairsIt", {AP | RGB, 0, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, D3DFMT_UNKNOWN},
    // A depth buffer's mask is in the green field; red and blue are not compared.
    {"DepthMaskInGreen", {ZBUF, 0, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0}, D3DFMT_D16_LOCKABLE},
    {"DepthMaskElsewhere", {ZBUF, 0, 16, 0xFFFF, 0, 0, 0}, D3DFMT_UNKNOWN},
    {"NoFlags", {0, 0, 32, 0, 0, 0, 0}, D3DFMT_UNKNOWN},
};

class DdsMatching : public ::testing::TestWithParam<MatchCase> { };

TEST_P(DdsMatching, FirstMatchingRowWins)
{
    const MatchCase& c = GetParam();
    // 4 x 4 with 4096 payload bytes is more than any row needs, so the outcome depends on the
    // pixel format alone.
    const std::vector<BYTE> file = DdsFile({.width = 4, .height = 4, .pixelFormat = c.pixelFormat}, 4096);
    ImageBuffer buffer;
    const HRESULT hr = Read(buffer, file);
    // A D3DFMT_UNKNOWN expectation means the reader must refuse the file with E_FAIL rather than
    // guess a format.
    if (c.expected == D3DFMT_UNKNOWN) {
        EXPECT_EQ(hr, E_FAIL);
    } else {
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(buffer.format, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rule, DdsMatching, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DdsReader, PixelFormatSizeMustBe32)
{
    // Zero, values just below and just above 32, and all ones are each refused, although the rest
    // of the file is a valid 4 x 4 ARGB image with 64 payload bytes.
    for (const std::uint32_t size : {0u, 24u, 31u, 33u, 0xFFFFFFFFu}) {
        ImageBuffer buffer;
        EXPECT_EQ(
            Read(buffer, DdsFile({.width = 4, .height = 4, .pixelFormatSize = size, .pixelFormat = kDdsArgb32}, 64)),
            E_FAIL)
            << size;
    }
}

// --- Chains: mips, cube faces, volumes --------------------------------------------------------

TEST(DdsReader, Dxt1MipChainDownToSingleBlocks)
{
    // A 256 x 256 DXT1 level is 64 x 64 blocks of 8 bytes, which is 32768 bytes. Each level is a
    // quarter of the one before, down to 4 x 4 at 8 bytes. The 2 x 2 and 1 x 1 levels still take
    // one whole block each, hence the three eights.
    const std::vector<BYTE> file = DdsFile({.width = 256, .height = 256, .mipCount = 9, .pixelFormat = kDdsDxt1},
                                           32768 + 8192 + 2048 + 512 + 128 + 32 + 8 * 3);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    const UINT expectedBytes[] = {32768, 8192, 2048, 512, 128, 32, 8, 8, 8};
    const auto levels = Levels(buffer);
    ASSERT_EQ(levels.size(), 9u);
    const BYTE* next = file.data() + 128;
    // Levels are laid out back to back, so each level's pointer is the previous one plus its byte
    // count.
    for (UINT i = 0; i < 9; ++i) {
        EXPECT_EQ(levels[i]->slicePitch, expectedBytes[i]) << i;
        EXPECT_EQ(levels[i]->width, 256u >> i);
        EXPECT_EQ(levels[i]->pixels, next);
        next += expectedBytes[i];
    }
}

// Widths halve by flooring (13, then 6, 3, 1), and each level's block counts round up from there.
TEST(DdsReader, OddDxtSizesRoundUpToWholeBlocks)
{
    // 13 x 6 in DXT3: 4 x 2 blocks of 16 bytes, then 6 x 3 (2 x 1 blocks), 3 x 1, 1 x 1.
    const std::vector<BYTE> file =
        DdsFile({.width = 13, .height = 6, .mipCount = 4, .pixelFormat = {FOURCC, FourCC("DXT3"), 0, 0, 0, 0, 0}},
                128 + 32 + 16 + 16);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    const auto levels = Levels(buffer);
    ASSERT_EQ(levels.size(), 4u);
    // Row pitch is block columns times 16, and slice pitch is that times block rows. For example,
    // 13 x 6 needs 4 block columns and 2 block rows, so 64 and 128.
    const UINT widths[] = {13, 6, 3, 1}, heights[] = {6, 3, 1, 1}, pitches[] = {64, 32, 16, 16},
               slices[] = {128, 32, 16, 16};
    for (UINT i = 0; i < 4; ++i) {
        EXPECT_EQ(levels[i]->width, widths[i]);
        EXPECT_EQ(levels[i]->height, heights[i]);
        EXPECT_EQ(levels[i]->rowPitch, pitches[i]);
        EXPECT_EQ(levels[i]->slicePitch, slices[i]);
    }
}

TEST(DdsReader, CubeMapHasSixFaceChainsInFileOrder)
{
    // One face is an 8 x 8 ARGB level (256 bytes) plus a 4 x 4 level (64 bytes), so 320 bytes.
    const UINT faceBytes = 8 * 8 * 4 + 4 * 4 * 4;
    const std::vector<BYTE> file =
        DdsFile({.width = 8, .height = 8, .mipCount = 2, .caps2 = 0xFE00, .pixelFormat = kDdsArgb32}, 6 * faceBytes);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    EXPECT_EQ(buffer.resourceType, D3DRTYPE_CUBETEXTURE);
    const auto faces = Faces(buffer);
    ASSERT_EQ(faces.size(), 6u);
    for (UINT f = 0; f < 6; ++f) {
        const auto levels = Levels(*faces[f]);
        ASSERT_EQ(levels.size(), 2u);
        // Faces are stored whole, one after another. Face f starts at 128 + 320 f, and its second
        // level is 256 bytes further on.
        EXPECT_EQ(levels[0]->pixels, file.data() + 128 + f * faceBytes);
        EXPECT_EQ(levels[1]->pixels, file.data() + 128 + f * faceBytes + 256);
        // Only the first level of each face links to the next face; deeper levels end with
        // nextFace null.
        EXPECT_EQ(levels[1]->nextFace, nullptr);
    }
}

TEST(DdsReader, PartialCubeMapsAreRefused)
{
    // Each of these has some face bits but not all six, with or without the cube-map bit, and each
    // is refused.
    for (const std::uint32_t caps2 : {0x0600u, 0x0400u, 0xF600u, 0x7E00u}) {
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, DdsFile({.width = 4, .height = 4, .caps2 = caps2, .pixelFormat = kDdsArgb32}, 6 * 64)),
                  E_FAIL)
            << caps2;
    }
    // The cube-map bit alone, without faces, is one image.
    ImageBuffer plain;
    ASSERT_EQ(Read(plain, DdsFile({.width = 4, .height = 4, .caps2 = 0x200, .pixelFormat = kDdsArgb32}, 64)), S_OK);
    EXPECT_EQ(plain.nextFace, nullptr);
    EXPECT_EQ(plain.resourceType, D3DRTYPE_TEXTURE);
}

TEST(DdsReader, VolumeWithMips)
{
    // 0x800000 is the depth flag on top of 0x1007. Levels are 16 x 16 x 4, then 8 x 8 x 2, then 4
    // x 4 x 1, at 4 bytes a texel: 4096, 512 and 64 bytes.
    const std::vector<BYTE> file = DdsFile(
        {.width = 16, .height = 16, .depth = 4, .mipCount = 3, .flags = 0x1007 | 0x800000, .pixelFormat = kDdsArgb32},
        4096 + 512 + 64);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    EXPECT_EQ(buffer.resourceType, D3DRTYPE_VOLUMETEXTURE);
    const auto levels = Levels(buffer);
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0]->depth, 4u);
    // slicePitch is one 16 x 16 slice, 1024 bytes, not the whole 4096-byte level.
    EXPECT_EQ(levels[0]->slicePitch, 1024u);
    EXPECT_EQ(levels[1]->depth, 2u);
    EXPECT_EQ(levels[1]->pixels, file.data() + 128 + 4096);
    EXPECT_EQ(levels[2]->width, 4u);
    EXPECT_EQ(levels[2]->height, 4u);
    EXPECT_EQ(levels[2]->depth, 1u);
    EXPECT_EQ(levels[2]->pixels, file.data() + 128 + 4096 + 512);

    ImageBuffer truncated;
    // Dropping the last byte of the final 1 x 1-slice level must refuse the whole volume.
    EXPECT_EQ(Read(truncated, std::vector<BYTE>(file.begin(), file.end() - 1)), E_FAIL);
}

TEST(DdsReader, DepthCountsOnlyUnderItsFlag)
{
    // Without the depth flag the depth field is ignored; with it, a depth of 0 counts as 1.
    ImageBuffer flat;
    ASSERT_EQ(Read(flat, DdsFile({.width = 4, .height = 4, .depth = 8, .pixelFormat = kDdsArgb32}, 64)), S_OK);
    EXPECT_EQ(flat.depth, 1u);
    EXPECT_EQ(flat.resourceType, D3DRTYPE_TEXTURE);
    ImageBuffer thin;
    // 0x801007 is 0x1007 plus the depth flag, which makes this a volume texture even though its
    // depth is 1.
    ASSERT_EQ(
        Read(thin, DdsFile({.width = 4, .height = 4, .depth = 0, .flags = 0x801007, .pixelFormat = kDdsArgb32}, 64)),
        S_OK);
    EXPECT_EQ(thin.depth, 1u);
    EXPECT_EQ(thin.resourceType, D3DRTYPE_VOLUMETEXTURE);
}

TEST(DdsReader, MipCountIsReadWithoutItsFlagAndZeroMeansOne)
{
    ImageBuffer five;
    // 0x1007 does not include the 0x20000 mip-count flag, yet all five levels, from 16 x 16 down
    // to 1 x 1, are read. The payload is their 341 pixels at 4 bytes each.
    ASSERT_EQ(Read(five,
                   DdsFile({.width = 16, .height = 16, .mipCount = 5, .flags = 0x1007, .pixelFormat = kDdsArgb32},
                           (256 + 64 + 16 + 4 + 1) * 4)),
              S_OK);
    EXPECT_EQ(Levels(five).size(), 5u);
    ImageBuffer one;
    // A mip count of 0 still gives one 16 x 16 level of 1024 bytes.
    ASSERT_EQ(Read(one, DdsFile({.width = 16, .height = 16, .mipCount = 0, .pixelFormat = kDdsArgb32}, 1024)), S_OK);
    EXPECT_EQ(Levels(one).size(), 1u);
}

TEST(DdsReader, PaletteLiesInTheFileAndMustBeWhole)
{
    std::vector<BYTE> file = DdsFile({.width = 4, .height = 2, .pixelFormat = kDdsP8}, 1024 + 8);
    // The four bytes of the first palette entry land in the order red, green, blue, flags, which
    // the peRed and peFlags checks confirm.
    file[128] = 10, file[129] = 20, file[130] = 30, file[131] = 40;
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    ASSERT_EQ(buffer.palette, reinterpret_cast<const PALETTEENTRY*>(file.data() + 128));
    EXPECT_EQ(buffer.palette[0].peRed, 10);
    EXPECT_EQ(buffer.palette[0].peFlags, 40);
    EXPECT_EQ(buffer.pixels, file.data() + 128 + 1024);

    // Shorter than the palette, and a whole palette without the pixels, are both refused.
    for (const std::size_t size : {std::size_t(128 + 1023), std::size_t(128 + 1024), std::size_t(128 + 1024 + 7)}) {
        ImageBuffer shortFile;
        EXPECT_EQ(Read(shortFile, std::vector<BYTE>(file.begin(), file.begin() + std::ptrdiff_t(size))), E_FAIL)
            << size;
    }
}

TEST(DdsReader, RefusesShortAndForeignBlocks)
{
    // A 1 x 1 ARGB image is the smallest valid file here: the 128-byte block plus 4 pixel bytes.
    const std::vector<BYTE> whole = DdsFile({.width = 1, .height = 1, .pixelFormat = kDdsArgb32}, 4);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, whole), S_OK);
    // These sizes are cut before the magic ends, inside the 128-byte block, at its end, and one
    // byte before the pixels end. Each is refused.
    for (const std::size_t size :
         {std::size_t(0), std::size_t(3), std::size_t(4), std::size_t(127), std::size_t(128), std::size_t(131)}) {
        ImageBuffer shortBuffer;
        EXPECT_EQ(Read(shortBuffer, std::vector<BYTE>(whole.begin(), whole.begin() + std::ptrdiff_t(size))), E_FAIL)
            << size;
    }
    std::vector<BYTE> foreign = whole;
    // Changing the fourth byte of the leading magic value makes the file foreign. The already
    // filled buffer is reused, and the read is still refused.
    foreign[3] = 'X';
    EXPECT_EQ(Read(buffer, foreign), E_FAIL);
}

TEST(DdsReader, DataAfterTheLastLevelIsIgnored)
{
    ImageBuffer buffer;
    // The 1000 extra bytes after a 2 x 2 ARGB level's 16 bytes are not taken as another level.
    ASSERT_EQ(Read(buffer, DdsFile({.width = 2, .height = 2, .pixelFormat = kDdsArgb32}, 16 + 1000)), S_OK);
    EXPECT_EQ(buffer.nextLevel, nullptr);
}

TEST(DdsReader, HeadersClaimingMoreThanTheFileAreRefusedWithoutAllocating)
{
    struct Claim {
        const char* name;
        DdsHeaderFields header;
    };
    // Each header names sizes that its 4096 payload bytes cannot hold, or sizes that cannot exist,
    // such as a zero width or height.
    const Claim claims[] = {
        {"HugeSizes", {.width = 0xFFFFFFFF, .height = 0xFFFFFFFF, .pixelFormat = kDdsArgb32}},
        {"HugeDxt", {.width = 0xFFFFFFFF, .height = 0xFFFFFFFF, .pixelFormat = kDdsDxt1}},
        {"HugeDepth",
         {.width = 0x10000, .height = 0x10000, .depth = 0xFFFFFFFF, .flags = 0x801007, .pixelFormat = kDdsArgb32}},
        {"HugeCube", {.width = 0x8000, .height = 0x8000, .mipCount = 16, .caps2 = 0xFE00, .pixelFormat = kDdsArgb32}},
        // More levels than 4 x 4 can halve to, even where the file would hold 1 x 1 levels.
        {"TooManyLevels", {.width = 4, .height = 4, .mipCount = 4, .pixelFormat = kDdsArgb32}},
        {"CountOfAllOnes", {.width = 4, .height = 4, .mipCount = 0xFFFFFFFF, .pixelFormat = kDdsArgb32}},
        {"ZeroWidth", {.width = 0, .height = 4, .pixelFormat = kDdsArgb32}},
        {"ZeroHeight", {.width = 4, .height = 0, .pixelFormat = kDdsArgb32}},
    };
    for (const Claim& claim : claims) {
        // A failure to allocate would turn into E_OUTOFMEMORY; only E_FAIL shows nothing was tried.
        SetAllocationFailureCountdown(0);
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, DdsFile(claim.header, 4096)), E_FAIL) << claim.name;
        SetAllocationFailureCountdown(-1);
        // After a refusal, no level or face may be left chained to the caller's buffer.
        EXPECT_EQ(buffer.nextLevel, nullptr) << claim.name;
        EXPECT_EQ(buffer.nextFace, nullptr) << claim.name;
    }
}

TEST(DdsReader, AllocationFailureOfAChainedLevelIsReported)
{
    // A 4 x 4 ARGB cube with three levels uses 64 + 16 + 4 texels, which is 84 bytes per face.
    const std::vector<BYTE> file =
        DdsFile({.width = 4, .height = 4, .mipCount = 3, .caps2 = 0xFE00, .pixelFormat = kDdsArgb32}, 6 * 84);
    // Six faces of three levels make 18 buffers. The head is the caller's, which leaves 17 to
    // allocate, and the loop makes each of the 17 fail in turn. Each failure must be reported as
    // E_OUTOFMEMORY.
    for (long countdown = 0; countdown < 17; ++countdown) {
        SetAllocationFailureCountdown(countdown);
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, file), E_OUTOFMEMORY) << countdown;
        SetAllocationFailureCountdown(-1);
    }
    ImageBuffer buffer;
    // With failures off again, the same file reads, which shows that the earlier results came only
    // from the injected failures.
    EXPECT_EQ(Read(buffer, file), S_OK);
}

// --- Through the decoder: the image information of each kind of file -----------------------

struct InfoCase {
    const char* name;
    DdsHeaderFields header;
    std::size_t payload;
    // Expected values in aggregate order: width, height, depth, mip levels, format, resource type
    // and file format.
    ZolkImageInfo expected;
};

// Payloads are exact. For example, Mips is 8 x 4 DXT1 (2 blocks, 16 bytes) plus three one-block
// levels, and Volume is 4 x 2 x 3 at 4 bytes (96) plus a 2 x 1 level (8). Its flags 0x821007 add
// both the mip-count and depth flags to 0x1007.
const InfoCase kInfoCases[] = {
    {"Plain",
     {.width = 6, .height = 3, .pixelFormat = kDdsArgb32},
     72,
     {6, 3, 1, 1, D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, ZOLK_IMAGE_FILE_DDS}},
    {"Mips",
     {.width = 8, .height = 4, .mipCount = 4, .pixelFormat = kDdsDxt1},
     16 + 8 * 3,
     {8, 4, 1, 4, D3DFMT_DXT1, D3DRTYPE_TEXTURE, ZOLK_IMAGE_FILE_DDS}},
    {"Cube",
     {.width = 4, .height = 4, .mipCount = 3, .caps2 = 0xFE00, .pixelFormat = kDdsArgb32},
     6 * 84,
     {4, 4, 1, 3, D3DFMT_A8R8G8B8, D3DRTYPE_CUBETEXTURE, ZOLK_IMAGE_FILE_DDS}},
    {"Volume",
     {.width = 4, .height = 2, .depth = 3, .mipCount = 2, .flags = 0x821007, .pixelFormat = kDdsArgb32},
     96 + 8,
     {4, 2, 3, 2, D3DFMT_A8R8G8B8, D3DRTYPE_VOLUMETEXTURE, ZOLK_IMAGE_FILE_DDS}},
    {"Palette",
     {.width = 3, .height = 3, .pixelFormat = kDdsP8},
     1024 + 9,
     {3, 3, 1, 1, D3DFMT_P8, D3DRTYPE_TEXTURE, ZOLK_IMAGE_FILE_DDS}},
};

class DdsInfo : public ::testing::TestWithParam<InfoCase> { };

TEST_P(DdsInfo, DescribedAndDecodedAlike)
{
    const InfoCase& c = GetParam();
    const std::vector<BYTE> file = DdsFile(c.header, c.payload);
    ZolkImageInfo described{}, decoded{};
    // The info-only path and the full decode must agree, so both results are checked against the
    // same expected values.
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &described), S_OK);
    ImageBuffer buffer;
    ASSERT_EQ(buffer.Decode(file.data(), UINT(file.size()), &decoded, true), S_OK);
    for (const ZolkImageInfo& info : {described, decoded}) {
        EXPECT_EQ(info.width, c.expected.width);
        EXPECT_EQ(info.height, c.expected.height);
        EXPECT_EQ(info.depth, c.expected.depth);
        EXPECT_EQ(info.mipLevels, c.expected.mipLevels);
        EXPECT_EQ(info.format, c.expected.format);
        EXPECT_EQ(info.resourceType, c.expected.resourceType);
        EXPECT_EQ(info.imageFileFormat, c.expected.imageFileFormat);
    }
    // Every level of every face must carry a box that starts at the origin and covers exactly that
    // level's own width, height and depth.
    for (const ImageBuffer* face = &buffer; face; face = face->nextFace)
        for (const ImageBuffer* level = face; level; level = level->nextLevel) {
            const D3DBOX& b = level->box;
            EXPECT_TRUE(b.Left == 0 && b.Top == 0 && b.Front == 0 && b.Right == level->width &&
                        b.Bottom == level->height && b.Back == level->depth);
        }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DdsInfo, ::testing::ValuesIn(kInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolk
