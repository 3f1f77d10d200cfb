/*
 * Describes what each of the three device profiles offers. Each caps record is one shared base
 * with per-profile additions and removals, and a per-profile table says which resource kinds each
 * format may back. ProfileSupportsFormat combines that table with the usage flags and the resource
 * type, and asks ProfileCaps about dynamic textures, so the table and the caps must stay in step.
 * It also fixes the accepted display formats and the list of full-screen sizes walked by
 * DisplayModeSizeCount, DisplayModeSizeAt and IsDisplayModeSize.
 */
#include "platform/d3d8/device_profile.h"

#include <array>

#include "platform/d3d8/texel_layout.h"

namespace zolk::platform::d3d8 {

namespace {

// What a format can be used as, per profile.
enum Use : DWORD {
    // Single bits, so one table cell ORs several uses; a format missing from the table has none of
    // them in any profile.
    T = 1,  // texture
    C = 2,  // cube texture
    V = 4,  // volume texture
    R = 8,  // render target (surface, or texture kinds marked beside it)
    D = 16,  // depth-stencil surface
};

// One table row: the uses a format has in the Full, Legacy and Minimal profiles, in that column
// order; 0 means the profile rejects the format for every use listed here.
struct FormatSupport {
    D3DFORMAT format;
    DWORD full;
    DWORD legacy;
    DWORD minimal;
};

//                                        format                full            legacy      minimal
constexpr std::array kFormatSupport = {
    // clang-format off
    FormatSupport{D3DFMT_R8G8B8,          T,                0,              0},
    FormatSupport{D3DFMT_A8R8G8B8,        T | C | V | R,    T | C | V | R,  0},
    FormatSupport{D3DFMT_X8R8G8B8,        T | C | V | R,    T | C | V | R,  R},
    FormatSupport{D3DFMT_R5G6B5,          T | C | V | R,    T | C | V | R,  T | R},
    FormatSupport{D3DFMT_X1R5G5B5,        T | C | V | R,    T | C | V | R,  T | R},
    FormatSupport{D3DFMT_A1R5G5B5,        T | C | V | R,    T | C | V,      T},
    FormatSupport{D3DFMT_A4R4G4B4,        T | C | V,        T | C | V,      T},
    FormatSupport{D3DFMT_R3G3B2,          T | C | V,        0,              0},
    FormatSupport{D3DFMT_A8,              T | C | V,        0,              0},
    FormatSupport{D3DFMT_A8R3G3B2,        T | C | V,        0,              0},
    FormatSupport{D3DFMT_X4R4G4B4,        T | C | V,        0,              T},
    FormatSupport{D3DFMT_A2B10G10R10,     T | C | V,        0,              0},
    FormatSupport{D3DFMT_G16R16,          T | C | V,        0,              0},
    FormatSupport{D3DFMT_A8P8,            T | C | V,        0,              0},
    FormatSupport{D3DFMT_P8,              T | C | V,        0,              0},
    FormatSupport{D3DFMT_L8,              T | C | V,        0,              0},
    FormatSupport{D3DFMT_A8L8,            T | C | V,        0,              0},
    FormatSupport{D3DFMT_A4L4,            T | C | V,        0,              0},
    FormatSupport{D3DFMT_V8U8,            T | C | V,        0,              0},
    FormatSupport{D3DFMT_L6V5U5,          T | C | V,        0,              0},
    FormatSupport{D3DFMT_X8L8V8U8,        T | C | V,        0,              0},
    FormatSupport{D3DFMT_Q8W8V8U8,        T | C | V,        0,              0},
    FormatSupport{D3DFMT_V16U16,          T | C | V,        0,              0},
    FormatSupport{D3DFMT_W11V11U10,       T | C | V,        0,              0},
    FormatSupport{D3DFMT_A2W10V10U10,     T | C | V,        0,              0},
    FormatSupport{D3DFMT_UYVY,            T,                0,              0},
    FormatSupport{D3DFMT_YUY2,            T,                0,              0},
    FormatSupport{D3DFMT_DXT1,            T | C | V,        T | C,          0},
    FormatSupport{D3DFMT_DXT2,            T | C | V,        0,              0},
    FormatSupport{D3DFMT_DXT3,            T | C | V,        T | C,          0},
    FormatSupport{D3DFMT_DXT4,            T | C | V,        0,              0},
    FormatSupport{D3DFMT_DXT5,            T | C | V,        T | C,          0},
    FormatSupport{D3DFMT_D16_LOCKABLE,    D,                D,              D},
    FormatSupport{D3DFMT_D32,             D,                0,              0},
    FormatSupport{D3DFMT_D15S1,           D,                0,              0},
    FormatSupport{D3DFMT_D24S8,           D,                D,              0},
    FormatSupport{D3DFMT_D16,             D,                D,              D},
    FormatSupport{D3DFMT_D24X8,           D,                D,              0},
    FormatSupport{D3DFMT_D24X4S4,         D,                0,              0},
    // clang-format on
};

// The only full-screen sizes reported; IsDisplayModeSize accepts exactly these six pairs, and
// DisplayModeSizeAt indexes them in this order.
constexpr std::array<DisplayModeSize, 6> kModeSizes = {{
    {640, 480},
    {800, 600},
    {1024, 768},
    {1280, 720},
    {1280, 1024},
    {1920, 1080},
}};

// Linear search of the table by format; the first matching row decides, and a format with no row
// yields 0, so every check against it fails.
DWORD UsesOf(DeviceProfile profile, D3DFORMAT format)
{
    for (const FormatSupport& row : kFormatSupport) {
        if (row.format != format)
            continue;
        switch (profile) {
        case DeviceProfile::Full:
            return row.full;
        case DeviceProfile::Legacy:
            return row.legacy;
        case DeviceProfile::Minimal:
            return row.minimal;
        }
    }
    return 0;
}

constexpr DWORD kAllCompares = 0xFF;
constexpr DWORD kAllBlends = 0x1FFF;
constexpr DWORD kStandardFilters =
    D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
constexpr DWORD kMipFilters = D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
constexpr DWORD kAllAddressing = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
    D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;

// What every profile shares: a software device with software vertex processing.
D3DCAPS8 CommonCaps(D3DDEVTYPE deviceType)
{
    // Starts from a value-initialised record, so every field not set below, such as
    // MaxTextureWidth and the cube and volume filter caps, stays 0 until ProfileCaps fills it in.
    D3DCAPS8 caps{};
    caps.DeviceType = deviceType;
    caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
        D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
        D3DDEVCAPS_DRAWPRIMITIVES2EX;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
        D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX;
    caps.ZCmpCaps = kAllCompares;
    caps.SrcBlendCaps = kAllBlends;
    caps.DestBlendCaps = kAllBlends;
    caps.AlphaCmpCaps = kAllCompares;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
        D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    // No MIPMAP, CUBEMAP or VOLUMEMAP bit here: a profile that does not add them offers neither
    // mip chains nor those texture kinds, and CheckTextureRequest reads these bits back.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED;
    caps.TextureFilterCaps = kStandardFilters | kMipFilters;
    caps.TextureAddressCaps = kAllAddressing;
    caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
    caps.MaxTextureRepeat = 8192;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.StencilCaps = 0xFF;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
        D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
        D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
        D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA;
    // Two blend stages and one texture at a time are the base; Full raises both to 8, Legacy to 4
    // and 2, and Minimal keeps these.
    caps.MaxTextureBlendStages = 2;
    caps.MaxSimultaneousTextures = 1;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
        D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxPointSize = 64.f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps.MaxVertexShaderConst = 96;
    caps.PixelShaderVersion = 0;
    caps.MaxPixelShaderValue = 1.f;
    return caps;
}

}  // namespace

// Layers one profile's changes over CommonCaps; the device type only fills DeviceType, so every
// profile reports the same limits for any type.
D3DCAPS8 ProfileCaps(DeviceProfile profile, D3DDEVTYPE deviceType)
{
    D3DCAPS8 caps = CommonCaps(deviceType);
    switch (profile) {
    case DeviceProfile::Full:
        // Full is the only profile with DYNAMICTEXTURES, so ProfileSupportsFormat refuses dynamic
        // textures in Legacy and Minimal.
        caps.Caps2 |= D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_FULLSCREENGAMMA;
        caps.PrimitiveMiscCaps |= D3DPMISCCAPS_CLIPTLVERTS;
        caps.TextureCaps |= D3DPTEXTURECAPS_ALPHAPALETTE | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP |
            D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP;
        caps.CubeTextureFilterCaps = kStandardFilters | kMipFilters;
        caps.VolumeTextureFilterCaps = kStandardFilters | kMipFilters;
        caps.VolumeTextureAddressCaps = kAllAddressing;
        // There is no POW2 bit in Full, so any size up to 4096 passes CheckTextureRequest's
        // power-of-two test.
        caps.MaxTextureWidth = caps.MaxTextureHeight = 4096;
        caps.MaxVolumeExtent = 512;
        caps.MaxTextureAspectRatio = 4096;
        caps.MaxTextureBlendStages = 8;
        caps.MaxSimultaneousTextures = 8;
        caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
        break;
    case DeviceProfile::Legacy:
        // Legacy needs power-of-two sizes for all three kinds and can mip plain and cube textures,
        // but not volumes, since MIPVOLUMEMAP is not added.
        caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_CUBEMAP_POW2 |
            D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_VOLUMEMAP_POW2 | D3DPTEXTURECAPS_MIPMAP |
            D3DPTEXTURECAPS_MIPCUBEMAP;
        caps.CubeTextureFilterCaps = kStandardFilters | kMipFilters;
        caps.VolumeTextureFilterCaps = kStandardFilters;
        caps.VolumeTextureAddressCaps = kAllAddressing;
        caps.MaxTextureWidth = caps.MaxTextureHeight = 2048;
        caps.MaxVolumeExtent = 256;
        // An aspect ratio of 8 means, for example, that 1024x128 passes while 1024x64 is refused.
        caps.MaxTextureAspectRatio = 8;
        caps.MaxTextureBlendStages = 4;
        caps.MaxSimultaneousTextures = 2;
        break;
    case DeviceProfile::Minimal:
        // Minimal textures must be square powers of two up to 256. No cube or volume bit is added,
        // so those kinds do not exist, and without MIPMAP each texture has one level.
        caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
        caps.TextureFilterCaps = kStandardFilters;
        // Only the ZERO and ONE blend factors remain, and with BLENDOP and line blending removed,
        // the caps report no blending beyond these.
        caps.SrcBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE;
        caps.DestBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE;
        caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_BLENDOP;
        caps.LineCaps &= ~D3DLINECAPS_BLEND;
        caps.MaxTextureWidth = caps.MaxTextureHeight = 256;
        caps.MaxVolumeExtent = 0;
        caps.MaxTextureAspectRatio = 1;
        break;
    }
    return caps;
}

// Answers for one usage combination at a time. Surfaces take exactly one of no usage, RENDERTARGET
// or DEPTHSTENCIL; textures take at most RENDERTARGET and DYNAMIC, and volumes only DYNAMIC;
// buffers only check the format tag.
bool ProfileSupportsFormat(DeviceProfile profile, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    const DWORD uses = UsesOf(profile, format);
    const bool renderTarget = usage & D3DUSAGE_RENDERTARGET;
    const bool depthStencil = usage & D3DUSAGE_DEPTHSTENCIL;
    const bool dynamic = usage & D3DUSAGE_DYNAMIC;
    switch (type) {
    case D3DRTYPE_SURFACE:
        // A plain surface only needs a storable texel layout, whatever the profile table says.
        if (usage == 0)
            return FindTexelLayout(format) != nullptr;
        if (usage == D3DUSAGE_RENDERTARGET)
            return uses & R;
        if (usage == D3DUSAGE_DEPTHSTENCIL)
            return uses & D;
        return false;
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_CUBETEXTURE:
    case D3DRTYPE_VOLUMETEXTURE: {
        // Any other usage bit, DEPTHSTENCIL included, refuses the request; so does RENDERTARGET on
        // a volume texture.
        const DWORD allowed =
            type == D3DRTYPE_VOLUMETEXTURE ? D3DUSAGE_DYNAMIC : D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC;
        if (usage & ~allowed || depthStencil)
            return false;
        // Dynamic and render target together are refused; otherwise dynamic needs the profile's
        // DYNAMICTEXTURES bit, which only Full has. The device type passed here does not affect
        // Caps2.
        if (dynamic && (renderTarget || !(ProfileCaps(profile, D3DDEVTYPE_HAL).Caps2 & D3DCAPS2_DYNAMICTEXTURES)))
            return false;
        const DWORD kind = type == D3DRTYPE_TEXTURE ? T : type == D3DRTYPE_CUBETEXTURE ? C : V;
        // The format must allow the texture kind, and a render-target texture also needs R on the
        // same row. Example: A1R5G5B5 in Legacy has T but no R, so a plain texture passes and a
        // render-target texture fails.
        return (uses & kind) && (!renderTarget || (uses & R));
    }
    case D3DRTYPE_VERTEXBUFFER:
        return format == D3DFMT_VERTEXDATA;
    case D3DRTYPE_INDEXBUFFER:
        return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
    default:
        return false;
    }
}

// Accepted by every profile regardless of the table; Minimal's row gives X8R8G8B8 only R, so there
// it can be a display or render-target format but not a texture.
bool IsDisplayFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

UINT DisplayModeSizeCount() { return UINT(kModeSizes.size()); }

// index must be below DisplayModeSizeCount(); std::array's operator[] does no range check.
DisplayModeSize DisplayModeSizeAt(UINT index) { return kModeSizes[index]; }

bool IsDisplayModeSize(UINT width, UINT height)
{
    for (const DisplayModeSize& size : kModeSizes)
        if (size.width == width && size.height == height)
            return true;
    return false;
}

}  // namespace zolk::platform::d3d8
