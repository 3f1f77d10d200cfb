// Span routines for cube textures, one pair per texel format, and the four-pixel shortcut for
// linear filtering of 32-bit faces.
#pragma once

#include <cstring>

#include "platform/d3d8/raster/sampler_kernels.h"

namespace zolk::platform::raster::sampling {

// Cube textures: each pixel's direction picks a face, whose texels are then point sampled or
// filtered from the four nearest, clamped at the face's edges.
template <TexelFetch Fetch, bool Linear>
void SampleCube(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    // Faces are square, so s.width serves as both the width and the height of every face.
    const int size = s.width;
    const float scale = float(size);
    for (int i = 0; i < count; ++i) {
        const CubeFaceCoordinates c = CubeFaceOf(u[i], v[i], w[i]);
        const TextureLevelView& face = s.faces[c.face];
        if constexpr (!Linear) {
            const int x = ClampIndex(FloorToInt(Limit(c.s * scale)), size);
            const int y = ClampIndex(FloorToInt(Limit(c.t * scale)), size);
            out[i] = Fetch(face.bits, face.pitch, UINT(x), UINT(y));
        } else {
            // Subtracting half a texel puts texel centres on whole numbers, and the fraction times
            // 256 gives an 8-bit weight: fu = 2.25 gives iu = 2, texels 2 and 3, and wu = 64.
            const float fu = Limit(c.s * scale - 0.5f), fv = Limit(c.t * scale - 0.5f);
            const int iu = FloorToInt(fu), iv = FloorToInt(fv);
            const DWORD wu = DWORD((fu - float(iu)) * 256.0f), wv = DWORD((fv - float(iv)) * 256.0f);
            // Neighbours past an edge are clamped back onto the same face instead of being taken
            // from the adjoining face.
            const UINT x0 = UINT(ClampIndex(iu, size)), x1 = UINT(ClampIndex(iu + 1, size));
            const UINT y0 = UINT(ClampIndex(iv, size)), y1 = UINT(ClampIndex(iv + 1, size));
            out[i] = BilinearSse2(Fetch(face.bits, face.pitch, x0, y0), Fetch(face.bits, face.pitch, x1, y0),
                                  Fetch(face.bits, face.pitch, x0, y1), Fetch(face.bits, face.pitch, x1, y1), wu, wv);
        }
    }
}

// CubeFaceOf on four directions: the same comparisons and the same arithmetic in each lane.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// The major axis is the largest absolute component, ties going to x, then y. The face number is 0
// for x, 2 for y or 4 for z, plus 1 when the major component is negative: direction (0, -2, 0) is
// y-major and negative, so it lands on face 3.
inline void CubeFaces4(const float* x, const float* y, const float* z, __m128i& face, __m128& s, __m128& t)
{
    const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps();
    const __m128 dx = _mm_loadu_ps(x), dy = _mm_loadu_ps(y), dz = _mm_loadu_ps(z);
    // Clearing the sign bit gives the absolute values.
    const __m128 ax = _mm_andnot_ps(sign, dx), ay = _mm_andnot_ps(sign, dy), az = _mm_andnot_ps(sign, dz);
    const __m128 xMajor = _mm_and_ps(_mm_cmpge_ps(ax, ay), _mm_cmpge_ps(ax, az));
    const __m128 yMajor = _mm_andnot_ps(xMajor, _mm_cmpge_ps(ay, az));
    // Comparing zero with itself gives all-ones lanes, so zMajor is every lane that is neither x-
    // nor y-major.
    const __m128 zMajor = _mm_andnot_ps(_mm_or_ps(xMajor, yMajor), _mm_cmpeq_ps(zero, zero));
    const __m128 xPositive = _mm_cmpge_ps(dx, zero), yPositive = _mm_cmpge_ps(dy, zero);
    const __m128 zPositive = _mm_cmpge_ps(dz, zero);
    const auto negate = [sign](__m128 v) { return _mm_xor_ps(v, sign); };
    const __m128 major = Select(xMajor, ax, Select(yMajor, ay, az));
    // sc and tc are the two minor components, with signs picked per major axis and per sign of the
    // major component.
    const __m128 sc =
        Select(xMajor, Select(xPositive, negate(dz), dz), Select(yMajor, dx, Select(zPositive, dx, negate(dx))));
    const __m128 tc = Select(yMajor, Select(yPositive, dz, negate(dz)), negate(dy));
    const __m128 positive = Select(xMajor, xPositive, Select(yMajor, yPositive, zPositive));
    const __m128i axis = _mm_or_si128(_mm_and_si128(_mm_castps_si128(yMajor), _mm_set1_epi32(2)),
                                      _mm_and_si128(_mm_castps_si128(zMajor), _mm_set1_epi32(4)));
    face = _mm_or_si128(axis, _mm_andnot_si128(_mm_castps_si128(positive), _mm_set1_epi32(1)));
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), centre = _mm_set1_ps(0.5f);
    const __m128 usable = _mm_cmpgt_ps(major, zero);  // false for the zero direction and NaN
    // Dividing by the major magnitude gives values in [-1, 1] and (c + 1) / 2 maps them to [0, 1];
    // for (1, 0, 0) both minor components are 0, so s = t = 0.5.
    s = Select(usable, _mm_div_ps(_mm_add_ps(_mm_div_ps(sc, major), one), two), centre);
    t = Select(usable, _mm_div_ps(_mm_add_ps(_mm_div_ps(tc, major), one), two), centre);
}

// Linear filtering of 32-bit cube faces four pixels at a time, as SampleLinear32 filters a plane.
template <TexelFetch Fetch, DWORD AlphaFill>
void SampleCubeLinear32(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    const float size = float(s.width);
    // Reads a 32-bit texel straight from the face and ORs in AlphaFill, without going through
    // Fetch.
    const auto texel = [](const TextureLevelView& face, int x, int y) {
        DWORD t;
        std::memcpy(&t, face.bits + std::ptrdiff_t(y) * face.pitch + 4 * std::ptrdiff_t(x), 4);
        return int(t | AlphaFill);
    };
    int start = 0;
    // Only whole groups of four take the vector path; the rest, e.g. 3 of 7 pixels, go to the
    // scalar SampleCube after the loop.
    for (; start + 4 <= count; start += 4) {
        __m128i faces, iu, iv, wu, wv;
        __m128 fs, ft;
        CubeFaces4(u + start, v + start, w + start, faces, fs, ft);
        // The face coordinates go through aligned arrays because TexelCoordinates4 takes them in
        // that form.
        alignas(16) float ss[4], ts[4];
        _mm_store_ps(ss, fs);
        _mm_store_ps(ts, ft);
        TexelCoordinates4(ss, size, iu, wu);
        TexelCoordinates4(ts, size, iv, wv);
        alignas(16) int fk[4], us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(fk), faces);
        _mm_store_si128(reinterpret_cast<__m128i*>(us), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), iv);
        // Each lane may sit on a different face, so the four corners are fetched lane by lane and
        // then regrouped by corner into vectors.
        int t[4][4];
        for (int k = 0; k < 4; ++k) {
            const TextureLevelView& face = s.faces[fk[k]];
            const int x0 = ClampIndex(us[k], s.width), x1 = ClampIndex(us[k] + 1, s.width);
            const int y0 = ClampIndex(vs[k], s.width), y1 = ClampIndex(vs[k] + 1, s.width);
            t[k][0] = texel(face, x0, y0);
            t[k][1] = texel(face, x1, y0);
            t[k][2] = texel(face, x0, y1);
            t[k][3] = texel(face, x1, y1);
        }
        const auto gather = [&t](int corner) {
            return _mm_setr_epi32(t[0][corner], t[1][corner], t[2][corner], t[3][corner]);
        };
        // The store is unaligned because out + start need not be 16-byte aligned.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + start),
                         Bilinear4(gather(0), gather(1), gather(2), gather(3), wu, wv));
    }
    SampleCube<Fetch, true>(s, u + start, v + start, w + start, count - start, out + start);
}

}  // namespace zolk::platform::raster::sampling
