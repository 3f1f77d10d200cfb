// Rendering into something other than the back buffer: a surface of a fixed size and format, and
// the six faces of a cube of directions turned into a cube, sphere, hemisphere or parabolic map.
// Both objects save the caller's render target, depth-stencil surface and viewport around their
// scenes and bracket each scene with the device's BeginScene and EndScene themselves.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/api.h"

inline constexpr IID IID_IZolkRenderToSurface = {
    0x7C41D2A6, 0x58E3, 0x4B17, {0xA9, 0x0D, 0x3E, 0x61, 0xC4, 0x2F, 0x85, 0x19}};
inline constexpr IID IID_IZolkRenderToEnvMap = {
    0x1F9B3E70, 0xC2A4, 0x46D8, {0x8B, 0x5E, 0x02, 0x7D, 0xA3, 0x91, 0x6C, 0x4E}};

struct ZolkRenderToSurfaceDesc {
    UINT width;
    UINT height;
    D3DFORMAT format;  // of the surfaces rendered into
    BOOL depthStencil;  // the object makes and binds a depth-stencil surface of its own
    D3DFORMAT depthStencilFormat;
};

struct ZolkRenderToEnvMapDesc {
    UINT size;  // width and height of every face and of every destination texture
    D3DFORMAT format;
    BOOL depthStencil;
    D3DFORMAT depthStencilFormat;
};

// BeginScene (surface, viewport or null), the caller's drawing, EndScene. A surface that is a render
// target receives the scene directly; any other of the same size and format receives the viewport
// rectangle of it through a lockable scratch target when the scene ends.
struct IZolkRenderToSurface : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(ZolkRenderToSurfaceDesc* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginScene(IDirect3DSurface8* pSurface, const D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;

protected:
    ~IZolkRenderToSurface() = default;
};

// One of the four Begin operations; then, for each face to render, BeginFace and the caller's drawing
// of the scene seen in that face's direction; then End. Faces may come in any order; a face never
// rendered leaves its part of the map as it was.
struct IZolkRenderToEnvMap : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDesc(ZolkRenderToEnvMapDesc* pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginCube(IDirect3DCubeTexture8* pCubeTex) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginSphere(IDirect3DTexture8* pTex) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginHemisphere(IDirect3DTexture8* pTexZPos, IDirect3DTexture8* pTexZNeg) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginParabolic(IDirect3DTexture8* pTexZPos, IDirect3DTexture8* pTexZNeg) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginFace(D3DCUBEMAP_FACES Face) = 0;
    virtual HRESULT STDMETHODCALLTYPE End() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;

protected:
    ~IZolkRenderToEnvMap() = default;
};

ZOLK_API HRESULT WINAPI ZolkCreateRenderToSurface(IDirect3DDevice8* pDevice, UINT Width, UINT Height, D3DFORMAT Format,
                                                  BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                                  IZolkRenderToSurface** ppRenderToSurface);
ZOLK_API HRESULT WINAPI ZolkCreateRenderToEnvMap(IDirect3DDevice8* pDevice, UINT Size, D3DFORMAT Format,
                                                 BOOL DepthStencil, D3DFORMAT DepthStencilFormat,
                                                 IZolkRenderToEnvMap** ppRenderToEnvMap);
