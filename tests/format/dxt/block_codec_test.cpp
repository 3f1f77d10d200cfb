/*
 * Tests the codec that reads and writes DXT-compressed images a row at a time, measuring it
 * against a reference made straight from the per-block encode and decode functions. Surface holds
 * a zero-filled compressed image and builds BlitEndpoints over it. Each test creates a codec for a
 * region, drives DecodeRow or EncodeRow, and compares the resulting texels or bytes with Surface's
 * whole-image decode or encode. The encoding tests check that four rows are gathered before a
 * block row is written, that texels outside the region survive, that padding repeats edge texels,
 * and that buffers are freed. The CopyBlocks tests check that aligned regions move as raw blocks
 * and that other regions are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/format/dxt/dxt_test_util.h"
#include "zolk/core/memory.h"
#include "zolk/format/dxt/block_codec.h"
#include "zolk/format/dxt/dxt_block.h"
#include "zolk/format/dxt/dxt_math.h"

namespace zolk {
namespace {

using dxt::test::ColorEq;
using dxt::test::SameBits;

// A block-compressed image in memory, with a reference decode and encode built straight from the
// block functions, block by block.
struct Surface {
    // Sizes round up to whole blocks. For a 6x5 DXT5 image, blocksWide = (6+3)/4 = 2 and
    // blocksHigh = 2, so rowPitch = 2*16 = 32 and slicePitch = 64. The dereferenced
    // FindBlockFormat result requires one of the five block formats, since the lookup returns null
    // for any other format.
    Surface(D3DFORMAT f, UINT w, UINT h, UINT d = 1)
        : format(f), block(*dxt::FindBlockFormat(f)), width(w), height(h), depth(d), blocksWide((w + 3) / 4),
          blocksHigh((h + 3) / 4), rowPitch(static_cast<INT>(blocksWide * block.blockBytes)),
          slicePitch(rowPitch * static_cast<INT>(blocksHigh)), bytes(static_cast<size_t>(slicePitch) * d)
    {
    }

    // The extent always spans the whole image, and only the region changes, so a codec is tested
    // on a sub-rectangle of a real surface.
    BlitEndpoint Endpoint(TexelBox region)
    {
        BlitEndpoint e;
        e.pixels = bytes.data();
        e.format = format;
        e.rowPitch = rowPitch;
        // Single-slice surfaces pass a slice pitch of 0, and only volumes give the real one.
        e.slicePitch = depth > 1 ? slicePitch : 0;
        e.extent = {0, 0, width, height, 0, depth};
        e.region = region;
        return e;
    }
    BlitEndpoint Whole() { return Endpoint({0, 0, width, height, 0, depth}); }

    // Byte address of block (bx, by) in slice z. For a 12x8 DXT5 surface, rowPitch is 48, so block
    // (2,1) starts at 48 + 2*16 = 80.
    std::uint8_t* BlockAt(UINT bx, UINT by, UINT z = 0)
    {
        return bytes.data() + static_cast<size_t>(slicePitch) * z + static_cast<size_t>(rowPitch) * by +
            bx * block.blockBytes;
    }

    // Texels of the padded image (whole blocks), row-major with stride blocksWide * 4.
    std::vector<ZolkColor> DecodeAll(UINT z = 0)
    {
        const UINT stride = blocksWide * 4;
        std::vector<ZolkColor> texels(static_cast<size_t>(stride) * blocksHigh * 4);
        for (UINT by = 0; by < blocksHigh; ++by)
            for (UINT bx = 0; bx < blocksWide; ++bx) {
                ZolkColor b[16];
                block.decode(BlockAt(bx, by, z), b);
                // Texel i of a block lands at row by*4 + i/4, column bx*4 + i%4. Texel 6 of block
                // (1,0) goes to row 1, column 6.
                for (int i = 0; i < 16; ++i)
                    texels[(by * 4 + i / 4) * stride + bx * 4 + i % 4] = b[i];
            }
        return texels;
    }

    // Encodes padded texels (stride blocksWide * 4) into the blocks of slice z.
    void EncodeAll(const std::vector<ZolkColor>& texels, UINT z = 0)
    {
        const UINT stride = blocksWide * 4;
        for (UINT by = 0; by < blocksHigh; ++by)
            for (UINT bx = 0; bx < blocksWide; ++bx) {
                ZolkColor b[16];
                // Uses the same indexing as DecodeAll, so a decoded image can be edited and
                // encoded back in place.
                for (int i = 0; i < 16; ++i)
                    b[i] = texels[(by * 4 + i / 4) * stride + bx * 4 + i % 4];
                block.encode(b, BlockAt(bx, by, z));
            }
    }

    // Fills every block from a test picture of the padded size.
    void FillWithPicture(unsigned seed, UINT z = 0)
    {
        // The picture has the padded size, so padding texels get picture data too, not leftover
        // zeros.
        EncodeAll(dxt::test::TestPicture(blocksWide * 4, blocksHigh * 4, seed), z);
    }

    D3DFORMAT format;
    // A reference into the table that FindBlockFormat returns, so a Surface can be
    // copy-constructed but not assigned.
    const dxt::BlockFormat& block;
    UINT width, height, depth, blocksWide, blocksHigh;
    INT rowPitch, slicePitch;
    // Holds slicePitch * depth bytes, zero-initialised by the vector.
    std::vector<std::uint8_t> bytes;
};

// Compares two images block by block, naming the first block that differs.
::testing::AssertionResult SameBlocks(const Surface& actual, const Surface& expected)
{
    // Steps through the bytes of both images with actual's block size, so the two images must
    // share format and dimensions. The reported index counts blocks row-major across all slices.
    const size_t n = actual.block.blockBytes;
    for (size_t offset = 0; offset < actual.bytes.size(); offset += n)
        if (std::memcmp(&actual.bytes[offset], &expected.bytes[offset], n) != 0)
            return ::testing::AssertionFailure() << "block " << offset / n << " differs";
    return ::testing::AssertionSuccess();
}

std::unique_ptr<PixelCodec> MakeCodec(const BlitEndpoint& endpoint)
{
    // Takes ownership of the raw pointer. A null result becomes an empty pointer, which the tests
    // check with ASSERT_TRUE.
    return std::unique_ptr<PixelCodec>(CreateBlockCodec(endpoint));
}

// Writes `picture` (region-sized, row-major) through the codec, row by row.
void EncodeRegion(PixelCodec& codec, const std::vector<ZolkColor>& picture)
{
    // The picture is indexed by slice and then row. With width 8 and height 4, slice 1 row 2
    // starts at (1*4+2)*8 = 48. An ASSERT here returns only from this helper, so the calling test
    // keeps running after a failure.
    for (UINT z = 0; z < codec.depth; ++z)
        for (UINT y = 0; y < codec.height; ++y)
            ASSERT_EQ(codec.EncodeRow(y, z, picture.data() + (static_cast<size_t>(z) * codec.height + y) * codec.width),
                      S_OK);
}

const D3DFORMAT kAllFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};

TEST(BlockCodec, DecodeRowServesEveryTexelOfTheRegion)
{
    // The regions are the whole image, one that cuts into blocks on every side, and a single texel
    // at (5,6).
    const TexelBox regions[] = {{0, 0, 12, 8, 0, 1}, {3, 1, 10, 7, 0, 1}, {5, 6, 6, 7, 0, 1}};
    for (const D3DFORMAT format : kAllFormats) {
        Surface s(format, 12, 8);
        s.FillWithPicture(7);
        const std::vector<ZolkColor> expected = s.DecodeAll();
        for (const TexelBox& r : regions) {
            auto codec = MakeCodec(s.Endpoint(r));
            // With no padding in a 12x8 image the padded stride equals 12, which the expected
            // index below relies on.
            ASSERT_TRUE(codec);
            // A block codec must report that it is not byte-addressable and works in the unsigned
            // range.
            EXPECT_FALSE(codec->byteAddressable);
            EXPECT_EQ(codec->range, RangeUnsigned);
            std::vector<ZolkColor> row(codec->width);
            // Rows out of order, to exercise refilling the cache.
            for (UINT y : {1u, 0u, 5u, 2u, 3u, 4u}) {
                // Rows past the region's height are skipped, so the one-texel region reads only
                // row 0.
                if (y >= codec->height)
                    continue;
                ASSERT_EQ(codec->DecodeRow(y, 0, row.data()), S_OK);
                for (UINT x = 0; x < codec->width; ++x)
                    ASSERT_TRUE(ColorEq(row[x], expected[(r.top + y) * 12 + r.left + x])) << x << "," << y;
            }
        }
    }
}

TEST(BlockCodec, EncodingAWholeAlignedImageMatchesTheBlockEncoder)
{
    for (const D3DFORMAT format : kAllFormats) {
        // 12x8 is a whole number of blocks, so the codec's output has no padding to invent and
        // must equal the reference bit for bit.
        Surface viaCodec(format, 12, 8), reference(format, 12, 8);
        const std::vector<ZolkColor> picture = dxt::test::TestPicture(12, 8, 11);
        reference.EncodeAll(picture);
        auto codec = MakeCodec(viaCodec.Whole());
        ASSERT_TRUE(codec);
        auto* blockCodec = static_cast<BlockCodec*>(codec.get());
        for (UINT y = 0; y < 8; ++y) {
            ASSERT_EQ(codec->EncodeRow(y, 0, picture.data() + y * 12), S_OK);
            // The buffer of a finished block row is handed on, never a second one allocated.
            EXPECT_EQ(blockCodec->LiveBuffers(), y == 7 ? 0u : 1u) << y;
        }
        EXPECT_EQ(viaCodec.bytes, reference.bytes);
    }
}

TEST(BlockCodec, EncoderIgnoresTheDitherFlag)
{
    // Two separate surfaces receive the same picture, one through a destination endpoint with
    // dither set.
    Surface plain(D3DFMT_DXT5, 8, 8), dithered(D3DFMT_DXT5, 8, 8);
    const std::vector<ZolkColor> picture = dxt::test::TestPicture(8, 8, 5);
    BlitEndpoint e = dithered.Whole();
    e.dither = 1;
    auto a = MakeCodec(plain.Whole());
    auto b = MakeCodec(e);
    EncodeRegion(*a, picture);
    EncodeRegion(*b, picture);
    // The encoder must ignore the dither flag, so the two outputs must match byte for byte.
    EXPECT_EQ(plain.bytes, dithered.bytes);
}

// name becomes the test's suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct PartialRegionCase {
    const char* name;
    TexelBox region;
};

class BlockCodecPartialRegion : public ::testing::TestWithParam<PartialRegionCase> { };

// Writing a region that does not cover whole blocks keeps the destination's other texels: each
// touched block must equal the encoding of its old texels with the region's new texels placed in.
TEST_P(BlockCodecPartialRegion, KeepsTexelsOutsideTheRegionAndWritesEveryTouchedBlock)
{
    const TexelBox r = GetParam().region;
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        Surface s(format, 12, 12);
        s.FillWithPicture(21);
        const std::vector<std::uint8_t> original = s.bytes;
        // Builds the expected image: decode the old blocks, paste the new picture over the region,
        // and re-encode every block. A 12x12 image has no padding, so stride 12 serves both
        // layouts.
        std::vector<ZolkColor> composite = s.DecodeAll();
        const UINT w = r.right - r.left, h = r.bottom - r.top;
        const std::vector<ZolkColor> picture = dxt::test::TestPicture(w, h, 22);
        for (UINT y = 0; y < h; ++y)
            for (UINT x = 0; x < w; ++x)
                composite[(r.top + y) * 12 + r.left + x] = picture[y * w + x];
        Surface expected(format, 12, 12);
        expected.EncodeAll(composite);

        auto codec = MakeCodec(s.Endpoint(r));
        ASSERT_TRUE(codec);
        EncodeRegion(*codec, picture);
        // Buffers must be gone before the codec is destroyed, even when the region ends mid-block
        // as in Bottom (last row 6). So the final, partial block row is written when the region's
        // last row arrives.
        EXPECT_EQ(static_cast<BlockCodec*>(codec.get())->LiveBuffers(), 0u);
        codec.reset();

        for (UINT by = 0; by < 3; ++by)
            for (UINT bx = 0; bx < 3; ++bx) {
                // Block bx covers columns bx*4 to bx*4+3 and overlaps the region when bx*4 < right
                // and bx*4+4 > left. Rows work the same way. For InsideOneBlock {5,5,7,7}, only
                // block (1,1) is touched.
                const bool touched = bx * 4 < r.right && bx * 4 + 4 > r.left && by * 4 < r.bottom && by * 4 + 4 > r.top;
                // Untouched blocks must keep their original bytes rather than a re-encoding of
                // their own decoded texels, which can differ. The original copy is addressed by
                // the block's offset in s.bytes.
                const std::uint8_t* want =
                    touched ? expected.BlockAt(bx, by) : original.data() + (s.BlockAt(bx, by) - s.bytes.data());
                EXPECT_EQ(std::memcmp(s.BlockAt(bx, by), want, s.block.blockBytes), 0) << "block " << bx << "," << by;
            }
    }
}

// The cases cover each edge cutting a block, all four at once, a region inside one block, one
// narrow column strip, a single row, and a block-aligned region where touched blocks are replaced
// outright.
INSTANTIATE_TEST_SUITE_P(EveryEdge, BlockCodecPartialRegion,
                         ::testing::Values(PartialRegionCase{"Left", {2, 0, 12, 12, 0, 1}},
                                           PartialRegionCase{"Right", {0, 0, 6, 12, 0, 1}},
                                           PartialRegionCase{"Top", {0, 1, 12, 12, 0, 1}},
                                           PartialRegionCase{"Bottom", {0, 0, 12, 7, 0, 1}},
                                           PartialRegionCase{"AllFour", {1, 2, 11, 10, 0, 1}},
                                           PartialRegionCase{"InsideOneBlock", {5, 5, 7, 7, 0, 1}},
                                           PartialRegionCase{"NarrowAtTheLeft", {0, 0, 2, 12, 0, 1}},
                                           PartialRegionCase{"OneRow", {0, 9, 12, 10, 0, 1}},
                                           PartialRegionCase{"Aligned", {4, 4, 8, 8, 0, 1}}),
                         [](const ::testing::TestParamInfo<PartialRegionCase>& info) { return info.param.name; });

TEST(BlockCodec, ImageHeightNotAMultipleOfFourIsWrittenCompletely)
{
    // Rows 6 and 7 lie outside the image; the last block row must still be written, with the
    // padding rows repeating row 5 rather than whatever the memory held.
    Surface s(D3DFMT_DXT5, 8, 6);
    // The old contents are filled in first, so the test can show that padding rows come from row 5
    // and not from the old blocks.
    s.FillWithPicture(31);
    std::vector<ZolkColor> composite = s.DecodeAll();
    const std::vector<ZolkColor> picture = dxt::test::TestPicture(8, 6, 32);
    // Width 8 equals the padded stride, so the 48 picture texels fill rows 0 to 5 directly.
    std::copy(picture.begin(), picture.end(), composite.begin());
    // picture.begin() + 5*8 to the end is exactly row 5 (8 texels), copied into padding rows 6 and
    // then 7.
    std::copy(picture.begin() + 5 * 8, picture.end(), composite.begin() + 6 * 8);
    std::copy(picture.begin() + 5 * 8, picture.end(), composite.begin() + 7 * 8);
    Surface expected(D3DFMT_DXT5, 8, 6);
    expected.EncodeAll(composite);

    auto codec = MakeCodec(s.Whole());
    EncodeRegion(*codec, picture);
    codec.reset();
    EXPECT_TRUE(SameBlocks(s, expected));
}

TEST(BlockCodec, PaddingColumnsRepeatTheImagesLastColumn)
{
    // A 6-texel wide image: columns 6 and 7 of the second block are padding.
    Surface s(D3DFMT_DXT1, 6, 4);
    s.FillWithPicture(35);
    std::vector<ZolkColor> picture = dxt::test::TestPicture(6, 4, 36);
    // Alpha 1 keeps DXT1 in its four-colour form, so the comparison does not depend on how
    // transparency is handled.
    for (ZolkColor& t : picture)
        t.a = 1.0f;
    auto codec = MakeCodec(s.Whole());
    EncodeRegion(*codec, picture);
    codec.reset();

    std::vector<ZolkColor> padded(8 * 4);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 8; ++x)
            padded[y * 8 + x] = picture[y * 6 + std::min(x, 5u)];
    Surface expected(D3DFMT_DXT1, 6, 4);
    expected.EncodeAll(padded);
    EXPECT_EQ(s.bytes, expected.bytes);
}

TEST(BlockCodec, TinyImagesAreReplicatedOverTheBlock)
{
    const struct {
        UINT width, height;
    } sizes[] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}, {2, 4}, {4, 1}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        Surface s(D3DFMT_DXT1, size.width, size.height);
        const std::vector<ZolkColor> picture = dxt::test::TestPicture(size.width, size.height, 41);
        auto codec = MakeCodec(s.Whole());
        EncodeRegion(*codec, picture);
        EXPECT_EQ(static_cast<BlockCodec*>(codec.get())->LiveBuffers(), 0u);
        codec.reset();

        // The masks give the tiling of the picture inside one 4x4 block. Width 1 reads column 0
        // throughout, and width 2 alternates columns 0,1,0,1. For 2x1, yMask is 0, so all four
        // rows repeat row 0.
        const UINT xMask = size.width == 1 ? 0 : size.width == 2 ? 1 : 3;
        const UINT yMask = size.height == 1 ? 0 : size.height == 2 ? 1 : 3;
        ZolkColor replicated[16];
        for (UINT j = 0; j < 4; ++j)
            for (UINT i = 0; i < 4; ++i)
                replicated[j * 4 + i] = picture[(j & yMask) * size.width + (i & xMask)];
        // A DXT1 block is 8 bytes, and the single block must match the encoding of the tiled
        // picture.
        std::uint8_t expected[8];
        dxt::EncodeDxt1Block(replicated, expected);
        EXPECT_EQ(std::memcmp(s.bytes.data(), expected, 8), 0);
    }
}

TEST(BlockCodec, OneTexelImageOfAStoredColourDecodesToItEverywhere)
{
    // Each channel lies exactly on a 5:6:5 step, so a single-colour block can reproduce it in all
    // 16 texels.
    const ZolkColor color{8 * dxt::kInv31, 40 * dxt::kInv63, 30 * dxt::kInv31, 1.0f};
    Surface s(D3DFMT_DXT1, 1, 1);
    auto codec = MakeCodec(s.Whole());
    ASSERT_EQ(codec->EncodeRow(0, 0, &color), S_OK);
    codec.reset();
    ZolkColor decoded[16];
    dxt::DecodeDxt1Block(s.bytes.data(), decoded);
    for (const ZolkColor& t : decoded)
        EXPECT_TRUE(ColorEq(t, color));
}

TEST(BlockCodec, OneTexelOfATwoByTwoImageKeepsTheOtherThree)
{
    Surface s(D3DFMT_DXT5, 2, 2);
    s.FillWithPicture(51);
    const std::vector<ZolkColor> before = s.DecodeAll();
    const ZolkColor written{0.9f, 0.1f, 0.2f, 0.7f};
    // The region is the one texel (1,1) of a 2x2 image, so the other three texels must come from
    // the decoded old block.
    auto codec = MakeCodec(s.Endpoint({1, 1, 2, 2, 0, 1}));
    ASSERT_EQ(codec->EncodeRow(0, 0, &written), S_OK);
    codec.reset();

    ZolkColor replicated[16];
    for (UINT j = 0; j < 4; ++j)
        for (UINT i = 0; i < 4; ++i)
            replicated[j * 4 + i] = (j & 1) && (i & 1) ? written : before[(j & 1) * 4 + (i & 1)];
    std::uint8_t expected[16];
    dxt::EncodeDxt5Block(replicated, expected);
    EXPECT_EQ(std::memcmp(s.bytes.data(), expected, 16), 0);
}

TEST(BlockCodec, SlicesAreAddressedBySlicePitch)
{
    Surface s(D3DFMT_DXT3, 8, 4, 3);
    const std::vector<ZolkColor> picture = dxt::test::TestPicture(8, 4 * 2, 61);
    // The region covers slices 1 and 2, so the codec's depth is 2 and its z counts from slice 1.
    // The 8x8 picture holds the two 8x4 slices in turn.
    auto codec = MakeCodec(s.Endpoint({0, 0, 8, 4, 1, 3}));
    EncodeRegion(*codec, picture);
    codec.reset();

    Surface expected(D3DFMT_DXT3, 8, 4, 3);
    expected.EncodeAll(std::vector<ZolkColor>(picture.begin(), picture.begin() + 32), 1);
    expected.EncodeAll(std::vector<ZolkColor>(picture.begin() + 32, picture.end()), 2);
    EXPECT_EQ(s.bytes, expected.bytes);
    // Slice 0 lies outside the region and must keep the zeros the Surface started with.
    EXPECT_TRUE(std::all_of(s.bytes.begin(), s.bytes.begin() + s.slicePitch, [](std::uint8_t b) { return b == 0; }));

    // A reader over all three slices addresses z from slice 0, so z = 2 reads the last slice.
    auto reader = MakeCodec(s.Endpoint({0, 0, 8, 4, 0, 3}));
    const std::vector<ZolkColor> slice2 = expected.DecodeAll(2);
    std::vector<ZolkColor> row(8);
    ASSERT_EQ(reader->DecodeRow(3, 2, row.data()), S_OK);
    for (UINT x = 0; x < 8; ++x)
        EXPECT_TRUE(ColorEq(row[x], slice2[3 * 8 + x]));
}

// A source that only declares a signed range, so that a block destination converts from it.
class SignedRangeSource final : public PixelCodec {
public:
    explicit SignedRangeSource(const BlitEndpoint& e) : PixelCodec(e, 32, RangeSignedRgb) { }
    HRESULT DecodeRow(UINT, UINT, ZolkColor*) override { return S_OK; }
    HRESULT EncodeRow(UINT, UINT, const ZolkColor*) override { return S_OK; }
};

TEST(BlockCodec, EncodeRowConvertsFromTheSourceRange)
{
    Surface converted(D3DFMT_DXT1, 4, 4), reference(D3DFMT_DXT1, 4, 4);
    BlitEndpoint sourceEndpoint;
    sourceEndpoint.format = D3DFMT_V8U8;
    sourceEndpoint.region = {0, 0, 4, 4, 0, 1};
    const SignedRangeSource source(sourceEndpoint);

    std::vector<ZolkColor> signedRows(16), unsignedRows(16);
    for (int i = 0; i < 16; ++i) {
        // r runs from -1 (i=0) to 1 (i=15). The unsigned form maps v to (v+1)/2, so i=0 gives r 0
        // and g (0.5+1)/2 = 0.75, and blue 0 becomes 0.5.
        signedRows[i] = {static_cast<float>(i) / 7.5f - 1.0f, 0.5f - static_cast<float>(i) / 16.0f, 0.0f, 1.0f};
        unsignedRows[i] = {(signedRows[i].r + 1.0f) * 0.5f, (signedRows[i].g + 1.0f) * 0.5f, 0.5f, 1.0f};
    }
    auto codec = MakeCodec(converted.Whole());
    ASSERT_EQ(codec->PrepareConversionFrom(source), S_OK);
    // Encoding after PrepareConversionFrom must give the same blocks as encoding the
    // already-converted values directly.
    EncodeRegion(*codec, signedRows);
    reference.EncodeAll(unsignedRows);
    EXPECT_EQ(converted.bytes, reference.bytes);
}

TEST(BlockCodec, ColorKeyMatchesAtTheFormatsPrecision)
{
    // colour0 white, colour1 a step below: code 2 (a third of the way) still rounds to white at
    // 5:6:5 precision and is keyed like the endpoint; codes 1 and 3 are not.
    Surface s(D3DFMT_DXT1, 4, 4);
    dxt::WriteLe16(s.bytes.data(), 0xFFFF);
    dxt::WriteLe16(s.bytes.data() + 2, 0xF7DE);
    dxt::WriteLe32(s.bytes.data() + 4, 0xE4E4E4E4);
    BlitEndpoint e = s.Whole();
    // The key is opaque white, and QuantizeColorKey must turn it into the format's white with
    // alpha 1.
    e.colorKey = 0xFFFFFFFF;
    auto codec = MakeCodec(e);
    codec->QuantizeColorKey();
    EXPECT_TRUE(ColorEq(codec->keyColor, {1.0f, 1.0f, 1.0f, 1.0f}));
    ZolkColor row[4];
    // Row 2 holds codes 0,1,2,3 in texels 0 to 3. Keyed texels decode to all zeros, including
    // alpha.
    ASSERT_EQ(codec->DecodeRow(2, 0, row), S_OK);
    EXPECT_TRUE(ColorEq(row[0], {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(SameBits(row[1], {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(ColorEq(row[2], {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(SameBits(row[3], {0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(BlockCodec, ColorKeyAlphaIsQuantisedToFourBitsForExplicitAlpha)
{
    Surface s(D3DFMT_DXT3, 4, 4);
    // Each byte 0x88 holds two nibbles of 8, so all 16 texels have alpha 8/15.
    std::memset(s.bytes.data(), 0x88, 8);  // alpha 8/15 everywhere
    dxt::WriteLe16(s.bytes.data() + 8, 0xFFFF);
    dxt::WriteLe16(s.bytes.data() + 10, 0x0000);
    dxt::WriteLe32(s.bytes.data() + 12, 0x44444444);  // codes 0, 1, 0, 1
    BlitEndpoint e = s.Whole();
    // 128/255 at 4 bits is 128*15/255 ≈ 7.5, which rounds to nibble 8 and matches the stored
    // alpha.
    e.colorKey = 0x80FFFFFF;  // alpha 128/255 is nibble 8
    auto codec = MakeCodec(e);
    codec->QuantizeColorKey();
    EXPECT_EQ(codec->keyColor.a, 8.0f * dxt::kInv15);
    ZolkColor row[4];
    ASSERT_EQ(codec->DecodeRow(0, 0, row), S_OK);
    // Texel 0 (code 0, white) matches colour and alpha and is keyed. Texel 1 (code 1, black) keeps
    // its colour and alpha.
    EXPECT_TRUE(ColorEq(row[0], {0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(ColorEq(row[1], {0.0f, 0.0f, 0.0f, 8.0f * dxt::kInv15}));
}

TEST(BlockCodec, MalformedEndpointsGetNoCodec)
{
    Surface s(D3DFMT_DXT1, 8, 8);
    const struct {
        TexelBox region;
        bool withExtent;
    } cases[] = {
        {{4, 0, 2, 8, 0, 1}, true},  // inverted columns
        {{0, 8, 8, 4, 0, 1}, true},  // inverted rows
        {{0, 0, 8, 8, 1, 0}, true},  // inverted slices
        {{0, 0, 8, 9, 0, 1}, true},  // below the image
        {{0, 0, 12, 8, 0, 1}, true},  // right of the image
        {{0, 0, 0xFFFFFFFE, 8, 0, 1}, false},  // cannot round up to a whole block
    };
    for (const auto& c : cases) {
        BlitEndpoint e = s.Endpoint(c.region);
        // Only this case clears the extent, and it must still be refused.
        if (!c.withExtent)
            e.extent = {};
        EXPECT_EQ(CreateBlockCodec(e), nullptr) << c.region.left << "," << c.region.top << "," << c.region.right;
    }
    BlitEndpoint wrongFormat = s.Whole();
    // A non-block format is refused even with a valid region.
    wrongFormat.format = D3DFMT_A8R8G8B8;
    EXPECT_EQ(CreateBlockCodec(wrongFormat), nullptr);
}

TEST(BlockCodec, RowsOutsideTheRegionAreRefused)
{
    Surface s(D3DFMT_DXT1, 8, 8);
    const std::vector<std::uint8_t> before = s.bytes;
    // The region is 8x6 with one slice, so row 6 and slice 1 both lie outside it.
    auto codec = MakeCodec(s.Endpoint({0, 0, 8, 6, 0, 1}));
    std::vector<ZolkColor> row(8, ZolkColor{1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(codec->DecodeRow(6, 0, row.data()), E_INVALIDARG);
    EXPECT_EQ(codec->EncodeRow(6, 0, row.data()), E_INVALIDARG);
    EXPECT_EQ(codec->EncodeRow(0, 1, row.data()), E_INVALIDARG);
    codec.reset();
    // Refused calls must leave the image untouched.
    EXPECT_EQ(s.bytes, before);
}

TEST(BlockCodec, ExactSizeBuffersAreNeverOverrun)
{
    // Each image lives in a heap block of exactly its size, so that a sanitizer run catches any
    // access past either end.
    const struct {
        D3DFORMAT format;
        UINT width, height;
    } images[] = {{D3DFMT_DXT1, 1, 1}, {D3DFMT_DXT5, 6, 5}, {D3DFMT_DXT3, 13, 3}, {D3DFMT_DXT1, 5, 9}};
    for (const auto& image : images) {
        Surface layout(image.format, image.width, image.height);
        const size_t size = layout.bytes.size();
        // Zero-filled heap buffer of exactly the image's byte count, used instead of the Surface's
        // vector.
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]());
        BlitEndpoint e = layout.Whole();
        e.pixels = bytes.get();
        std::vector<ZolkColor> picture = dxt::test::TestPicture(image.width, image.height, 71);
        for (ZolkColor& t : picture)
            t.a = 1.0f;  // keeps DXT1 in its four-colour form
        auto writer = MakeCodec(e);
        EncodeRegion(*writer, picture);
        writer.reset();
        auto reader = MakeCodec(e);
        // One extra texel preset to -1 acts as a guard that DecodeRow must not overwrite.
        std::vector<ZolkColor> row(image.width + 1, ZolkColor{-1.0f, -1.0f, -1.0f, -1.0f});
        for (UINT y = 0; y < image.height; ++y) {
            ASSERT_EQ(reader->DecodeRow(y, 0, row.data()), S_OK);
            EXPECT_EQ(row[image.width].r, -1.0f);  // exactly `width` texels written
            for (UINT x = 0; x < image.width; ++x)
                EXPECT_NEAR(row[x].g, picture[y * image.width + x].g, 0.15f);
        }
    }
}

TEST(BlockCodec, AllocationFailuresAreReportedAndLeaveRowsAlone)
{
    Surface s(D3DFMT_DXT5, 8, 8);
    s.FillWithPicture(81);
    const std::vector<std::uint8_t> before = s.bytes;

    // A countdown of 0 fails the next allocation, here the codec itself.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(CreateBlockCodec(s.Whole()), nullptr);

    auto codec = MakeCodec(s.Whole());
    std::vector<ZolkColor> row(8, ZolkColor{0.25f, 0.25f, 0.25f, 0.25f});
    SetAllocationFailureCountdown(0);  // the decode cache
    EXPECT_EQ(codec->DecodeRow(0, 0, row.data()), E_OUTOFMEMORY);
    // A failed decode must leave the caller's row untouched, shown by texel 3 keeping its fill
    // value.
    EXPECT_TRUE(ColorEq(row[3], {0.25f, 0.25f, 0.25f, 0.25f}));
    SetAllocationFailureCountdown(0);  // the encode table
    EXPECT_EQ(codec->EncodeRow(0, 0, row.data()), E_OUTOFMEMORY);
    // With a countdown of 1 the first allocation (the encode table) succeeds and the next (the
    // block-row buffer) fails. -1 below turns failures off.
    SetAllocationFailureCountdown(1);  // the block-row buffer
    EXPECT_EQ(codec->EncodeRow(0, 0, row.data()), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
    // No buffer may stay allocated after a failed EncodeRow, and the image bytes must be
    // unchanged.
    EXPECT_EQ(static_cast<BlockCodec*>(codec.get())->LiveBuffers(), 0u);
    codec.reset();
    EXPECT_EQ(s.bytes, before);

    // After the failures the codec still works.
    auto again = MakeCodec(s.Whole());
    ASSERT_EQ(again->DecodeRow(0, 0, row.data()), S_OK);
}

TEST(BlockCodec, UnfinishedBlockRowsAreNotWritten)
{
    Surface s(D3DFMT_DXT1, 8, 8);
    s.FillWithPicture(91);
    const std::vector<std::uint8_t> before = s.bytes;
    auto codec = MakeCodec(s.Whole());
    std::vector<ZolkColor> row(8, ZolkColor{1.0f, 0.0f, 0.0f, 1.0f});
    // Only two of the four rows in block row 0 are written, and the region continues below, so the
    // block row is not complete.
    ASSERT_EQ(codec->EncodeRow(0, 0, row.data()), S_OK);
    ASSERT_EQ(codec->EncodeRow(1, 0, row.data()), S_OK);
    EXPECT_EQ(static_cast<BlockCodec*>(codec.get())->LiveBuffers(), 1u);
    // Destroying the codec drops the partial rows instead of encoding them.
    codec.reset();  // frees the half-assembled buffer
    EXPECT_EQ(s.bytes, before);
}

TEST(CopyBlocks, CopiesAlignedRegionsByteForByte)
{
    Surface source(D3DFMT_DXT3, 16, 12), destination(D3DFMT_DXT3, 16, 12);
    source.FillWithPicture(101);
    destination.FillWithPicture(102);
    const std::vector<std::uint8_t> destinationBefore = destination.bytes;
    // The source region is block columns 1 to 2, rows 0 to 1. The destination is block columns 2
    // to 3, rows 1 to 2.
    auto from = MakeCodec(source.Endpoint({4, 0, 12, 8, 0, 1}));
    auto to = MakeCodec(destination.Endpoint({8, 4, 16, 12, 0, 1}));
    ASSERT_TRUE(CanCopyBlocks(*from, *to));
    CopyBlocks(*from, *to);
    for (UINT by = 0; by < 3; ++by)
        for (UINT bx = 0; bx < 4; ++bx) {
            // Destination block (bx, by) must equal source block (bx-1, by-1), so (3,2) takes
            // source (2,1). Blocks outside keep their old bytes. DXT3 blocks are 16 bytes.
            const bool inside = bx >= 2 && by >= 1;
            const std::uint8_t* want = inside
                ? source.BlockAt(bx - 1, by - 1)
                : destinationBefore.data() + (destination.BlockAt(bx, by) - destination.bytes.data());
            EXPECT_EQ(std::memcmp(destination.BlockAt(bx, by), want, 16), 0) << bx << "," << by;
        }
}

TEST(CopyBlocks, DeclinesWhatItCannotCopyUnchanged)
{
    Surface dxt3(D3DFMT_DXT3, 16, 16), other(D3DFMT_DXT3, 16, 16), dxt5(D3DFMT_DXT5, 16, 16);
    const auto copy = [](Surface& a, TexelBox ra, Surface& b, TexelBox rb) {
        auto from = MakeCodec(a.Endpoint(ra));
        auto to = MakeCodec(b.Endpoint(rb));
        return CanCopyBlocks(*from, *to);
    };
    const TexelBox whole{0, 0, 16, 16, 0, 1};
    // Each refused case breaks one condition: alignment at the start, alignment at the end,
    // format, or size. Identical whole images are accepted.
    EXPECT_FALSE(copy(dxt3, {2, 0, 10, 8, 0, 1}, other, {2, 0, 10, 8, 0, 1}));  // starts at column 2
    EXPECT_FALSE(copy(dxt3, {0, 0, 8, 6, 0, 1}, other, {0, 0, 8, 6, 0, 1}));  // ends at row 6
    EXPECT_FALSE(copy(dxt3, whole, dxt5, whole));  // formats differ
    EXPECT_FALSE(copy(dxt3, {0, 0, 8, 8, 0, 1}, other, {0, 0, 8, 4, 0, 1}));  // sizes differ
    EXPECT_TRUE(copy(dxt3, whole, other, whole));
}

TEST(CopyBlocks, RegionsEndingAtTheImagesEdgeCopyTheirLastBlocks)
{
    // Mip levels of 2x2 and 50x50 texels: re-encoding them would lose quality for nothing.
    const struct {
        UINT width, height;
    } sizes[] = {{2, 2}, {1, 1}, {50, 50}, {8, 6}};
    for (const auto& size : sizes) {
        Surface source(D3DFMT_DXT5, size.width, size.height), destination(D3DFMT_DXT5, size.width, size.height);
        source.FillWithPicture(111);
        auto from = MakeCodec(source.Whole());
        auto to = MakeCodec(destination.Whole());
        ASSERT_TRUE(CanCopyBlocks(*from, *to)) << size.width << "x" << size.height;
        CopyBlocks(*from, *to);
        EXPECT_EQ(destination.bytes, source.bytes);
    }
}

TEST(CopyBlocks, DeclinesWhenTheRegionEndsInsideTheDestinationsLastBlock)
{
    // The destination is wider: its texels 50 and 51 are outside the region and must survive.
    Surface source(D3DFMT_DXT1, 50, 8), destination(D3DFMT_DXT1, 52, 8);
    auto from = MakeCodec(source.Whole());
    auto to = MakeCodec(destination.Endpoint({0, 0, 50, 8, 0, 1}));
    // The region ends at texel 50, inside the destination's block of columns 48 to 51. Copying
    // that block would overwrite texels 50 and 51, so the copy must be declined.
    EXPECT_FALSE(CanCopyBlocks(*from, *to));
}

}  // namespace
}  // namespace zolk
