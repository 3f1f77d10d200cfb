/*
 * Turns texture coordinates into texel colours for the rasteriser. A constant table gives each
 * sampleable format its texel fetch and its point, linear, row, cube and volume span routines, all
 * built from templates. PrepareSampler finds the table row for a texture level, fills a Sampler
 * from the stage state and picks one of those routines. When FastPathsEnabled reports true, it
 * swaps in SSE2 shortcuts for the 32-bit formats. Every routine floors coordinates to texel
 * indices, maps each axis through AddressColumn or Address, where kBorder marks an index that
 * reads the border colour, and then fetches and filters. SampleReference does the same arithmetic
 * one coordinate at a time, without shortcuts.
 */
#include "platform/d3d8/raster/sampler.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

#include "platform/d3d8/raster/cube_sampling.h"
#include "platform/d3d8/raster/fast_paths.h"
#include "platform/d3d8/raster/packed_runs.h"
#include "platform/d3d8/raster/sampler_kernels.h"
#include "platform/d3d8/raster/volume_sampling.h"

namespace zolk::platform::raster {

namespace sampling {

// Addresses a column of texel indices along one axis of `size` texels. Callers pass the same array
// as `in` and `out`, which works because each element is read before its slot is written. `size`
// must be nonzero, which UsableLevel ensures for every prepared sampler.
void AddressColumn(const int* in, int count, int size, DWORD mode, int* out)
{
    switch (mode) {
    case D3DTADDRESS_WRAP:
        for (int i = 0; i < count; ++i) {
            // C++ `%` keeps the sign of the dividend, so negative indices are moved up by `size`.
            // For example, -1 with size 4 gives r = -1 and then 3.
            const int r = in[i] % size;
            out[i] = r < 0 ? r + size : r;
        }
        break;
    case D3DTADDRESS_CLAMP:
        for (int i = 0; i < count; ++i)
            out[i] = in[i] < 0 ? 0 : (in[i] >= size ? size - 1 : in[i]);
        break;
    default:
        // Other modes go through Address one index at a time, and that may yield kBorder.
        for (int i = 0; i < count; ++i)
            out[i] = Address(in[i], size, mode);
        break;
    }
}

}  // namespace sampling

namespace {

using namespace sampling;

using DecodeRunFunction = void (*)(const BYTE* texels, int count, DWORD* out);

template <TexelFetch Fetch>
inline DWORD Texel(const Sampler& s, int x, int y)
{
    // kBorder on either axis means the sample lies outside a border-addressed texture, so the
    // stage's border colour replaces the fetch.
    if (x == kBorder || y == kBorder)
        return s.border;
    return Fetch(s.level.bits, s.level.pitch, UINT(x), UINT(y));
}

template <TexelFetch Fetch>
void SamplePoint(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    // Coordinates are handled kChunk at a time, so the index arrays stay on the stack for any
    // `count`.
    for (int start = 0; start < count; start += kChunk) {
        const int n = count - start < kChunk ? count - start : kChunk;
        int xs[kChunk], ys[kChunk];
        for (int i = 0; i < n; ++i) {
            // Point sampling takes the texel that contains u * width. For example, u = 0.3 on an
            // 8-texel row gives 2.4 and texel 2.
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
    // `step` is +1 or -1. Any value other than 1 takes the backward branch below, which reads x,
    // x-1, and so on. `last` is the index of the final pixel's texel.
    const int last = x + step * (count - 1);
    const bool inside = y >= 0 && y < s.height && x >= 0 && x < s.width && last >= 0 && last < s.width;
    // The fast read needs the row and both end texels inside the level. Between the two ends every
    // index is then in range too.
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
    // The fallback builds its indices in a kChunk array, so `count` must not exceed kChunk.
    int xs[kChunk] = {};  // gcc cannot see that count > 0 fills what is read
    for (int i = 0; i < count; ++i)
        xs[i] = x + step * i;
    AddressColumn(xs, count, s.width, s.addressU, xs);
    // The whole span shares one texel row, so V is addressed only once.
    const int row = Address(y, s.height, s.addressV);
    for (int i = 0; i < count; ++i)
        out[i] = Texel<Fetch>(s, xs[i], row);
}

// SampleRow for formats whose consecutive texels `DecodeRun` decodes faster than fetching each.
template <TexelFetch Fetch, DecodeRunFunction DecodeRun>
void SampleRowDecoded(const Sampler& s, int x, int step, int y, int count, DWORD* out)
{
    // This test checks only a forward run. It must end by the row's last texel, because DecodeRun
    // reads `count` texels in order.
    const bool inside = y >= 0 && y < s.height && x >= 0 && x + count <= s.width;
    if (step == 1 && inside && FastPathsEnabled()) {
        // The factor 2 is the byte size of each texel in the 16-bit packed formats that
        // Packed16Row pairs with this routine.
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
            // Subtracting half a texel puts texel centres on whole numbers. For example, u = 0.5
            // with width 4 gives 1.5, so x0 = 1, x1 = 2 and weight wu = 128.
            const float fu = Limit(u[start + i] * w - 0.5f);
            const float fv = Limit(v[start + i] * h - 0.5f);
            const int iu = FloorToInt(fu), iv = FloorToInt(fv);
            // Weights are the fractional parts scaled to 0..255 for the 8-bit fixed-point blend in
            // BilinearSse2.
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
    // With two's complement, masking also wraps negative indices. For example, -1 & 3 = 3.
    if constexpr (Mode == D3DTADDRESS_WRAP)
        return i & (size - 1);  // the power-of-two size makes this the positive remainder
    else
        return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// FindLinear32 picks an instance only for the format and address modes it was built for. That
// guarantees the power-of-two size that WRAP's mask relies on, and rules out BORDER.
template <DWORD AlphaFill, DWORD ModeU, DWORD ModeV>
void SampleLinear32(const Sampler& s, const float* u, const float* v, int count, DWORD* out)
{
    const float w = float(s.width), h = float(s.height);
    const BYTE* bits = s.level.bits;
    const std::ptrdiff_t pitch = s.level.pitch;
    const auto texel = [](const BYTE* row, int x) {
        DWORD t;
        std::memcpy(&t, row + 4 * std::ptrdiff_t(x), 4);
        // AlphaFill is ORed into every texel, so X8R8G8B8 texels read as opaque whatever their
        // unused byte holds.
        return int(t | AlphaFill);
    };
    int start = 0;
    // Pixels are filtered four at a time. TexelCoordinates4 gives each one's integer texel
    // position and weight, and the loop below finishes the last 0 to 3 pixels with the same
    // arithmetic one by one.
    for (; start + 4 <= count; start += 4) {
        __m128i iu, iv, wu, wv;
        TexelCoordinates4(u + start, w, iu, wu);
        TexelCoordinates4(v + start, h, iv, wv);
        alignas(16) int us[4], vs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(us), iu);
        _mm_store_si128(reinterpret_cast<__m128i*>(vs), iv);
        // The four texels are gathered per corner into vectors, so Bilinear4 blends lane k for
        // pixel k.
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

// The table covers both alpha fills with all four CLAMP/WRAP pairs, which is every combination
// FindLinear32's checks let through.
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
        // WRAP qualifies only for power-of-two sizes. For example, 64 & 63 = 0 passes, while 48 &
        // 47 = 32 is rejected.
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

struct SamplerRow {
    D3DFORMAT format;
    TexelFetch fetch;
    SampleSpanFunction point;
    SampleSpanFunction linear;
    SampleRowFunction row;
    // Indexed by the linear flag: [0] is point and [1] is linear.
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

// 16-bit packed layouts keep the generic routines, but their row routine decodes whole forward
// runs when it can.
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

// A linear search that returns the first row for the format, or null when the format is not
// sampleable.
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

// Picks the face whose axis has the largest magnitude, with ties going to x before y. It then
// scales the two other components from [-major, major] to [0, 1]. For example, (1, 0.5, 0) selects
// +X with sc = 0 and tc = -0.5, giving (0.5, 0.25).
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
    // The zero vector selects +X through the first branch, and any other direction whose major
    // magnitude is not positive also gets its face's centre.
    if (!(major > 0.0f))  // the zero direction (a NaN one lands on a face and is limited later)
        return {face, 0.5f, 0.5f};
    return {face, (sc / major + 1.0f) / 2.0f, (tc / major + 1.0f) / 2.0f};
}

namespace {

bool UsableLevel(const TextureLevelView& view)
{
    // Each side is capped at 0x1000000 texels.
    return view.bits && view.width != 0 && view.height != 0 && view.width <= 0x1000000 && view.height <= 0x1000000;
}

}  // namespace

bool PrepareSampler(const StageState& stage, const TextureView& texture, UINT level, DWORD filter, Sampler& sampler)
{
    // A false return may leave `sampler` partly filled by the steps that ran before the failing
    // check.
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
    // Any filter other than POINT or NONE counts as linear, and `linear` then indexes the row's
    // cube and volume routines.
    const bool linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
    sampler.sample3 = nullptr;
    sampler.faces = nullptr;
    // Cube samplers take three-component coordinates only, so `sample` and `sampleRow` are
    // cleared. Every face of the chosen level must be usable and as wide and as high as the +x
    // view is wide.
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
        // A volume level needs at least one slice. A volume with more than one slice also needs a
        // positive slice pitch.
        if (view.depth == 0 || view.depth > 0x1000000 || (view.depth > 1 && view.slicePitch <= 0))
            return false;
        sampler.depth = int(view.depth);
        sampler.sample = nullptr;
        sampler.sampleRow = nullptr;
        sampler.sample3 = row->volume[linear];
        // The 32-bit volume shortcut is skipped whenever any axis uses BORDER addressing.
        const bool border = stage.addressU == D3DTADDRESS_BORDER || stage.addressV == D3DTADDRESS_BORDER ||
            stage.addressW == D3DTADDRESS_BORDER;
        if (linear && !border && FastPathsEnabled() && texture.format == D3DFMT_A8R8G8B8)
            sampler.sample3 = SampleVolumeLinear32<texel::FetchA8R8G8B8, 0>;
        else if (linear && !border && FastPathsEnabled() && texture.format == D3DFMT_X8R8G8B8)
            sampler.sample3 = SampleVolumeLinear32<texel::FetchX8R8G8B8, kOpaque>;
        return true;
    }
    sampler.sample = linear ? row->linear : row->point;
    if (linear && FastPathsEnabled())
        if (const SampleSpanFunction shortcut = FindLinear32(texture.format, sampler))
            sampler.sample = shortcut;
    // The row routine is set whatever the filter. Planar textures always get both span entry
    // points.
    sampler.sampleRow = row->row;
    return true;
}

// Samples one coordinate with the given fetch and filter, using std::floor, Address and the scalar
// Bilinear instead of the column and SSE2 routines. Its border rule and weights match those
// routines.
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
