#include "zolk/texture/normal_map_rows.h"

#include <cmath>

#include "zolk/format/texel_math.h"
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

}  // namespace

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

void ComputeNormalRow(const float* above, const float* current, const float* below, UINT width,
                      const NormalRowOptions& options, ZolkColor* out)
{
    using Row = void (*)(const float*, const float*, const float*, UINT, float, ZolkColor*);
    // clang-format off
    constexpr Row kRows[2][2] = {
        {NormalRow<false, false>, NormalRow<false, true>},
        {NormalRow<true,  false>, NormalRow<true,  true>},
    };
    // clang-format on
    kRows[options.invertSign][options.occlusion](above, current, below, width, options.amplitude, out);
}

}  // namespace zolk
