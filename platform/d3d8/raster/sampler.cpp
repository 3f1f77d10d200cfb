#include "platform/d3d8/raster/sampler.h"

#include <cmath>
#include <cstring>

namespace zolk::platform::raster {
namespace {

constexpr float kCoordinateLimit = 16777216.0f;  // keeps float-to-int conversions defined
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

inline float Limit(float t)
{
    t = std::fmin(t, kCoordinateLimit);  // NaN becomes the limit
    return std::fmax(t, -kCoordinateLimit);
}

template <TexelFetch Fetch>
inline DWORD Texel(const Sampler& s, int x, int y)
{
    if (x == kBorder || y == kBorder)
        return s.border;
    return Fetch(s.level.bits, s.level.pitch, UINT(x), UINT(y));
}

// Weights in 1/256 steps; the sum of the four products is 65536.
inline DWORD Bilinear(DWORD t00, DWORD t10, DWORD t01, DWORD t11, DWORD fu, DWORD fv)
{
    const DWORD w00 = (256 - fu) * (256 - fv), w10 = fu * (256 - fv), w01 = (256 - fu) * fv, w11 = fu * fv;
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const DWORD c = ((t00 >> shift) & 0xFF) * w00 + ((t10 >> shift) & 0xFF) * w10 +
                        ((t01 >> shift) & 0xFF) * w01 + ((t11 >> shift) & 0xFF) * w11;
        out |= ((c + 32768) >> 16) << shift;
    }
    return out;
}

template <TexelFetch Fetch>
void SamplePoint(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    for (int i = 0; i < count; ++i) {
        const int x = Address(int(std::floor(Limit(u[i] * w))), s.width, s.addressU);
        const int y = Address(int(std::floor(Limit(v[i] * h))), s.height, s.addressV);
        out[i] = Texel<Fetch>(s, x, y);
    }
}

template <TexelFetch Fetch>
void SampleLinear(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    for (int i = 0; i < count; ++i) {
        const float fu = Limit(u[i] * w - 0.5f);
        const float fv = Limit(v[i] * h - 0.5f);
        const float iu = std::floor(fu), iv = std::floor(fv);
        const DWORD wu = DWORD((fu - iu) * 256.0f), wv = DWORD((fv - iv) * 256.0f);
        const int x0 = Address(int(iu), s.width, s.addressU), x1 = Address(int(iu) + 1, s.width, s.addressU);
        const int y0 = Address(int(iv), s.height, s.addressV), y1 = Address(int(iv) + 1, s.height, s.addressV);
        out[i] = Bilinear(Texel<Fetch>(s, x0, y0), Texel<Fetch>(s, x1, y0), Texel<Fetch>(s, x0, y1),
                          Texel<Fetch>(s, x1, y1), wu, wv);
    }
}

struct SamplerRow {
    D3DFORMAT format;
    TexelFetch fetch;
    SampleSpanFunction point;
    SampleSpanFunction linear;
};

template <TexelFetch Fetch>
constexpr SamplerRow Row(D3DFORMAT format)
{
    return {format, Fetch, SamplePoint<Fetch>, SampleLinear<Fetch>};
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
    return true;
}

DWORD SampleReference(const Sampler& s, TexelFetch fetch, bool linear, float u, float v)
{
    const auto texel = [&](int x, int y) {
        return (x == kBorder || y == kBorder) ? s.border : fetch(s.level.bits, s.level.pitch, UINT(x), UINT(y));
    };
    if (!linear)
        return texel(Address(int(std::floor(Limit(u * s.width))), s.width, s.addressU),
                     Address(int(std::floor(Limit(v * s.height))), s.height, s.addressV));
    const float fu = Limit(u * s.width - 0.5f), fv = Limit(v * s.height - 0.5f);
    const int iu = int(std::floor(fu)), iv = int(std::floor(fv));
    const DWORD wu = DWORD((fu - std::floor(fu)) * 256.0f), wv = DWORD((fv - std::floor(fv)) * 256.0f);
    const int x0 = Address(iu, s.width, s.addressU), x1 = Address(iu + 1, s.width, s.addressU);
    const int y0 = Address(iv, s.height, s.addressV), y1 = Address(iv + 1, s.height, s.addressV);
    return Bilinear(texel(x0, y0), texel(x1, y0), texel(x0, y1), texel(x1, y1), wu, wv);
}

}  // namespace zolk::platform::raster
