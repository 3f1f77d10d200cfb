/*
 * Encodes and decodes the 8-byte colour half of a DXT block. Encoding clamps the 16 texels and
 * pre-quantises them to 5:6:5 with error diffusion into a perceptually weighted space. It fits two
 * endpoints there with FitColorEndpoints, packs them, and orders them to pick the four- or
 * three-colour form. It then chooses each texel's code along the endpoint line while diffusing the
 * remaining error. Decoding rebuilds the palette from the endpoints and reads sixteen 2-bit codes,
 * lowest bits first.
 */
#include "zolk/format/dxt/color_block.h"

#include <utility>

namespace zolk::dxt {

namespace {

// Multiplying by kWeights moves colours into the space where fitting and code choice measure
// distance; kInverseWeights takes fitted endpoints back before packing.
constexpr Vec3 kWeights{kWeightRed, 1.0f, kWeightBlue};
constexpr Vec3 kInverseWeights{kInverseWeightRed, 1.0f, kInverseWeightBlue};

Vec3 Weighted(Vec3 c, Vec3 w) { return {c.r * w.r, c.g * w.g, c.b * w.b}; }
Vec3 Rgb(const ZolkColor& c) { return {c.r, c.g, c.b}; }

// Interpolation weights of endpoint A and B for each palette step, for three- and four-colour blocks.
struct StepWeights {
    float a[4], b[4];
};
constexpr StepWeights kThreeColorWeights{{1.0f, 0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 1.0f, 0.0f}};
constexpr StepWeights kFourColorWeights{{1.0f, kTwoThirds, kOneThird, 0.0f}, {0.0f, kOneThird, kTwoThirds, 1.0f}};

// Palette steps along the line from colour0 to colour1, mapped to the codes that name them.
constexpr int kThreeColorCodes[3] = {0, 2, 1};
// Step 0 is colour0 and the last step is colour1. So in four-colour blocks, step 1 (a third of the
// way along) is code 2 and step 2 is code 3.
constexpr int kFourColorCodes[4] = {0, 2, 3, 1};

constexpr std::uint8_t kAllTransparentBlock[8] = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

ZolkColor UnpackColor565(std::uint32_t packed)
{
    // Red sits in bits 11 to 15, green in 5 to 10 and blue in 0 to 4, each scaled to 0...1. For
    // example, 0xF800 unpacks to red 1, green 0, blue 0.
    return {static_cast<float>((packed >> 11) & 31) * kInv31, static_cast<float>((packed >> 5) & 63) * kInv63,
            static_cast<float>(packed & 31) * kInv31, 1.0f};
}

std::uint16_t PackColor565(Vec3 color)
{
    const int r = Quantize(Saturate(color.r), 31.0f);
    const int g = Quantize(Saturate(color.g), 63.0f);
    const int b = Quantize(Saturate(color.b), 31.0f);
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

void DecodeColorBlock(const std::uint8_t* block, ZolkColor* texels)
{
    const std::uint16_t color0 = ReadLe16(block);
    const std::uint16_t color1 = ReadLe16(block + 2);
    const ZolkColor e0 = UnpackColor565(color0);
    const ZolkColor e1 = UnpackColor565(color1);
    const auto lerp = [&](float t) {
        return ZolkColor{e0.r + (e1.r - e0.r) * t, e0.g + (e1.g - e0.g) * t, e0.b + (e1.b - e0.b) * t,
                         e0.a + (e1.a - e0.a) * t};
    };
    ZolkColor palette[4] = {e0, e1, {}, {}};
    // The raw 16-bit endpoints are compared to select the palette form, so swapping them changes
    // how every code reads.
    if (color0 > color1) {
        palette[2] = lerp(kOneThird);
        palette[3] = lerp(kTwoThirds);
    } else {
        palette[2] = lerp(0.5f);
        palette[3] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    std::uint32_t codes = ReadLe32(block + 4);
    for (int i = 0; i < 16; ++i, codes >>= 2)
        texels[i] = palette[codes & 3];
}

ColorEndpoints FitColorEndpoints(const Vec3* points, int mode)
{
    // lo starts at kWeights, the top corner of the weighted unit box, and hi at zero, so the first
    // point inside that box replaces both.
    Vec3 lo = kWeights;
    Vec3 hi{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 16; ++i) {
        const Vec3 p = points[i];
        if (p.r < lo.r)
            lo.r = p.r;
        if (p.g < lo.g)
            lo.g = p.g;
        if (p.b < lo.b)
            lo.b = p.b;
        if (p.r > hi.r)
            hi.r = p.r;
        if (p.g > hi.g)
            hi.g = p.g;
        if (p.b > hi.b)
            hi.b = p.b;
    }

    const Vec3 extent = hi - lo;
    const float lengthSquared = extent.b * extent.b + extent.g * extent.g + extent.r * extent.r;
    // A box with no extent returns as is, before anything divides by lengthSquared.
    if (lengthSquared < kSmallestNormal)
        return {lo, hi};

    // The box's main diagonal may run along any of its four diagonals: pick the one the points
    // spread along most, by the sums of squared projections.
    const Vec3 middle = (hi + lo) * 0.5f;
    const Vec3 inverse{extent.r / lengthSquared, extent.g / lengthSquared, extent.b / lengthSquared};
    float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 16; ++i) {
        const float x = (points[i].r - middle.r) * inverse.r;
        const float y = (points[i].g - middle.g) * inverse.g;
        const float z = (points[i].b - middle.b) * inverse.b;
        // d0 projects onto the diagonal from lo to hi; d1 flips blue, d2 flips green and d3 flips
        // both. That is why bit 1 of the chosen diagonal swaps green and bit 0 swaps blue below.
        const float d0 = x + y + z, d1 = x + y - z, d2 = x - y + z, d3 = x - y - z;
        sums[0] += d0 * d0;
        sums[1] += d1 * d1;
        sums[2] += d2 * d2;
        sums[3] += d3 * d3;
    }
    int diagonal = 0;
    for (int k = 1; k < 4; ++k)
        if (sums[k] > sums[diagonal])
            diagonal = k;
    if (diagonal >= 2)
        std::swap(lo.g, hi.g);
    if (diagonal & 1)
        std::swap(lo.b, hi.b);

    Vec3 a = lo, b = hi;
    // A box this small keeps its chosen diagonal without refinement.
    if (lengthSquared < kTwoPowMinus12)
        return {a, b};

    // Least-squares refinement: assign each point to its nearest step, then move each endpoint
    // against its weighted residual.
    const StepWeights& w = mode == 3 ? kThreeColorWeights : kFourColorWeights;
    const int steps = mode - 1;
    for (int iteration = 0; iteration < 8; ++iteration) {
        Vec3 palette[4];
        for (int s = 0; s < mode; ++s)
            palette[s] = a * w.a[s] + b * w.b[s];

        const Vec3 d = b - a;
        const float dd = Dot(d, d);
        if (dd < kTwoPowMinus12)
            break;
        // direction is scaled so that Dot(p - a, direction) counts palette steps, from 0 at a to
        // steps at b. For example, with mode 4 a point at t = 1.6 rounds to step 2.
        const Vec3 direction = d * (static_cast<float>(steps) / dd);

        float sumA = 0.0f, sumB = 0.0f;
        Vec3 gradientA{0.0f, 0.0f, 0.0f}, gradientB{0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 16; ++i) {
            const float t = Dot(points[i] - a, direction);
            int s = t >= static_cast<float>(steps) ? steps : Quantize(t, 1.0f);
            if (s < 0)
                s = 0;
            const Vec3 e = palette[s] - points[i];
            // The one-eighth factor cancels in gradient / sum, so it does not change the move, but
            // it does scale the gradients that the convergence test below compares.
            const float wa = w.a[s] * 0.125f;
            const float wb = w.b[s] * 0.125f;
            sumA += wa * w.a[s];
            gradientA += e * wa;
            sumB += wb * w.b[s];
            gradientB += e * wb;
        }
        // sumA is zero when every point sits at the last step, where A's weight is 0; A then stays
        // where it is, and likewise B when every point is at step 0.
        if (sumA > 0.0f)
            a = a - Vec3{gradientA.r / sumA, gradientA.g / sumA, gradientA.b / sumA};
        if (sumB > 0.0f)
            b = b - Vec3{gradientB.r / sumB, gradientB.g / sumB, gradientB.b / sumB};

        const auto small = [](Vec3 g) {
            return g.r * g.r < kTwoPowMinus16 && g.g * g.g < kTwoPowMinus16 && g.b * g.b < kTwoPowMinus16;
        };
        // Refinement stops after 8 rounds, when the endpoints collapse, or when every component of
        // both gradients squares below kTwoPowMinus16.
        if (small(gradientA) && small(gradientB))
            break;
    }
    return {a, b};
}

void EncodeColorBlock(const ZolkColor* texels, std::uint8_t* block, bool allowTransparency)
{
    bool transparent[16] = {};
    int mode = 4;
    if (allowTransparency) {
        int transparentCount = 0;
        for (int i = 0; i < 16; ++i) {
            // A NaN alpha compares false here, so it counts as opaque.
            transparent[i] = texels[i].a < 0.5f;
            transparentCount += transparent[i];
        }
        if (transparentCount == 16) {
            for (int i = 0; i < 8; ++i)
                block[i] = kAllTransparentBlock[i];
            return;
        }
        if (transparentCount > 0)
            mode = 3;
    }

    // Inputs outside 0...1 (or NaN) are clamped so that no quantisation can overflow.
    Vec3 input[16];
    for (int i = 0; i < 16; ++i)
        input[i] = {Saturate(texels[i].r), Saturate(texels[i].g), Saturate(texels[i].b)};

    // Pre-quantise to 5:6:5 with diffusion, so the fit sees the colours the block can hold.
    Vec3 points[16];
    {
        Vec3 error[16] = {};
        for (int i = 0; i < 16; ++i) {
            const Vec3 v = input[i] + error[i];
            const Vec3 q{static_cast<float>(Quantize(v.r, 31.0f)) * kInv31,
                         static_cast<float>(Quantize(v.g, 63.0f)) * kInv63,
                         static_cast<float>(Quantize(v.b, 31.0f)) * kInv31};
            DiffuseError(error, i, v - q);
            points[i] = Weighted(q, kWeights);
        }
    }

    const ColorEndpoints fit = FitColorEndpoints(points, mode);
    std::uint16_t c0 = PackColor565(Weighted(fit.a, kInverseWeights));
    std::uint16_t c1 = PackColor565(Weighted(fit.b, kInverseWeights));
    const bool sameEndpoints = c0 == c1;
    // Equal packed endpoints cannot meet colour0 > colour1. All codes 0 still decode every texel
    // to colour0, because colour0 <= colour1 reads as the three-colour form, whose code 0 is
    // colour0.
    if (mode == 4 && sameEndpoints) {
        WriteLe16(block, c0);
        WriteLe16(block + 2, c1);
        WriteLe32(block + 4, 0);
        return;
    }

    // Four-colour blocks need colour0 > colour1, three-colour blocks colour0 <= colour1.
    if ((mode == 3) != (c0 <= c1))
        std::swap(c0, c1);
    Vec3 palette[4];
    // The palette is rebuilt from the packed endpoints, not from the fit, so codes are chosen
    // against the colours the decoder will see; it is indexed by code.
    palette[0] = Weighted(Rgb(UnpackColor565(c0)), kWeights);
    palette[1] = Weighted(Rgb(UnpackColor565(c1)), kWeights);
    const Vec3 span = palette[1] - palette[0];
    const int* stepToCode;
    if (mode == 3) {
        palette[2] = palette[0] + span * 0.5f;
        stepToCode = kThreeColorCodes;
    } else {
        palette[2] = palette[0] + span * kOneThird;
        palette[3] = palette[0] + span * kTwoThirds;
        stepToCode = kFourColorCodes;
    }
    const int steps = mode - 1;
    const float stepsF = static_cast<float>(steps);
    // Equal endpoints reach this point only in three-colour mode. A scale of 0 then makes every t
    // 0, so every opaque texel gets code 0.
    const float scale = sameEndpoints ? 0.0f : stepsF / (span.r * span.r + span.g * span.g + span.b * span.b);
    const Vec3 direction = span * scale;

    std::uint32_t codes = 0;
    Vec3 error[16] = {};
    for (int i = 0; i < 16; ++i) {
        int code;
        // Transparent texels take code 3 and pass no error on, so any error diffused into them is
        // dropped.
        if (transparent[i]) {
            code = 3;
        } else {
            const Vec3 v = Weighted(input[i], kWeights) + error[i];
            const float t = Dot(v - palette[0], direction);
            // t at or below 0 is colour0 and t at or above steps is colour1. In between, t rounds
            // to a step; for example, 2.2 in four-colour mode becomes step 2, code 3.
            if (t <= 0.0f)
                code = 0;
            else if (t >= stepsF)
                code = 1;
            else
                code = stepToCode[Quantize(t, 1.0f)];
            DiffuseError(error, i, v - palette[code]);
        }
        codes |= static_cast<std::uint32_t>(code) << (2 * i);
    }
    WriteLe16(block, c0);
    WriteLe16(block + 2, c1);
    WriteLe32(block + 4, codes);
}

}  // namespace zolk::dxt
