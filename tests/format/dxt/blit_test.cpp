// Block formats as the blit engine drives them: created by CreatePixelCodec, copied as blocks
// when possible, converted through rows otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/format/dxt/dxt_test_util.h"
#include "zolk/blit/blitter.h"
#include "zolk/blit/filter.h"
#include "zolk/format/dxt/dxt_block.h"
#include "zolk/format/dxt/dxt_math.h"

namespace zolk {
namespace {

struct Image {
    // For block images, rowPitch is one block's bytes per group of 4 columns, and rows are counted
    // in groups of 4; DXT1 at 8 x 6 with 8-byte blocks gives 16 bytes a row and 2 block rows.
    Image(D3DFORMAT f, UINT w, UINT h, UINT bytesPerBlockOrTexel, bool blocks)
        : format(f), width(w), height(h),
          rowPitch(blocks ? (w + 3) / 4 * bytesPerBlockOrTexel : w * bytesPerBlockOrTexel),
          bytes(static_cast<size_t>(rowPitch) * (blocks ? (h + 3) / 4 : h))
    {
    }
    // The extent is always the whole image; region picks the part the blit reads or writes.
    BlitEndpoint Endpoint(TexelBox region)
    {
        BlitEndpoint e;
        e.pixels = bytes.data();
        e.format = format;
        e.rowPitch = static_cast<INT>(rowPitch);
        e.extent = {0, 0, width, height, 0, 1};
        e.region = region;
        return e;
    }
    BlitEndpoint Whole() { return Endpoint({0, 0, width, height, 0, 1}); }

    D3DFORMAT format;
    UINT width, height, rowPitch;
    std::vector<std::uint8_t> bytes;
};

// blockBytes comes from the block format table.
Image Dxt(D3DFORMAT f, UINT w, UINT h) { return Image(f, w, h, dxt::FindBlockFormat(f)->blockBytes, true); }
Image Argb(UINT w, UINT h) { return Image(D3DFMT_A8R8G8B8, w, h, 4, false); }

std::uint32_t ArgbAt(const Image& image, UINT x, UINT y)
{
    std::uint32_t v;
    // Reads one A8R8G8B8 texel as 0xAARRGGBB from little-endian bytes.
    std::memcpy(&v, &image.bytes[y * image.rowPitch + x * 4], 4);
    return v;
}

// Bytes that a decode and re-encode would not reproduce.
void FillWithNoise(Image& image)
{
    // A fixed seed, so every run fills the same bytes; each step is a linear congruential update,
    // and its top byte becomes the next value.
    std::uint32_t state = 99;
    for (std::uint8_t& b : image.bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
}

TEST(BlockBlit, SameFormatOnBlockEdgesCopiesTheBytes)
{
    Image source = Dxt(D3DFMT_DXT3, 16, 8), destination = Dxt(D3DFMT_DXT3, 16, 8);
    FillWithNoise(source);
    BlitEndpoint to = destination.Whole();
    Blitter blitter;
    // Noise would not survive a decode and re-encode, so byte equality shows the block-aligned
    // blit copied raw blocks and ignored the triangle filter and dither flags.
    ASSERT_EQ(blitter.Blit(to, source.Whole(), ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER), S_OK);
    EXPECT_EQ(destination.bytes, source.bytes);
}

TEST(BlockBlit, RegionOffTheBlockEdgesIsDecodedAndEncoded)
{
    Image source = Dxt(D3DFMT_DXT3, 16, 8), destination = Dxt(D3DFMT_DXT3, 16, 8);
    FillWithNoise(source);
    FillWithNoise(destination);
    const std::vector<std::uint8_t> before = destination.bytes;
    // Columns 2 to 13 start and end inside blocks, so the first and last block columns mix written
    // and kept texels and must go through decode and encode.
    BlitEndpoint to = destination.Endpoint({2, 0, 14, 8, 0, 1});
    Blitter blitter;
    ASSERT_EQ(blitter.Blit(to, source.Endpoint({2, 0, 14, 8, 0, 1}), ZOLK_FILTER_NONE), S_OK);
    EXPECT_NE(destination.bytes, source.bytes);

    // Columns 0 and 1 of the first block keep their texels up to the encoder's error.
    ZolkColor old[16], now[16];
    dxt::DecodeDxt3Block(before.data(), old);
    dxt::DecodeDxt3Block(destination.bytes.data(), now);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column) {
            const int i = row * 4 + column;
            // DXT3 stores 4-bit alpha, so 1.5 / 15 allows one and a half alpha steps of error.
            EXPECT_NEAR(now[i].a, old[i].a, 1.5f / 15.0f) << i;
        }
}

TEST(BlockBlit, ColorKeyOnADxt1SourceKeysTexelsThatRoundToTheKey)
{
    Image source = Dxt(D3DFMT_DXT1, 4, 4), destination = Argb(4, 4);
    // colour0 0xFFFF is above colour1 0xF7DE, which selects four-colour mode; each index byte 0xE4
    // gives columns 0, 1, 2 and 3 the indices 0, 1, 2 and 3.
    dxt::WriteLe16(source.bytes.data(), 0xFFFF);
    dxt::WriteLe16(source.bytes.data() + 2, 0xF7DE);
    dxt::WriteLe32(source.bytes.data() + 4, 0xE4E4E4E4);
    BlitEndpoint from = source.Whole();
    from.colorKey = 0xFFFFFFFF;
    BlitEndpoint to = destination.Whole();
    Blitter blitter;
    ASSERT_EQ(blitter.Blit(to, from, ZOLK_FILTER_NONE), S_OK);
    // Column 0 is colour0, white, equal to the key; column 2 lies two thirds of the way toward
    // white and rounds to it. Columns 1 and 3 stay nearer 0xF7DE, and keyed texels become 0.
    for (UINT y = 0; y < 4; ++y) {
        EXPECT_EQ(ArgbAt(destination, 0, y), 0u);
        EXPECT_NE(ArgbAt(destination, 1, y), 0u);
        EXPECT_EQ(ArgbAt(destination, 2, y), 0u);
        EXPECT_NE(ArgbAt(destination, 3, y), 0u);
    }
}

TEST(BlockBlit, ImageOfSixRowsIsEncodedCompletely)
{
    Image source = Argb(8, 6), destination = Dxt(D3DFMT_DXT1, 8, 6);
    for (UINT y = 0; y < 6; ++y)
        for (UINT x = 0; x < 8; ++x) {
            // Colours along one line in colour space; each block spans about a hundred levels, so
            // four palette entries leave up to about 20 levels of error. A block row that was never
            // written would decode to black, much further off.
            const std::uint32_t v = x * 16u + y * 20u;
            // v reaches at most 7 * 16 + 5 * 20 = 212, so every channel stays within a byte.
            const std::uint32_t argb = 0xFF000000u | (v << 16) | (v / 2 << 8) | (255u - v);
            std::memcpy(&source.bytes[y * source.rowPitch + x * 4], &argb, 4);
        }
    BlitEndpoint to = destination.Whole();
    Blitter blitter;
    ASSERT_EQ(blitter.Blit(to, source.Whole(), ZOLK_FILTER_NONE), S_OK);

    Image back = Argb(8, 6);
    BlitEndpoint backTo = back.Whole();
    // Rows 4 and 5 fill only half of the second block row, which is where a skipped partial block
    // row would show.
    ASSERT_EQ(blitter.Blit(backTo, destination.Whole(), ZOLK_FILTER_NONE), S_OK);
    for (UINT y = 0; y < 6; ++y)
        for (UINT x = 0; x < 8; ++x) {
            const std::uint32_t a = ArgbAt(source, x, y), b = ArgbAt(back, x, y);
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(static_cast<int>((a >> shift) & 255), static_cast<int>((b >> shift) & 255), 28)
                    << x << "," << y << " channel " << shift;
        }
}

TEST(BlockBlit, ResamplingIntoABlockFormat)
{
    Image source = Argb(16, 16), destination = Dxt(D3DFMT_DXT5, 8, 8);
    for (size_t i = 0; i < source.bytes.size(); i += 4) {
        const std::uint32_t argb = 0x80402010u;
        std::memcpy(&source.bytes[i], &argb, 4);
    }
    BlitEndpoint to = destination.Whole();
    Blitter blitter;
    // A box filter halves 16 x 16 to 8 x 8; the source is uniform, so every output texel should be
    // 0x80402010 up to quantisation.
    ASSERT_EQ(blitter.Blit(to, source.Whole(), ZOLK_FILTER_BOX), S_OK);
    ZolkColor texels[16];
    // DXT5 blocks are 16 bytes, two to a row here, so offset 48 is block 3, the bottom-right one.
    dxt::DecodeDxt5Block(destination.bytes.data() + 16 * 3, texels);
    for (const ZolkColor& t : texels) {
        EXPECT_NEAR(t.a, 128 / 255.0f, 1.0f / 255.0f);
        // Colour endpoints are 5:6:5, so the tolerances are one step of 31 or 63; alpha keeps
        // 8-bit endpoints, allowing 1 / 255.
        EXPECT_NEAR(t.r, 64 / 255.0f, 1.0f / 31.0f);
        EXPECT_NEAR(t.g, 32 / 255.0f, 1.0f / 63.0f);
        EXPECT_NEAR(t.b, 16 / 255.0f, 1.0f / 31.0f);
    }
}

}  // namespace
}  // namespace zolk
