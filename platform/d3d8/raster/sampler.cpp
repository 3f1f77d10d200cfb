#include "platform/d3d8/raster/sampler.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

namespace zolk::platform::raster {
namespace {

constexpr int kBorder = -1;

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

// The same arithmetic on the four channels of one pixel at once.
inline DWORD BilinearSse2(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    // Words 0-3: the top row's texels, 4-7: the bottom row's; left texels in one register, right in the other.
    const __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t01))), zero);
    const __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t10)), _mm_cvtsi32_si128(int(t11))), zero);
    const __m128i wu = _mm_set1_epi16(short(fu)), wu0 = _mm_set1_epi16(short(256 - fu));
    __m128i across = _mm_add_epi16(_mm_mullo_epi16(left, wu0), _mm_mullo_epi16(right, wu));
    across = _mm_srli_epi16(_mm_add_epi16(across, round), 8);
    const __m128i bottom = _mm_unpackhi_epi64(across, across);
    __m128i down = _mm_add_epi16(_mm_mullo_epi16(across, _mm_set1_epi16(short(256 - fv))),
                                 _mm_mullo_epi16(bottom, _mm_set1_epi16(short(fv))));
    down = _mm_srli_epi16(_mm_add_epi16(down, round), 8);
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

struct SamplerRow {
    D3DFORMAT format;
    TexelFetch fetch;
    SampleSpanFunction point;
    SampleSpanFunction linear;
    SampleRowFunction row;
};

template <TexelFetch Fetch>
constexpr SamplerRow Row(D3DFORMAT format)
{
    return {format, Fetch, SamplePoint<Fetch>, SampleLinear<Fetch>, SampleRow<Fetch>};
}

using namespace texel;

// Every format the rasteriser samples, with its fetch and its two span routines.
constexpr SamplerRow kSamplers[] = {
    Row<FetchA8R8G8B8>(D3DFMT_A8R8G8B8),
    Row<FetchX8R8G8B8>(D3DFMT_X8R8G8B8),
    Row<FetchR8G8B8>(D3DFMT_R8G8B8),
    Row<FetchPacked<WORD, k565>>(D3DFMT_R5G6B5),
    Row<FetchPacked<WORD, kX555>>(D3DFMT_X1R5G5B5),
    Row<FetchPacked<WORD, k1555>>(D3DFMT_A1R5G5B5),
    Row<FetchPacked<WORD, k4444>>(D3DFMT_A4R4G4B4),
    Row<FetchPacked<WORD, kX444>>(D3DFMT_X4R4G4B4),
    Row<FetchPacked<BYTE, k332>>(D3DFMT_R3G3B2),
    Row<FetchPacked<WORD, k8332>>(D3DFMT_A8R3G3B2),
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

bool PrepareSampler(const StageState& stage, const TextureView& texture, UINT level, DWORD filter, Sampler& sampler)
{
    if (level >= texture.levelCount || level >= kMaxTextureLevels)
        return false;
    const TextureLevelView& view = texture.levels[level];
    if (!view.bits || view.width == 0 || view.height == 0 || view.width > 0x1000000 || view.height > 0x1000000)
        return false;
    const SamplerRow* row = FindSamplerRow(texture.format);
    if (!row)
        return false;
    sampler.level = view;
    sampler.width = int(view.width);
    sampler.height = int(view.height);
    sampler.addressU = stage.addressU;
    sampler.addressV = stage.addressV;
    sampler.border = stage.borderColor;
    const bool linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
    sampler.sample = linear ? row->linear : row->point;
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
