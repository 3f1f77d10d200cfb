#include "zolk/image/dib_reader.h"

#include "dib_builder.h"
#include "zolk/core/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace zolk {
namespace {

using test::ColorTable;
using test::DibFields;
using test::MakeDib;
using test::Masks;
using test::PackRows;

HRESULT Read(ImageBuffer& buffer, const std::vector<BYTE>& file, bool loadPixels = true)
{
    buffer.loadPixels = loadPixels;
    return ReadDib(buffer, file.data(), UINT(file.size()));
}

// The buffer's rows (width x bytesPerPixel bytes each, top first) without their padding.
std::vector<BYTE> BufferRows(const ImageBuffer& buffer, unsigned bytesPerPixel)
{
    std::vector<BYTE> rows;
    for (UINT y = 0; y < buffer.height; ++y) {
        const BYTE* row = buffer.pixels + std::size_t(y) * buffer.rowPitch;
        rows.insert(rows.end(), row, row + std::size_t(buffer.width) * bytesPerPixel);
    }
    return rows;
}

// Indices below 2^bits (one byte each) or pixel bytes, no two rows alike.
std::vector<BYTE> TestImage(unsigned width, unsigned height, unsigned bitCount)
{
    const unsigned bytesPerPixel = bitCount <= 8 ? 1 : bitCount / 8;
    const unsigned mask = bitCount < 8 ? (1u << bitCount) - 1 : 0xFF;
    std::vector<BYTE> image;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (unsigned b = 0; b < bytesPerPixel; ++b)
                image.push_back(BYTE((x * 7 + y * 3 + b * 71 + 1) & mask));
    return image;
}

// --- Uncompressed rows: every bit count, both row orders, widths that need padding -----------------

struct Depth {
    WORD bitCount;
    D3DFORMAT format;
    unsigned bytesPerPixel;
};

constexpr Depth kDepths[] = {
    {1, D3DFMT_P8, 1},        {4, D3DFMT_P8, 1},      {8, D3DFMT_P8, 1},
    {16, D3DFMT_X1R5G5B5, 2}, {24, D3DFMT_R8G8B8, 3}, {32, D3DFMT_X8R8G8B8, 4},
};

class UncompressedRows : public testing::TestWithParam<std::tuple<Depth, bool, unsigned>> { };

TEST_P(UncompressedRows, DecodeTopRowFirstWithPaddedPitch)
{
    const auto [depth, topDown, width] = GetParam();
    constexpr unsigned kHeight = 3;
    const std::vector<BYTE> image = TestImage(width, kHeight, depth.bitCount);
    DibFields f;
    f.width = LONG(width);
    f.height = topDown ? -LONG(kHeight) : LONG(kHeight);
    f.bitCount = depth.bitCount;
    const unsigned tableEntries = depth.bitCount <= 8 ? 1u << depth.bitCount : 0;
    std::vector<BYTE> body = ColorTable(tableEntries);
    const std::vector<BYTE> rows = PackRows(image, width, kHeight, depth.bitCount, topDown);
    body.insert(body.end(), rows.begin(), rows.end());
    const std::vector<BYTE> file = MakeDib(f, body);

    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, file), S_OK);
    EXPECT_EQ(buffer.format, depth.format);
    EXPECT_EQ(buffer.width, width);
    EXPECT_EQ(buffer.height, kHeight);
    EXPECT_EQ(buffer.depth, 1u);
    EXPECT_EQ(buffer.slicePitch, 0u);
    EXPECT_EQ(buffer.rowPitch, (width * depth.bytesPerPixel + 3) / 4 * 4);
    EXPECT_EQ(BufferRows(buffer, depth.bytesPerPixel), image);
    // Top-down rows of whole bytes already have the buffer's layout.
    const bool borrowed = topDown && depth.bitCount >= 8;
    EXPECT_EQ(buffer.ownsPixels, !borrowed);
    if (borrowed) {
        EXPECT_EQ(buffer.pixels, file.data() + 40 + tableEntries * 4);
    }
    EXPECT_EQ(buffer.palette != nullptr, depth.format == D3DFMT_P8);
}

INSTANTIATE_TEST_SUITE_P(BitCounts, UncompressedRows,
                         testing::Combine(testing::ValuesIn(kDepths), testing::Bool(), testing::Values(1u, 5u, 13u)),
                         [](const auto& info) {
                             return "Bits" + std::to_string(std::get<0>(info.param).bitCount) +
                                 (std::get<1>(info.param) ? "TopDown" : "BottomUp") + "Width" +
                                 std::to_string(std::get<2>(info.param));
                         });

TEST(DibReader, TwoByTwo24BitRowsArePaddedAndTheSecondStoredRowComesFirst)
{
    DibFields f;
    f.width = 2;
    f.height = 2;
    const std::vector<BYTE> stored = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE};
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeDib(f, stored)), S_OK);
    EXPECT_EQ(buffer.rowPitch, 8u);
    EXPECT_EQ(std::memcmp(buffer.pixels, stored.data() + 8, 6), 0);
    EXPECT_EQ(std::memcmp(buffer.pixels + 8, stored.data(), 6), 0);
}

TEST(DibReader, LastRowMayLackItsPaddingButNotItsPixels)
{
    DibFields f;
    f.width = 1;
    f.height = 2;
    std::vector<BYTE> stored = {1, 2, 3, 0, 4, 5, 6};  // second row unpadded
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeDib(f, stored)), S_OK);
    EXPECT_EQ(buffer.pixels[0], 4);
    EXPECT_EQ(buffer.pixels[4], 1);

    stored.pop_back();
    ImageBuffer truncated;
    EXPECT_EQ(Read(truncated, MakeDib(f, stored)), E_FAIL);
    f.height = -2;  // top-down: copied instead of borrowed when the padding is missing
    stored.push_back(6);
    ImageBuffer topDown;
    ASSERT_EQ(Read(topDown, MakeDib(f, stored)), S_OK);
    EXPECT_TRUE(topDown.ownsPixels);
    EXPECT_EQ(topDown.pixels[4], 4);
}

// --- Colour table ---------------------------------------------------------------------------------

TEST(DibReader, OneBitWithoutColoursUsedHasTwoEntriesAndTheRestIsOpaqueWhite)
{
    DibFields f;
    f.width = 8;
    f.bitCount = 1;
    std::vector<BYTE> body = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0, 0x81, 0, 0, 0};
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeDib(f, body)), S_OK);
    ASSERT_NE(buffer.palette, nullptr);
    EXPECT_TRUE(buffer.ownsPalette);
    const PALETTEENTRY expected[3] = {{0x30, 0x20, 0x10, 255}, {0x60, 0x50, 0x40, 255}, {255, 255, 255, 255}};
    EXPECT_EQ(std::memcmp(&buffer.palette[0], &expected[0], 8), 0);
    for (int i = 2; i < 256; ++i)
        EXPECT_EQ(std::memcmp(&buffer.palette[i], &expected[2], 4), 0) << i;
    const BYTE indices[8] = {1, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(buffer.pixels, indices, 8), 0);
}

TEST(DibReader, ColoursUsedSizesTheTableAndThePixelsFollowIt)
{
    DibFields f;
    f.bitCount = 8;
    f.colorsUsed = 3;
    std::vector<BYTE> body = ColorTable(3);
    body.push_back(2);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeDib(f, body)), S_OK);
    EXPECT_EQ(buffer.pixels[0], 2);
    EXPECT_EQ(buffer.palette[2].peRed, 2 * 7 + 3);
    EXPECT_EQ(buffer.palette[3].peRed, 255);
}

TEST(DibReader, TableLargerThanThePaletteKeepsItsFirst256EntriesAndIsSkippedWhole)
{
    DibFields f;
    f.bitCount = 8;
    f.colorsUsed = 300;
    std::vector<BYTE> body = ColorTable(300);
    body.push_back(255);
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeDib(f, body)), S_OK);
    EXPECT_EQ(buffer.pixels[0], 255);
    EXPECT_EQ(buffer.palette[255].peBlue, BYTE(255 * 3 + 1));

    DibFields rgb = f;  // a table in front of true-colour pixels is skipped as well
    rgb.bitCount = 24;
    body = ColorTable(300);
    body.insert(body.end(), {9, 8, 7, 0});
    ImageBuffer trueColor;
    ASSERT_EQ(Read(trueColor, MakeDib(rgb, body)), S_OK);
    EXPECT_EQ(trueColor.palette, nullptr);
    EXPECT_EQ(trueColor.pixels[0], 9);
}

TEST(DibReader, DescribingReadsNeitherPaletteNorPixels)
{
    DibFields f;
    f.width = 4;
    f.height = -3;
    f.bitCount = 4;
    ImageBuffer buffer;
    // The pixel rows are missing altogether: a description does not look for them.
    ASSERT_EQ(Read(buffer, MakeDib(f, ColorTable(16)), false), S_OK);
    EXPECT_EQ(buffer.format, D3DFMT_P8);
    EXPECT_EQ(buffer.width, 4u);
    EXPECT_EQ(buffer.height, 3u);
    EXPECT_EQ(buffer.rowPitch, 4u);
    EXPECT_EQ(buffer.pixels, nullptr);
    EXPECT_EQ(buffer.palette, nullptr);
    ImageBuffer loaded;
    EXPECT_EQ(Read(loaded, MakeDib(f, ColorTable(16))), E_FAIL);
}

// --- Bit fields -------------------------------------------------------------------------------------

struct MaskCase {
    WORD bitCount;
    DWORD red, green, blue, alpha;
    D3DFORMAT format;
};

constexpr MaskCase kMaskCases[] = {
    {16, 0x00FF, 0x00FF, 0x00FF, 0xFF00, D3DFMT_A8L8},
    {16, 0xF800, 0x07E0, 0x001F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0, D3DFMT_X1R5G5B5},
    {16, 0x7C00, 0x03E0, 0x001F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0x0F00, 0x00F0, 0x000F, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0x0F00, 0x00F0, 0x000F, 0, D3DFMT_X4R4G4B4},
    {16, 0x00E0, 0x001C, 0x0003, 0xFF00, D3DFMT_A8R3G3B2},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, 0, D3DFMT_R8G8B8},
    {32, 0xFF0000, 0x00FF00, 0x0000FF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
    {32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
};

class BitFields : public testing::TestWithParam<std::tuple<MaskCase, DWORD>> { };

// Headers shorter than 108 bytes keep three masks after them (alpha 0); longer ones hold four.
TEST_P(BitFields, MasksChooseTheFormatAndThePixelsFollowThem)
{
    const auto [c, headerSize] = GetParam();
    DibFields f;
    f.headerSize = headerSize;
    f.width = 2;
    f.height = -1;
    f.bitCount = c.bitCount;
    f.compression = 3;
    std::vector<BYTE> body;
    if (headerSize >= 108) {
        f.headerMasks = {c.red, c.green, c.blue, c.alpha};
    } else {
        f.headerMasks = {0xDEAD, 0xBEEF, 0xF00D, 0};  // a V3 header's masks are not the ones read
        body = Masks({c.red, c.green, c.blue});
    }
    const unsigned rowBytes = (2 * c.bitCount / 8 + 3) / 4 * 4;
    for (unsigned i = 0; i < rowBytes; ++i)
        body.push_back(BYTE(0xA0 + i));

    const std::vector<BYTE> file = MakeDib(f, body);
    ImageBuffer buffer;
    const HRESULT hr = Read(buffer, file);
    D3DFORMAT expected = c.format;
    if (headerSize < 108 && c.alpha != 0) {
        // Short headers give alpha 0: the same colour masks then mean the format without alpha, if any.
        expected = D3DFMT_UNKNOWN;
        for (const MaskCase& other : kMaskCases) {
            if (other.bitCount == c.bitCount && other.red == c.red && other.green == c.green && other.blue == c.blue &&
                other.alpha == 0)
                expected = other.format;
        }
    }
    if (expected == D3DFMT_UNKNOWN) {
        EXPECT_EQ(hr, E_FAIL);
        return;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(buffer.format, expected);
    EXPECT_EQ(buffer.width, 2u);
    // Top-down rows of whole bytes: the buffer points at the first byte after the masks.
    EXPECT_EQ(buffer.pixels, file.data() + file.size() - rowBytes);
    EXPECT_EQ(buffer.pixels[0], 0xA0);
}

INSTANTIATE_TEST_SUITE_P(Masks, BitFields,
                         testing::Combine(testing::ValuesIn(kMaskCases), testing::Values(40u, 56u, 108u, 124u)));

TEST(DibReader, MaskCombinationsOutsideTheTableAreRefused)
{
    struct Case {
        WORD bitCount;
        std::array<DWORD, 4> masks;
    };
    const Case cases[] = {
        {16, {0x30, 0x0E, 0x01, 0}},  // 2-3-1 bits
        {32, {0xFF000000, 0xFF0000, 0xFF00, 0}},  // x-b-g-r order
        {32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},  // r-g-b-a order
        {24, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},  // alpha without room for it
        {16, {0xFF0000, 0xFF00, 0xFF, 0}},  // 32-bit masks on 16 bits
        {8, {0xE0, 0x1C, 0x03, 0}},  // no 8-bit layout
    };
    for (const Case& c : cases) {
        DibFields f;
        f.headerSize = 108;
        f.bitCount = c.bitCount;
        f.compression = 3;
        f.headerMasks = c.masks;
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, MakeDib(f, std::vector<BYTE>(8, 0)), false), E_FAIL) << c.bitCount << " " << c.masks[0];
    }
}

TEST(DibReader, BitFieldsWithFortyByteHeaderReadTheMasksAfterIt)
{
    DibFields f;
    f.bitCount = 16;
    f.compression = 3;
    std::vector<BYTE> body = Masks({0xF800, 0x07E0, 0x001F});
    body.insert(body.end(), {0x34, 0x12, 0, 0});
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, MakeDib(f, body)), S_OK);
    EXPECT_EQ(buffer.format, D3DFMT_R5G6B5);
    EXPECT_EQ(buffer.pixels[0], 0x34);
    EXPECT_EQ(buffer.pixels[1], 0x12);

    // The masks must be inside the block.
    ImageBuffer cut;
    EXPECT_EQ(Read(cut, MakeDib(f, Masks({0xF800, 0x07E0})), false), E_FAIL);
}

// --- Run-length streams ----------------------------------------------------------------------------

std::vector<BYTE> RunLengthDib(WORD bitCount, LONG width, LONG height, const std::vector<BYTE>& stream)
{
    DibFields f;
    f.width = width;
    f.height = height;
    f.bitCount = bitCount;
    f.compression = bitCount == 8 ? 1 : 2;
    std::vector<BYTE> body = ColorTable(1u << bitCount);
    body.insert(body.end(), stream.begin(), stream.end());
    return MakeDib(f, body);
}

TEST(DibRunLength, EightBitCommandsWalkUpwardsFromTheBottomRow)
{
    const std::vector<BYTE> stream = {
        0,    3,    1, 2, 3, 0,  // absolute run of 3, padded to 4 bytes
        2,    9,  // run
        0,    0,  // end of row
        0,    4,    4, 5, 6, 7,  // absolute run of 4, no padding
        0,    2,    1, 1,  // delta: one right, one up
        1,    8,  // run after the delta
        0,    0,  // end of row: column 0 of the row above
        6,    10,  // a run filling the top row
        0,    1,  // end of bitmap
        0xFF, 0xFF,  // after the end: ignored
    };
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, RunLengthDib(8, 6, 4, stream)), S_OK);
    EXPECT_EQ(buffer.format, D3DFMT_P8);
    EXPECT_EQ(buffer.rowPitch, 8u);
    EXPECT_TRUE(buffer.ownsPixels);
    const std::vector<BYTE> expected = {
        10, 10, 10, 10, 10, 10,  // row 0
        0,  0,  0,  0,  0,  8,  // row 1: skipped pixels stay 0
        4,  5,  6,  7,  0,  0,  // row 2
        1,  2,  3,  9,  9,  0,  // row 3, the first in the stream
    };
    EXPECT_EQ(BufferRows(buffer, 1), expected);
}

// An absolute run of n 4-bit pixels takes ceil(n / 2) bytes padded to an even count: a run after it
// lands where it should only if exactly those bytes were consumed.
TEST(DibRunLength, FourBitAbsoluteRunsConsumeTheirPaddedBytes)
{
    const std::vector<BYTE> stream = {
        0, 5,    0x12, 0x34, 0x50, 0,  // 5 pixels: 2 + 4 bytes
        3, 0xAB, 0,    0,  // a run alternates the nibbles, high first
        0, 6,    0x12, 0x34, 0x56, 0,  // 6 pixels: 2 + 4 bytes
        2, 0xCD, 0,    0,  //
        0, 7,    0x12, 0x34, 0x56, 0x70,  // 7 pixels: 2 + 4 bytes
        1, 0xEF, 0,    0,  //
        0, 9,    0x12, 0x34, 0x56, 0x78, 0x90, 0,  // 9 pixels: 2 + 6 bytes
        1, 0xF0, 0,    1,
    };
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, RunLengthDib(4, 10, 4, stream)), S_OK);
    const std::vector<BYTE> expected = {
        1, 2, 3, 4, 5, 6,   7,   8,   9, 0xF,  // row 0, last in the stream
        1, 2, 3, 4, 5, 6,   7,   0xE, 0, 0,  //
        1, 2, 3, 4, 5, 6,   0xC, 0xD, 0, 0,  //
        1, 2, 3, 4, 5, 0xA, 0xB, 0xA, 0, 0,  // row 3, first in the stream
    };
    EXPECT_EQ(BufferRows(buffer, 1), expected);
}

TEST(DibRunLength, EndOfRowAfterADeltaGoesAboveTheDeltasTargetRow)
{
    const std::vector<BYTE> stream = {0, 2, 1, 2, 1, 5, 0, 0, 1, 6, 0, 1};
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, RunLengthDib(8, 3, 4, stream)), S_OK);
    const std::vector<BYTE> expected = {6, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(BufferRows(buffer, 1), expected);
}

TEST(DibRunLength, LeavingTheTopEndsTheImage)
{
    // Whatever follows would be refused if it were decoded: a run longer than the row.
    const std::vector<std::vector<BYTE>> streams = {
        {1, 7, 0, 0, 1, 7, 0, 0, 0xFF, 0xFF},  // end of row on the top row
        {1, 7, 0, 2, 0, 5, 0xFF, 0xFF},  // delta above the top
    };
    for (const auto& stream : streams) {
        ImageBuffer buffer;
        ASSERT_EQ(Read(buffer, RunLengthDib(8, 2, 2, stream)), S_OK);
        EXPECT_EQ(buffer.pixels[buffer.rowPitch], 7);
    }
}

TEST(DibRunLength, AnEarlyEndOfBitmapLeavesTheRestZero)
{
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, RunLengthDib(4, 7, 5, {0, 1})), S_OK);
    EXPECT_EQ(BufferRows(buffer, 1), std::vector<BYTE>(35, 0));
}

// Nothing is written outside the buffer or read outside the block, whatever the stream says: a run, an
// absolute run or a delta reaching past the end of its row, or a stream that ends before its end of
// bitmap, makes the bitmap unreadable.
TEST(DibRunLength, DamagedStreamsAreRefused)
{
    struct Case {
        const char* what;
        WORD bitCount;
        std::vector<BYTE> stream;
    };
    const Case cases[] = {
        {"run past the row", 8, {5, 1, 0, 1}},
        {"second run past the row", 8, {4, 1, 1, 1, 0, 1}},
        {"4-bit run past the row", 4, {5, 0x11, 0, 1}},
        {"absolute run past the row", 8, {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}},
        {"4-bit absolute run past the row", 4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}},
        {"delta past the row", 8, {0, 2, 5, 0, 0, 1}},
        {"no end of bitmap", 8, {2, 1}},
        {"no end of bitmap after end of row", 8, {0, 0}},
        {"odd byte at the end", 8, {2, 1, 0}},
        {"delta cut short", 8, {0, 2, 1}},
        {"absolute run cut short", 8, {0, 4, 1, 2}},
        {"4-bit absolute run cut short", 4, {0, 7, 0x12, 0x34}},
    };
    for (const Case& c : cases) {
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, RunLengthDib(c.bitCount, 4, 2, c.stream)), E_FAIL) << c.what;
        ImageBuffer described;
        EXPECT_EQ(Read(described, RunLengthDib(c.bitCount, 4, 2, c.stream), false), S_OK) << c.what;
    }
}

TEST(DibRunLength, RunsMayEndExactlyAtTheRowsEnd)
{
    const std::vector<BYTE> stream = {0, 2, 4, 0, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1};
    ImageBuffer buffer;
    ASSERT_EQ(Read(buffer, RunLengthDib(8, 4, 2, stream)), S_OK);
    EXPECT_EQ(BufferRows(buffer, 1), (std::vector<BYTE>{1, 2, 3, 4, 0, 0, 0, 0}));
}

TEST(DibRunLength, IndexBitCountsOfEitherStreamGiveP8AndTrueColourIsRefused)
{
    struct Case {
        DWORD compression;
        WORD bitCount;
        HRESULT expected;
    };
    const Case cases[] = {
        {1, 8, S_OK},    {1, 4, S_OK},    {1, 1, S_OK},    {2, 4, S_OK},   {2, 8, S_OK},
        {1, 16, E_FAIL}, {1, 24, E_FAIL}, {2, 32, E_FAIL}, {1, 2, E_FAIL},
    };
    for (const Case& c : cases) {
        DibFields f;
        f.bitCount = c.bitCount;
        f.compression = c.compression;
        f.colorsUsed = 2;
        std::vector<BYTE> body = ColorTable(2);
        body.insert(body.end(), {1, 1, 0, 1});
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, MakeDib(f, body)), c.expected) << c.compression << " " << c.bitCount;
        if (c.expected == S_OK) {
            EXPECT_EQ(buffer.format, D3DFMT_P8);
        }
    }
}

// --- Refusals of the header -----------------------------------------------------------------------

TEST(DibReader, BadHeadersAreRefusedBeforeAnyPixel)
{
    struct Case {
        const char* what;
        DibFields fields;
        std::size_t bodyBytes;
        HRESULT expected;
    };
    auto with = [](auto change) {
        DibFields f;
        f.width = 2;
        f.height = 2;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"header size below 40", with([](DibFields& f) { f.headerSize = 39; }), 16, E_FAIL},
        {"two planes", with([](DibFields& f) { f.planes = 2; }), 16, E_FAIL},
        {"colour table past the block", with([](DibFields& f) { f.bitCount = 8; }), 1023, E_FAIL},
        {"colours used past the block", with([](DibFields& f) { f.colorsUsed = 0x40000000; }), 16, E_FAIL},
        {"top-down 8-bit run-length", with([](DibFields& f) { f.height = -2, f.bitCount = 8, f.compression = 1; }),
         1024, E_FAIL},
        {"top-down 4-bit run-length", with([](DibFields& f) { f.height = -2, f.bitCount = 4, f.compression = 2; }), 64,
         E_FAIL},
        {"compression 4", with([](DibFields& f) { f.compression = 4; }), 16, E_NOTIMPL},
        {"compression 5", with([](DibFields& f) { f.compression = 5; }), 16, E_NOTIMPL},
        {"bit count 2", with([](DibFields& f) { f.bitCount = 2; }), 64, E_FAIL},
        {"bit count 0", with([](DibFields& f) { f.bitCount = 0; }), 64, E_FAIL},
        {"bit count 30000", with([](DibFields& f) { f.bitCount = 30000; }), 64, E_FAIL},
        {"width 0", with([](DibFields& f) { f.width = 0; }), 16, E_FAIL},
        {"negative width", with([](DibFields& f) { f.width = -2; }), 16, E_FAIL},
        {"height 0", with([](DibFields& f) { f.height = 0; }), 16, E_FAIL},
        {"row beyond a 32-bit pitch", with([](DibFields& f) { f.width = 0x7FFFFFFF, f.bitCount = 32; }), 16, E_FAIL},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> file = MakeDib(c.fields, std::vector<BYTE>(c.bodyBytes, 0));
        for (bool load : {false, true}) {
            ImageBuffer buffer;
            EXPECT_EQ(Read(buffer, file, load), c.expected) << c.what;
        }
    }
    ImageBuffer shortBlock;
    const std::vector<BYTE> file = MakeDib(DibFields{}, {});
    EXPECT_EQ(ReadDib(shortBlock, file.data(), 39), E_FAIL);
}

TEST(DibReader, PixelDataPastTheEndOfTheBlockIsRefused)
{
    for (LONG height : {3, -3}) {
        for (WORD bitCount : {1, 8, 24}) {
            DibFields f;
            f.width = 5;
            f.height = height;
            f.bitCount = bitCount;
            const unsigned table = bitCount <= 8 ? 4u << bitCount : 0;
            const std::size_t stride = (5 * bitCount + 31) / 32 * 4, lastRow = (5 * bitCount + 7) / 8;
            ImageBuffer buffer;
            EXPECT_EQ(Read(buffer, MakeDib(f, std::vector<BYTE>(table + stride * 2 + lastRow - 1, 0))), E_FAIL)
                << height << " " << bitCount;
        }
    }
}

// A header may claim any size: what the block cannot hold, or a decoded image beyond any sensible
// allocation, is refused before anything is allocated (the next allocation would fail and say so).
TEST(DibReader, HugeClaimsAreDescribedButRefusedWithoutAllocating)
{
    struct Case {
        const char* what;
        LONG width, height;
        WORD bitCount;
        DWORD compression;
        std::vector<BYTE> body;
    };
    const Case cases[] = {
        {"3,000,000 x 2,000,000 x 24 bits", 3000000, 2000000, 24, 0, std::vector<BYTE>(64, 0)},
        {"top-down 3,000,000 x 2,000,000 x 32 bits", 3000000, -2000000, 32, 0, std::vector<BYTE>(64, 0)},
        {"2^31 - 1 rows", 6, 0x7FFFFFFF, 8, 0, std::vector<BYTE>(1024 + 64, 0)},
        {"16384 x 16385 run-length", 16384, 16385, 4, 2,
         [] {
             std::vector<BYTE> body(64, 0);
             body.resize(body.size() + (std::size_t(16384) * 16385 / 1024), 0);  // stream enough for its size
             body.insert(body.end(), {0, 1});
             return body;
         }()},
        {"4096 x 4097 run-length from 2 bytes", 4096, 4097, 4, 2,
         [] {
             std::vector<BYTE> body(64, 0);
             body.insert(body.end(), {0, 1});
             return body;
         }()},
        {"65535 x 65535 run-length", 65535, 65535, 8, 1,
         [] {
             std::vector<BYTE> body(1024, 0);
             body.insert(body.end(), {0, 1});
             return body;
         }()},
    };
    for (const Case& c : cases) {
        DibFields f;
        f.width = c.width;
        f.height = c.height;
        f.bitCount = c.bitCount;
        f.compression = c.compression;
        const std::vector<BYTE> file = MakeDib(f, c.body);
        ImageBuffer described;
        ASSERT_EQ(Read(described, file, false), S_OK) << c.what;
        EXPECT_EQ(described.width, UINT(c.width));
        EXPECT_EQ(described.height, UINT(c.height < 0 ? -c.height : c.height));

        ImageBuffer loaded;
        loaded.loadPixels = true;
        // Only the palette may be allocated; the pixels must be refused before their allocation.
        SetAllocationFailureCountdown(c.bitCount <= 8 ? 1 : 0);
        const HRESULT hr = ReadDib(loaded, file.data(), UINT(file.size()));
        SetAllocationFailureCountdown(-1);
        EXPECT_EQ(hr, E_FAIL) << c.what;
        EXPECT_FALSE(loaded.ownsPixels) << c.what;
    }
}

// Up to 4096 x 4096 indices a run-length image may be all but empty; beyond, it needs a byte of stream
// for every 1024 pixels.
TEST(DibRunLength, LargeImagesNeedAStreamInProportion)
{
    struct Case {
        LONG width, height;
        std::size_t deltas;  // four bytes each, moving nowhere, before the end of bitmap
        HRESULT expected;
    };
    const Case cases[] = {
        {4096, 4096, 0, S_OK},
        {4096, 4097, 0, E_FAIL},
        {8192, 8192, 16383, E_FAIL},  // 65534 bytes of stream for 65536 x 1024 pixels
        {8192, 8192, 16384, S_OK},  // 65538 bytes
    };
    for (const Case& c : cases) {
        std::vector<BYTE> stream;
        for (std::size_t i = 0; i < c.deltas; ++i)
            stream.insert(stream.end(), {0, 2, 0, 0});
        stream.insert(stream.end(), {0, 1});
        ImageBuffer buffer;
        EXPECT_EQ(Read(buffer, RunLengthDib(8, c.width, c.height, stream)), c.expected) << c.width << "x" << c.height;
    }
}

TEST(DibReader, AllocationFailuresAreReported)
{
    DibFields f;
    f.width = 3;
    f.height = 2;
    f.bitCount = 8;
    f.colorsUsed = 1;
    std::vector<BYTE> body = ColorTable(1);
    body.resize(body.size() + 8, 0);
    const std::vector<BYTE> file = MakeDib(f, body);
    for (long successes : {0, 1}) {  // the palette, then the pixels
        ImageBuffer buffer;
        SetAllocationFailureCountdown(successes);
        EXPECT_EQ(Read(buffer, file), E_OUTOFMEMORY) << successes;
        SetAllocationFailureCountdown(-1);
    }
}

}  // namespace
}  // namespace zolk
