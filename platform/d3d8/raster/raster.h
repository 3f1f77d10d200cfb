// The software rasteriser of the Direct3D 8 stand-in. It knows nothing of COM objects: it draws
// into plain views of memory (render target, depth buffer, texture levels) under a plain state
// record, which the device fills from its render, texture-stage and transform states.
#pragma once

#include "platform/d3d8/d3d8states.h"
#include "platform/d3d8/d3d8types.h"

namespace zolk::platform::raster {

// A render target or depth buffer: `height` rows of `width` pixels, `pitch` bytes apart.
struct SurfaceView {
    BYTE* bits = nullptr;
    INT pitch = 0;
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// For block formats `pitch` is the distance between rows of 4x4 blocks. Volume levels hold
// `depth` slices, `slicePitch` bytes apart.
struct TextureLevelView {
    const BYTE* bits = nullptr;
    INT pitch = 0;
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    INT slicePitch = 0;
};

constexpr UINT kMaxTextureLevels = 16;
constexpr UINT kCubeFaces = 6;

enum class TextureKind { Planar, Cube, Volume };

// A cube texture's `cubeFaces` holds, level by level, the six faces of each level in
// D3DCUBEMAP_FACES order (6 levelCount views, owned by whoever made the view); `levels` holds
// face +x's, which is what picks the mip level. Plane and volume textures leave it null, which
// keeps their views small.
struct TextureView {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    TextureKind kind = TextureKind::Planar;
    UINT levelCount = 0;
    TextureLevelView levels[kMaxTextureLevels];
    const TextureLevelView* cubeFaces = nullptr;
};

constexpr UINT kMaxTextureStages = 8;

struct StageState {
    DWORD colorOp = D3DTOP_DISABLE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_DISABLE;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    DWORD texCoordIndex = 0;
    DWORD addressU = D3DTADDRESS_WRAP;
    DWORD addressV = D3DTADDRESS_WRAP;
    DWORD addressW = D3DTADDRESS_WRAP;
    D3DCOLOR borderColor = 0;
    DWORD magFilter = D3DTEXF_POINT;
    DWORD minFilter = D3DTEXF_POINT;
    DWORD mipFilter = D3DTEXF_NONE;
    const TextureView* texture = nullptr;  // null samples as opaque white
};

// The states the rasteriser honours, with the platform's default values.
struct RasterState {
    D3DMATRIX world;
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DVIEWPORT8 viewport{0, 0, 0, 0, 0.0f, 1.0f};  // a zero size means the whole render target

    DWORD zEnable = D3DZB_FALSE;
    BOOL zWriteEnable = TRUE;
    DWORD zFunc = D3DCMP_LESSEQUAL;
    BOOL alphaTestEnable = FALSE;
    DWORD alphaFunc = D3DCMP_ALWAYS;
    DWORD alphaRef = 0;
    BOOL alphaBlendEnable = FALSE;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;
    DWORD blendOp = D3DBLENDOP_ADD;
    DWORD cullMode = D3DCULL_CCW;
    DWORD shadeMode = D3DSHADE_GOURAUD;
    D3DCOLOR textureFactor = 0xFFFFFFFF;
    DWORD colorWriteEnable = 0xF;

    StageState stages[kMaxTextureStages];

    RasterState();
};

struct RenderTargets {
    SurfaceView color;
    SurfaceView depth;  // bits null: no depth buffer
};

// Draws `primitiveCount` triangles of a list, strip or fan from `vertexCount` vertices of layout
// `fvf`, `stride` bytes apart. Point and line primitives are accepted and draw nothing.
// Invalid arguments (a layout the stride cannot hold, too few vertices, an unknown primitive or
// target format) give D3DERR_INVALIDCALL and draw nothing.
HRESULT DrawPrimitives(const RenderTargets& targets, const RasterState& state, D3DPRIMITIVETYPE type,
                       UINT primitiveCount, const void* vertices, UINT vertexCount, UINT stride, DWORD fvf);

// As DrawPrimitives, with vertices picked by 16- or 32-bit `indices` (D3DFMT_INDEX16 / INDEX32)
// plus `baseVertex`; an index that leaves the vertex array gives D3DERR_INVALIDCALL.
HRESULT DrawIndexedPrimitives(const RenderTargets& targets, const RasterState& state, D3DPRIMITIVETYPE type,
                              UINT primitiveCount, const void* vertices, UINT vertexCount, UINT stride, DWORD fvf,
                              const void* indices, D3DFORMAT indexFormat, INT baseVertex);

// Fills the rectangles (all of the viewport when `rectCount` is 0) clipped to the viewport with
// `color` (D3DCLEAR_TARGET), `z` (D3DCLEAR_ZBUFFER) and `stencil` (D3DCLEAR_STENCIL).
HRESULT Clear(const RenderTargets& targets, const D3DVIEWPORT8& viewport, DWORD rectCount, const D3DRECT* rects,
              DWORD flags, D3DCOLOR color, float z, DWORD stencil);

bool IsRenderTargetFormat(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);
bool IsSampleableFormat(D3DFORMAT format);

}  // namespace zolk::platform::raster
