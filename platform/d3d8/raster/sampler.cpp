#include "platform/d3d8/raster/sampler.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "platform/d3d8/raster/fast_paths.h"
#include "platform/d3d8/raster/packed_runs.h"

namespace zolk::platform::raster {
namespace {

constexpr int kBorder = -1;

using DecodeRunFunction = void (*)(const BYTE* texels, int count, DWORD* out);

// A texel index for any integer coordinate, or kBorder.
inline int Address(int i, int size, DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_WRAP: {
        const int r = i % size;
        return r < 0 ? r + size : r;
    }
    case D3DTADDRESS_MIRROR: {
        int r = i % (2 * size);
        if (r < 0)
            r += 2 * size;
        return r < size ? r : 2 * size - 1 - r;
    }
    case D3DTADDRESS_BORDER:
        return (i < 0 || i >= size) ? kBorder : i;
    case D3DTADDRESS_MIRRORONCE:
        i = i < 0 ? -1 - i : i;
        return i >= size ? size - 1 : i;
    default:  // clamp
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
    }
}

inline float Limit(float t) { return LimitCoordinate(t); }

template <TexelFetch Fetch>
inline DWORD Texel(const Sampler& s, int x, int y)
{
    if (x == kBorder || y == kBorder)
        return s.border;
    return Fetch(s.level.bits, s.level.pitch, UINT(x), UINT(y));
}

// Two passes in 1/256 steps, each rounded: across (u) then down (v). Every intermediate fits
// 16 bits, which lets the SIMD version work on words.
inline DWORD Lerp256(DWORD a, DWORD b, DWORD w) { return (a * (256 - w) + b * w + 128) >> 8; }

inline DWORD Bilinear(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD top = Lerp256((t00 >> shift) & 0xFF, (t10 >> shift) & 0xFF, fu);
        const DWORD bottom = Lerp256((t01 >> shift) & 0xFF, (t11 >> shift) & 0xFF, fu);
        out |= Lerp256(top, bottom, fv) << shift;
    }
    return out;
}

// The same arithmetic on the four channels of one pixel at once, left in words 0-3.
inline __m128i BilinearWords(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    // Words 0-3: the top row's texels, 4-7: the bottom row's; left texels in one register, right in the other.
    const __m128i left =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t01))), zero);
    const __m128i right =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t10)), _mm_cvtsi32_si128(int(t11))), zero);
    const __m128i wu = _mm_set1_epi16(short(fu)), wu0 = _mm_set1_epi16(short(256 - fu));
    __m128i across = _mm_add_epi16(_mm_mullo_epi16(left, wu0), _mm_mullo_epi16(right, wu));
    across = _mm_srli_epi16(_mm_add_epi16(across, round), 8);
    const __m128i bottom = _mm_unpackhi_epi64(across, across);
    __m128i down = _mm_add_epi16(_mm_mullo_epi16(across, _mm_set1_epi16(short(256 - fv))),
                                 _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fv))));
    return _mm_srli_epi16(_mm_add_epi16(down, round), 8);
}

inline DWORD BilinearSse2(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    const __m128i down = BilinearWords(t00, t10, t01, t11, fu, fv);
    return DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}

// Texel indices for a run of coordinates, the addressing mode decided outside the loop.
void AddressColumn(const int* in, int count, int size, DWORD mode, int* out)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
        for (int i = 0; i < count; ++i) {
            const int r = in[i] % size;
            out[i] = r < 0 ? r + size : r;
        }
        break;
    case D3DTADDRESS_CLAMP:
        for (int i = 0; i < count; ++i)
            out[i] = in[i] < 0 ? 0 : (in[i] >= size ? size - 1 : in[i]);
        break;
    default:
        for (int i = 0; i < count; ++i)
            out[i] = Address(in[i], size, mode);
        break;
    }
}

constexpr int kChunk = 64;

template <TexelFetch Fetch>
void SamplePoint(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        int xs[kChunk], ys[kChunk];
        for (int i = 0; i < n; ++i) {
            xs[i] = FloorToInt(Limit(u[start + i] * w));
            ys[i] = FloorToInt(Limit(v[start + i] * h));
        }
        AddressColumn(xs, n, s.width, s.addressU, xs);
        AddressColumn(ys, n, s.height, s.addressV, ys);
        for (int i = 0; i < n; ++i)
            out[start + i] = Texel<Fetch>(s, xs[i], ys[i]);
    }
}

template <TexelFetch Fetch>
void SampleRow(const Sampler& s, int x, int step, int y, int count, DWORD* out)
{
    const int last = x + step * (count - 1);
    const bool inside = y >= 0 && y < s.height && x >= 0 && x < s.width && last >= 0 && last < s.width;
    if (inside) {
        // Addressing leaves every index as it is; the texels are read straight from the row.
        if (step == 1) {
            for (int i = 0; i < count; ++i)
                out[i] = Fetch(s.level.bits, s.level.pitch, UINT(x + i), UINT(y));
        } else {
            for (int i = 0; i < count; ++i)
                out[i] = Fetch(s.level.bits, s.level.pitch, UINT(x - i), UINT(y));
        }
        return;
    }
    int xs[kChunk];
    for (int i = 0; i < count; ++i)
        xs[i] = x + step * i;
    AddressColumn(xs, count, s.width, s.addressU, xs);
    const int row = Address(y, s.height, s.addressV);
    for (int i = 0; i < count; ++i)
        out[i] = Texel<Fetch>(s, xs[i], row);
}

// SampleRow for formats whose consecutive texels `DecodeRun` decodes faster than fetching each.
template <TexelFetch Fetch, DecodeRunFunction DecodeRun>
void SampleRowDecoded(const Sampler& s, int x, int step, int y, int count, DWORD* out)
{
    const bool inside = y >= 0 && y < s.height && x >= 0 && x + count <= s.width;
    if (step == 1 && inside && FastPathsEnabled()) {
        DecodeRun(s.level.bits + std::ptrdiff_t(y) * s.level.pitch + 2 * std::ptrdiff_t(x), count, out);
        return;
    }
    SampleRow<Fetch>(s, x, step, y, count, out);
}

template <TexelFetch Fetch>
void SampleLinear(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        int x0[kChunk], x1[kChunk], y0[kChunk], y1[kChunk];
        DWORD wu[kChunk], wv[kChunk];
        for (int i = 0; i < n; ++i) {
            const float fu = Limit(u[start + i] * w - 0.5f);
            const float fv = Limit(v[start + i] * h - 0.5f);
            const int iu = FloorToInt(fu), iv = FloorToInt(fv);
            wu[i] = DWORD((fu - float(iu)) * 256.0f);
            wv[i] = DWORD((fv - float(iv)) * 256.0f);
            x0[i] = iu;
            x1[i] = iu + 1;
            y0[i] = iv;
            y1[i] = iv + 1;
        }
        AddressColumn(x0, n, s.width, s.addressU, x0);
        AddressColumn(x1, n, s.width, s.addressU, x1);
        AddressColumn(y0, n, s.height, s.addressV, y0);
        AddressColumn(y1, n, s.height, s.addressV, y1);
        for (int i = 0; i < n; ++i)
            out[start + i] = BilinearSse2(Texel<Fetch>(s, x0[i], y0[i]), Texel<Fetch>(s, x1[i], y0[i]),
                                          Texel<Fetch>(s, x0[i], y1[i]), Texel<Fetch>(s, x1[i], y1[i]), wu[i], wv[i]);
    }
}

// Linear filtering of 32-bit texels with clamped or power-of-two wrapped addressing: no border to
// look for, four pixels' texels fetched straight from their rows and filtered at once with the
// arithmetic of BilinearSse2.
template <DWORD Mode>
inline int AddressWithoutBorder(int i, int size)
{
    if constexpr (Mode == D3DTADDRESS_WRAP)
        return i & (size - 1);  // the power-of-two size makes this the positive remainder
    else
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Each pixel's weight (0..256) spread over the four words of its channels, for pixels 0-1 and 2-3.
inline void SpreadWeights(__m128i weights, __m128i& low, __m128i& high)
{
    const __m128i words = _mm_packs_epi32(weights, _mm_setzero_si128());
    const __m128i pairs = _mm_unpacklo_epi16(words, words);  // w0 w0 w1 w1 w2 w2 w3 w3
    low = _mm_unpacklo_epi32(pairs, pairs);
    high = _mm_unpackhi_epi32(pairs, pairs);
}

// (a * (256 - w) + b * w + 128) >> 8 on words; no sum passes 255 * 256 + 128.
inline __m128i Lerp256Words(__m128i a, __m128i b, __m128i w)
{
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), _mm_mullo_epi16(b, w));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

inline __m128i Bilinear4(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i wu, __m128i wv)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i uLow, uHigh, vLow, vHigh;
    SpreadWeights(wu, uLow, uHigh);
    SpreadWeights(wv, vLow, vHigh);
    const auto lo = [zero](__m128i t) { return _mm_unpacklo_epi8(t, zero); };
    const auto hi = [zero](__m128i t) { return _mm_unpackhi_epi8(t, zero); };
    const __m128i low = Lerp256Words(Lerp256Words(lo(t00), lo(t10), uLow), Lerp256Words(lo(t01), lo(t11), uLow), vLow);
    const __m128i high =
        Lerp256Words(Lerp256Words(hi(t00), hi(t10), uHigh), Lerp256Words(hi(t01), hi(t11), uHigh), vHigh);
    return _mm_packus_epi16(low, high);
}

// Limit, FloorToInt and the weight of the scalar path on four coordinates: the same operations
// in the same order, so the same values.
inline void TexelCoordinates4(const float* t, float size, __m128i& index, __m128i& weight)
{
    const __m128 limit = _mm_set1_ps(kCoordinateLimit);
    __m128 f = _mm_sub_ps(_mm_mul_ps(_mm_loadu_ps(t), _mm_set1_ps(size)), _mm_set1_ps(0.5f));
    f = _mm_max_ps(_mm_min_ps(f, limit), _mm_sub_ps(_mm_setzero_ps(), limit));  // NaN becomes the limit
    const __m128i truncated = _mm_cvttps_epi32(f);
    index = _mm_add_epi32(truncated, _mm_castps_si128(_mm_cmplt_ps(f, _mm_cvtepi32_ps(truncated))));
    weight = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(f, _mm_cvtepi32_ps(index)), _mm_set1_ps(256.0f)));
}

template <DWORD AlphaFill, DWORD ModeU, DWORD ModeV>
void SampleLinear32(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    const BYTE* bits = s.level.bits;
    const std::ptrdiff_t pitch = s.level.pitch;
    const auto texel = [](const BYTE* row, int x) {
        DWORD t;
        std::memcpy(&t, row + 4 * std::ptrdiff_t(x), 4);
        return int(t | AlphaFill);
    };
    int start = 0;
    for (; start + 4 <= count; start += 4) {
        __m128i iu, iv, wu, wv;
        TexelCoordinates4(u + start, w, iu, wu);
        TexelCoordinates4(v + start, h, iv, wv);
        alignas(16) int us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(us), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), iv);
        int t[4][4];  // per pixel: top left, top right, bottom left, bottom right
        for (int k = 0; k < 4; ++k) {
            const int x0 = AddressWithoutBorder<ModeU>(us[k], s.width);
            const int x1 = AddressWithoutBorder<ModeU>(us[k] + 1, s.width);
            const BYTE* top = bits + pitch * AddressWithoutBorder<ModeV>(vs[k], s.height);
            const BYTE* bottom = bits + pitch * AddressWithoutBorder<ModeV>(vs[k] + 1, s.height);
            t[k][0] = texel(top, x0);
            t[k][1] = texel(top, x1);
            t[k][2] = texel(bottom, x0);
            t[k][3] = texel(bottom, x1);
        }
        const auto gather = [&t](int corner) {
            return _mm_setr_epi32(t[0][corner], t[1][corner], t[2][corner], t[3][corner]);
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + start),
                         Bilinear4(gather(0), gather(1), gather(2), gather(3), wu, wv));
    }
    for (; start < count; ++start) {
        const float fu = Limit(u[start] * w - 0.5f);
        const float fv = Limit(v[start] * h - 0.5f);
        const int iu = FloorToInt(fu), iv = FloorToInt(fv);
        const int x0 = AddressWithoutBorder<ModeU>(iu, s.width), x1 = AddressWithoutBorder<ModeU>(iu + 1, s.width);
        const BYTE* top = bits + pitch * AddressWithoutBorder<ModeV>(iv, s.height);
        const BYTE* bottom = bits + pitch * AddressWithoutBorder<ModeV>(iv + 1, s.height);
        out[start] =
            BilinearSse2(DWORD(texel(top, x0)), DWORD(texel(top, x1)), DWORD(texel(bottom, x0)),
                         DWORD(texel(bottom, x1)), DWORD((fu - float(iu)) * 256.0f), DWORD((fv - float(iv)) * 256.0f));
    }
}

struct Linear32Row {
    DWORD alphaFill, addressU, addressV;
    SampleSpanFunction sample;
};

template <DWORD AlphaFill, DWORD ModeU, DWORD ModeV>
constexpr Linear32Row Linear32()
{
    return {AlphaFill, ModeU, ModeV, SampleLinear32<AlphaFill, ModeU, ModeV>};
}

constexpr DWORD kOpaque = 0xFF000000u;
constexpr Linear32Row kLinear32[] = {
    // clang-format off
    Linear32<0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP>(),      Linear32<0, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP>(),
    Linear32<0, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP>(),       Linear32<0, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP>(),
    // clang-format on
    Linear32<kOpaque, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP>(),
    Linear32<kOpaque, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP>(),
    Linear32<kOpaque, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP>(),
    Linear32<kOpaque, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP>(),
};

// The shortcut for linear filtering when the texture and its addressing allow one.
SampleSpanFunction FindLinear32(D3DFORMAT format, const Sampler& sampler)
{
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
        return nullptr;
    const auto usable = [](DWORD mode, int size) {
        return mode == D3DTADDRESS_CLAMP || (mode == D3DTADDRESS_WRAP && (size & (size - 1)) == 0);
    };
    if (!usable(sampler.addressU, sampler.width) || !usable(sampler.addressV, sampler.height))
        return nullptr;
    const DWORD fill = format == D3DFMT_X8R8G8B8 ? kOpaque : 0;
    for (const Linear32Row& row : kLinear32)
        if (row.alphaFill == fill && row.addressU == sampler.addressU && row.addressV == sampler.addressV)
            return row.sample;
    return nullptr;
}

// Cube textures: each pixel's direction picks a face, whose texels are then point sampled or
// filtered from the four nearest, clamped at the face's edges.
inline int ClampIndex(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

template <TexelFetch Fetch, bool Linear>
void SampleCube(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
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
            const float fu = Limit(c.s * scale - 0.5f), fv = Limit(c.t * scale - 0.5f);
            const int iu = FloorToInt(fu), iv = FloorToInt(fv);
            const DWORD wu = DWORD((fu - float(iu)) * 256.0f), wv = DWORD((fv - float(iv)) * 256.0f);
            const UINT x0 = UINT(ClampIndex(iu, size)), x1 = UINT(ClampIndex(iu + 1, size));
            const UINT y0 = UINT(ClampIndex(iv, size)), y1 = UINT(ClampIndex(iv + 1, size));
            out[i] = BilinearSse2(Fetch(face.bits, face.pitch, x0, y0), Fetch(face.bits, face.pitch, x1, y0),
                                  Fetch(face.bits, face.pitch, x0, y1), Fetch(face.bits, face.pitch, x1, y1), wu, wv);
        }
    }
}

// CubeFaceOf on four directions: the same comparisons and the same arithmetic in each lane.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

inline void CubeFaces4(const float* x, const float* y, const float* z, __m128i& face, __m128& s, __m128& t)
{
    const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps();
    const __m128 dx = _mm_loadu_ps(x), dy = _mm_loadu_ps(y), dz = _mm_loadu_ps(z);
    const __m128 ax = _mm_andnot_ps(sign, dx), ay = _mm_andnot_ps(sign, dy), az = _mm_andnot_ps(sign, dz);
    const __m128 xMajor = _mm_and_ps(_mm_cmpge_ps(ax, ay), _mm_cmpge_ps(ax, az));
    const __m128 yMajor = _mm_andnot_ps(xMajor, _mm_cmpge_ps(ay, az));
    const __m128 zMajor = _mm_andnot_ps(_mm_or_ps(xMajor, yMajor), _mm_cmpeq_ps(zero, zero));
    const __m128 xPositive = _mm_cmpge_ps(dx, zero), yPositive = _mm_cmpge_ps(dy, zero);
    const __m128 zPositive = _mm_cmpge_ps(dz, zero);
    const auto negate = [sign](__m128 v) { return _mm_xor_ps(v, sign); };
    const __m128 major = Select(xMajor, ax, Select(yMajor, ay, az));
    const __m128 sc =
        Select(xMajor, Select(xPositive, negate(dz), dz), Select(yMajor, dx, Select(zPositive, dx, negate(dx))));
    const __m128 tc = Select(yMajor, Select(yPositive, dz, negate(dz)), negate(dy));
    const __m128 positive = Select(xMajor, xPositive, Select(yMajor, yPositive, zPositive));
    const __m128i axis = _mm_or_si128(_mm_and_si128(_mm_castps_si128(yMajor), _mm_set1_epi32(2)),
                                      _mm_and_si128(_mm_castps_si128(zMajor), _mm_set1_epi32(4)));
    face = _mm_or_si128(axis, _mm_andnot_si128(_mm_castps_si128(positive), _mm_set1_epi32(1)));
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), centre = _mm_set1_ps(0.5f);
    const __m128 usable = _mm_cmpgt_ps(major, zero);  // false for the zero direction and NaN
    s = Select(usable, _mm_div_ps(_mm_add_ps(_mm_div_ps(sc, major), one), two), centre);
    t = Select(usable, _mm_div_ps(_mm_add_ps(_mm_div_ps(tc, major), one), two), centre);
}

// Linear filtering of 32-bit cube faces four pixels at a time, as SampleLinear32 filters a plane.
template <TexelFetch Fetch, DWORD AlphaFill>
void SampleCubeLinear32(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    const float size = float(s.width);
    const auto texel = [](const TextureLevelView& face, int x, int y) {
        DWORD t;
        std::memcpy(&t, face.bits + std::ptrdiff_t(y) * face.pitch + 4 * std::ptrdiff_t(x), 4);
        return int(t | AlphaFill);
    };
    int start = 0;
    for (; start + 4 <= count; start += 4) {
        __m128i faces, iu, iv, wu, wv;
        __m128 fs, ft;
        CubeFaces4(u + start, v + start, w + start, faces, fs, ft);
        alignas(16) float ss[4], ts[4];
        _mm_store_ps(ss, fs);
        _mm_store_ps(ts, ft);
        TexelCoordinates4(ss, size, iu, wu);
        TexelCoordinates4(ts, size, iv, wv);
        alignas(16) int fk[4], us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(fk), faces);
        _mm_store_si128(reinterpret_cast<__m128i*>(us), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), iv);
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
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + start),
                         Bilinear4(gather(0), gather(1), gather(2), gather(3), wu, wv));
    }
    SampleCube<Fetch, true>(s, u + start, v + start, w + start, count - start, out + start);
}

// Volume textures: point sampling picks one texel of one slice; linear filtering filters the two
// nearest slices as a two-dimensional texture is filtered and then mixes them in 1/256 steps.
template <TexelFetch Fetch>
inline DWORD VolumeTexel(const Sampler& s, int x, int y, int z)
{
    if (x == kBorder || y == kBorder || z == kBorder)
        return s.border;
    return Fetch(s.level.bits + std::ptrdiff_t(z) * s.level.slicePitch, s.level.pitch, UINT(x), UINT(y));
}

// Corners of the near slice then of the far one, each top left, top right, bottom left, bottom right.
inline DWORD Trilinear(const DWORD (&t)[8], DWORD fu, DWORD fv, DWORD fw)
{
    const __m128i nearSlice = BilinearWords(t[0], t[1], t[2], t[3], fu, fv);
    const __m128i farSlice = BilinearWords(t[4], t[5], t[6], t[7], fu, fv);
    const __m128i mixed = Lerp256Words(nearSlice, farSlice, _mm_set1_epi16(short(fw)));
    return DWORD(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
}

template <TexelFetch Fetch, bool Linear>
void SampleVolume(const Sampler& s, const float* u, const float* v, const float* w, int count, DWORD* out)
{
    const float width = float(s.width), height = float(s.height), depth = float(s.depth);
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        int x0[kChunk], y0[kChunk], z0[kChunk];
        if constexpr (!Linear) {
            for (int i = 0; i < n; ++i) {
                x0[i] = FloorToInt(Limit(u[start + i] * width));
                y0[i] = FloorToInt(Limit(v[start + i] * height));
                z0[i] = FloorToInt(Limit(w[start + i] * depth));
            }
            AddressColumn(x0, n, s.width, s.addressU, x0);
            AddressColumn(y0, n, s.height, s.addressV, y0);
            AddressColumn(z0, n, s.depth, s.addressW, z0);
            for (int i = 0; i < n; ++i)
                out[start + i] = VolumeTexel<Fetch>(s, x0[i], y0[i], z0[i]);
        } else {
            int x1[kChunk], y1[kChunk], z1[kChunk];
            DWORD wu[kChunk], wv[kChunk], ww[kChunk];
            for (int i = 0; i < n; ++i) {
                const float fu = Limit(u[start + i] * width - 0.5f);
                const float fv = Limit(v[start + i] * height - 0.5f);
                const float fw = Limit(w[start + i] * depth - 0.5f);
                x0[i] = FloorToInt(fu);
                y0[i] = FloorToInt(fv);
                z0[i] = FloorToInt(fw);
                wu[i] = DWORD((fu - float(x0[i])) * 256.0f);
                wv[i] = DWORD((fv - float(y0[i])) * 256.0f);
                ww[i] = DWORD((fw - float(z0[i])) * 256.0f);
                x1[i] = x0[i] + 1;
                y1[i] = y0[i] + 1;
                z1[i] = z0[i] + 1;
            }
            AddressColumn(x0, n, s.width, s.addressU, x0);
            AddressColumn(x1, n, s.width, s.addressU, x1);
            AddressColumn(y0, n, s.height, s.addressV, y0);
            AddressColumn(y1, n, s.height, s.addressV, y1);
            AddressColumn(z0, n, s.depth, s.addressW, z0);
            AddressColumn(z1, n, s.depth, s.addressW, z1);
            for (int i = 0; i < n; ++i) {
                const DWORD corners[8] = {
                    VolumeTexel<Fetch>(s, x0[i], y0[i], z0[i]), VolumeTexel<Fetch>(s, x1[i], y0[i], z0[i]),
                    VolumeTexel<Fetch>(s, x0[i], y1[i], z0[i]), VolumeTexel<Fetch>(s, x1[i], y1[i], z0[i]),
                    VolumeTexel<Fetch>(s, x0[i], y0[i], z1[i]), VolumeTexel<Fetch>(s, x1[i], y0[i], z1[i]),
                    VolumeTexel<Fetch>(s, x0[i], y1[i], z1[i]), VolumeTexel<Fetch>(s, x1[i], y1[i], z1[i])};
                out[start + i] = Trilinear(corners, wu[i], wv[i], ww[i]);
            }
        }
    }
}

struct SamplerRow {
    D3DFORMAT format;
    TexelFetch fetch;
    SampleSpanFunction point;
    SampleSpanFunction linear;
    SampleRowFunction row;
    SampleSpan3Function cube[2];  // point, linear
    SampleSpan3Function volume[2];
};

template <TexelFetch Fetch>
constexpr SamplerRow Row(D3DFORMAT format)
{
    return {format,
            Fetch,
            SamplePoint<Fetch>,
            SampleLinear<Fetch>,
            SampleRow<Fetch>,
            {SampleCube<Fetch, false>, SampleCube<Fetch, true>},
            {SampleVolume<Fetch, false>, SampleVolume<Fetch, true>}};
}

template <texel::PackedLayout L>
constexpr SamplerRow Packed16Row(D3DFORMAT format)
{
    constexpr TexelFetch fetch = texel::FetchPacked<WORD, L>;
    SamplerRow row = Row<fetch>(format);
    row.row = SampleRowDecoded<fetch, DecodePackedRun<L>>;
    return row;
}

using namespace texel;

// Every format the rasteriser samples, with its fetch and its two span routines.
constexpr SamplerRow kSamplers[] = {
    Row<FetchA8R8G8B8>(D3DFMT_A8R8G8B8),
    Row<FetchX8R8G8B8>(D3DFMT_X8R8G8B8),
    Row<FetchR8G8B8>(D3DFMT_R8G8B8),
    Packed16Row<k565>(D3DFMT_R5G6B5),
    Packed16Row<kX555>(D3DFMT_X1R5G5B5),
    Packed16Row<k1555>(D3DFMT_A1R5G5B5),
    Packed16Row<k4444>(D3DFMT_A4R4G4B4),
    Packed16Row<kX444>(D3DFMT_X4R4G4B4),
    Row<FetchPacked<BYTE, k332>>(D3DFMT_R3G3B2),
    Packed16Row<k8332>(D3DFMT_A8R3G3B2),
    Row<FetchA8>(D3DFMT_A8),
    Row<FetchL8>(D3DFMT_L8),
    Row<FetchA8L8>(D3DFMT_A8L8),
    Row<FetchA4L4>(D3DFMT_A4L4),
    Row<FetchBlock<DecodeDxt1Texel, 8>>(D3DFMT_DXT1),
    Row<FetchBlock<DecodeDxt3Texel, 16>>(D3DFMT_DXT2),
    Row<FetchBlock<DecodeDxt3Texel, 16>>(D3DFMT_DXT3),
    Row<FetchBlock<DecodeDxt5Texel, 16>>(D3DFMT_DXT4),
    Row<FetchBlock<DecodeDxt5Texel, 16>>(D3DFMT_DXT5),
};

const SamplerRow* FindSamplerRow(D3DFORMAT format)
{
    for (const SamplerRow& row : kSamplers)
        if (row.format == format)
            return &row;
    return nullptr;
}

}  // namespace

TexelFetch FindTexelFetch(D3DFORMAT format)
{
    const SamplerRow* row = FindSamplerRow(format);
    return row ? row->fetch : nullptr;
}

bool IsSampleableFormat(D3DFORMAT format) { return FindSamplerRow(format) != nullptr; }

CubeFaceCoordinates CubeFaceOf(float x, float y, float z)
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int face;
    float major, sc, tc;
    if (ax >= ay && ax >= az) {
        face = x >= 0.0f ? D3DCUBEMAP_FACE_POSITIVE_X : D3DCUBEMAP_FACE_NEGATIVE_X;
        major = ax;
        sc = x >= 0.0f ? -z : z;
        tc = -y;
    } else if (ay >= az) {
        face = y >= 0.0f ? D3DCUBEMAP_FACE_POSITIVE_Y : D3DCUBEMAP_FACE_NEGATIVE_Y;
        major = ay;
        sc = x;
        tc = y >= 0.0f ? z : -z;
    } else {
        face = z >= 0.0f ? D3DCUBEMAP_FACE_POSITIVE_Z : D3DCUBEMAP_FACE_NEGATIVE_Z;
        major = az;
        sc = z >= 0.0f ? x : -x;
        tc = -y;
    }
    if (!(major > 0.0f))  // the zero direction (a NaN one lands on a face and is limited later)
        return {face, 0.5f, 0.5f};
    return {face, (sc / major + 1.0f) / 2.0f, (tc / major + 1.0f) / 2.0f};
}

namespace {

bool UsableLevel(const TextureLevelView& view)
{
    return view.bits && view.width != 0 && view.height != 0 && view.width <= 0x1000000 && view.height <= 0x1000000;
}

}  // namespace

bool PrepareSampler(const StageState& stage, const TextureView& texture, UINT level, DWORD filter, Sampler& sampler)
{
    if (level >= texture.levelCount || level >= kMaxTextureLevels)
        return false;
    const TextureLevelView& view = texture.levels[level];
    if (!UsableLevel(view))
        return false;
    const SamplerRow* row = FindSamplerRow(texture.format);
    if (!row)
        return false;
    sampler.level = view;
    sampler.width = int(view.width);
    sampler.height = int(view.height);
    sampler.depth = 1;
    sampler.addressU = stage.addressU;
    sampler.addressV = stage.addressV;
    sampler.addressW = stage.addressW;
    sampler.border = stage.borderColor;
    const bool linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
    sampler.sample3 = nullptr;
    sampler.faces = nullptr;
    if (texture.kind == TextureKind::Cube) {
        if (!texture.cubeFaces)
            return false;
        sampler.faces = texture.cubeFaces + std::ptrdiff_t(level) * kCubeFaces;
        for (UINT f = 0; f < kCubeFaces; ++f) {
            const TextureLevelView& face = sampler.faces[f];
            if (!UsableLevel(face) || face.width != view.width || face.height != view.width)
                return false;
        }
        sampler.sample = nullptr;
        sampler.sampleRow = nullptr;
        sampler.sample3 = row->cube[linear];
        if (linear && FastPathsEnabled() && texture.format == D3DFMT_A8R8G8B8)
            sampler.sample3 = SampleCubeLinear32<texel::FetchA8R8G8B8, 0>;
        else if (linear && FastPathsEnabled() && texture.format == D3DFMT_X8R8G8B8)
            sampler.sample3 = SampleCubeLinear32<texel::FetchX8R8G8B8, kOpaque>;
        return true;
    }
    if (texture.kind == TextureKind::Volume) {
        if (view.depth == 0 || view.depth > 0x1000000 || (view.depth > 1 && view.slicePitch <= 0))
            return false;
        sampler.depth = int(view.depth);
        sampler.sample = nullptr;
        sampler.sampleRow = nullptr;
        sampler.sample3 = row->volume[linear];
        return true;
    }
    sampler.sample = linear ? row->linear : row->point;
    if (linear && FastPathsEnabled())
        if (const SampleSpanFunction shortcut = FindLinear32(texture.format, sampler))
            sampler.sample = shortcut;
    sampler.sampleRow = row->row;
    return true;
}

DWORD SampleReference(const Sampler& s, TexelFetch fetch, bool linear, float u, float v)
{
    const auto texel = [&](int x, int y) {
        return (x == kBorder || y == kBorder) ? s.border : fetch(s.level.bits, s.level.pitch, UINT(x), UINT(y));
    };
    if (!linear)
        return texel(Address(int(std::floor(Limit(u * float(s.width)))), s.width, s.addressU),
                     Address(int(std::floor(Limit(v * float(s.height)))), s.height, s.addressV));
    const float fu = Limit(u * float(s.width) - 0.5f), fv = Limit(v * float(s.height) - 0.5f);
    const int iu = int(std::floor(fu)), iv = int(std::floor(fv));
    const DWORD wu = DWORD((fu - std::floor(fu)) * 256.0f), wv = DWORD((fv - std::floor(fv)) * 256.0f);
    const int x0 = Address(iu, s.width, s.addressU), x1 = Address(iu + 1, s.width, s.addressU);
    const int y0 = Address(iv, s.height, s.addressV), y1 = Address(iv + 1, s.height, s.addressV);
    return Bilinear(texel(x0, y0), texel(x1, y0), texel(x0, y1), texel(x1, y1), wu, wv);
}

}  // namespace zolk::platform::raster
