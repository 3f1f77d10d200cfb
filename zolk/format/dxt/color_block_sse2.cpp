/*
 * Encodes four opaque colour blocks at once, one block per SSE2 lane, mirroring EncodeColorBlock
 * in four-colour mode on Lanes3 values. The steps are clamping, 5:6:5 pre-quantisation with error
 * diffusion, the endpoint fit, packing and ordering, and code selection with diffusion. Choices
 * that the scalar code makes with branches are made here with compare masks and Select, so lanes
 * that finish early are held fixed instead of leaving the loop. Endpoints and codes are stored to
 * aligned arrays and written block by block at the end.
 */
#include "zolk/format/dxt/color_block_sse2.h"

#include <emmintrin.h>

#include "zolk/format/dxt/dxt_math.h"

namespace zolk::dxt {

namespace {

// One value per block: lane k belongs to block k.
struct Lanes3 {
    __m128 r, g, b;
};

inline __m128 Splat(float v) { return _mm_set1_ps(v); }
inline __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    // Masks come from compares and are all-ones or all-zeros in each lane, so this picks ifTrue or
    // ifFalse lane by lane.
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}
inline __m128i SelectInt(__m128i mask, __m128i ifTrue, __m128i ifFalse)
{
    return _mm_or_si128(_mm_and_si128(mask, ifTrue), _mm_andnot_si128(mask, ifFalse));
}
inline Lanes3 Select(__m128 mask, const Lanes3& a, const Lanes3& b)
{
    return {Select(mask, a.r, b.r), Select(mask, a.g, b.g), Select(mask, a.b, b.b)};
}

inline Lanes3 Add(const Lanes3& a, const Lanes3& b)
{
    return {_mm_add_ps(a.r, b.r), _mm_add_ps(a.g, b.g), _mm_add_ps(a.b, b.b)};
}
inline Lanes3 Sub(const Lanes3& a, const Lanes3& b)
{
    return {_mm_sub_ps(a.r, b.r), _mm_sub_ps(a.g, b.g), _mm_sub_ps(a.b, b.b)};
}
inline Lanes3 Mul(const Lanes3& a, __m128 s) { return {_mm_mul_ps(a.r, s), _mm_mul_ps(a.g, s), _mm_mul_ps(a.b, s)}; }
inline __m128 Dot(const Lanes3& a, const Lanes3& b)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.r, b.r), _mm_mul_ps(a.g, b.g)), _mm_mul_ps(a.b, b.b));
}

// The half-up quantiser, as an integer and back as a float of the code.
inline __m128i QuantizeLanes(__m128 x, __m128 scale)
{
    // Truncating after adding 0.5 rounds non-negative values half-up; for example, 0.5 * 31 gives
    // 15.5, plus 0.5 is 16.
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(x, scale), Splat(0.5f)));
}
inline __m128 Saturate(__m128 x) { return _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), Splat(1.0f)); }

void DiffuseError(Lanes3 (&error)[16], int i, const Lanes3& e)
{
    // The 16 texels form a 4x4 block in row order. Error spreads with the Floyd–Steinberg weights:
    // 7/16 to the right, 3/16 below-left, 5/16 below and 1/16 below-right.
    const int column = i & 3;
    // The column tests keep error from wrapping into a neighbouring row, and i < 12 limits the
    // lower three taps to rows that have a row below them.
    if (column < 3)
        error[i + 1] = Add(error[i + 1], Mul(e, Splat(0.4375f)));
    if (i < 12) {
        if (column > 0)
            error[i + 3] = Add(error[i + 3], Mul(e, Splat(0.1875f)));
        error[i + 4] = Add(error[i + 4], Mul(e, Splat(0.3125f)));
        if (column < 3)
            error[i + 5] = Add(error[i + 5], Mul(e, Splat(0.0625f)));
    }
}

inline bool Any(__m128 mask) { return _mm_movemask_ps(mask) != 0; }

struct LaneEndpoints {
    Lanes3 a, b;
};

// FitColorEndpoints in four-colour mode, lane by lane.
LaneEndpoints FitFourColorEndpoints(const Lanes3 (&points)[16])
{
    Lanes3 lo{Splat(kWeightRed), Splat(1.0f), Splat(kWeightBlue)};
    Lanes3 hi{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (const Lanes3& p : points) {
        lo = {_mm_min_ps(p.r, lo.r), _mm_min_ps(p.g, lo.g), _mm_min_ps(p.b, lo.b)};
        hi = {_mm_max_ps(p.r, hi.r), _mm_max_ps(p.g, hi.g), _mm_max_ps(p.b, hi.b)};
    }
    const Lanes3 extent = Sub(hi, lo);
    const __m128 lengthSquared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(extent.b, extent.b), _mm_mul_ps(extent.g, extent.g)),
                                            _mm_mul_ps(extent.r, extent.r));
    // Degenerate lanes still run the divisions below, but the final Select returns their lo and hi
    // instead.
    const __m128 degenerate = _mm_cmplt_ps(lengthSquared, Splat(kSmallestNormal));

    const Lanes3 middle = Mul(Add(hi, lo), Splat(0.5f));
    const Lanes3 inverse{_mm_div_ps(extent.r, lengthSquared), _mm_div_ps(extent.g, lengthSquared),
                         _mm_div_ps(extent.b, lengthSquared)};
    __m128 sums[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (const Lanes3& p : points) {
        const __m128 x = _mm_mul_ps(_mm_sub_ps(p.r, middle.r), inverse.r);
        const __m128 y = _mm_mul_ps(_mm_sub_ps(p.g, middle.g), inverse.g);
        const __m128 z = _mm_mul_ps(_mm_sub_ps(p.b, middle.b), inverse.b);
        // The diagonals are the same as in the scalar fit: d[1] flips blue, d[2] flips green and
        // d[3] flips both.
        const __m128 d[4] = {_mm_add_ps(_mm_add_ps(x, y), z), _mm_sub_ps(_mm_add_ps(x, y), z),
                             _mm_add_ps(_mm_sub_ps(x, y), z), _mm_sub_ps(_mm_sub_ps(x, y), z)};
        for (int k = 0; k < 4; ++k)
            sums[k] = _mm_add_ps(sums[k], _mm_mul_ps(d[k], d[k]));
    }
    __m128 best = sums[0];
    __m128 swapGreen = _mm_setzero_ps(), swapBlue = _mm_setzero_ps();
    for (int k = 1; k < 4; ++k) {
        // Strict greater-than keeps the earliest diagonal on ties, as the scalar search does.
        const __m128 better = _mm_cmpgt_ps(sums[k], best);
        best = Select(better, sums[k], best);
        // Bit 1 of k means swap green and bit 0 means swap blue, mirroring the scalar swaps.
        const __m128 green = (k & 2) ? better : _mm_setzero_ps();
        const __m128 blue = (k & 1) ? better : _mm_setzero_ps();
        // A later, larger sum replaces the earlier choice entirely.
        swapGreen = Select(better, green, swapGreen);
        swapBlue = Select(better, blue, swapBlue);
    }
    Lanes3 a{lo.r, Select(swapGreen, hi.g, lo.g), Select(swapBlue, hi.b, lo.b)};
    Lanes3 b{hi.r, Select(swapGreen, lo.g, hi.g), Select(swapBlue, lo.b, hi.b)};

    const __m128 one = Splat(1.0f), zero = _mm_setzero_ps();
    const __m128 twoThirds = Splat(kTwoThirds), oneThird = Splat(kOneThird), eighth = Splat(0.125f);
    const __m128 tiny = Splat(kTwoPowMinus12), gradientLimit = Splat(kTwoPowMinus16);
    // A lane refines only if its box is neither degenerate nor below kTwoPowMinus12. The loop runs
    // while any lane is still active, for up to 8 rounds.
    __m128 active = _mm_andnot_ps(degenerate, _mm_cmpge_ps(lengthSquared, tiny));
    for (int iteration = 0; iteration < 8 && Any(active); ++iteration) {
        const Lanes3 d = Sub(b, a);
        const __m128 dd = Dot(d, d);
        // Lanes whose endpoints collapse drop out for good, as the scalar loop breaks; active is
        // never turned back on.
        active = _mm_and_ps(active, _mm_cmpge_ps(dd, tiny));
        if (!Any(active))
            break;
        // 3.0 is the four-colour step count, so t is measured in steps from a.
        const Lanes3 direction = Mul(d, _mm_div_ps(Splat(3.0f), dd));

        __m128 sumA = zero, sumB = zero;
        Lanes3 gradientA{zero, zero, zero}, gradientB{zero, zero, zero};
        for (const Lanes3& p : points) {
            const __m128 t = Dot(Sub(p, a), direction);
            // Truncating t * 1 + 0.5 rounds as QuantizeLanes does. Negative steps are masked to 0
            // next, and t at or above 3 is forced to step 3. For example, t = 1.6 gives step 2,
            // weight 1/3 for a and 2/3 for b.
            __m128i s = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, one), Splat(0.5f)));
            s = _mm_and_si128(s, _mm_cmpgt_epi32(s, _mm_setzero_si128()));
            s = SelectInt(_mm_castps_si128(_mm_cmpge_ps(t, Splat(3.0f))), _mm_set1_epi32(3), s);
            const __m128 is0 = _mm_castsi128_ps(_mm_cmpeq_epi32(s, _mm_setzero_si128()));
            const __m128 is1 = _mm_castsi128_ps(_mm_cmpeq_epi32(s, _mm_set1_epi32(1)));
            const __m128 is2 = _mm_castsi128_ps(_mm_cmpeq_epi32(s, _mm_set1_epi32(2)));
            const __m128 is3 = _mm_castsi128_ps(_mm_cmpeq_epi32(s, _mm_set1_epi32(3)));
            // Exactly one of is0 to is3 is set in each lane, so the OR-ed masks pick the
            // kFourColorWeights entries. Step 0 leaves wB at 0 and step 3 leaves wA at 0.
            const __m128 wA =
                _mm_or_ps(_mm_and_ps(is0, one), _mm_or_ps(_mm_and_ps(is1, twoThirds), _mm_and_ps(is2, oneThird)));
            const __m128 wB =
                _mm_or_ps(_mm_and_ps(is3, one), _mm_or_ps(_mm_and_ps(is2, twoThirds), _mm_and_ps(is1, oneThird)));
            const Lanes3 e = Sub(Add(Mul(a, wA), Mul(b, wB)), p);
            const __m128 wa = _mm_mul_ps(wA, eighth);
            const __m128 wb = _mm_mul_ps(wB, eighth);
            sumA = _mm_add_ps(sumA, _mm_mul_ps(wa, wA));
            gradientA = Add(gradientA, Mul(e, wa));
            sumB = _mm_add_ps(sumB, _mm_mul_ps(wb, wB));
            gradientB = Add(gradientB, Mul(e, wb));
        }
        // An inactive lane, or one whose sum is zero, keeps its endpoint, and Select discards
        // whatever its divisions produced.
        const __m128 moveA = _mm_and_ps(active, _mm_cmpgt_ps(sumA, zero));
        const __m128 moveB = _mm_and_ps(active, _mm_cmpgt_ps(sumB, zero));
        a = Select(
            moveA,
            Sub(a, Lanes3{_mm_div_ps(gradientA.r, sumA), _mm_div_ps(gradientA.g, sumA), _mm_div_ps(gradientA.b, sumA)}),
            a);
        b = Select(
            moveB,
            Sub(b, Lanes3{_mm_div_ps(gradientB.r, sumB), _mm_div_ps(gradientB.g, sumB), _mm_div_ps(gradientB.b, sumB)}),
            b);

        const auto small = [&](const Lanes3& g) {
            return _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(_mm_mul_ps(g.r, g.r), gradientLimit),
                                         _mm_cmplt_ps(_mm_mul_ps(g.g, g.g), gradientLimit)),
                              _mm_cmplt_ps(_mm_mul_ps(g.b, g.b), gradientLimit));
        };
        // Lanes whose gradients both fall under the limit go inactive after this round's update,
        // matching the scalar loop, which breaks after updating.
        active = _mm_andnot_ps(_mm_and_ps(small(gradientA), small(gradientB)), active);
    }
    return {Select(degenerate, lo, a), Select(degenerate, hi, b)};
}

__m128i PackColor565(const Lanes3& c)
{
    const __m128i r = QuantizeLanes(Saturate(c.r), Splat(31.0f));
    const __m128i g = QuantizeLanes(Saturate(c.g), Splat(63.0f));
    const __m128i b = QuantizeLanes(Saturate(c.b), Splat(31.0f));
    // Shifts place red at bit 11 and green at bit 5; saturation keeps each field within its width.
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 11), _mm_slli_epi32(g, 5)), b);
}

// UnpackColor565 followed by the perceptual weights.
Lanes3 WeightedColor565(__m128i c)
{
    const __m128i five = _mm_set1_epi32(31), six = _mm_set1_epi32(63);
    const __m128 r = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(c, 11), five)), Splat(kInv31));
    const __m128 g = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(c, 5), six)), Splat(kInv63));
    const __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(c, five)), Splat(kInv31));
    // Green is multiplied by 1, the same operation the scalar Weighted applies.
    return {_mm_mul_ps(r, Splat(kWeightRed)), _mm_mul_ps(g, Splat(1.0f)), _mm_mul_ps(b, Splat(kWeightBlue))};
}

}  // namespace

void EncodeOpaqueColorBlocks4(const ZolkColor* const texels[4], std::uint8_t* const blocks[4])
{
    const __m128 weightRed = Splat(kWeightRed), weightBlue = Splat(kWeightBlue), one = Splat(1.0f);
    Lanes3 input[16];
    for (int i = 0; i < 16; ++i) {
        // Each register gathers channel i of all four blocks, with lane k taken from texels[k].
        input[i] = {Saturate(_mm_setr_ps(texels[0][i].r, texels[1][i].r, texels[2][i].r, texels[3][i].r)),
                    Saturate(_mm_setr_ps(texels[0][i].g, texels[1][i].g, texels[2][i].g, texels[3][i].g)),
                    Saturate(_mm_setr_ps(texels[0][i].b, texels[1][i].b, texels[2][i].b, texels[3][i].b))};
    }

    Lanes3 points[16];
    {
        Lanes3 error[16] = {};
        for (int i = 0; i < 16; ++i) {
            const Lanes3 v = Add(input[i], error[i]);
            const Lanes3 q{_mm_mul_ps(_mm_cvtepi32_ps(QuantizeLanes(v.r, Splat(31.0f))), Splat(kInv31)),
                           _mm_mul_ps(_mm_cvtepi32_ps(QuantizeLanes(v.g, Splat(63.0f))), Splat(kInv63)),
                           _mm_mul_ps(_mm_cvtepi32_ps(QuantizeLanes(v.b, Splat(31.0f))), Splat(kInv31))};
            DiffuseError(error, i, Sub(v, q));
            points[i] = {_mm_mul_ps(q.r, weightRed), _mm_mul_ps(q.g, one), _mm_mul_ps(q.b, weightBlue)};
        }
    }

    const LaneEndpoints fit = FitFourColorEndpoints(points);
    __m128i c0 = PackColor565({_mm_mul_ps(fit.a.r, Splat(kInverseWeightRed)), _mm_mul_ps(fit.a.g, one),
                               _mm_mul_ps(fit.a.b, Splat(kInverseWeightBlue))});
    __m128i c1 = PackColor565({_mm_mul_ps(fit.b.r, Splat(kInverseWeightRed)), _mm_mul_ps(fit.b.g, one),
                               _mm_mul_ps(fit.b.b, Splat(kInverseWeightBlue))});
    const __m128i sameEndpoints = _mm_cmpeq_epi32(c0, c1);

    // Four-colour blocks need colour0 > colour1.
    const __m128i swap = _mm_xor_si128(_mm_cmpgt_epi32(c0, c1), _mm_set1_epi32(-1));
    const __m128i color0 = SelectInt(swap, c1, c0);
    const __m128i color1 = SelectInt(swap, c0, c1);
    const Lanes3 p0 = WeightedColor565(color0);
    const Lanes3 p1 = WeightedColor565(color1);
    const Lanes3 span = Sub(p1, p0);
    const Lanes3 p2 = Add(p0, Mul(span, Splat(kOneThird)));
    const Lanes3 p3 = Add(p0, Mul(span, Splat(kTwoThirds)));
    // For lanes with equal endpoints this divides by zero. Those lanes' codes are cleared after
    // the loop, so the result never reaches the output.
    const __m128 scale = _mm_div_ps(Splat(3.0f), Dot(span, span));
    const Lanes3 direction = Mul(span, scale);

    __m128i codes = _mm_setzero_si128();
    Lanes3 error[16] = {};
    for (int i = 0; i < 16; ++i) {
        const Lanes3 v = Add(
            Lanes3{_mm_mul_ps(input[i].r, weightRed), _mm_mul_ps(input[i].g, one), _mm_mul_ps(input[i].b, weightBlue)},
            error[i]);
        const __m128 t = Dot(Sub(v, p0), direction);
        // low takes precedence over high, as in the scalar order where t <= 0 is tested first.
        const __m128 low = _mm_cmple_ps(t, _mm_setzero_ps());
        const __m128 high = _mm_andnot_ps(low, _mm_cmpge_ps(t, Splat(3.0f)));
        // Between the bounds, step rounds as QuantizeLanes does; for example, t = 2.7 gives step
        // 3, which is code 1.
        __m128i step = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, one), Splat(0.5f)));
        step = SelectInt(_mm_castps_si128(low), _mm_setzero_si128(), step);
        step = SelectInt(_mm_castps_si128(high), _mm_set1_epi32(3), step);
        // Steps 0, 1, 2, 3 along the line are codes 0, 2, 3, 1.
        const __m128i is1 = _mm_cmpeq_epi32(step, _mm_set1_epi32(1));
        const __m128i is2 = _mm_cmpeq_epi32(step, _mm_set1_epi32(2));
        const __m128i is3 = _mm_cmpeq_epi32(step, _mm_set1_epi32(3));
        const __m128i code =
            _mm_or_si128(_mm_and_si128(is1, _mm_set1_epi32(2)),
                         _mm_or_si128(_mm_and_si128(is2, _mm_set1_epi32(3)), _mm_and_si128(is3, _mm_set1_epi32(1))));
        const Lanes3 chosen =
            Select(_mm_castsi128_ps(is1), p2, Select(_mm_castsi128_ps(is2), p3, Select(_mm_castsi128_ps(is3), p1, p0)));
        DiffuseError(error, i, Sub(v, chosen));
        // The code for texel i lands at bits 2i and 2i+1, so the last texel shifts by 30.
        codes = _mm_or_si128(codes, _mm_sll_epi32(code, _mm_cvtsi32_si128(2 * i)));
    }
    // Equal-endpoint lanes get all codes 0 and their unswapped endpoints, as the scalar early
    // return writes.
    codes = _mm_andnot_si128(sameEndpoints, codes);
    const __m128i first = SelectInt(sameEndpoints, c0, color0);
    const __m128i second = SelectInt(sameEndpoints, c1, color1);

    alignas(16) std::uint32_t out0[4], out1[4], outCodes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out0), first);
    _mm_store_si128(reinterpret_cast<__m128i*>(out1), second);
    _mm_store_si128(reinterpret_cast<__m128i*>(outCodes), codes);
    for (int k = 0; k < 4; ++k) {
        // Each lane's endpoints go to bytes 0 to 3 and its codes to bytes 4 to 7 of its own block.
        WriteLe16(blocks[k], out0[k]);
        WriteLe16(blocks[k] + 2, out1[k]);
        WriteLe32(blocks[k] + 4, outCodes[k]);
    }
}

}  // namespace zolk::dxt
