// The field rows against the codecs: every pair of the 16-bit and smaller formats with A8R8G8B8 and
// X8R8G8B8 and among themselves, every source code at every dither position, colour keys, in every
// instruction set the processor has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zolk/format/field_rows.h"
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

struct InstructionSetCase {
    FusedInstructionSet set;
    const char* name;
};

const InstructionSetCase kInstructionSets[] = {
    {FusedInstructionSet::Plain, "plain"},
    {FusedInstructionSet::Ssse3, "SSE2"},
    {FusedInstructionSet::Avx2, "AVX2"},
};

const char* FormatName(int index)
{
    static const char* const names[] = {"A8R8G8B8", "X8R8G8B8", "R5G6B5",   "X1R5G5B5", "A1R5G5B5",
                                        "A4R4G4B4", "X4R4G4B4", "A8R3G3B2", "R3G3B2",   "A8",
                                        "L8",       "A8L8",     "A4L4"};
    static_assert(std::size(names) == kFieldFormatCount);
    return names[index];
}

UINT TexelBytes(int index) { return kFieldLayouts[index].bytes; }

// Test-owned texels behind a one-slice endpoint whose rows are padded by an odd number of bytes, so
// that they start at every alignment, with the region one row down and one texel in.
struct Surface {
    std::vector<BYTE> bytes;
    BlitEndpoint endpoint;
    UINT texelBytes;

    Surface(int format, UINT width, UINT height, BYTE fill) : texelBytes(TexelBytes(format))
    {
        const INT rowPitch = INT((width + 1) * texelBytes + 5);
        bytes.assign(size_t(rowPitch) * (height + 1) + 64, fill);
        endpoint.pixels = bytes.data() + 1;
        endpoint.format = kFieldRowFormats[format];
        endpoint.rowPitch = rowPitch;
        endpoint.slicePitch = rowPitch * INT(height + 1);
        endpoint.extent = {0, 0, width + 1, height + 1, 0, 1};
        endpoint.region = {1, 1, width + 1, height + 1, 0, 1};
    }

    UINT Width() const { return endpoint.region.right - endpoint.region.left; }
    UINT Height() const { return endpoint.region.bottom - endpoint.region.top; }

    void Put(UINT x, UINT y, std::uint32_t texel)
    {
        BYTE* p =
            static_cast<BYTE*>(endpoint.pixels) + size_t(endpoint.rowPitch) * (y + 1) + size_t(x + 1) * texelBytes;
        std::memcpy(p, &texel, texelBytes);
    }
};

// Texels of every code at every position within the 4 x 4 dither pattern: for each x & 3 and
// y & 3 the codes of x >> 2 and y >> 2 run through all values (or, without `everyPhase`, every
// code once). Texels of four bytes take every value in every byte position instead. Three texels
// more per row give the SIMD rows a tail.
Surface CodePattern(int format, bool everyPhase)
{
    const UINT bytes = TexelBytes(format);
    const std::uint32_t codes = bytes == 4 ? 256 : 1u << (8 * bytes);
    // Under the sanitizers a stride of the codes at every phase; every code once stays whole.
    const std::uint32_t stride = kSanitized && everyPhase && codes > 256 ? 61 : 1;
    const UINT height = (everyPhase ? 4 : 1) * ((codes / stride + 255) / 256);
    Surface s(format, 4 * 256 + 3, height, 0x5A);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < s.Width(); ++x) {
            const std::uint32_t i = everyPhase ? (x >> 2) % 256 + 256 * (y >> 2) : x + 1024 * y;
            const std::uint32_t phase = everyPhase ? 4099 * (x & 3) + 7 * (y & 3) : 0;
            std::uint32_t texel = 0;
            if (bytes == 4) {
                for (std::uint32_t k = 0; k < 4; ++k)
                    texel |= ((i * (2 * k + 1) + phase * (k + 1) + 13 * k * (y >> 2)) & 255) << (8 * k);
            } else {
                texel = (i * stride + phase) % codes;
            }
            s.Put(x, y, texel);
        }
    return s;
}

struct Codecs {
    PixelCodecPtr decoder, encoder;

    Codecs(const BlitEndpoint& source, const BlitEndpoint& destination)
        : decoder(CreatePixelCodec(source)), encoder(CreatePixelCodec(destination))
    {
        EXPECT_TRUE(decoder && encoder);
        if (decoder && encoder) {
            EXPECT_EQ(encoder->PrepareConversionFrom(*decoder), S_OK);
        }
    }
};

void ConvertThroughCodecs(const BlitEndpoint& source, const BlitEndpoint& destination)
{
    Codecs c(source, destination);
    ASSERT_TRUE(c.decoder && c.encoder);
    std::vector<ZolkColor> row(c.decoder->width);
    for (UINT y = 0; y < c.decoder->height; ++y) {
        ASSERT_EQ(c.decoder->DecodeRow(y, 0, row.data()), S_OK);
        ASSERT_EQ(c.encoder->EncodeRow(y, 0, row.data()), S_OK);
    }
}

void ConvertFused(const BlitEndpoint& source, const BlitEndpoint& destination, FusedInstructionSet set)
{
    Codecs c(source, destination);
    ASSERT_TRUE(c.decoder && c.encoder);
    const FusedRowConverter fused = FindFusedRowConverter(*c.decoder, *c.encoder, set);
    ASSERT_TRUE(fused);
    for (UINT y = 0; y < c.decoder->height; ++y)
        ASSERT_EQ(fused.ConvertRow(y, 0), S_OK);
}

::testing::AssertionResult SameBytes(const std::vector<BYTE>& fused, const std::vector<BYTE>& reference)
{
    for (size_t i = 0; i < reference.size(); ++i)
        if (fused[i] != reference[i])
            return ::testing::AssertionFailure()
                << "byte " << i << ": fused " << int(fused[i]) << ", codecs " << int(reference[i]);
    return ::testing::AssertionSuccess();
}

// Both paths from `source` into fresh destinations of format `to`, every byte compared (those
// outside the region included).
void ExpectRowsMatchCodecs(const Surface& source, int to, DWORD dither, const std::string& what)
{
    Surface reference(to, source.Width(), source.Height(), 0xEE);
    reference.endpoint.dither = dither;
    ConvertThroughCodecs(source.endpoint, reference.endpoint);
    for (const InstructionSetCase& set : kInstructionSets) {
        if (!FusedInstructionSetAvailable(set.set))
            continue;
        Surface fused(to, source.Width(), source.Height(), 0xEE);
        fused.endpoint.dither = dither;
        ConvertFused(source.endpoint, fused.endpoint, set.set);
        EXPECT_TRUE(SameBytes(fused.bytes, reference.bytes))
            << set.name << " " << what << " to " << FormatName(to) << ", dither " << dither;
    }
}

TEST(FieldRows, EveryPairMatchesTheCodecsOnEveryCode)
{
    for (int from = 0; from < kFieldFormatCount; ++from) {
        const Surface source = CodePattern(from, true);
        for (int to = 0; to < kFieldFormatCount; ++to)
            for (DWORD dither : {0u, 1u})
                ExpectRowsMatchCodecs(source, to, dither, FormatName(from));
    }
}

// Short rows run the tails alone, at every alignment.
TEST(FieldRows, ShortRowsMatchTheCodecs)
{
    for (int from = 0; from < kFieldFormatCount; ++from)
        for (UINT width : {1u, 2u, 3u, 5u, 7u, 9u, 15u, 17u}) {
            Surface source(from, width, 4, 0x5A);
            for (UINT y = 0; y < 4; ++y)
                for (UINT x = 0; x < width; ++x)
                    source.Put(x, y, 0x9E3779B9u * (x + 5 * y + 1));
            for (int to = 0; to < kFieldFormatCount; ++to)
                ExpectRowsMatchCodecs(source, to, 1, std::string(FormatName(from)) + " width " + std::to_string(width));
        }
}

// Luminance of every RGB triple (a stride of them under the sanitizers), rounded and dithered.
TEST(FieldRows, LuminanceMatchesTheCodecsForEveryRgbTriple)
{
    const std::uint32_t stride = kSanitized ? 17 : 1;
    const UINT width = 4096, count = (1u << 24) / stride, height = (count + width - 1) / width;
    // From A8R8G8B8 alone: how X8R8G8B8 reads its fourth byte is the pair test's business.
    const int from = FieldFormatIndex(D3DFMT_A8R8G8B8);
    Surface source(from, width, height, 0x5A);
    for (std::uint32_t i = 0; i < width * height; ++i)
        source.Put(i % width, i / width, ((i % count) * stride & 0xFFFFFF) | (i * 37) << 24);
    for (int to : {FieldFormatIndex(D3DFMT_A8L8), FieldFormatIndex(D3DFMT_A4L4)})
        for (DWORD dither : {0u, 1u})
            ExpectRowsMatchCodecs(source, to, dither, FormatName(from));
}

// Texels the codec keys out of `source`: decoded to transparent black with the key, not without.
UINT KeyedTexels(Surface& source, DWORD key)
{
    UINT keyed = 0;
    std::vector<ZolkColor> with(source.Width()), without(source.Width());
    for (UINT y = 0; y < source.Height(); ++y) {
        source.endpoint.colorKey = 0;
        EXPECT_EQ(CreatePixelCodec(source.endpoint)->DecodeRow(y, 0, without.data()), S_OK);
        source.endpoint.colorKey = key;
        EXPECT_EQ(CreatePixelCodec(source.endpoint)->DecodeRow(y, 0, with.data()), S_OK);
        for (UINT x = 0; x < source.Width(); ++x) {
            const ZolkColor& c = without[x];
            keyed +=
                (with[x].a == 0.0f && with[x].r == 0.0f) && !(c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f);
        }
    }
    return keyed;
}

// Colour keys as the codecs quantise them: every source holds every code (or, at four bytes, the
// key's own texel beside the same colour with other X bits or alpha), so each key removes texels.
TEST(FieldRows, ColourKeysMatchTheCodecs)
{
    const DWORD keys[] = {0xFF00FF00, 0x0000FF00, 0xFFFFFFFF, 0x80402010, 0xFF808080, 0x12345678};
    for (int from = 0; from < kFieldFormatCount; ++from) {
        Surface source = CodePattern(from, false);
        for (size_t k = 0; k < std::size(keys); ++k) {
            const DWORD key = keys[k];
            if (TexelBytes(from) == 4)
                for (UINT x = 0; x < source.Width(); x += 5)
                    source.Put(x, 0, key ^ (x & 4 ? 0x5A000000u : 0u));  // other X bits, alpha 0x5A off
            const std::string what = std::string(FormatName(from)) + " key " + std::to_string(key);
            source.endpoint.colorKey = key;
            // A key that quantises to transparent black (A8's with alpha 0) changes nothing to see.
            const ZolkColor q = CreatePixelCodec(source.endpoint)->keyColor;
            if (q.r != 0.0f || q.g != 0.0f || q.b != 0.0f || q.a != 0.0f) {
                EXPECT_GT(KeyedTexels(source, key), 0u) << what;
            }
            for (int to = 0; to < kFieldFormatCount; ++to)
                ExpectRowsMatchCodecs(source, to, DWORD(k & 1), what);
        }
    }
}

// Range conversions and rounding tables of neither kind stay with the codecs.
TEST(FieldRows, DeclinesWhatItCannotReproduce)
{
    const float roundDown[32] = {};
    struct Case {
        const char* what;
        D3DFORMAT from, to;
        bool customRounding;
    };
    const Case cases[] = {
        {"signed destination", D3DFMT_R5G6B5, D3DFMT_V8U8, false},
        {"signed source", D3DFMT_V8U8, D3DFMT_A4R4G4B4, false},
        {"format of neither kind of row", D3DFMT_R5G6B5, D3DFMT_A2B10G10R10, false},
        {"unknown rounding table", D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, true},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> from(64), to(64);
        BlitEndpoint source;
        source.pixels = from.data();
        source.format = c.from;
        source.rowPitch = 64;
        source.region = source.extent = {0, 0, 8, 1, 0, 1};
        BlitEndpoint destination = source;
        destination.pixels = to.data();
        destination.format = c.to;
        Codecs codecs(source, destination);
        ASSERT_TRUE(codecs.decoder && codecs.encoder) << c.what;
        if (c.customRounding)
            codecs.encoder->ditherTable = roundDown;
        EXPECT_FALSE(FindFusedRowConverter(*codecs.decoder, *codecs.encoder)) << c.what;
    }
}

}  // namespace
}  // namespace zolk
