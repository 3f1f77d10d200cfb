#include "zolk/texture/texture_fill.h"

#include <xmmintrin.h>

#include <cstdint>
#include <iterator>
#include <memory>

#include "zolk/core/com_ptr.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/pixel_codec.h"
#include "zolk/texture/surface_lock.h"
#include "zolk/texture/volume_lock.h"

using namespace zolk;

namespace {

// The rows of the first level's width, reused by every level, face and slice: what the function
// stores, and the colours handed to the codec.
struct ColorRow {
    std::unique_ptr<ZolkVector4[]> stored;
    std::unique_ptr<ZolkColor[]> texels;
    UINT width = 0;

    [[nodiscard]] HRESULT Allocate(UINT count)
    {
        stored = NewArray<ZolkVector4>(count);
        texels = NewArray<ZolkColor>(count);
        width = count;
        return stored && texels ? S_OK : E_OUTOFMEMORY;
    }
    // Levels shrink, so a wider one is not a level of this texture.
    [[nodiscard]] HRESULT Holds(UINT count) const { return count <= width ? S_OK : D3DERR_INVALIDCALL; }

    // Every codec saturates beyond +-2 already, but a value past the integer range would truncate to
    // the smallest code, so a caller's 1e30 or infinity is brought back to +-2 first, and NaN to 0.
    ZolkColor* Bounded(UINT count) const
    {
        const __m128 low = _mm_set1_ps(-2.0f), high = _mm_set1_ps(2.0f);
        for (UINT x = 0; x < count; ++x) {
            const __m128 v = _mm_loadu_ps(&stored[x].x);
            const __m128 clamped = _mm_min_ps(_mm_max_ps(v, low), high);
            _mm_storeu_ps(&texels[x].r, _mm_and_ps(_mm_cmpord_ps(v, v), clamped));
        }
        return texels.get();
    }
};

// A level whose format has no codec cannot be filled.
HRESULT CreateLevelCodec(const BlitEndpoint& endpoint, PixelCodecPtr& codec)
{
    codec = CreatePixelCodec(endpoint);
    if (codec)
        return S_OK;
    return PixelCodecCreationFailure(endpoint) == E_OUTOFMEMORY ? E_OUTOFMEMORY : D3DERR_INVALIDCALL;
}

// Discarding a dynamic texture drops every level, so only the first lock, taken before anything is
// written, may ask for it.
DWORD FillLockFlags(bool first) { return first ? LOCK_ALLOW_DISCARD : 0; }

// The centre of texel `index` of `count` along one axis, in 0 ... 1.
float TexelCentre(UINT index, UINT count) { return (float(index) + 0.5f) / float(count); }

// The centre of cube texel `index` of `size` along one axis, in -1 ... 1. The numerator is an exact
// odd integer, so mirrored texels get directions that differ in sign alone.
float CubeTexelCentre(UINT index, UINT size)
{
    const std::int64_t numerator = 2 * std::int64_t(index) + 1 - std::int64_t(size);
    return float(numerator) / float(size);
}

// Calls the function for one texel; a function that stores nothing leaves transparent black.
template <class Function, class Coordinate>
void CallFill(Function function, ZolkVector4& out, const Coordinate& coordinate, const Coordinate& size, LPVOID data)
{
    out = ZolkVector4(0.0f, 0.0f, 0.0f, 0.0f);
    function(&out, &coordinate, &size, data);
}

// --- Cube faces ----------------------------------------------------------------------------------

// Each direction component is 1, the column's centre u or the row's centre v (both -1 ... 1, growing
// right and down on the face), times a sign.
enum class FaceSource : std::uint8_t { One, U, V };
struct FaceComponent {
    FaceSource source;
    float sign;
};
struct CubeFace {
    FaceComponent x, y, z;
};

using enum FaceSource;
// clang-format off
constexpr CubeFace kCubeFaces[6] = {
    //  x             y             z
    {{One, +1.0f}, {V,   -1.0f}, {U,   -1.0f}},  // +x
    {{One, -1.0f}, {V,   -1.0f}, {U,   +1.0f}},  // -x
    {{U,   +1.0f}, {One, +1.0f}, {V,   +1.0f}},  // +y
    {{U,   +1.0f}, {One, -1.0f}, {V,   -1.0f}},  // -y
    {{U,   +1.0f}, {V,   -1.0f}, {One, +1.0f}},  // +z
    {{U,   -1.0f}, {V,   -1.0f}, {One, -1.0f}},  // -z
};
// clang-format on
static_assert(std::size(kCubeFaces) == 6);

float Component(const FaceComponent& c, float u, float v)
{
    const float value = c.source == One ? 1.0f : c.source == U ? u : v;
    return value * c.sign;
}

// The texel size is zero along the face's major axis.
ZolkVector3 CubeTexelSize(const CubeFace& face, float size)
{
    return {face.x.source == One ? 0.0f : size, face.y.source == One ? 0.0f : size, face.z.source == One ? 0.0f : size};
}

HRESULT FillCubeFace(IDirect3DCubeTexture8* texture, UINT face, UINT level, ZolkFill3D function, LPVOID data,
                     ColorRow& row)
{
    ComPtr<IDirect3DSurface8> surface;
    ZOLK_TRY(texture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, surface.ReleaseAndGetAddressOf()));
    D3DSURFACE_DESC desc{};
    ZOLK_TRY(texture->GetLevelDesc(level, &desc));
    ZOLK_TRY(row.Holds(desc.Width));
    SurfaceLock lock;
    BlitEndpoint endpoint;
    ZOLK_TRY(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, FillLockFlags(level == 0 && face == 0)));
    PixelCodecPtr codec;
    ZOLK_TRY(CreateLevelCodec(endpoint, codec));

    const CubeFace& shape = kCubeFaces[face];
    const UINT size = desc.Width;
    const ZolkVector3 texelSize = CubeTexelSize(shape, 1.0f / float(size));
    for (UINT j = 0; j < desc.Height; ++j) {
        const float v = CubeTexelCentre(j, size);
        for (UINT k = 0; k < size; ++k) {
            const float u = CubeTexelCentre(k, size);
            const ZolkVector3 direction(Component(shape.x, u, v), Component(shape.y, u, v), Component(shape.z, u, v));
            CallFill(function, row.stored[k], direction, texelSize, data);
        }
        ZOLK_TRY(codec->EncodeRow(j, 0, row.Bounded(size)));
    }
    return S_OK;
}

// --- Levels of textures and volume textures -------------------------------------------------------

HRESULT FillTextureLevel(IDirect3DTexture8* texture, UINT level, ZolkFill2D function, LPVOID data, ColorRow& row)
{
    D3DSURFACE_DESC desc{};
    ZOLK_TRY(texture->GetLevelDesc(level, &desc));
    ZOLK_TRY(row.Holds(desc.Width));
    ComPtr<IDirect3DSurface8> surface;
    ZOLK_TRY(texture->GetSurfaceLevel(level, surface.ReleaseAndGetAddressOf()));
    SurfaceLock lock;
    BlitEndpoint endpoint;
    ZOLK_TRY(lock.Lock(endpoint, surface.Get(), nullptr, nullptr, 0, FillLockFlags(level == 0)));
    PixelCodecPtr codec;
    ZOLK_TRY(CreateLevelCodec(endpoint, codec));

    const ZolkVector2 texelSize(1.0f / float(desc.Width), 1.0f / float(desc.Height));
    for (UINT y = 0; y < desc.Height; ++y) {
        const float v = TexelCentre(y, desc.Height);
        for (UINT x = 0; x < desc.Width; ++x)
            CallFill(function, row.stored[x], ZolkVector2(TexelCentre(x, desc.Width), v), texelSize, data);
        ZOLK_TRY(codec->EncodeRow(y, 0, row.Bounded(desc.Width)));
    }
    return S_OK;
}

HRESULT FillVolumeLevel(IDirect3DVolumeTexture8* texture, UINT level, ZolkFill3D function, LPVOID data, ColorRow& row)
{
    D3DVOLUME_DESC desc{};
    ZOLK_TRY(texture->GetLevelDesc(level, &desc));
    ZOLK_TRY(row.Holds(desc.Width));
    ComPtr<IDirect3DVolume8> volume;
    ZOLK_TRY(texture->GetVolumeLevel(level, volume.ReleaseAndGetAddressOf()));
    VolumeLock lock;
    BlitEndpoint endpoint;
    ZOLK_TRY(lock.Lock(endpoint, volume.Get(), nullptr, nullptr, 0, FillLockFlags(level == 0)));
    PixelCodecPtr codec;
    ZOLK_TRY(CreateLevelCodec(endpoint, codec));

    const ZolkVector3 texelSize(1.0f / float(desc.Width), 1.0f / float(desc.Height), 1.0f / float(desc.Depth));
    for (UINT z = 0; z < desc.Depth; ++z) {
        const float w = TexelCentre(z, desc.Depth);
        for (UINT y = 0; y < desc.Height; ++y) {
            const float v = TexelCentre(y, desc.Height);
            for (UINT x = 0; x < desc.Width; ++x)
                CallFill(function, row.stored[x], ZolkVector3(TexelCentre(x, desc.Width), v, w), texelSize, data);
            ZOLK_TRY(codec->EncodeRow(y, z, row.Bounded(desc.Width)));
        }
    }
    return S_OK;
}

}  // namespace

ZOLK_API HRESULT WINAPI ZolkFillTexture(IDirect3DTexture8* pTexture, ZolkFill2D pFunction, LPVOID pData)
{
    if (!pTexture || !pFunction)
        return D3DERR_INVALIDCALL;
    const UINT levels = pTexture->GetLevelCount();
    D3DSURFACE_DESC top{};
    ZOLK_TRY(pTexture->GetLevelDesc(0, &top));
    ColorRow row;
    ZOLK_TRY(row.Allocate(top.Width));
    for (UINT level = 0; level < levels; ++level)
        ZOLK_TRY(FillTextureLevel(pTexture, level, pFunction, pData, row));
    return S_OK;
}

ZOLK_API HRESULT WINAPI ZolkFillCubeTexture(IDirect3DCubeTexture8* pCubeTexture, ZolkFill3D pFunction, LPVOID pData)
{
    if (!pCubeTexture || !pFunction)
        return D3DERR_INVALIDCALL;
    const UINT levels = pCubeTexture->GetLevelCount();
    D3DSURFACE_DESC top{};
    ZOLK_TRY(pCubeTexture->GetLevelDesc(0, &top));
    ColorRow row;
    ZOLK_TRY(row.Allocate(top.Width));
    for (UINT level = 0; level < levels; ++level)
        for (UINT face = 0; face < std::size(kCubeFaces); ++face)
            ZOLK_TRY(FillCubeFace(pCubeTexture, face, level, pFunction, pData, row));
    return S_OK;
}

ZOLK_API HRESULT WINAPI ZolkFillVolumeTexture(IDirect3DVolumeTexture8* pVolumeTexture, ZolkFill3D pFunction,
                                              LPVOID pData)
{
    if (!pVolumeTexture || !pFunction)
        return D3DERR_INVALIDCALL;
    const UINT levels = pVolumeTexture->GetLevelCount();
    D3DVOLUME_DESC top{};
    ZOLK_TRY(pVolumeTexture->GetLevelDesc(0, &top));
    ColorRow row;
    ZOLK_TRY(row.Allocate(top.Width));
    for (UINT level = 0; level < levels; ++level)
        ZOLK_TRY(FillVolumeLevel(pVolumeTexture, level, pFunction, pData, row));
    return S_OK;
}
