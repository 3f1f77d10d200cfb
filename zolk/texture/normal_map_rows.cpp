#include "zolk/texture/normal_map_rows.h"

#include <xmmintrin.h>

#include <cmath>

#include "zolk/format/texel_math.h"
#include "zolk/math/dispatch.h"
#include "zolk/math/sse_kernels.h"
#include "zolk/math/vector.h"
#include "zolk/texture/normal_map.h"

namespace zolk {
namespace {

struct ChannelMember {
    DWORD channel;
    float ZolkColor::*member;
};
// clang-format off
constexpr ChannelMember kChannelMembers[] = {
    {ZOLK_CHANNEL_RED,   &ZolkColor::r},
    {ZOLK_CHANNEL_BLUE,  &ZolkColor::b},
    {ZOLK_CHANNEL_GREEN, &ZolkColor::g},
    {ZOLK_CHANNEL_ALPHA, &ZolkColor::a},
};
// clang-format on

float ZolkColor::*MemberOf(DWORD channel)
{
    for (const ChannelMember& c : kChannelMembers)
        if (c.channel == channel)
            return c.member;
    return &ZolkColor::r;
}

// Straight-line continuation past `edge` away from `inside`.
float Extend(float edge, float inside) { return (edge + edge) - inside; }

// How open the texel is: the neighbours above it, averaged over all eight and scaled, give the
// tangent t of the angle they block; o = 1 - sin(atan t), written (sqrt(t^2 + 1) - t) / sqrt(t^2 + 1).
float Occlusion(const float* above, const float* current, const float* below, UINT x, float amplitude)
{
    const float centre = current[x + 1];
    const float neighbours[8] = {above[x],       above[x + 1], above[x + 2], current[x],
                                 current[x + 2], below[x],     below[x + 1], below[x + 2]};
    float sum = 0.0f;
    for (const float h : neighbours) {
        const float rise = h - centre;
        sum += rise > 0.0f ? rise : 0.0f;
    }
    const float t = sum * amplitude * 0.125f;
    if (!(t > 0.0f))
        return 1.0f;
    const float root = std::sqrt(t * t + 1.0f);
    return (root - t) / root;
}

template <bool kInvertSign, bool kOcclusion>
void NormalRow(const float* above, const float* current, const float* below, UINT width, float amplitude,
               ZolkColor* out)
{
    for (UINT x = 0; x < width; ++x) {
        const float left = current[x], centre = current[x + 1], right = current[x + 2];
        const float up = above[x + 1], down = below[x + 1];
        // Differences of pair sums rather than of single heights: that is the defined result, and
        // it can differ from (left - right) in the last bit.
        ZolkVector3 n(((left + centre) - (centre + right)) * amplitude * 0.5f,
                      ((centre + up) - (down + centre)) * amplitude * 0.5f, 1.0f);
        ZolkVec3Normalize(&n, &n);
        const float alpha = kOcclusion ? Occlusion(above, current, below, x, amplitude) : 1.0f;
        if (kInvertSign)
            out[x] = {0.5f - n.x * 0.5f, 0.5f - n.y * 0.5f, 0.5f - n.z * 0.5f, alpha};
        else
            out[x] = {(n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f, (n.z + 1.0f) * 0.5f, alpha};
    }
}

// Four texels at a time. The slope arithmetic is the scalar row's in each lane, and the
// normalisation is that of the SSE sets' ZolkVec3Normalize, s = (x^2 + y^2) + z^2 scaled by the
// refined packed estimate of 1/sqrt(s), zeros below the shortest length, so every bit agrees with
// the per-texel call. The last width % 4 texels go through the scalar row.
template <bool kInvertSign, bool kOcclusion>
void PackedNormalRow(const float* above, const float* current, const float* below, UINT width, float amplitude,
                     ZolkColor* out)
{
    const __m128 scale = _mm_set1_ps(amplitude), half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    const __m128 shortest = _mm_set1_ps(simd::kShortestSquaredLength);
    UINT x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128 left = _mm_loadu_ps(current + x), centre = _mm_loadu_ps(current + x + 1);
        const __m128 right = _mm_loadu_ps(current + x + 2);
        const __m128 up = _mm_loadu_ps(above + x + 1), down = _mm_loadu_ps(below + x + 1);
        const __m128 dx =
            _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_add_ps(left, centre), _mm_add_ps(centre, right)), scale), half);
        const __m128 dy =
            _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_add_ps(centre, up), _mm_add_ps(down, centre)), scale), half);
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(one, one));
        const __m128 keep = _mm_cmpge_ps(s, shortest);
        const __m128 refined = simd::RefinedRsqrt(s);
        const __m128 n[3] = {_mm_and_ps(keep, _mm_mul_ps(dx, refined)), _mm_and_ps(keep, _mm_mul_ps(dy, refined)),
                             _mm_and_ps(keep, _mm_mul_ps(one, refined))};
        __m128 channels[4];
        for (int c = 0; c < 3; ++c)
            channels[c] =
                kInvertSign ? _mm_sub_ps(half, _mm_mul_ps(n[c], half)) : _mm_mul_ps(_mm_add_ps(n[c], one), half);
        channels[3] = one;
        if (kOcclusion) {
            alignas(16) float occlusion[4];
            for (UINT i = 0; i < 4; ++i)
                occlusion[i] = Occlusion(above, current, below, x + i, amplitude);
            channels[3] = _mm_load_ps(occlusion);
        }
        _MM_TRANSPOSE4_PS(channels[0], channels[1], channels[2], channels[3]);
        for (UINT i = 0; i < 4; ++i)
            _mm_storeu_ps(&out[x + i].r, channels[i]);
    }
    NormalRow<kInvertSign, kOcclusion>(above + x, current + x, below + x, width - x, amplitude, out + x);
}

}  // namespace

bool PackedNormaliseIsBound()
{
    ZolkVector3 probe(0.0f, 0.0f, 1.0f);
    ZolkVec3Normalize(&probe, &probe);  // the first call binds the slot
    const auto bound = CurrentMathTable().Vec3Normalize;
    return bound == Sse2Set.Vec3Normalize || bound == SseSet.Vec3Normalize;
}

void ReadHeightRow(const ZolkColor* texels, UINT width, DWORD channel, EdgeMode edges, float* heights)
{
    float* inside = heights + 1;
    if (channel == ZOLK_CHANNEL_LUMINANCE) {
        for (UINT x = 0; x < width; ++x)
            inside[x] = Luminance(texels[x]);
    } else {
        const float ZolkColor::*member = MemberOf(channel);
        for (UINT x = 0; x < width; ++x)
            inside[x] = texels[x].*member;
    }
    if (edges == EdgeMode::Wrap) {
        heights[0] = heights[width];
        heights[width + 1] = heights[1];
    } else if (width == 1) {
        heights[0] = heights[2] = heights[1];
    } else {
        heights[0] = Extend(heights[1], heights[2]);
        heights[width + 1] = Extend(heights[width], heights[width - 1]);
    }
}

void ExtendHeightRow(const float* edge, const float* inside, UINT width, float* beyond)
{
    for (UINT x = 0; x < width + 2; ++x)
        beyond[x] = Extend(edge[x], inside[x]);
}

using Row = void (*)(const float*, const float*, const float*, UINT, float, ZolkColor*);

// clang-format off
constexpr Row kPerTexelRows[2][2] = {
    {NormalRow<false, false>, NormalRow<false, true>},
    {NormalRow<true,  false>, NormalRow<true,  true>},
};
constexpr Row kPackedRows[2][2] = {
    {PackedNormalRow<false, false>, PackedNormalRow<false, true>},
    {PackedNormalRow<true,  false>, PackedNormalRow<true,  true>},
};
// clang-format on

void ComputeNormalRow(const float* above, const float* current, const float* below, UINT width,
                      const NormalRowOptions& options, ZolkColor* out)
{
    const auto& rows = options.packed ? kPackedRows : kPerTexelRows;
    rows[options.invertSign][options.occlusion](above, current, below, width, options.amplitude, out);
}

void ComputeNormalRowPerTexel(const float* above, const float* current, const float* below, UINT width,
                              const NormalRowOptions& options, ZolkColor* out)
{
    kPerTexelRows[options.invertSign][options.occlusion](above, current, below, width, options.amplitude, out);
}

}  // namespace zolk
