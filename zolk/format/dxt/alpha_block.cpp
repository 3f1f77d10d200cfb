/*
 * Encodes and decodes the alpha half of DXT blocks, touching only the alpha of 16 ZolkColor
 * texels. The explicit form keeps one nibble per texel. The interpolated form keeps two 8-bit
 * endpoints and sixteen 3-bit codes into an eight-entry palette, which AlphaPalette rebuilds for
 * both decoding and encoding. Encoding quantises alphas to 8 bits, fits endpoints with
 * FitAlphaEndpoints, then picks codes, feeding each residual to DiffuseError.
 */
#include "zolk/format/dxt/alpha_block.h"

#include <utility>

#include "zolk/format/dxt/dxt_math.h"

namespace zolk::dxt {

namespace {

// Interpolation weights of the low and high endpoint per step, for six- and eight-value blocks.
struct AlphaWeights {
    float lo[8], hi[8];
};
// Entry s holds the weights of lo and hi at step s on the way from lo to hi; the six-value table
// fills only the first six slots.
constexpr AlphaWeights kSixValueWeights{{1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f}, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}};
constexpr AlphaWeights kEightValueWeights{
    {1.0f, 6.0f / 7.0f, 5.0f / 7.0f, 4.0f / 7.0f, 3.0f / 7.0f, 2.0f / 7.0f, 1.0f / 7.0f, 0.0f},
    {0.0f, 1.0f / 7.0f, 2.0f / 7.0f, 3.0f / 7.0f, 4.0f / 7.0f, 5.0f / 7.0f, 6.0f / 7.0f, 1.0f}};

// Palette steps from alpha0 to alpha1, mapped to the codes that name them.
constexpr int kSixValueCodes[6] = {0, 2, 3, 4, 5, 1};
// For example, step 4 of the eight-value form is code 5, whose palette entry (3·a0 + 4·a1)/7 lies
// four sevenths of the way from alpha0 to alpha1.
constexpr int kEightValueCodes[8] = {0, 2, 3, 4, 5, 6, 7, 1};

// The 8 alpha values a block's two endpoints define, indexed by code.
void AlphaPalette(float a0, float a1, bool eightValues, float* palette)
{
    palette[0] = a0;
    palette[1] = a1;
    // Eight values, chosen when alpha0 > alpha1, give six evenly spaced interior steps; otherwise
    // four interior steps are followed by fixed 0 and 1 at codes 6 and 7.
    if (eightValues) {
        for (int i = 1; i <= 6; ++i)
            palette[1 + i] = (static_cast<float>(7 - i) * a0 + static_cast<float>(i) * a1) * kInv7;
    } else {
        for (int i = 1; i <= 4; ++i)
            palette[1 + i] = (static_cast<float>(5 - i) * a0 + static_cast<float>(i) * a1) * kOneFifth;
        palette[6] = 0.0f;
        palette[7] = 1.0f;
    }
}

// Packs the 16 three-bit codes into bytes 2 to 7 as two little-endian 24-bit groups of eight
// codes, with texel 0 in the lowest bits.
void WriteAlphaCodes(std::uint8_t* block, const int* codes)
{
    for (int group = 0; group < 2; ++group) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint32_t>(codes[group * 8 + i]) << (3 * i);
        std::uint8_t* out = block + 2 + 3 * group;
        out[0] = static_cast<std::uint8_t>(bits);
        out[1] = static_cast<std::uint8_t>(bits >> 8);
        out[2] = static_cast<std::uint8_t>(bits >> 16);
    }
}

}  // namespace

void DecodeExplicitAlpha(const std::uint8_t* block, ZolkColor* texels)
{
    for (int i = 0; i < 16; ++i) {
        // Texel i sits in byte i/2, with even texels in the low nibble and odd texels in the high
        // one.
        const int nibble = (block[i >> 1] >> ((i & 1) * 4)) & 15;
        texels[i].a = static_cast<float>(nibble) * kInv15;
    }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, ZolkColor* texels)
{
    const float a0 = static_cast<float>(block[0]) * kInv255;
    const float a1 = static_cast<float>(block[1]) * kInv255;
    float palette[8];
    AlphaPalette(a0, a1, block[0] > block[1], palette);
    for (int group = 0; group < 2; ++group) {
        const std::uint8_t* in = block + 2 + 3 * group;
        std::uint32_t bits = in[0] | (in[1] << 8) | (in[2] << 16);
        for (int i = 0; i < 8; ++i, bits >>= 3)
            texels[group * 8 + i].a = palette[bits & 7];
    }
}

void EncodeExplicitAlpha(const ZolkColor* texels, std::uint8_t* block)
{
    // The loop below ORs nibbles into these bytes, so they must start at zero.
    for (int i = 0; i < 8; ++i)
        block[i] = 0;
    float error[16] = {};
    for (int i = 0; i < 16; ++i) {
        const float v = Saturate(texels[i].a) + error[i];
        int code = Quantize(v, 15.0f);
        // Diffused error can carry a value a hair past 1; the nibble must stay a nibble.
        if (code > 15)
            code = 15;
        block[i >> 1] |= static_cast<std::uint8_t>(code << ((i & 1) * 4));
        DiffuseError(error, i, v - static_cast<float>(code) * kInv15);
    }
}

AlphaEndpoints FitAlphaEndpoints(const float* alphas, int mode)
{
    const bool sixValues = mode == 6;
    const AlphaWeights& w = sixValues ? kSixValueWeights : kEightValueWeights;
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float v = alphas[i];
        // In the six-value form exact 0 and 1 are left to codes 6 and 7.
        if (v < lo && (!sixValues || v > 0.0f))
            lo = v;
        if (v > hi && (!sixValues || v < 1.0f))
            hi = v;
    }

    const int steps = mode - 1;
    const float stepsF = static_cast<float>(steps);
    // Each pass assigns every alpha to a step between lo and hi, then moves each endpoint by the
    // least-squares amount Σr·w / Σw² for its own weights. It stops after eight passes, when the
    // range falls under 1/256, or once both gradients are small.
    for (int iteration = 0; iteration < 8 && hi - lo >= 1.0f / 256.0f; ++iteration) {
        const float scale = stepsF / (hi - lo);
        float palette[8];
        for (int s = 0; s <= steps; ++s)
            palette[s] = lo * w.lo[s] + hi * w.hi[s];

        float gradientLo = 0.0f, sumLo = 0.0f, gradientHi = 0.0f, sumHi = 0.0f;
        for (int i = 0; i < 16; ++i) {
            const float v = alphas[i];
            const float t = (v - lo) * scale;
            int s;
            if (t <= 0.0f) {
                // In the six-value form, an alpha nearer 0 than lo (0.1 against lo = 0.4, since
                // 0.1 is under 0.2) will take code 6 and must not drag lo. The same holds above
                // the midpoint of hi and 1.
                if (sixValues && v <= lo * 0.5f)
                    continue;
                s = 0;
            } else if (t >= stepsF) {
                if (sixValues && v >= (hi + 1.0f) * 0.5f)
                    continue;
                s = steps;
            } else {
                s = Quantize(t, 1.0f);
            }
            const float r = v - palette[s];
            gradientLo += r * w.lo[s];
            sumLo += w.lo[s] * w.lo[s];
            gradientHi += r * w.hi[s];
            sumHi += w.hi[s] * w.hi[s];
        }
        if (sumLo > 0.0f)
            lo = lo + gradientLo / sumLo;
        if (sumHi > 0.0f)
            hi = hi + gradientHi / sumHi;
        // The two endpoints are updated separately and can cross; swapping them keeps lo <= hi for
        // the next pass.
        if (hi < lo)
            std::swap(lo, hi);
        if (gradientLo * gradientLo < 1.0f / 64.0f && gradientHi * gradientHi < 1.0f / 64.0f)
            break;
    }
    return {Saturate(lo), Saturate(hi)};
}

void EncodeInterpolatedAlpha(const ZolkColor* texels, std::uint8_t* block)
{
    float input[16];
    for (int i = 0; i < 16; ++i)
        input[i] = Saturate(texels[i].a);

    // Pre-quantise to 8 bits with diffusion, tracking the range the fit starts from.
    float alphas[16];
    float lo = input[0], hi = input[0];
    {
        float error[16] = {};
        for (int i = 0; i < 16; ++i) {
            const float v = input[i] + error[i];
            alphas[i] = static_cast<float>(Quantize(v, 255.0f)) * kInv255;
            DiffuseError(error, i, v - alphas[i]);
            if (alphas[i] < lo)
                lo = alphas[i];
            else if (alphas[i] > hi)
                hi = alphas[i];
        }
    }

    int codes[16] = {};
    // Every alpha is 1: equal endpoints of 255 with all codes 0 decode as 1 everywhere.
    if (lo == 1.0f) {
        block[0] = block[1] = 255;
        WriteAlphaCodes(block, codes);
        return;
    }

    // Six values are used whenever some alpha is exactly 0 or 1, because only that form has exact
    // codes for them.
    const int mode = (lo == 0.0f || hi == 1.0f) ? 6 : 8;
    const AlphaEndpoints fit = FitAlphaEndpoints(alphas, mode);
    const int k0 = Quantize(fit.lo, 255.0f);
    const int k1 = Quantize(fit.hi, 255.0f);
    // Equal endpoints decode as the six-value form, but code 0 still gives k0 to every texel.
    if (mode == 8 && k0 == k1) {
        block[0] = static_cast<std::uint8_t>(k0);
        block[1] = static_cast<std::uint8_t>(k1);
        WriteAlphaCodes(block, codes);
        return;
    }

    // Eight values need alpha0 > alpha1, six values alpha0 <= alpha1; the fit gives lo <= hi.
    const bool eightValues = mode == 8;
    const int alpha0 = eightValues ? k1 : k0;
    const int alpha1 = eightValues ? k0 : k1;
    float palette[8];
    AlphaPalette(static_cast<float>(alpha0) * kInv255, static_cast<float>(alpha1) * kInv255, eightValues, palette);
    const int* stepToCode = eightValues ? kEightValueCodes : kSixValueCodes;
    const int steps = mode - 1;
    const float stepsF = static_cast<float>(steps);
    const float p0 = palette[0], p1 = palette[1];
    // A zero scale can arise only in the six-value form, since equal eight-value endpoints
    // returned above.
    const float scale = p0 == p1 ? 0.0f : stepsF / (p1 - p0);

    float error[16] = {};
    for (int i = 0; i < 16; ++i) {
        const float v = input[i] + error[i];
        const float t = (v - p0) * scale;
        int code;
        if (scale == 0.0f && !eightValues)
            // One interior value: without a direction, 0 and 1 must still reach codes 6 and 7.
            code = v <= p0 * 0.5f ? 6 : v >= (p1 + 1.0f) * 0.5f ? 7 : 0;
        else if (t <= 0.0f)
            code = (!eightValues && v <= p0 * 0.5f) ? 6 : 0;
        else if (t >= stepsF)
            code = (!eightValues && v >= (p1 + 1.0f) * 0.5f) ? 7 : 1;
        else
            code = stepToCode[Quantize(t, 1.0f)];
        codes[i] = code;
        // The error is measured against the value the chosen code decodes to.
        DiffuseError(error, i, v - palette[code]);
    }
    block[0] = static_cast<std::uint8_t>(alpha0);
    block[1] = static_cast<std::uint8_t>(alpha1);
    WriteAlphaCodes(block, codes);
}

}  // namespace zolk::dxt
