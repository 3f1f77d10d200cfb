// Creation of the device's textures, surfaces and buffers, with the checks a device of the
// profile would make.
#include "platform/d3d8/buffers.h"
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/device_profile.h"
#include "platform/d3d8/textures.h"

namespace zolk::platform::d3d8 {

namespace {

// True for 1, 2, 4 and so on; 0 is rejected by the leading test, since 0 & (0 - 1) would also be
// 0.
constexpr bool IsPowerOfTwo(UINT value) { return value && !(value & (value - 1)); }

// Scratch resources are plain memory: no caps limit them, only what a level can address.
constexpr UINT kMaxScratchSize = 1u << 16;

// Everything CheckTextureRequest needs about one creation call; depth is 1 for plain and cube
// textures, so the shared size checks pass them.
struct TextureRequest {
    const char* call;
    D3DRESOURCETYPE type;
    UINT width, height, depth;
    UINT levels;  // in: asked (0 = full chain); out: the count to create
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
};

// The caps bits and limits that concern one texture kind.
struct KindLimits {
    DWORD existsBit;  // 0: the kind always exists
    DWORD pow2Bit;
    DWORD mipBit;
    bool volume;
};

// Picks the caps bits for the resource type; anything other than cube or volume counts as a plain
// texture, whose existsBit of 0 skips the existence check.
KindLimits LimitsOf(D3DRESOURCETYPE type)
{
    switch (type) {
    case D3DRTYPE_CUBETEXTURE:
        return {D3DPTEXTURECAPS_CUBEMAP, D3DPTEXTURECAPS_CUBEMAP_POW2, D3DPTEXTURECAPS_MIPCUBEMAP, false};
    case D3DRTYPE_VOLUMETEXTURE:
        return {D3DPTEXTURECAPS_VOLUMEMAP, D3DPTEXTURECAPS_VOLUMEMAP_POW2, D3DPTEXTURECAPS_MIPVOLUMEMAP, true};
    default:
        return {0, D3DPTEXTURECAPS_POW2, D3DPTEXTURECAPS_MIPMAP, false};
    }
}

// Runs the checks in a fixed order so the first failure names its cause: pool, zero sizes, the
// render-target and dynamic pool rules, then either the scratch rules or the caps and profile
// rules, then DXT alignment and the level count. On success it rewrites request.levels with the
// count to create.
HRESULT CheckTextureRequest(const Device& device, TextureRequest& request)
{
    const char* call = request.call;
    const D3DCAPS8& caps = device.Caps();
    const KindLimits limits = LimitsOf(request.type);
    const bool scratch = request.pool == D3DPOOL_SCRATCH;
    // Relies on the pool enum order DEFAULT, MANAGED, SYSTEMMEM, SCRATCH, so any value above
    // SCRATCH is unknown.
    if (request.pool > D3DPOOL_SCRATCH)
        return ReportFailure(call, "unknown pool", D3DERR_INVALIDCALL);
    if (request.width == 0 || request.height == 0 || request.depth == 0)
        return ReportFailure(call, "sizes must not be 0", D3DERR_INVALIDCALL);
    // Render-target usage on a scratch texture already fails here, since scratch is not the
    // default pool.
    if (request.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) {
        if (request.pool != D3DPOOL_DEFAULT)
            return ReportFailure(call, "render targets live in the default pool", D3DERR_INVALIDCALL);
    }
    if ((request.usage & D3DUSAGE_DYNAMIC) && request.pool == D3DPOOL_MANAGED)
        return ReportFailure(call, "dynamic textures cannot be managed", D3DERR_INVALIDCALL);
    // Scratch skips every caps and profile check: any storable format with no usage, up to
    // kMaxScratchSize on each side.
    if (scratch) {
        if (request.usage != 0 || !FindTexelLayout(request.format))
            return ReportFailure(call, "scratch textures take no usage and a storable format", D3DERR_INVALIDCALL);
        if (request.width > kMaxScratchSize || request.height > kMaxScratchSize || request.depth > kMaxScratchSize)
            return ReportFailure(call, "scratch texture too large", D3DERR_INVALIDCALL);
    } else {
        if (limits.existsBit && !(caps.TextureCaps & limits.existsBit))
            return ReportFailure(call, "the device has no textures of this kind", D3DERR_INVALIDCALL);
        // The profile table decides format and usage together, including the dynamic and
        // render-target rules of ProfileSupportsFormat.
        if (!ProfileSupportsFormat(device.Profile(), request.usage, request.type, request.format))
            return ReportFailure(call, "format not supported for this usage", D3DERR_INVALIDCALL);
        // Volumes are bounded by MaxVolumeExtent on all three sides; Minimal's extent of 0 is
        // never reached here, because its missing VOLUMEMAP bit fails first.
        if (limits.volume) {
            const UINT extent = caps.MaxVolumeExtent;
            if (request.width > extent || request.height > extent || request.depth > extent)
                return ReportFailure(call, "larger than MaxVolumeExtent", D3DERR_INVALIDCALL);
        } else if (request.width > caps.MaxTextureWidth || request.height > caps.MaxTextureHeight) {
            return ReportFailure(call, "larger than MaxTextureWidth or MaxTextureHeight", D3DERR_INVALIDCALL);
        }
        // Depth is 1 except for volumes, and 1 is a power of two, so only the sides that exist are
        // really tested.
        if ((caps.TextureCaps & limits.pow2Bit) &&
            !(IsPowerOfTwo(request.width) && IsPowerOfTwo(request.height) && IsPowerOfTwo(request.depth)))
            return ReportFailure(call, "the device needs power-of-two sizes", D3DERR_INVALIDCALL);
        if (request.type == D3DRTYPE_TEXTURE) {
            if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && request.width != request.height)
                return ReportFailure(call, "the device needs square textures", D3DERR_INVALIDCALL);
            const UINT longer = request.width > request.height ? request.width : request.height;
            const UINT shorter = request.width > request.height ? request.height : request.width;
            // Divides the longer side by the shorter in integers, and a limit of 0 turns the test
            // off. Example with Legacy's 8: 1024x128 gives 8 and passes, 1024x64 gives 16 and
            // fails, and 1000x120 truncates to 8 and passes.
            if (caps.MaxTextureAspectRatio && longer / shorter > caps.MaxTextureAspectRatio)
                return ReportFailure(call, "aspect ratio above MaxTextureAspectRatio", D3DERR_INVALIDCALL);
        }
    }
    // A block-compressed top level is made of whole blocks; smaller levels may be partial.
    if (IsBlockCompressed(request.format) && (request.width % 4 || request.height % 4))
        return ReportFailure(call, "DXT sizes must be multiples of 4", D3DERR_INVALIDCALL);
    const UINT fullChain = FullChainLength(request.width, request.height, limits.volume ? request.depth : 1);
    // Without the kind's mip caps bit only one level is allowed, so Minimal textures and Legacy
    // volumes always get one level, while scratch textures may always carry the full chain.
    const bool mipmaps = scratch || (caps.TextureCaps & limits.mipBit);
    const UINT maxLevels = mipmaps ? fullChain : 1;
    // Levels 0 asks for the longest allowed chain, which is 1 where mipmaps are not offered; an
    // explicit count above that is refused rather than clamped.
    if (request.levels == 0)
        request.levels = maxLevels;
    if (request.levels > maxLevels)
        return ReportFailure(call, "more levels than the device can give", D3DERR_INVALIDCALL);
    return D3D_OK;
}

// Reports a null output pointer; the buffer creators use it, while the texture creators repeat the
// test inline.
template <class Interface>
HRESULT NullOutput(const char* call, Interface** out)
{
    return out ? D3D_OK : ReportFailure(call, "null output", D3DERR_INVALIDCALL);
}

}  // namespace

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture)
{
    constexpr const char* call = "IDirect3DDevice8::CreateTexture";
    // The output is cleared before any other check, so a caller sees null on every later failure.
    if (!texture)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *texture = nullptr;
    TextureRequest request{call, D3DRTYPE_TEXTURE, width, height, 1, levels, usage, format, pool};
    if (const HRESULT hr = CheckTextureRequest(*this, request); FAILED(hr))
        return hr;
    // request.levels is passed rather than levels, because CheckTextureRequest has replaced 0 with
    // the computed count.
    const HRESULT hr = Texture::Create(*this, {format, usage, pool, request.levels}, width, height, texture);
    // Any creation failure is reported as out of memory, but the creator's own HRESULT is
    // returned.
    return FAILED(hr) ? ReportFailure(call, "out of memory", hr) : hr;
}

HRESULT Device::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture8** texture)
{
    constexpr const char* call = "IDirect3DDevice8::CreateCubeTexture";
    if (!texture)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *texture = nullptr;
    // A cube face is square, so the edge fills both width and height for the size, power-of-two
    // and aspect checks.
    TextureRequest request{call, D3DRTYPE_CUBETEXTURE, edgeLength, edgeLength, 1, levels, usage, format, pool};
    if (const HRESULT hr = CheckTextureRequest(*this, request); FAILED(hr))
        return hr;
    const HRESULT hr = CubeTexture::Create(*this, {format, usage, pool, request.levels}, edgeLength, texture);
    return FAILED(hr) ? ReportFailure(call, "out of memory", hr) : hr;
}

HRESULT Device::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DVolumeTexture8** texture)
{
    constexpr const char* call = "IDirect3DDevice8::CreateVolumeTexture";
    if (!texture)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *texture = nullptr;
    // Checked before CheckTextureRequest so this cause is named, instead of the generic format
    // message the profile check would give.
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))
        return ReportFailure(call, "volume textures cannot be render targets", D3DERR_INVALIDCALL);
    TextureRequest request{call, D3DRTYPE_VOLUMETEXTURE, width, height, depth, levels, usage, format, pool};
    if (const HRESULT hr = CheckTextureRequest(*this, request); FAILED(hr))
        return hr;
    const HRESULT hr =
        VolumeTexture::Create(*this, {format, usage, pool, request.levels}, width, height, depth, texture);
    return FAILED(hr) ? ReportFailure(call, "out of memory", hr) : hr;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer)
{
    constexpr const char* call = "IDirect3DDevice8::CreateVertexBuffer";
    if (const HRESULT hr = NullOutput(call, buffer); FAILED(hr))
        return hr;
    *buffer = nullptr;
    constexpr DWORD allowed = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
        D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;
    // pool above SYSTEMMEM refuses SCRATCH for buffers, and length 0 is refused; fvf is not
    // checked here and reaches the buffer as given.
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM || (usage & ~allowed))
        return ReportFailure(call, "bad length, pool or usage", D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return ReportFailure(call, "dynamic buffers cannot be managed", D3DERR_INVALIDCALL);
    const HRESULT hr = VertexBuffer::Create(*this, {D3DFMT_VERTEXDATA, usage, pool, length, fvf}, buffer);
    return FAILED(hr) ? ReportFailure(call, "out of memory", hr) : hr;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer)
{
    constexpr const char* call = "IDirect3DDevice8::CreateIndexBuffer";
    if (const HRESULT hr = NullOutput(call, buffer); FAILED(hr))
        return hr;
    *buffer = nullptr;
    constexpr DWORD allowed = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
        D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM || (usage & ~allowed))
        return ReportFailure(call, "bad length, pool or usage", D3DERR_INVALIDCALL);
    // Only the two index widths are accepted; the last creation field, which carries the FVF for
    // vertex buffers, is 0 here.
    if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)
        return ReportFailure(call, "indices are D3DFMT_INDEX16 or D3DFMT_INDEX32", D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return ReportFailure(call, "dynamic buffers cannot be managed", D3DERR_INVALIDCALL);
    const HRESULT hr = IndexBuffer::Create(*this, {format, usage, pool, length, 0}, buffer);
    return FAILED(hr) ? ReportFailure(call, "out of memory", hr) : hr;
}

namespace {

// Shared path of the three stand-alone surface creators. It clears the output, bounds both sides
// by kMaxSurfaceSize, refuses multisampling and checks the format for the shape's usage, and only
// then stores the created surface in *surface.
HRESULT CreateSurface(Device& device, const char* call, const SurfaceShape& shape, D3DMULTISAMPLE_TYPE multiSample,
                      IDirect3DSurface8** surface)
{
    if (!surface)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *surface = nullptr;
    // Sizes run from 1 to kMaxSurfaceSize on each side; surfaces have no power-of-two or aspect
    // rule.
    if (shape.width == 0 || shape.height == 0 || shape.width > kMaxSurfaceSize || shape.height > kMaxSurfaceSize)
        return ReportFailure(call, "bad size", D3DERR_INVALIDCALL);
    if (multiSample != D3DMULTISAMPLE_NONE)
        return ReportFailure(call, "multisampling is not offered", D3DERR_INVALIDCALL);
    // With usage 0 (image surfaces) this only asks whether the format has a texel layout; render
    // targets need R and depth buffers D in the profile's table.
    if (!ProfileSupportsFormat(device.Profile(), shape.usage, D3DRTYPE_SURFACE, shape.format))
        return ReportFailure(call, "format not supported for this usage", D3DERR_INVALIDCALL);
    Surface* created = nullptr;
    if (const HRESULT hr = Surface::CreateStandalone(device, shape, DeviceChild::FirstHolder::Caller, &created);
        FAILED(hr))
        return ReportFailure(call, "out of memory", hr);
    *surface = created;
    return D3D_OK;
}

}  // namespace

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   BOOL lockable, IDirect3DSurface8** surface)
{
    // lockable is folded to a bool, so any nonzero BOOL counts as true.
    return CreateSurface(*this, "IDirect3DDevice8::CreateRenderTarget",
                         {format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, width, height, lockable != FALSE},
                         multiSample, surface);
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** surface)
{
    // Only D16_LOCKABLE depth surfaces are made lockable; the caller has no say.
    return CreateSurface(*this, "IDirect3DDevice8::CreateDepthStencilSurface",
                         {format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height, format == D3DFMT_D16_LOCKABLE},
                         multiSample, surface);
}

HRESULT Device::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface)
{
    // Image surfaces live in system memory, are always lockable and take no usage, so any storable
    // format passes the format check.
    return CreateSurface(*this, "IDirect3DDevice8::CreateImageSurface",
                         {format, 0, D3DPOOL_SYSTEMMEM, width, height, true}, D3DMULTISAMPLE_NONE, surface);
}

}  // namespace zolk::platform::d3d8
