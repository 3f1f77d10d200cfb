// The codec rows of the field formats against the reference rows, bit for bit: every code decoded,
// and values at and around every rounding threshold of every field width (and outside the range)
// encoded under every offset of both rounding tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "codec_test_support.h"
#include "zolk/format/field_codec_rows.h"
#include "zolk/format/masked_rows.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {
namespace {

struct Rows {
    const char* name;
    DecodeRowFunction fastDecode, referenceDecode;
    EncodeRowFunction fastEncode, referenceEncode;
};

template <D3DFORMAT F, MaskedLayout L>
constexpr Rows Pair(const char* name)
{
    constexpr int index = FieldFormatIndex(F);
    return {name, DecodeFieldRow<index>, DecodeMaskedRow<L>, EncodeFieldRow<index>, EncodeMaskedRow<L>};
}

using namespace layouts;

const Rows kRows[] = {
    Pair<D3DFMT_A8R8G8B8, A8R8G8B8>("A8R8G8B8"),
    Pair<D3DFMT_X8R8G8B8, X8R8G8B8>("X8R8G8B8"),
    Pair<D3DFMT_R5G6B5, R5G6B5>("R5G6B5"),
    Pair<D3DFMT_X1R5G5B5, X1R5G5B5>("X1R5G5B5"),
    Pair<D3DFMT_A1R5G5B5, A1R5G5B5>("A1R5G5B5"),
    Pair<D3DFMT_A4R4G4B4, A4R4G4B4>("A4R4G4B4"),
    Pair<D3DFMT_X4R4G4B4, X4R4G4B4>("X4R4G4B4"),
    Pair<D3DFMT_A8R3G3B2, A8R3G3B2>("A8R3G3B2"),
    Pair<D3DFMT_R3G3B2, R3G3B2>("R3G3B2"),
    Pair<D3DFMT_A8, A8>("A8"),
    Pair<D3DFMT_L8, L8>("L8"),
    Pair<D3DFMT_A8L8, A8L8>("A8L8"),
    Pair<D3DFMT_A4L4, A4L4>("A4L4"),
};
static_assert(std::size(kRows) == kFieldFormatCount);

UINT BytesOf(const Rows& rows) { return kFieldLayouts[&rows - kRows].bytes; }

TEST(FieldCodecRows, DecodeMatchesTheReferenceForEveryCode)
{
    for (const Rows& rows : kRows) {
        const UINT bytes = BytesOf(rows);
        // Every code of the narrow formats; every byte value in every position of the wide ones.
        const UINT count = bytes == 4 ? 259 : (1u << (8 * bytes)) + 3;
        std::vector<BYTE> texels(size_t(count) * bytes);
        for (UINT i = 0; i < count; ++i)
            for (UINT k = 0; k < bytes; ++k)
                texels[i * bytes + k] = BYTE(bytes == 4 ? i * (2 * k + 1) + 17 * k : i >> (8 * k));
        for (UINT n : {count, 1u, 2u, 3u, 5u, 7u}) {
            std::vector<ZolkColor> fast(n), reference(n);
            rows.fastDecode(texels.data(), fast.data(), n);
            rows.referenceDecode(texels.data(), reference.data(), n);
            for (UINT i = 0; i < n; ++i)
                ASSERT_TRUE(test::SameColor(fast[i], reference[i])) << rows.name << " texel " << i;
        }
    }
}

// Each code's value, the halfway points and the dither offsets' thresholds of every field width,
// with their neighbouring floats, and values outside the range.
std::vector<float> EncodeProbes()
{
    std::vector<float> probes;
    for (int scale : {1, 3, 7, 15, 31, 63, 255})
        for (int c = 0; c <= scale; ++c)
            for (float fraction : {0.0f, 0.5f, -0.5f, 0.03125f, -0.03125f, 0.96875f, -0.96875f}) {
                const float v = (float(c) + fraction) / float(scale);
                probes.push_back(v);
                probes.push_back(std::nextafter(v, 2.0f));
                probes.push_back(std::nextafter(v, -2.0f));
            }
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {-0.0f, -0.001f, -1.0f, 1.0001f, 2.0f, 3e9f, 1e20f, -1e20f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN()})
        probes.push_back(v);
    return probes;
}

TEST(FieldCodecRows, EncodeMatchesTheReferenceForEveryThreshold)
{
    const std::vector<float> probes = EncodeProbes();
    std::mt19937 random(5);
    std::uniform_int_distribution<size_t> pick(0, probes.size() - 1);
    for (const Rows& rows : kRows) {
        const UINT bytes = BytesOf(rows);
        for (UINT count : {UINT(probes.size()), UINT(probes.size() + 3), 7u, 2u}) {
            // Each channel walks the probes at its own pace, so channels meet in many combinations.
            std::vector<ZolkColor> in(count);
            for (UINT i = 0; i < count; ++i)
                in[i] = {probes[i % probes.size()], probes[(i * 7 + 1) % probes.size()], probes[pick(random)],
                         probes[(i * 3) % probes.size()]};
            for (const float* table : {kDitherOffTable, kDitherOnTable})
                for (int y = 0; y < 4; ++y)
                    for (int z = 0; z < 4; ++z) {
                        const float* offsets = table + y * 8 + z;
                        std::vector<BYTE> fast(size_t(count) * bytes + 16, 0xEE);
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
