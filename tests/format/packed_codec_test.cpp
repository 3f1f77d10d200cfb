/*
 * Checks the packed pixel codec format by format. It decodes single texels to float channels and
 * encodes colors back with rounding and saturation. It round-trips every field code and every
 * texel of 1- and 2-byte formats, and it also covers ordered dithering, color-key quantisation,
 * region addressing through row and slice pitches, range conversion between unsigned and signed
 * formats, factory refusals, bounds checks and injected allocation failure. Most cases go through
 * the DecodeBytes and EncodeColors helpers, and the rest build a BlitEndpoint, call
 * CreatePixelCodec and then drive EncodeRow and DecodeRow per row and slice. The round-trip tests
 * pair each format with its MaskedLayout in kLayouts and use ReencodedField to predict each
 * field's value after a decode and re-encode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "codec_test_support.h"
#include "zolk/core/memory.h"
#include "zolk/format/format_info.h"
#include "zolk/format/masked_rows.h"
#include "zolk/format/texel_math.h"

namespace zolk {
namespace {

using test::Bits;
using test::DecodeBytes;
using test::EncodeColors;
using test::SameColor;

// Scales 8-bit codes in the expected colors below, so a byte of 0x80 is written as 128 * k255.
constexpr float k255 = std::bit_cast<float>(0x3B808081u);

// Each reciprocal times its largest code must give exactly 1.0f, not a value one ulp short, so the
// top code decodes to full intensity.
TEST(TexelMath, ReciprocalsWidenTheLargestCodeToOne)
{
    const struct {
        float recip;
        int max;
    } cases[] = {{kRecip255, 255}, {kRecip63, 63}, {kRecip31, 31},     {kRecip15, 15},
                 {kRecip7, 7},     {kRecip3, 3},   {kRecip1023, 1023}, {kRecip65535, 65535}};
    // EXPECT_EQ compares the floats bit for bit; no tolerance is allowed here.
    for (const auto& c : cases)
        EXPECT_EQ(float(c.max) * c.recip, 1.0f) << c.max;
}

// texel holds the raw bytes in memory order, so multi-byte texels are little-endian; expected
// lists channels as r, g, b, a.
struct DecodeCase {
    const char* what;
    D3DFORMAT format;
    std::vector<BYTE> texel;
    ZolkColor expected;
};

// For a8r8g8b8, the bytes {0xC0, 0x40, 0x80, 0xFF} form 0xFF8040C0, which is alpha 0xFF, red 0x80,
// green 0x40 and blue 0xC0, hence the color {128, 64, 192} * k255 with alpha 1.
TEST(PackedCodec, DecodesEachFieldToItsChannel)
{
    // Worked case: r5g6b5 bytes {0x41, 0x18} form 0x1841, giving red 3 from bits 11-15, green 2
    // from bits 5-10 and blue 1. Formats with no alpha decode alpha 1, and luminance fills r, g
    // and b alike. Signed fields divide by 2^(bits-1), so v8u8 0xC0 (-64) gives -0.5 and 0x80
    // gives -1.
    const DecodeCase cases[] = {
        {"a8r8g8b8", D3DFMT_A8R8G8B8, {0xC0, 0x40, 0x80, 0xFF}, {128 * k255, 64 * k255, 192 * k255, 1.0f}},
        {"x8r8g8b8 ignores x", D3DFMT_X8R8G8B8, {0xC0, 0x40, 0x80, 0x12}, {128 * k255, 64 * k255, 192 * k255, 1.0f}},
        {"r8g8b8", D3DFMT_R8G8B8, {3, 2, 1}, {1 * k255, 2 * k255, 3 * k255, 1.0f}},
        {"r5g6b5 green", D3DFMT_R5G6B5, {0xE0, 0x07}, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"r5g6b5 all", D3DFMT_R5G6B5, {0x41, 0x18}, {3 * kRecip31, 2 * kRecip63, 1 * kRecip31, 1.0f}},
        {"x1r5g5b5", D3DFMT_X1R5G5B5, {0x41, 0x8C}, {3 * kRecip31, 2 * kRecip31, 1 * kRecip31, 1.0f}},
        {"a1r5g5b5 alpha", D3DFMT_A1R5G5B5, {0x00, 0x80}, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"a1r5g5b5 clear", D3DFMT_A1R5G5B5, {0x1F, 0x00}, {0.0f, 0.0f, 1.0f, 0.0f}},
        {"a4r4g4b4", D3DFMT_A4R4G4B4, {0x21, 0x43}, {3 * kRecip15, 2 * kRecip15, 1 * kRecip15, 4 * kRecip15}},
        {"x4r4g4b4", D3DFMT_X4R4G4B4, {0x21, 0xF3}, {3 * kRecip15, 2 * kRecip15, 1 * kRecip15, 1.0f}},
        {"r3g3b2", D3DFMT_R3G3B2, {0b10101101}, {5 * kRecip7, 3 * kRecip7, 1 * kRecip3, 1.0f}},
        {"a8r3g3b2", D3DFMT_A8R3G3B2, {0b11100011, 7}, {7 * kRecip7, 0.0f, 1.0f, 7 * k255}},
        {"a8", D3DFMT_A8, {200}, {0.0f, 0.0f, 0.0f, 200 * k255}},
        {"a2b10g10r10",
         D3DFMT_A2B10G10R10,
         {0x01, 0x08, 0x30, 0x80},
         {1 * kRecip1023, 2 * kRecip1023, 3 * kRecip1023, 2 * kRecip3}},
        {"g16r16 blue is one", D3DFMT_G16R16, {0x01, 0x00, 0xFF, 0xFF}, {kRecip65535, 1.0f, 1.0f, 1.0f}},
        {"l8", D3DFMT_L8, {51}, {51 * k255, 51 * k255, 51 * k255, 1.0f}},
        {"a8l8", D3DFMT_A8L8, {51, 17}, {51 * k255, 51 * k255, 51 * k255, 17 * k255}},
        {"a4l4", D3DFMT_A4L4, {0x5A}, {10 * kRecip15, 10 * kRecip15, 10 * kRecip15, 5 * kRecip15}},
        {"d16 lockable",
         D3DFMT_D16_LOCKABLE,
         {0x34, 0x12},
         {0x1234 * kRecip65535, 0x1234 * kRecip65535, 0x1234 * kRecip65535, 1.0f}},
        {"l16", ZOLK_FMT_L16, {0xFF, 0xFF}, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"a16l16", ZOLK_FMT_A16L16, {2, 0, 1, 0}, {2 * kRecip65535, 2 * kRecip65535, 2 * kRecip65535, kRecip65535}},
        {"r16g16b16",
         ZOLK_FMT_R16G16B16,
         {3, 0, 2, 0, 1, 0},
         {1 * kRecip65535, 2 * kRecip65535, 3 * kRecip65535, 1.0f}},
        {"a16r16g16b16",
         ZOLK_FMT_A16R16G16B16,
         {3, 0, 2, 0, 1, 0, 4, 0},
         {1 * kRecip65535, 2 * kRecip65535, 3 * kRecip65535, 4 * kRecip65535}},
        {"v8u8", D3DFMT_V8U8, {0xC0, 0x7F}, {-0.5f, 0.9921875f, 0.0f, 1.0f}},
        {"v8u8 most negative", D3DFMT_V8U8, {0x80, 0x00}, {-1.0f, 0.0f, 0.0f, 1.0f}},
        {"l6v5u5",
         D3DFMT_L6V5U5,
         {0x10 | ((0x0F << 5) & 0xFF), (0x0F >> 3) | (63 << 2)},
         {-1.0f, 15.0f / 16.0f, 0.0f, 1.0f}},
        {"x8l8v8u8", D3DFMT_X8L8V8U8, {0xFF, 0x01, 0xFF, 0x55}, {-1.0f / 128, 1.0f / 128, 0.0f, 1.0f}},
        {"q8w8v8u8", D3DFMT_Q8W8V8U8, {0x80, 0x7F, 0x40, 0xC0}, {-1.0f, 0.9921875f, 0.5f, -0.5f}},
        {"v16u16", D3DFMT_V16U16, {0x00, 0x80, 0xFF, 0x7F}, {-1.0f, 32767.0f / 32768, 0.0f, 1.0f}},
        // U = -512 (bits 0-9), V = 1023 (bits 10-20), W = -1 (bits 21-31).
        {"w11v11u10", D3DFMT_W11V11U10, {0x00, 0xFE, 0xEF, 0xFF}, {-1.0f, 1023.0f / 1024, -1.0f / 1024, 1.0f}},
        {"a2w10v10u10", D3DFMT_A2W10V10U10, {0xFF, 0x05, 0x10, 0x40}, {511.0f / 512, 1.0f / 512, 1.0f / 512, kRecip3}},
    };
    // Each case decodes exactly one texel, and SameColor supplies the comparison.
    for (const DecodeCase& c : cases) {
        const auto out = DecodeBytes(c.format, c.texel, 1);
        EXPECT_TRUE(SameColor(out[0], c.expected)) << c.what;
    }
}

// in is the color to encode; expected is the exact byte image of one texel, least significant byte
// first.
struct EncodeCase {
    const char* what;
    D3DFORMAT format;
    ZolkColor in;
    std::vector<BYTE> expected;
};

// Unsigned fields store the value times the largest code plus 0.5, truncated: 0.5 * 255 + 0.5 =
// 128 and 0.498 * 255 + 0.5 = 127.49, so 127. Signed fields scale by 2^(bits-1) and round toward
// zero: -0.5 * 128 + 0.5 = -63.5 stores -63, and -1 stores -127. Bits that belong to no channel
// are written zero, and luminance formats store a weighted sum of r, g and b, so pure green gives
// 182.
TEST(PackedCodec, EncodesWithTheRoundingRule)
{
    const EncodeCase cases[] = {
        {"a8r8g8b8 round trip", D3DFMT_A8R8G8B8, {128 * k255, 64 * k255, 192 * k255, 1.0f}, {0xC0, 0x40, 0x80, 0xFF}},
        {"half rounds up", D3DFMT_A8, {0, 0, 0, 0.5f}, {128}},
        {"below half rounds down", D3DFMT_A8, {0, 0, 0, 0.498f}, {127}},
        {"x bits are zero", D3DFMT_X8R8G8B8, {1.0f, 1.0f, 1.0f, 1.0f}, {0xFF, 0xFF, 0xFF, 0x00}},
        {"x1 bit is zero", D3DFMT_X1R5G5B5, {1.0f, 1.0f, 1.0f, 1.0f}, {0xFF, 0x7F}},
        {"x4 bits are zero", D3DFMT_X4R4G4B4, {1.0f, 1.0f, 1.0f, 1.0f}, {0xFF, 0x0F}},
        {"1-bit alpha below half", D3DFMT_A1R5G5B5, {0, 0, 0, 0.49f}, {0x00, 0x00}},
        {"1-bit alpha at half", D3DFMT_A1R5G5B5, {0, 0, 0, 0.5f}, {0x00, 0x80}},
        {"l8 white", D3DFMT_L8, {1, 1, 1, 1}, {255}},
        {"l8 green", D3DFMT_L8, {0, 1, 0, 1}, {182}},
        {"a8l8", D3DFMT_A8L8, {0, 1, 0, 0.5f}, {182, 128}},
        {"a4l4", D3DFMT_A4L4, {1, 1, 1, 0.5f}, {0x8F}},
        {"d16 lockable stores luminance", D3DFMT_D16_LOCKABLE, {1, 1, 1, 0}, {0xFF, 0xFF}},
        {"g16r16 stores only r and g", D3DFMT_G16R16, {1, 0, 1, 1}, {0xFF, 0xFF, 0, 0}},
        {"a8 stores only alpha", D3DFMT_A8, {1, 1, 1, 0}, {0}},
        {"r16g16b16 word order", ZOLK_FMT_R16G16B16, {1, 0, 0, 1}, {0, 0, 0, 0, 0xFF, 0xFF}},
        {"a16r16g16b16", ZOLK_FMT_A16R16G16B16, {0, 0, 1, 1}, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}},
        {"a2b10g10r10", D3DFMT_A2B10G10R10, {1, 0, 0, 1}, {0xFF, 0x03, 0x00, 0xC0}},
        {"v8u8 negative moves toward zero", D3DFMT_V8U8, {-0.5f, -1.0f, 0, 1}, {BYTE(-63), BYTE(-127)}},
        {"v8u8 largest", D3DFMT_V8U8, {0.9921875f, 0, 0, 1}, {127, 0}},
        {"v8u8 plus one saturates", D3DFMT_V8U8, {1.0f, 0, 0, 1}, {127, 0}},
        {"l6v5u5", D3DFMT_L6V5U5, {-1.0f, 0.5f, 0, 1.0f}, {0x11 | ((8 << 5) & 0xFF), (8 >> 3) | (63 << 2)}},
        {"x8l8v8u8 x byte zero", D3DFMT_X8L8V8U8, {0.5f, 0.5f, 0.5f, 1.0f}, {64, 64, 255, 0}},
        {"q8w8v8u8 masks each byte", D3DFMT_Q8W8V8U8, {-0.5f, -0.5f, -0.5f, -0.5f}, {0xC1, 0xC1, 0xC1, 0xC1}},
        {"v16u16 masks u", D3DFMT_V16U16, {-0.5f, 0.5f, 0, 1}, {0x01, 0xC0, 0x00, 0x40}},
        {"w11v11u10", D3DFMT_W11V11U10, {0.5f, -0.5f, 0.5f, 1}, {0x00, 0x05, 0x18, 0x40}},
        {"a2w10v10u10 alpha", D3DFMT_A2W10V10U10, {0, 0, 0, 2 * kRecip3}, {0, 0, 0, 0x80}},
    };
    // The texel size comes from the format table, so each expected vector must hold exactly
    // bitsPerPixel / 8 bytes.
    for (const EncodeCase& c : cases) {
        const FormatInfo& info = LookupFormatInfo(c.format);
        EXPECT_EQ(EncodeColors(c.format, {c.in}, info.bitsPerPixel / 8), c.expected) << c.what;
    }
}

// Every code of every field, alone in its texel, decodes and re-encodes to itself, except negative
// signed codes, which move one step toward zero (the 0.5 offset is truncated toward zero).
struct LayoutCase {
    D3DFORMAT format;
    MaskedLayout layout;
};

// D3DFMT_D16_LOCKABLE shares the L16 layout, matching its decode of one 16-bit value into r, g and
// b.
const LayoutCase kLayouts[] = {
    {D3DFMT_R8G8B8, layouts::R8G8B8},
    {D3DFMT_A8R8G8B8, layouts::A8R8G8B8},
    {D3DFMT_X8R8G8B8, layouts::X8R8G8B8},
    {D3DFMT_R5G6B5, layouts::R5G6B5},
    {D3DFMT_X1R5G5B5, layouts::X1R5G5B5},
    {D3DFMT_A1R5G5B5, layouts::A1R5G5B5},
    {D3DFMT_A4R4G4B4, layouts::A4R4G4B4},
    {D3DFMT_X4R4G4B4, layouts::X4R4G4B4},
    {D3DFMT_R3G3B2, layouts::R3G3B2},
    {D3DFMT_A8R3G3B2, layouts::A8R3G3B2},
    {D3DFMT_A8, layouts::A8},
    {D3DFMT_A2B10G10R10, layouts::A2B10G10R10},
    {D3DFMT_G16R16, layouts::G16R16},
    {D3DFMT_L8, layouts::L8},
    {D3DFMT_A8L8, layouts::A8L8},
    {D3DFMT_A4L4, layouts::A4L4},
    {D3DFMT_D16_LOCKABLE, layouts::L16},
    {ZOLK_FMT_L16, layouts::L16},
    {ZOLK_FMT_A16L16, layouts::A16L16},
    {ZOLK_FMT_R16G16B16, layouts::R16G16B16},
    {ZOLK_FMT_A16R16G16B16, layouts::A16R16G16B16},
    {D3DFMT_V8U8, layouts::V8U8},
    {D3DFMT_L6V5U5, layouts::L6V5U5},
    {D3DFMT_X8L8V8U8, layouts::X8L8V8U8},
    {D3DFMT_Q8W8V8U8, layouts::Q8W8V8U8},
    {D3DFMT_V16U16, layouts::V16U16},
    {D3DFMT_W11V11U10, layouts::W11V11U10},
    {D3DFMT_A2W10V10U10, layouts::A2W10V10U10},
};

// A signed field whose top bit is set is negative. Its decode and re-encode lands one code higher,
// masked to the field width, so 8-bit 0x80 (-128) returns as 0x81 (-127) and 0xFF (-1) returns as
// 0x00. Non-negative and unsigned codes return unchanged.
std::uint64_t ReencodedField(const ChannelField& f, std::uint64_t code)
{
    if (f.isSigned && (code >> (f.bits - 1)) != 0)
        return (code + 1) & ((1u << f.bits) - 1);
    return code;
}

// Copies the low-order size bytes of t into texel slot index; this assumes a little-endian host.
void PutTexel(std::vector<BYTE>& bytes, size_t index, int size, std::uint64_t t)
{
    std::memcpy(bytes.data() + index * size, &t, size);
}

// t starts at zero so the bytes above size stay clear and the result compares directly against a
// shifted field.
std::uint64_t GetTexel(const std::vector<BYTE>& bytes, size_t index, int size)
{
    std::uint64_t t = 0;
    std::memcpy(&t, bytes.data() + index * size, size);
    return t;
}

// For each present field, builds one texel per possible code with every other field, including
// unused bits, set to zero. It decodes them all in one call, re-encodes them, and expects only
// that field to come back.
TEST(PackedCodec, EveryFieldCodeRoundTrips)
{
    for (const LayoutCase& c : kLayouts) {
        const MaskedLayout& L = c.layout;
        const ChannelField fields[4] = {L.r, L.g, L.b, L.a};
        for (const ChannelField& f : fields) {
            if (!f.present())
                continue;
            // 2^bits texels, so a 16-bit field takes 65536 texels in one buffer.
            const std::uint64_t codes = std::uint64_t(1) << f.bits;
            std::vector<BYTE> bytes(codes * L.bytes);
            for (std::uint64_t code = 0; code < codes; ++code)
                PutTexel(bytes, code, L.bytes, code << f.shift);
            const auto colors = DecodeBytes(c.format, bytes, UINT(codes));
            const auto reencoded = EncodeColors(c.format, colors, L.bytes);
            for (std::uint64_t code = 0; code < codes; ++code) {
                const std::uint64_t expected = ReencodedField(f, code) << f.shift;
                // ASSERT stops the test at the first mismatch, so a broken field reports one code
                // instead of thousands.
                ASSERT_EQ(GetTexel(reencoded, code, L.bytes), expected)
                    << "format " << c.format << " field at bit " << f.shift << " code " << code;
            }
        }
    }
}

// Only layouts of 1 or 2 bytes are exhaustive here: 256 or 65536 texels covering every combination
// of field codes and padding bits.
TEST(PackedCodec, EveryTexelOfSmallFormatsRoundTrips)
{
    for (const LayoutCase& c : kLayouts) {
        const MaskedLayout& L = c.layout;
        if (L.bytes > 2)
            continue;
        const ChannelField fields[4] = {L.r, L.g, L.b, L.a};
        const std::uint32_t count = 1u << (8 * L.bytes);
        std::vector<BYTE> bytes(count * L.bytes);
        for (std::uint32_t t = 0; t < count; ++t)
            PutTexel(bytes, t, L.bytes, t);
        const auto reencoded = EncodeColors(c.format, DecodeBytes(c.format, bytes, count), L.bytes);
        for (std::uint32_t t = 0; t < count; ++t) {
            std::uint64_t expected = 0;
            // The expected texel is rebuilt field by field from the input bits. Bits outside every
            // field therefore expect zero, since the encoder clears them.
            for (const ChannelField& f : fields)
                if (f.present())
                    expected |= ReencodedField(f, (t >> f.shift) & ((1u << f.bits) - 1)) << f.shift;
            ASSERT_EQ(GetTexel(reencoded, t, L.bytes), expected) << "format " << c.format << " texel " << t;
        }
    }
}

// Encodes a constant row into an A8 image of 4 columns, 4 rows and 4 slices with dithering and
// reads back which texels rounded up: the first step k at which texel (x, y, z) stores 1 reveals
// its offset as (32 - k) / 32.
TEST(PackedCodec, DitherOffsetsFollowTheOrderedPattern)
{
    // A 4 x 4 x 4 image of one-byte texels, packed with no padding: rowPitch 4 and slicePitch 16.
    std::vector<BYTE> bytes(64);
    BlitEndpoint e;
    e.pixels = bytes.data();
    e.format = D3DFMT_A8;
    e.rowPitch = 4;
    e.slicePitch = 16;
    // The box order is left, top, right, bottom, front, back, as the region test further down
    // shows.
    e.extent = e.region = {0, 0, 4, 4, 0, 4};
    e.dither = 1;
    PixelCodecPtr codec = CreatePixelCodec(e);
    ASSERT_NE(codec, nullptr);
    // Offsets in 32nds, indexed by row y and a column rotated by the slice.
    const int pattern[4][4] = {{31, 15, 27, 11}, {7, 23, 3, 19}, {25, 9, 29, 13}, {1, 17, 5, 21}};
    for (UINT z = 0; z < 4; ++z)
        for (UINT y = 0; y < 4; ++y) {
            int firstStep[4] = {-1, -1, -1, -1};
            for (int k = 0; k < 32; ++k) {
                // value * 255 equals (k + 0.5) / 32, so a texel with offset o / 32 stores 1 once
                // (k + 0.5 + o) / 32 reaches 1, which is first true at k = 32 - o.
                const float value = (float(k) + 0.5f) / 32.0f / 255.0f;
                const ZolkColor row[4] = {{0, 0, 0, value}, {0, 0, 0, value}, {0, 0, 0, value}, {0, 0, 0, value}};
                // The same row index y is re-encoded for each k, overwriting the previous step's
                // bytes.
                ASSERT_EQ(codec->EncodeRow(y, z, row), S_OK);
                for (int x = 0; x < 4; ++x)
                    if (bytes[z * 16 + y * 4 + x] == 1 && firstStep[x] < 0)
                        firstStep[x] = k;
            }
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(32 - firstStep[x], pattern[y][(z + x) & 3]) << x << "," << y << "," << z;
        }
}

// Each 4-entry pattern row is stored twice in 8 slots, so a column index of x plus a slice shift
// up to 7 needs no wrap; index 8 + 1 is row 1, column 1.
TEST(PackedCodec, DitherTablesHoldTheirOffsets)
{
    EXPECT_EQ(kDitherOnTable[0], 31.0f / 32);
    EXPECT_EQ(kDitherOnTable[1], 15.0f / 32);
    EXPECT_EQ(kDitherOnTable[4], 31.0f / 32);  // the row repeats so that columns can wrap
    EXPECT_EQ(kDitherOnTable[8 + 1], 23.0f / 32);
    EXPECT_EQ(kDitherOnTable[24 + 3], 21.0f / 32);
    // With the off table, every texel gets the plain rounding offset of 0.5.
    for (float offset : kDitherOffTable)
        EXPECT_EQ(offset, 0.5f);
}

// Texels that equal the key, after the key is quantised to the format, decode to transparent black
// {0, 0, 0, 0}. The key is written as ARGB, so 0xFF00FF00 is opaque pure green.
TEST(PackedCodec, ColorKeyMatchesTheQuantisedKey)
{
    // 0x07E0 is the key's green exactly; 0x07C0 (green 62) is not the key.
    const auto out = DecodeBytes(D3DFMT_R5G6B5, {0xE0, 0x07, 0xC0, 0x07}, 2, 0xFF00FF00);
    EXPECT_TRUE(SameColor(out[0], {0, 0, 0, 0}));
    EXPECT_TRUE(SameColor(out[1], {0, 62 * kRecip63, 0, 1}));

    // A format without alpha decodes alpha 1, and so does the key quantised to it.
    const auto x8 = DecodeBytes(D3DFMT_X8R8G8B8, {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00}, 2, 0x0000FF00);
    EXPECT_TRUE(SameColor(x8[0], {0, 0, 0, 0}));
    EXPECT_TRUE(SameColor(x8[1], {0, 254 * k255, 0, 1}));

    // Quantising to 5 bits: the key 0xFF0A0000 (red 10/255) is stored as red 1 of 31.
    const auto coarse = DecodeBytes(D3DFMT_R5G6B5, {0x00, 0x08, 0x00, 0x10}, 2, 0xFF0A0000);
    EXPECT_TRUE(SameColor(coarse[0], {0, 0, 0, 0}));
    EXPECT_TRUE(SameColor(coarse[1], {2 * kRecip31, 0, 0, 1}));

    // A signed format gets the key converted to its range first: 128/255 becomes 0.0039, stored
    // as 1/128.
    const auto signedKey = DecodeBytes(D3DFMT_V8U8, {0x01, 0x01, 0x01, 0x00}, 2, 0xFF808080);
    EXPECT_TRUE(SameColor(signedKey[0], {0, 0, 0, 0}));
    EXPECT_TRUE(SameColor(signedKey[1], {1.0f / 128, 0, 0, 1}));
}

// Creating a codec with both a key and dithering leaves the pixel bytes untouched, and the
// quantised key keeps its full green as 1. rowBytes is width times 2 bytes.
TEST(PackedCodec, ColorKeyIsQuantisedOnceAndRestoresTheCodec)
{
    std::vector<BYTE> bytes = {0xE0, 0x07, 0x1F, 0x00};
    BlitEndpoint e = test::RowEndpoint(D3DFMT_R5G6B5, bytes.data(), 2);
    e.colorKey = 0xFF00FF00;
    e.dither = 1;
    PixelCodecPtr codec = CreatePixelCodec(e);
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(SameColor(codec->keyColor, {0, 1, 0, 1}));
    EXPECT_EQ(codec->width, 2u);
    EXPECT_EQ(codec->rowBytes, 4u);
    EXPECT_EQ(codec->pixels, bytes.data());
    EXPECT_EQ(codec->ditherTable, kDitherOnTable);
    EXPECT_EQ(codec->colorKey, 0xFF00FF00u);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xE0, 0x07, 0x1F, 0x00}));
}

// A 3 x 2 x 2 region at (1, 1, 1) of a 5 x 4 x 3 image of X1R5G5B5 with padded rows.
TEST(PackedCodec, AddressesRowsAndSlicesOfARegion)
{
    // Rows hold 10 bytes of texels within a 12-byte pitch, and each slice adds 8 bytes after its 4
    // rows. This exercises both paddings.
    constexpr INT pitch = 12, slicePitch = 4 * pitch + 8;
    // The 0xAB fill exposes any write that lands outside the region or in the padding.
    std::vector<BYTE> image(3 * slicePitch, 0xAB);
    BlitEndpoint e;
    e.pixels = image.data();
    e.format = D3DFMT_X1R5G5B5;
    e.rowPitch = pitch;
    e.slicePitch = slicePitch;
    e.extent = {0, 0, 5, 4, 0, 3};
    e.region = {1, 1, 4, 3, 1, 3};
    PixelCodecPtr codec = CreatePixelCodec(e);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->width, 3u);
    EXPECT_EQ(codec->height, 2u);
    EXPECT_EQ(codec->depth, 2u);
    EXPECT_EQ(codec->rowBytes, 6u);
    // pixels points at the region's first texel: 2 bytes * left 1 + top 1 * pitch + front 1 *
    // slicePitch.
    EXPECT_EQ(codec->pixels, image.data() + 2 + pitch + slicePitch);
    // Once created, the codec's region is rebased to the origin, so row and slice indices passed
    // to EncodeRow count from the region's corner.
    EXPECT_EQ(codec->region.left, 0u);
    EXPECT_EQ(codec->region.right, 3u);
    EXPECT_EQ(codec->region.back, 2u);

    for (UINT z = 0; z < 2; ++z)
        for (UINT y = 0; y < 2; ++y) {
            // Blue code 10z + 4y, giving 0, 4, 10 or 14, makes each row distinct and fits in 5
            // bits.
            const float blue = float(10 * z + 4 * y) * kRecip31;
            const ZolkColor row[3] = {{0, 0, blue, 1}, {0, 0, blue, 1}, {0, 0, blue, 1}};
            ASSERT_EQ(codec->EncodeRow(y, z, row), S_OK);
        }
    for (UINT z = 0; z < 3; ++z)
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 5; ++x) {
                const size_t at = z * slicePitch + y * pitch + 2 * x;
                const bool inside = z >= 1 && y >= 1 && y < 3 && x >= 1 && x < 4;
                // With red and green zero and the x bit cleared, the stored 16-bit texel is just
                // the blue code.
                const std::uint16_t expected = inside ? std::uint16_t(10 * (z - 1) + 4 * (y - 1)) : 0xABAB;
                EXPECT_EQ(image[at] | image[at + 1] << 8, expected) << x << "," << y << "," << z;
            }
    for (UINT z = 0; z < 2; ++z) {
        ZolkColor row[3];
        // Region row 1 of each slice was written with blue code 10z + 4, and its third texel is
        // checked.
        ASSERT_EQ(codec->DecodeRow(1, z, row), S_OK);
        EXPECT_TRUE(SameColor(row[2], {0, 0, float(10 * z + 4) * kRecip31, 1}));
    }
}

// PrepareConversionFrom records the source's range on the destination codec. EncodeRow then maps
// unsigned values to signed as 2x - 1 before encoding: 0.5 becomes 0, 0 becomes -1 and stores
// -127, and 1 stores 127.
TEST(PackedCodec, ConvertsRangesBeforeEncoding)
{
    std::vector<BYTE> source(8), destination(4, 0xEE);
    BlitEndpoint src = test::RowEndpoint(D3DFMT_X8R8G8B8, source.data(), 2);
    BlitEndpoint dst = test::RowEndpoint(D3DFMT_V8U8, destination.data(), 2);
    PixelCodecPtr from = CreatePixelCodec(src);
    PixelCodecPtr to = CreatePixelCodec(dst);
    ASSERT_TRUE(from && to);
    ASSERT_EQ(to->PrepareConversionFrom(*from), S_OK);
    EXPECT_EQ(to->convertFrom, RangeUnsigned);
    const ZolkColor row[2] = {{0.5f, 0.0f, 0, 1}, {1.0f, 0.5f, 0, 1}};
    ASSERT_EQ(to->EncodeRow(0, 0, row), S_OK);
    EXPECT_EQ(destination, (std::vector<BYTE>{0, BYTE(-127), 127, 0}));

    // Same ranges need nothing.
    PixelCodecPtr other = CreatePixelCodec(src);
    // Source and destination share the unsigned range, so no conversion and no conversion row are
    // set up.
    ASSERT_EQ(other->PrepareConversionFrom(*from), S_OK);
    EXPECT_EQ(other->convertFrom, kNoRangeConversion);
    EXPECT_EQ(other->conversionRow, nullptr);
}

// Signed to unsigned maps x to (x + 1) / 2, and unsigned to signed maps x to 2x - 1, so -1 becomes
// -3. An alpha of 1 is fixed under both maps, and conversions between the two signed ranges leave
// values unchanged.
TEST(PackedCodec, RangeConversionTable)
{
    const ZolkColor in = {-1.0f, 0.0f, 0.5f, 1.0f};
    const struct {
        ChannelRange to, from;
        ZolkColor expected;
    } cases[] = {
        {RangeUnsigned, RangeSignedRgb, {0.0f, 0.5f, 0.75f, 1.0f}},
        {RangeUnsigned, RangeSignedRgba, {0.0f, 0.5f, 0.75f, 1.0f}},
        {RangeSignedRgb, RangeUnsigned, {-3.0f, -1.0f, 0.0f, 1.0f}},
        {RangeSignedRgb, RangeSignedRgba, {-1.0f, 0.0f, 0.5f, 1.0f}},
        {RangeSignedRgba, RangeUnsigned, {-3.0f, -1.0f, 0.0f, 1.0f}},
        {RangeSignedRgba, RangeSignedRgb, {-1.0f, 0.0f, 0.5f, 1.0f}},
        {RangeUnsigned, RangeUnsigned, {-1.0f, 0.0f, 0.5f, 1.0f}},
    };
    for (const auto& c : cases) {
        ZolkColor out;
        ConvertChannelRange(c.to, c.from, &in, &out, 1);
        EXPECT_TRUE(SameColor(out, c.expected)) << c.to << " from " << c.from;
    }
    // Alpha 0 separates the two signed ranges: from RangeSignedRgba it converts to 0.5. The call
    // also accepts the same pointer for input and output.
    ZolkColor alpha = {0, 0, 0, 0.0f};
    ConvertChannelRange(RangeUnsigned, RangeSignedRgba, &alpha, &alpha, 1);
    EXPECT_EQ(alpha.a, 0.5f);
}

// Depth and stencil formats other than D16_LOCKABLE, unknown or out-of-table values and index
// formats get no codec. Every other row of FormatTable must get one.
TEST(PackedCodec, FactoryRefusesFormatsWithoutACodec)
{
    BYTE bytes[16] = {};
    for (D3DFORMAT f : {D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24X4S4,
                        D3DFMT_UNKNOWN, D3DFORMAT(999), D3DFMT_INDEX16})
        EXPECT_EQ(CreatePixelCodec(test::RowEndpoint(f, bytes, 1)), nullptr) << f;
    for (const FormatInfo& row : FormatTable()) {
        if (row.kind != FormatKind::DepthStencil || row.format == D3DFMT_D16_LOCKABLE) {
            EXPECT_NE(CreatePixelCodec(test::RowEndpoint(row.format, bytes, 1)), nullptr) << row.format;
        }
    }
}

// A region with left past right, or top past bottom, is refused at creation. Row 2 of a 2-row
// region and slice 1 of a 1-slice region return E_INVALIDARG, and the final loop confirms nothing
// was written.
TEST(PackedCodec, RejectsInvertedRegionsAndRowsOutsideTheRegion)
{
    BYTE bytes[64] = {};
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_P8, D3DFMT_YUY2}) {
        BlitEndpoint e = test::RowEndpoint(f, bytes, 2, 16);
        e.region = {2, 0, 1, 1, 0, 1};
        EXPECT_EQ(CreatePixelCodec(e), nullptr) << f;
        e.region = {0, 1, 2, 0, 0, 1};
        EXPECT_EQ(CreatePixelCodec(e), nullptr) << f;

        e.region = {0, 0, 2, 2, 0, 1};
        PixelCodecPtr codec = CreatePixelCodec(e);
        ASSERT_NE(codec, nullptr);
        ZolkColor row[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
        EXPECT_EQ(codec->DecodeRow(2, 0, row), E_INVALIDARG) << f;
        EXPECT_EQ(codec->EncodeRow(0, 1, row), E_INVALIDARG) << f;
    }
    for (BYTE b : bytes)
        EXPECT_EQ(b, 0);
}

// A region of zero size still yields a codec, and the key is quantised even though no texel will
// be compared.
TEST(PackedCodec, ColorKeyOnAnEmptyRegionIsStillQuantised)
{
    BYTE bytes[4] = {};
    BlitEndpoint e = test::RowEndpoint(D3DFMT_R5G6B5, bytes, 0);
    e.region = {0, 0, 0, 0, 0, 0};
    e.colorKey = 0xFF00FF00;
    PixelCodecPtr codec = CreatePixelCodec(e);
    ASSERT_NE(codec, nullptr);
    EXPECT_TRUE(SameColor(codec->keyColor, {0, 1, 0, 1}));
    EXPECT_EQ(codec->width, 0u);
}

// A countdown of 0 fails the next allocation, and -1 turns injection back off. A failed conversion
// setup returns E_OUTOFMEMORY and leaves convertFrom unset.
TEST(PackedCodec, ReportsExhaustedMemory)
{
    BYTE bytes[16] = {};
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(CreatePixelCodec(test::RowEndpoint(D3DFMT_A8R8G8B8, bytes, 1)), nullptr);
    SetAllocationFailureCountdown(-1);

    PixelCodecPtr from = CreatePixelCodec(test::RowEndpoint(D3DFMT_A8R8G8B8, bytes, 1));
    PixelCodecPtr to = CreatePixelCodec(test::RowEndpoint(D3DFMT_Q8W8V8U8, bytes, 1));
    ASSERT_TRUE(from && to);
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(to->PrepareConversionFrom(*from), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(to->convertFrom, kNoRangeConversion);
}

// Encoding clamps each field to its range: red 2 becomes 31, green -1 becomes 0 and NaN blue
// becomes 0, giving 0xF800. Signed -3 clamps to -128 (0x80) and 3 clamps to 127.
TEST(PackedCodec, OutOfRangeValuesSaturateInsteadOfSpilling)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(EncodeColors(D3DFMT_R5G6B5, {{2.0f, -1.0f, nan, 1}}, 2), (std::vector<BYTE>{0x00, 0xF8}));
    EXPECT_EQ(EncodeColors(D3DFMT_V8U8, {{-3.0f, 3.0f, 0, 1}}, 2), (std::vector<BYTE>{0x80, 0x7F}));
}

}  // namespace
}  // namespace zolk
