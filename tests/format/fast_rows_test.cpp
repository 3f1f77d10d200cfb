// The SIMD rows of the common formats against the reference rows, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "codec_test_support.h"
#include "zolk/format/fast_rows.h"
#include "zolk/format/masked_rows.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {
namespace {

// Pairs a fast row function with the reference masked row of the same layout; bytes is the size of
// one pixel, and needsAvx2 rows are skipped when AVX2 rows are unavailable.
struct FastRows {
    const char* name;
    bool needsAvx2;
    int bytes;
    DecodeRowFunction fastDecode, referenceDecode;
    EncodeRowFunction fastEncode, referenceEncode;
};

const FastRows kFastRows[] = {
    {"A8R8G8B8 SSE2", false, 4, DecodeA8R8G8B8Sse2, DecodeMaskedRow<layouts::A8R8G8B8>, EncodeA8R8G8B8Sse2,
     EncodeMaskedRow<layouts::A8R8G8B8>},
    {"A8R8G8B8 AVX2", true, 4, DecodeA8R8G8B8Avx2, DecodeMaskedRow<layouts::A8R8G8B8>, EncodeA8R8G8B8Avx2,
     EncodeMaskedRow<layouts::A8R8G8B8>},
    {"X8R8G8B8 SSE2", false, 4, DecodeX8R8G8B8Sse2, DecodeMaskedRow<layouts::X8R8G8B8>, EncodeX8R8G8B8Sse2,
     EncodeMaskedRow<layouts::X8R8G8B8>},
    {"X8R8G8B8 AVX2", true, 4, DecodeX8R8G8B8Avx2, DecodeMaskedRow<layouts::X8R8G8B8>, EncodeX8R8G8B8Avx2,
     EncodeMaskedRow<layouts::X8R8G8B8>},
    {"A8R8G8B8", false, 4, DecodeA8R8G8B8Fast, DecodeMaskedRow<layouts::A8R8G8B8>, EncodeA8R8G8B8Fast,
     EncodeMaskedRow<layouts::A8R8G8B8>},
    {"X8R8G8B8", false, 4, DecodeX8R8G8B8Fast, DecodeMaskedRow<layouts::X8R8G8B8>, EncodeX8R8G8B8Fast,
     EncodeMaskedRow<layouts::X8R8G8B8>},
    {"R8G8B8", false, 3, DecodeR8G8B8Fast, DecodeMaskedRow<layouts::R8G8B8>, EncodeR8G8B8Fast,
     EncodeMaskedRow<layouts::R8G8B8>},
    {"L8", false, 1, DecodeL8Fast, DecodeMaskedRow<layouts::L8>, EncodeL8Fast, EncodeMaskedRow<layouts::L8>},
};

::testing::AssertionResult SameRows(const std::vector<ZolkColor>& a, const std::vector<ZolkColor>& b)
{
    // Walks the rows in step and reports only the first texel that differs; both rows have the
    // same length here.
    for (size_t i = 0; i < a.size(); ++i) {
        auto same = test::SameColor(a[i], b[i]);
        if (!same)
            return same << " at texel " << i;
    }
    return ::testing::AssertionSuccess();
}

// Every byte value in every byte position, over rows of every length up to 9 beyond a multiple of
// four so that the scalar tails run too.
TEST(FastRows, DecodeMatchesTheReferenceForEveryCode)
{
    for (const FastRows& rows : kFastRows) {
        if (rows.needsAvx2 && !Avx2RowsAvailable())
            continue;
        // 256..259 cover each remainder modulo 4, 1, 2, 3 and 5 are shorter than a full group, and
        // 0 checks that an empty row is accepted.
        for (UINT count : {256u, 257u, 258u, 259u, 1u, 2u, 3u, 5u, 0u}) {
            // Sixteen zero bytes follow the pixel data.
            std::vector<BYTE> bytes(size_t(count) * rows.bytes + 16);
            for (UINT i = 0; i < count; ++i)
                for (int k = 0; k < rows.bytes; ++k)
                    bytes[i * rows.bytes + k] = BYTE(i * (2 * k + 1) + 17 * k);
            std::vector<ZolkColor> fast(count), reference(count);
            rows.fastDecode(bytes.data(), fast.data(), count);
            rows.referenceDecode(bytes.data(), reference.data(), count);
            EXPECT_TRUE(SameRows(fast, reference)) << rows.name << " count " << count;
        }
    }
}

// Inputs at and around every code's value and every rounding threshold, plus values outside the
// range, under every offset row of both tables.
std::vector<float> EncodeProbes()
{
    std::vector<float> probes;
    for (int c = 0; c <= 255; ++c) {
        // For code c: its exact value, the half-step thresholds on both sides, and a point 1/32 of
        // a step above.
        for (float v : {float(c) / 255.0f, (float(c) + 0.5f) / 255.0f, (float(c) - 0.5f) / 255.0f,
                        (float(c) + 0.03125f) / 255.0f}) {
            probes.push_back(v);
            // Each probe is paired with the next float up and down, catching off-by-one-ulp
            // rounding differences; 256 x 4 x 3 = 3072 probes, plus the 10 specials below.
            probes.push_back(std::nextafter(v, 2.0f));
            probes.push_back(std::nextafter(v, -2.0f));
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float v :
         {-0.0f, -0.001f, -1.0f, 1.0001f, 2.0f, 1e20f, -1e20f, inf, -inf, std::numeric_limits<float>::quiet_NaN()})
        probes.push_back(v);
    return probes;
}

TEST(FastRows, EncodeMatchesTheReferenceForEveryThreshold)
{
    const std::vector<float> probes = EncodeProbes();
    // A fixed seed keeps the random blue channel the same on every run.
    std::mt19937 random(3);
    std::uniform_int_distribution<size_t> pick(0, probes.size() - 1);
    for (const FastRows& rows : kFastRows) {
        if (rows.needsAvx2 && !Avx2RowsAvailable())
            continue;
        // Full probe-list lengths plus three, and two short rows that run the tails alone.
        for (UINT count : {UINT(probes.size()), UINT(probes.size() + 3), 7u, 2u}) {
            // Each channel walks the probes at its own pace, so channels meet in many combinations.
            std::vector<ZolkColor> in(count);
            for (UINT i = 0; i < count; ++i)
                in[i] = {probes[i % probes.size()], probes[(i * 7 + 1) % probes.size()], probes[pick(random)],
                         probes[(i * 3) % probes.size()]};
            for (const float* table : {kDitherOffTable, kDitherOnTable})
                for (int y = 0; y < 4; ++y)
                    for (int z = 0; z < 4; ++z) {
                        // Each table is read as rows of 8 floats; the test starts at each of 4
                        // rows and each of the first 4 columns.
                        const float* offsets = table + y * 8 + z;
                        // Both outputs start filled with 0xEE, and the whole vectors are compared,
                        // so any stray write into the 16 spare bytes shows up as a mismatch too.
                        std::vector<BYTE> fast(size_t(count) * rows.bytes + 16, 0xEE);
                        std::vector<BYTE> reference = fast;
                        rows.fastEncode(in.data(), fast.data(), count, offsets);
                        rows.referenceEncode(in.data(), reference.data(), count, offsets);
                        ASSERT_EQ(fast, reference) << rows.name << " count " << count << " y " << y << " z " << z;
                    }
        }
    }
}

}  // namespace
}  // namespace zolk
