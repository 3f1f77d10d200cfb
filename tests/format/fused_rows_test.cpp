// The fused row conversions against the codecs: every pair of formats, every code, with and without
// dither and colour key, odd widths and unaligned rows, in every instruction set the processor has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zolk/format/fused_rows.h"
#include "zolk/format/pixel_codec.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZOLK_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLK_TEST_SANITIZED 1
#endif
#endif

namespace zolk {
namespace {

#ifdef ZOLK_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct FormatCase {
    D3DFORMAT format;
    const char* name;
    UINT bytes;
};

const FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, "A8R8G8B8", 4},
    {D3DFMT_X8R8G8B8, "X8R8G8B8", 4},
    {D3DFMT_R8G8B8, "R8G8B8", 3},
    {D3DFMT_L8, "L8", 1},
};

struct InstructionSetCase {
    FusedInstructionSet set;
    const char* name;
};

const InstructionSetCase kInstructionSets[] = {
    {FusedInstructionSet::Plain, "plain"},
    {FusedInstructionSet::Ssse3, "SSSE3"},
    {FusedInstructionSet::Avx2, "AVX2"},
};

// The box a surface's region covers.
struct Geometry {
    UINT left, width, height, depth;
    UINT misalign;  // bytes between the allocation and texel (0, 0, 0)
};

// Test-owned texels behind an endpoint. Rows are padded by an odd number of bytes so that they
// start at every alignment, and the region starts one row down and `left` texels in.
struct Surface {
    std::vector<BYTE> bytes;
    BlitEndpoint endpoint;

    Surface(const FormatCase& format, const Geometry& g, BYTE fill)
    {
        const INT rowPitch = INT((g.left + g.width) * format.bytes + 5);
        const INT slicePitch = rowPitch * INT(g.height + 1);
        bytes.assign(size_t(slicePitch) * g.depth + g.misalign + 64, fill);
        endpoint.pixels = bytes.data() + g.misalign;
        endpoint.format = format.format;
        endpoint.rowPitch = rowPitch;
        endpoint.slicePitch = slicePitch;
        endpoint.extent = {0, 0, g.left + g.width, g.height + 1, 0, g.depth};
        endpoint.region = {g.left, 1, g.left + g.width, g.height + 1, 0, g.depth};
    }

    BYTE* Texel(UINT x, UINT y, UINT z, UINT bytesPerTexel)
    {
        const TexelBox& r = endpoint.region;
        return static_cast<BYTE*>(endpoint.pixels) + size_t(endpoint.slicePitch) * (r.front + z) +
            size_t(endpoint.rowPitch) * (r.top + y) + size_t(r.left + x) * bytesPerTexel;
    }

    // Byte k of texel x runs through every value along a row of 256 texels in every byte position,
    // and rows and slices shift the pattern.
    void FillPattern(const FormatCase& format, const Geometry& g)
    {
        for (UINT z = 0; z < g.depth; ++z)
            for (UINT y = 0; y < g.height; ++y)
                for (UINT x = 0; x < g.width; ++x)
                    for (UINT k = 0; k < format.bytes; ++k)
                        Texel(x, y, z, format.bytes)[k] = BYTE(x * (2 * k + 1) + 17 * k + 29 * y + 71 * z);
    }
};

// Converts every row of `source` into `destination` as the row-conversion path of a blit does.
void ConvertThroughCodecs(const BlitEndpoint& source, const BlitEndpoint& destination)
{
    PixelCodecPtr encoder = CreatePixelCodec(destination);
    PixelCodecPtr decoder = CreatePixelCodec(source);
    ASSERT_TRUE(encoder && decoder);
    ASSERT_EQ(encoder->PrepareConversionFrom(*decoder), S_OK);
    std::vector<ZolkColor> row(decoder->width);
    for (UINT z = 0; z < decoder->depth; ++z)
        for (UINT y = 0; y < decoder->height; ++y) {
            ASSERT_EQ(decoder->DecodeRow(y, z, row.data()), S_OK);
            ASSERT_EQ(encoder->EncodeRow(y, z, row.data()), S_OK);
        }
}

void ConvertFused(const BlitEndpoint& source, const BlitEndpoint& destination, FusedInstructionSet set)
{
    PixelCodecPtr encoder = CreatePixelCodec(destination);
    PixelCodecPtr decoder = CreatePixelCodec(source);
    ASSERT_TRUE(encoder && decoder);
    ASSERT_EQ(encoder->PrepareConversionFrom(*decoder), S_OK);
    const FusedRowConverter fused = FindFusedRowConverter(*decoder, *encoder, set);
    ASSERT_TRUE(fused);
    for (UINT z = 0; z < decoder->depth; ++z)
        for (UINT y = 0; y < decoder->height; ++y)
            ASSERT_EQ(fused.ConvertRow(y, z), S_OK);
}

// The first differing byte of two destination buffers (texels outside the region included).
::testing::AssertionResult SameBytes(const std::vector<BYTE>& fused, const std::vector<BYTE>& reference)
{
    for (size_t i = 0; i < reference.size(); ++i)
        if (fused[i] != reference[i])
            return ::testing::AssertionFailure()
                << "byte " << i << ": fused " << int(fused[i]) << ", codecs " << int(reference[i]);
    return ::testing::AssertionSuccess();
}

// Runs both paths from `source` into fresh destinations and compares every byte.
void ExpectFusedMatchesCodecs(Surface& source, const FormatCase& to, const Geometry& g, DWORD dither,
                              FusedInstructionSet set, const std::string& what)
{
    Surface reference(to, g, 0xEE), fused(to, g, 0xEE);
    reference.endpoint.dither = fused.endpoint.dither = dither;
    ConvertThroughCodecs(source.endpoint, reference.endpoint);
    ConvertFused(source.endpoint, fused.endpoint, set);
    EXPECT_TRUE(SameBytes(fused.bytes, reference.bytes)) << what;
}

// Four rows and four slices give every dither phase; 259 texels give every code in every byte
// position and a tail after the SIMD groups. The narrow ones run the tails alone and across
// alignments.
const Geometry kGeometries[] = {
    // clang-format off
    {3, 259, 4, 4, 1}, {0, 1, 2, 1, 0}, {1, 2, 2, 1, 3}, {2, 3, 1, 1, 2},  {0, 5, 1, 2, 1},
    {1, 7, 1, 1, 0},   {0, 9, 2, 1, 2}, {3, 13, 1, 1, 1}, {0, 17, 1, 1, 3}, {1, 31, 3, 1, 2},
    // clang-format on
};

TEST(FusedRows, EveryPairMatchesTheCodecsOnEveryCode)
{
    for (const InstructionSetCase& set : kInstructionSets) {
        if (!FusedInstructionSetAvailable(set.set))
            continue;
        for (const FormatCase& from : kFormats)
            for (const FormatCase& to : kFormats)
                for (const Geometry& g : kGeometries)
                    for (DWORD dither : {0u, 1u}) {
                        Surface source(from, g, 0x5A);
                        source.FillPattern(from, g);
                        ExpectFusedMatchesCodecs(source, to, g, dither, set.set,
                                                 std::string(set.name) + " " + from.name + " to " + to.name +
                                                     " width " + std::to_string(g.width) + " dither " +
                                                     std::to_string(dither));
                    }
    }
}

// Luminance is the one real computation: every RGB triple (a stride of them plus the extremes of
// every channel under the sanitizers), as A8R8G8B8, X8R8G8B8 and R8G8B8 texels, rounded and dithered.
std::vector<std::uint32_t> RgbTriples()
{
    std::vector<std::uint32_t> triples;
    const std::uint32_t stride = kSanitized ? 17 : 1;
    for (std::uint32_t rgb = 0; rgb < (1u << 24); rgb += stride)
        triples.push_back(rgb);
    if (kSanitized) {
        const std::uint32_t extremes[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
        for (std::uint32_t r : extremes)
            for (std::uint32_t g : extremes)
                for (std::uint32_t b : extremes)
                    triples.push_back(r << 16 | g << 8 | b);
    }
    return triples;
}

TEST(FusedRows, LuminanceMatchesTheCodecsForEveryRgbTriple)
{
    const std::vector<std::uint32_t> triples = RgbTriples();
    const UINT width = 4096;
    const Geometry g{0, width, UINT((triples.size() + width - 1) / width), 1, 1};
    const FormatCase& l8 = kFormats[3];
    for (int f = 0; f < 3; ++f) {
        const FormatCase& from = kFormats[f];
        Surface source(from, g, 0x5A);
        for (size_t i = 0; i < size_t(g.width) * g.height; ++i) {
            // The fourth byte varies too: alpha must not matter, nor the X bits.
            const std::uint32_t texel = triples[i % triples.size()] | std::uint32_t(i * 37) << 24;
            std::memcpy(source.Texel(UINT(i % width), UINT(i / width), 0, from.bytes), &texel, from.bytes);
        }
        for (DWORD dither : {0u, 1u}) {
            Surface reference(l8, g, 0xEE);
            reference.endpoint.dither = dither;
            ConvertThroughCodecs(source.endpoint, reference.endpoint);
            for (const InstructionSetCase& set : kInstructionSets) {
                if (!FusedInstructionSetAvailable(set.set))
                    continue;
                Surface fused(l8, g, 0xEE);
                fused.endpoint.dither = dither;
                ConvertFused(source.endpoint, fused.endpoint, set.set);
                EXPECT_TRUE(SameBytes(fused.bytes, reference.bytes))
                    << set.name << " " << from.name << " to L8, dither " << dither;
            }
        }
    }
}

// Colour keys as the codecs quantise them: on formats without alpha the key's alpha is ignored,
// on L8 the key is its luminance.
struct KeyCase {
    int format;  // index into kFormats
    DWORD key;
    std::uint32_t keyedTexel;  // the bytes of a source texel that the key removes
};

const KeyCase kKeys[] = {
    {0, 0xFF8040C0, 0xFF8040C0}, {0, 0x0000FF00, 0x0000FF00},  // transparent key: only transparent green goes
    {1, 0x0000FF00, 0xA700FF00},  // key alpha 0 and any X bits still match
    {1, 0xFF123456, 0x00123456}, {2, 0xFF00FF00, 0x0000FF00}, {3, 0xFF00FF00, 182},  // the luminance of pure green
    {3, 0xFF808080, 128},
};

TEST(FusedRows, ColourKeysMatchTheCodecs)
{
    const Geometry g{1, 67, 2, 1, 1};
    for (const KeyCase& k : kKeys) {
        const FormatCase& from = kFormats[k.format];
        Surface source(from, g, 0x5A);
        source.FillPattern(from, g);
        source.endpoint.colorKey = k.key;
        for (UINT x = 0; x < g.width; x += 3)
            std::memcpy(source.Texel(x, 1, 0, from.bytes), &k.keyedTexel, from.bytes);
        // Next to the key: its colour with another fourth byte (kept in A8R8G8B8, keyed in
        // X8R8G8B8), and one code off.
        const std::uint32_t otherFourthByte = k.keyedTexel ^ 0x01000000u, oneOff = k.keyedTexel ^ 1u;
        std::memcpy(source.Texel(1, 1, 0, from.bytes), &otherFourthByte, from.bytes);
        std::memcpy(source.Texel(2, 1, 0, from.bytes), &oneOff, from.bytes);

        std::vector<ZolkColor> decoded(g.width);
        PixelCodecPtr decoder = CreatePixelCodec(source.endpoint);
        ASSERT_TRUE(decoder);
        ASSERT_EQ(decoder->DecodeRow(1, 0, decoded.data()), S_OK);
        const ZolkColor& keyed = decoded[0];
        ASSERT_TRUE(keyed.r == 0.0f && keyed.g == 0.0f && keyed.b == 0.0f && keyed.a == 0.0f)
            << from.name << " key " << std::hex << k.key << " keys nothing";

        for (const InstructionSetCase& set : kInstructionSets) {
            if (!FusedInstructionSetAvailable(set.set))
                continue;
            for (const FormatCase& to : kFormats)
                for (DWORD dither : {0u, 1u})
                    ExpectFusedMatchesCodecs(source, to, g, dither, set.set,
                                             std::string(set.name) + " " + from.name + " key " + std::to_string(k.key) +
                                                 " to " + to.name);
        }
    }
}

struct DeclineCase {
    const char* what;
    D3DFORMAT from, to;
    UINT sourceWidth, destinationWidth;
    bool customRounding;
};

const DeclineCase kDeclines[] = {
    {"source format of no fused row", D3DFMT_A2B10G10R10, D3DFMT_A8R8G8B8, 8, 8, false},
    {"destination format of no fused row", D3DFMT_R8G8B8, D3DFMT_A8L8, 8, 8, false},
    {"different widths", D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, 8, 9, false},
    {"unknown rounding table", D3DFMT_A8R8G8B8, D3DFMT_L8, 8, 8, true},
};

TEST(FusedRows, DeclinesWhatItCannotReproduce)
{
    const float roundDown[32] = {};
    for (const DeclineCase& c : kDeclines) {
        std::vector<BYTE> from(64), to(64);
        BlitEndpoint source, destination;
        source.pixels = from.data();
        source.format = c.from;
        source.rowPitch = 64;
        source.region = source.extent = {0, 0, c.sourceWidth, 1, 0, 1};
        destination = source;
        destination.pixels = to.data();
        destination.format = c.to;
        destination.region = destination.extent = {0, 0, c.destinationWidth, 1, 0, 1};
        PixelCodecPtr decoder = CreatePixelCodec(source);
        PixelCodecPtr encoder = CreatePixelCodec(destination);
        ASSERT_TRUE(decoder && encoder) << c.what;
        ASSERT_EQ(encoder->PrepareConversionFrom(*decoder), S_OK);
        if (c.customRounding)
            encoder->ditherTable = roundDown;
        EXPECT_FALSE(FindFusedRowConverter(*decoder, *encoder)) << c.what;
    }
}

TEST(FusedRows, RowsOutsideTheRegionAreRefused)
{
    std::vector<BYTE> from(64, 7), to(64, 0xEE);
    BlitEndpoint source;
    source.pixels = from.data();
    source.format = D3DFMT_A8R8G8B8;
    source.rowPitch = 16;
    source.region = source.extent = {0, 0, 4, 2, 0, 1};
    BlitEndpoint destination = source;
    destination.pixels = to.data();
    PixelCodecPtr decoder = CreatePixelCodec(source);
    PixelCodecPtr encoder = CreatePixelCodec(destination);
    ASSERT_TRUE(decoder && encoder);
    const FusedRowConverter fused = FindFusedRowConverter(*decoder, *encoder);
    ASSERT_TRUE(fused);
    EXPECT_EQ(fused.ConvertRow(2, 0), E_INVALIDARG);
    EXPECT_EQ(fused.ConvertRow(0, 1), E_INVALIDARG);
    EXPECT_EQ(FusedRowConverter().ConvertRow(0, 0), E_INVALIDARG);
    EXPECT_EQ(to, std::vector<BYTE>(64, 0xEE));
    EXPECT_EQ(fused.ConvertRow(1, 0), S_OK);
    EXPECT_EQ(to[16], 7);
}

}  // namespace
}  // namespace zolk
